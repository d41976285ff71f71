// Writes DATA/Alert.wav under the folder given: the viewer's default alarm
// sound, a short two-tone chime (16-bit mono PCM). Run by the build.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kRate = 22050;

// WAV fields are little-endian, so the low byte goes first whatever the host's byte order: 22050
// is 0x5622 and is stored as 22 56.
void put16(std::vector<char>& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::vector<char>& out, uint32_t v)
{
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// A bell-like tone: quick attack, exponential decay.
void addTone(std::vector<int16_t>& samples, double hz, double seconds)
{
    // The count is cut to whole samples: 0.35 s gives 7717 and 0.55 s gives 12127.
    const int n = static_cast<int>(seconds * kRate);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The level climbs from 0 over the first 10 ms, so a tone starts from silence instead of
        // with a click.
        const double attack = std::min(1.0, t / 0.01);
        const double envelope = attack * std::exp(-4.0 * t);
        const double v = envelope * (0.8 * std::sin(2 * M_PI * hz * t) + 0.2 * std::sin(4 * M_PI * hz * t));
        // The two sine weights add up to 1, so the value stays within 0.6 of full scale and the
        // cast cannot overflow.
        samples.push_back(static_cast<int16_t>(v * 0.6 * 32767));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "DATA";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "Alert.wav";

    std::vector<int16_t> samples;
    addTone(samples, 880.0, 0.35);
    addTone(samples, 660.0, 0.55);

    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first eight bytes: 19844 samples make 39688 data bytes, so
    // 39724 is written.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    // Bytes per second: one channel of two bytes a sample, so 44100.
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));

    std::ofstream stream(file, std::ios::binary);
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!stream) {
        std::perror(file.c_str());
        return 1;
    }
    return 0;
}
