// A process that records and is killed: what readers make of the file it
// leaves behind.
#include <gtest/gtest.h>

#include <QProcess>

#include <string>

#include "common/JpegDecode.h"
#include "platform/LockedFile.h"
#include "viewer/recording/ImageDataFile.h"
#include "viewer/recording/RecordFile.h"
#include "viewer/recording/RecordingSource.h"
#include "tests/support/TempDir.h"

using namespace viewer::recording;

namespace {

// Drives the recording process through the lines it prints: "file <path>" and "picture <n>" are
// kept in `path` and `pictures`, other lines only serve as marks to wait for. The destructor kills
// a process that still runs, so a test that stops at a failed ASSERT leaves none behind.
class RecordingChild {
public:
    explicit RecordingChild(const QStringList& arguments)
    {
        m_process.start(KESTRO_RECORDING_CHILD, arguments);
        EXPECT_TRUE(m_process.waitForStarted(10000));
    }
    ~RecordingChild()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // The next line it prints; empty when it ended or said nothing for long.
    std::string line()
    {
        // Asked before waiting: several lines can arrive in one read, and waitForReadyRead()
        // reports only new data, so a line already buffered would otherwise sit there until the
        // timeout.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000)) {
                // The wait also fails when the process ends, and its last line may have come in by
                // then.
                if (m_process.canReadLine())
                    break;
                ADD_FAILURE() << "no line; stderr: " << m_process.readAllStandardError().toStdString();
                return {};
            }
        }
        return m_process.readLine().trimmed().toStdString();
    }

    // Reads lines until `wanted` and returns the file it named.
    void waitFor(const std::string& wanted)
    {
        // An empty line means the process ended or went silent, and line() has already added the
        // failure. Lines passed over still go through note(), so the path is known once a later
        // picture is awaited.
        for (std::string got = line(); got != wanted; got = line()) {
            if (got.empty())
                return;
            note(got);
        }
        note(wanted);
    }

    void kill()
    {
        m_process.kill();  // SIGKILL: no chance to finish anything
        EXPECT_TRUE(m_process.waitForFinished(10000));
        // Whatever it printed before it died is in the file too.
        for (const auto& got : m_process.readAllStandardOutput().split('\n'))
            if (!got.isEmpty())
                note(got.toStdString());
    }

    // Covers a clean end only: the process has to finish within 30 seconds and return 0.
    bool finished() { return m_process.waitForFinished(30000) && m_process.exitCode() == 0; }

    std::string path;
    // The number in the last "picture" line, not a count of such lines.
    int pictures = 0;

private:
    void note(const std::string& got)
    {
        // rfind(text, 0) == 0 tests for a prefix. "file " has 5 characters and "picture " has 8,
        // so "picture 20" sets `pictures` to 20, while "finished" changes nothing.
        if (got.rfind("file ", 0) == 0)
            path = got.substr(5);
        else if (got.rfind("picture ", 0) == 0)
            pictures = std::stoi(got.substr(8));
    }
    QProcess m_process;
};

// Every picture of a recording as its reader gives it, decoded.
struct Recorded {
    size_t Pictures = 0;
    size_t Decoded = 0;
    // Stays false for "imagedata", because only the alarm branch asks its reader for it.
    bool Finished = false;
    std::string Reason;
};

Recorded ReadRecording(const std::string& kind, const RecordingSource& source)
{
    Recorded result;
    // Counts a record even when its picture cannot be read, so Decoded equals Pictures only if
    // each listed record gave a picture that decodes.
    const auto decode = [&](const std::optional<std::vector<uint8_t>>& picture) {
        ++result.Pictures;
        if (picture && common::DecodeJpeg(*picture).ok())
            ++result.Decoded;
    };
    if (kind == "alarm") {
        RecordFileReader reader(source);
        while (auto record = reader.Next())
            decode(reader.ReadPicture(*record));
        result.Finished = reader.Finished();
        result.Reason = reader.EndReason();
    } else {
        ImageDataReader reader(source, ImageDataLayout::Records);
        while (auto record = reader.Next())
            decode(reader.ReadPicture(*record));
        result.Reason = reader.EndReason();
    }
    return result;
}

class KilledRecording : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(KilledRecording, KeepsEveryPictureItReportedAndIsNoLongerHeld)
{
    const std::string kind = GetParam();
    testsupport::TempDir dir;
    RecordingChild child({QString::fromStdString(kind), QString::fromStdString(dir.path().string()),
                          "--interval-ms", "2"});
    child.waitFor("picture 20");
    ASSERT_FALSE(child.path.empty());

    // While the process lives its file counts as held, and a reader can neither open it nor have
    // it removed.
    EXPECT_TRUE(platform::LockedFile::isHeldOpen(child.path));
    std::string error;
    EXPECT_FALSE(FileSource::Open(child.path, &error));
    EXPECT_FALSE(platform::LockedFile::removeIfFree(child.path));

    child.kill();
    // More than 20 is normal: the process goes on recording until the kill arrives, and kill()
    // takes in the lines printed meanwhile.
    ASSERT_GE(child.pictures, 20);
    EXPECT_FALSE(platform::LockedFile::isHeldOpen(child.path));
    auto source = FileSource::Open(child.path, &error);
    ASSERT_TRUE(source) << error;
    const auto recorded = ReadRecording(kind, *source);
    // At least, not exactly: the process may have written a picture and died before it printed the
    // line for it.
    EXPECT_GE(recorded.Pictures, size_t(child.pictures)) << recorded.Reason;
    EXPECT_EQ(recorded.Decoded, recorded.Pictures);
    EXPECT_FALSE(recorded.Finished);
    // Gives up the test's own source first, so that the removal is tried with no reader of this
    // test left on the file.
    source.reset();
    EXPECT_TRUE(platform::LockedFile::removeIfFree(child.path, &error)) << error;
}

TEST_P(KilledRecording, AFinishedRecordingReadsCleanly)
{
    const std::string kind = GetParam();
    testsupport::TempDir dir;
    RecordingChild child({QString::fromStdString(kind), QString::fromStdString(dir.path().string()), "--name",
                          "same", "--pictures", "4", "--interval-ms", "0", "--finish"});
    child.waitFor("finished");
    ASSERT_TRUE(child.finished());
    EXPECT_EQ(child.path, (dir / "same.dat").string());
    auto source = FileSource::Open(child.path);
    ASSERT_TRUE(source);
    const auto recorded = ReadRecording(kind, *source);
    EXPECT_EQ(recorded.Pictures, 4u);
    EXPECT_EQ(recorded.Decoded, 4u);
    EXPECT_EQ(recorded.Reason, "");
    // An imagedata recording that ended well shows it by the empty reason alone, as ReadRecording
    // sets Finished for alarm files only.
    EXPECT_EQ(recorded.Finished, kind == "alarm");
}

INSTANTIATE_TEST_SUITE_P(Kinds, KilledRecording, ::testing::Values("alarm", "imagedata"));
