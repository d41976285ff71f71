// Writes the seeds of the fuzz targets made by the test encoders: camera
// pictures as fragments, payloads and whole JPEG files. The hand-written
// seeds (INI texts, names) live in the corpus folders as they are.
//
//   fuzz_seeds tests/fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QByteArray>

#include "tests/support/CameraPictures.h"
#include "viewer/link/CameraDatagram.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

fs::path g_root;

void Write(const std::string& target, const std::string& name, const QByteArray& bytes)
{
    fs::create_directories(g_root / target);
    std::ofstream(g_root / target / name, std::ios::binary).write(bytes.constData(), bytes.size());
}

QByteArray Bytes(const viewer::link::Datagram& d)
{
    return QByteArray(reinterpret_cast<const char*>(d.data()), qsizetype(d.size()));
}

// The collector's input: a device byte, then each datagram behind its
// two-byte length.
QByteArray Stream(char device, const std::vector<QByteArray>& datagrams)
{
    QByteArray out(1, device);
    for (const auto& d : datagrams) {
        out.append(char(d.size() >> 8));
        out.append(char(d.size() & 0xFF));
        out.append(d);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    g_root = argv[1];

    const auto picture = EncodeCameraPicture('2', 3);
    const auto newer = EncodeCameraPicture('B', 4);
    const QByteArray stamp = MakeStamp({});
    const auto fragments = SplitIntoFragments(picture, {.FrameId = 7, .Stamp = stamp});
    const auto newerFragments = SplitIntoFragments(newer, {.FrameId = 8});

    Write("datagram", "first_fragment", fragments.front());
    Write("datagram", "final_fragment_with_stamp", fragments.back());
    Write("datagram", "name_query", Bytes(viewer::link::BuildNameQuery()));

    Write("picture_collector", "picture_with_stamp", Stream(1, fragments));
    std::vector<int> numbers{1};
    for (int n = 1; n <= int(newerFragments.size()); ++n)
        numbers.push_back(n);
    Write("picture_collector", "picture_shuffled_with_duplicate", Stream(2, Shuffled(Arrange(newerFragments, numbers), 11)));

    // The rebuild target's size code byte indexes 0 1 2 @ A B.
    Write("picture_rebuild", "size_120x96", QByteArray(1, char(2)) + picture.Payload());
    Write("picture_rebuild", "size_newer", QByteArray(1, char(5)) + newer.Payload());

    Write("jpeg_decode", "camera_picture", picture.Jpeg);
    Write("jpeg_decode", "camera_picture_newer", newer.Jpeg);
    return 0;
}
