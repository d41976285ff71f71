// The file splitter's rate against `cp` copying the same file, and its peak
// memory, which must not grow with the file. cp copies inside the kernel
// (copy_file_range) where the file system lets it, as the splitter does.
// After a round of each that is not counted, the two take turns, five
// rounds, each starting with nothing left to write back, and the best round
// of each is compared. Also a command-line front to
// the splitter and the player's index for checks outside the test suite:
//   split_bench [--size-mb N]       measure on a file of its own (1024 MB)
//   split_bench --split FILE N DIR  split FILE into N parts in DIR
//   split_bench --index FILE        print the player's index of FILE
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include "viewer/recording/FileSplitter.h"
#include "viewer/recording/ImageDataFile.h"
#include "viewer/recording/PlayIndex.h"
#include "viewer/recording/RecordingSource.h"

using namespace viewer::recording;

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// An image data file of about `bytes` bytes: pictures of 20 to 60 KB.
bool MakeFile(const std::filesystem::path& path, uint64_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    const auto header = ImageDataFileHeader{2005, 3, 4}.Encode();
    out.write(reinterpret_cast<const char*>(header.data()), header.size());
    std::vector<char> picture(60 * 1024);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 31 + (i >> 8));
    uint64_t written = header.size();
    uint32_t n = 0;
    while (written < bytes && out) {
        const uint32_t length = 20 * 1024 + (n * 7919) % (40 * 1024);
        ImageDataRecordHeader record;
        record.Delay = uint16_t(1 + n % 4);
        record.SizeCode = 'A';
        record.Hour = uint16_t(n / 3600 % 24);
        record.Minute = uint16_t(n / 60 % 60);
        record.Second = uint16_t(n % 60);
        record.Length = int32_t(length);
        const auto head = record.Encode();
        out.write(reinterpret_cast<const char*>(head.data()), head.size());
        out.write(picture.data(), length);
        written += head.size() + length;
        ++n;
    }
    return bool(out);
}

int Split(const char* file, const char* count, const char* folder)
{
    char* end = nullptr;
    const long n = std::strtol(count, &end, 10);
    if (*count == '\0' || *end != '\0') {
        std::printf("error the part count is not a number: %s\n", count);
        return 1;
    }
    const SplitResult result = FileSplitter().Split(file, int(n), folder);
    for (const auto& part : result.Parts)
        std::printf("%s\n", part.c_str());
    if (!result.ok()) {
        std::printf("error %s\n", result.Error.c_str());
        return 1;
    }
    return 0;
}

int Index(const char* file)
{
    std::string error;
    const auto source = FileSource::Open(file, &error);
    if (!source) {
        std::printf("error %s\n", error.c_str());
        return 1;
    }
    const PlayIndex index = BuildPlayIndex(*source);
    for (const TPlayPic& e : index.Entries)
        std::printf("%u %c %s %u %llu\n", unsigned(e.Delay), char(e.RecordSizeCode),
                    PlayTimeText(e).toStdString().c_str(), unsigned(e.Length),
                    static_cast<unsigned long long>(e.EndOffset));
    std::printf("entries %zu\n", index.Entries.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--split") == 0)
        return Split(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "--index") == 0)
        return Index(argv[2]);
    uint64_t sizeMb = 1024;
    if (argc == 3 && std::strcmp(argv[1], "--size-mb") == 0)
        sizeMb = std::strtoull(argv[2], nullptr, 10);
    else if (argc != 1) {
        std::printf("usage: split_bench [--size-mb N] | --split FILE N DIR | --index FILE\n");
        return 2;
    }

    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const auto source = folder / "bench.dat";
    if (!MakeFile(source, sizeMb * 1024 * 1024)) {
        std::printf("cannot write %s\n", source.c_str());
        return 1;
    }
    const double mb = double(std::filesystem::file_size(source)) / (1024.0 * 1024.0);

    constexpr int Rounds = 5;
    double bestSplit = 0, bestCopy = 0;
    size_t parts = 0;
    const auto timeSplit = [&]() -> double {
        ::sync();
        const auto start = std::chrono::steady_clock::now();
        const SplitResult result = FileSplitter().Split(source, 3, folder / "parts");
        const double seconds = Seconds(start);
        if (!result.ok()) {
            std::printf("split failed: %s\n", result.Error.c_str());
            return 0;
        }
        parts = result.Parts.size();
        std::filesystem::remove_all(folder / "parts");
        return mb / seconds;
    };
    const auto timeCopy = [&]() -> double {
        ::sync();
        const auto start = std::chrono::steady_clock::now();
        const int cp = QProcess::execute("cp", {QString::fromStdString(source.string()),
                                                QString::fromStdString((folder / "copy.dat").string())});
        const double seconds = Seconds(start);
        if (cp != 0) {
            std::printf("cp failed\n");
            return 0;
        }
        std::filesystem::remove(folder / "copy.dat");
        return mb / seconds;
    };
    // A first round of each, not counted, so that every counted round
    // starts from the state the one before it leaves (page cache filled,
    // the last outputs deleted).
    if (timeSplit() <= 0 || timeCopy() <= 0)
        return 1;
    for (int round = 1; round <= Rounds; ++round) {
        // Who goes first changes from round to round.
        double split = 0, copy = 0;
        if (round % 2) {
            split = timeSplit();
            copy = timeCopy();
        } else {
            copy = timeCopy();
            split = timeSplit();
        }
        if (split <= 0 || copy <= 0)
            return 1;
        std::printf("round %d: split %.1f MB/s, cp %.1f MB/s\n", round, split, copy);
        bestSplit = std::max(bestSplit, split);
        bestCopy = std::max(bestCopy, copy);
    }

    std::printf("file %.0f MB into %zu parts\n", mb, parts);
    std::printf("split, best of %d: %.1f MB/s\n", Rounds, bestSplit);
    std::printf("cp, best of %d: %.1f MB/s\n", Rounds, bestCopy);
    std::printf("peak memory %ld MB\n", PeakMemoryMB());
    std::printf("ratio %.2f (goal at least 0.90)\n", bestSplit / bestCopy);
    return 0;
}
