// kestro_recording_child alarm|imagedata FOLDER [--name STEM] [--pictures N]
//                        [--interval-ms MS] [--size @|A|B] [--finish]
//
// Records camera pictures the way the viewer does, so that a test (or a
// check outside the test suite) can kill it at any moment and see what a
// reader makes of the file it leaves. Claims FOLDER/STEM.dat through the
// creator of recording files (STEM defaults to the local-time name) and
// prints "file <path>"; writes N pictures, or until it is killed, one every
// MS milliseconds, cycling the size codes '@', 'A', 'B' (with --size,
// pictures of that one size code, four distinct ones in turn), and prints
// "picture <k>" once picture k is in the file. --finish ends the file as the
// viewer does and prints "finished". Exits 1 with the reason on stderr when
// the file cannot be made or written, 2 on a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QDateTime>

#include "common/JpegHeaders.h"
#include "tests/support/CameraPictures.h"
#include "viewer/recording/ImageDataFile.h"
#include "viewer/recording/RecordFile.h"
#include "viewer/recording/RecordingFiles.h"

namespace rec = viewer::recording;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: kestro_recording_child alarm|imagedata FOLDER [--name STEM] [--pictures N] "
                 "[--interval-ms MS] [--size @|A|B] [--finish]\n");
    return 2;
}

std::optional<long> number(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0)
        return std::nullopt;
    return value;
}

std::span<const uint8_t> bytesOf(const QByteArray& data)
{
    return {reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())};
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int fail(const std::string& reason)
{
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string kind = argv[1];
    if (kind != "alarm" && kind != "imagedata")
        return usage();
    const std::string folder = argv[2];
    const QDateTime started = QDateTime::currentDateTime();
    std::string stem = rec::TimeText(started);
    std::optional<long> pictures;
    long intervalMs = 100;
    bool finish = false;
    std::optional<char> onlySize;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--finish") {
            finish = true;
            continue;
        }
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[++i];
        if (arg == "--name") {
            stem = value;
        } else if (arg == "--size") {
            const std::string code = value;
            if (code != "@" && code != "A" && code != "B")
                return usage();
            onlySize = code[0];
        } else if (arg == "--pictures" || arg == "--interval-ms") {
            const auto n = number(value);
            if (!n)
                return usage();
            if (arg == "--pictures")
                pictures = *n;
            else
                intervalMs = *n;
        } else {
            return usage();
        }
    }

    // The viewer's recordings hold the pictures as it rebuilds them: alarm
    // recordings the built-in header and the camera's data from its frame
    // header on, image data files the stored header and the camera's data.
    std::vector<std::pair<char, QByteArray>> cycle;
    const std::vector<char> codes =
        onlySize ? std::vector<char>(4, *onlySize) : std::vector<char>{'@', 'A', 'B'};
    for (const char code : codes) {
        const auto picture = testsupport::EncodeCameraPicture(code, int(cycle.size()));
        const auto& builtIn = common::BuiltInJpegHeader();
        const QByteArray header = kind == "alarm"
                                      ? QByteArray(reinterpret_cast<const char*>(builtIn.data()), qsizetype(builtIn.size()))
                                      : picture.Jpeg.left(picture.HeaderLength);
        cycle.emplace_back(code, header + picture.Payload());
    }

    auto created = rec::CreateRecordingFile(folder, stem, ".dat");
    if (!created.File)
        return fail(created.Error);
    say("file " + created.Path.string());

    std::optional<rec::RecordFileWriter> alarm;
    std::optional<rec::ImageDataWriter> imageData;
    if (kind == "alarm") {
        alarm.emplace(std::move(created.File));
        rec::RecordFileHeader header;
        header.CameraAddress = {127, 0, 0, 1};
        header.CameraPort = 80;
        header.CameraName = header.PublisherName = "Unknow";
        header.StartTime = rec::TimeText(started);
        if (!alarm->Start(header))
            return fail(alarm->Error());
    } else {
        imageData.emplace(std::move(created.File));
        const QDate today = started.date();
        if (!imageData->Start({today.year(), today.month(), today.day()}))
            return fail(imageData->Error());
    }

    for (long k = 1; !pictures || k <= *pictures; ++k) {
        if (k > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        const auto& [code, jpeg] = cycle[size_t(k - 1) % cycle.size()];
        const QDateTime now = QDateTime::currentDateTime();
        bool ok;
        if (alarm) {
            ok = alarm->WritePicture(0, uint8_t(code), rec::TimeText(now), bytesOf(jpeg));
        } else {
            rec::ImageDataRecordHeader record;
            record.Delay = k > 1 ? uint16_t(intervalMs / 100) : 0;
            record.SizeCode = uint8_t(code);
            record.Hour = uint16_t(now.time().hour());
            record.Minute = uint16_t(now.time().minute());
            record.Second = uint16_t(now.time().second());
            ok = imageData->WritePicture(record, bytesOf(jpeg));
        }
        if (!ok)
            return fail(alarm ? alarm->Error() : imageData->Error());
        say("picture " + std::to_string(k));
    }

    if (finish) {
        bool ok;
        if (alarm) {
            const QDateTime now = QDateTime::currentDateTime();
            ok = alarm->Finish({"Unknow", "Unknow", 0, rec::TimeText(now), uint32_t(started.secsTo(now))});
        } else {
            ok = imageData->Close();
        }
        if (!ok)
            return fail(alarm ? alarm->Error() : imageData->Error());
        say("finished");
    }
    return 0;
}
