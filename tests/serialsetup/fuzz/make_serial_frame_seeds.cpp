// Writes the seed corpus of the serial frame fuzz target from the fake
// camera's frames: serial_frame_seeds FOLDER.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/FakeSerialPictures.h"

namespace {

// The three head bytes are what the fuzz target reads first: the event size less one, high byte
// first, then the picture code as its distance from 0x3F. So 63 gives events of 64 bytes and 0x42
// is stored as 3, whose clear top bit makes the target hand the bytes straight to the collect
// call.
void write(const std::string& path, uint16_t event, uint8_t code, const std::vector<uint8_t>& stream)
{
    std::ofstream out(path, std::ios::binary);
    const char head[] = {char(event >> 8), char(event), char(code - 0x3F)};
    out.write(head, sizeof head);
    out.write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: serial_frame_seeds FOLDER\n");
        return 2;
    }
    using testsupport::BadFrame;
    const std::string dir = argv[1];
    const auto frame = [](BadFrame bad) { return testsupport::SerialPictureFrame(0x42, {.markT = true}, bad); };
    auto two = frame(BadFrame::None);
    const auto second = frame(BadFrame::UnknownSizeCode);
    two.insert(two.end(), second.begin(), second.end());
    write(dir + "/two_frames_small_events", 63, 0x42, two);
    write(dir + "/marker_in_payload", 4095, 0x42, frame(BadFrame::MarkerInPayload));
    // A value of 1 gives events of two bytes, so this frame arrives in the smallest pieces of the
    // set.
    write(dir + "/length_past_data", 1, 0x42, frame(BadFrame::LengthPastData));
    write(dir + "/huge_dimensions", 511, 0x42, frame(BadFrame::HugeDimensions));
    // The head asks for 0x41 while the frame is built with 0x42.
    write(dir + "/wrong_token", 100, 0x41, frame(BadFrame::WrongToken));
    return 0;
}
