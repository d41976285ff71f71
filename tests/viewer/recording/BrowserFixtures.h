/*
 * Draws a test image, encodes it at a camera picture size and stores it through RecordFileWriter,
 * so the tests work on record files made by the viewer's own writer. QuadrantJpeg supplies the
 * bytes of a Picture, WriteRecording stores a list of them, and ReadAll and WriteAll let a test
 * measure or damage the result. HoldingRecorder keeps a recording open in a child process instead.
 * ShippedLanguage prepares the folders and the environment variable in SetUp, before the test body
 * builds its forms.
 */
#pragma once

// Alarm recordings for the browser, player and converter tests: pictures
// whose quadrants carry distinct greys, so a flipped, mirrored or wrongly
// stretched frame shows.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/LockedFile.h"
#include "platform/Paths.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/TempDir.h"
#include "viewer/recording/RecordFile.h"

namespace playertests {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Greys of the quadrants: top left, top right, bottom left, bottom right.
inline constexpr int QuadrantGrey[4] = {255, 170, 85, 0};

inline QImage QuadrantImage(QSize size)
{
    // A new QImage has undefined pixels, so the four fills have to cover it; with integer halves
    // they do so just for even widths and heights.
    QImage image(size, QImage::Format_RGB888);
    QPainter painter(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    for (int q = 0; q < 4; ++q)
        painter.fillRect((q % 2) * w, (q / 2) * h, w, h, QColor(QuadrantGrey[q], QuadrantGrey[q], QuadrantGrey[q]));
    return image;
}

inline Bytes QuadrantJpeg(char sizeCode)
{
    const QByteArray jpeg =
        testsupport::EncodeCameraPicture(sizeCode, QuadrantImage(testsupport::CameraPictureSize(sizeCode))).Jpeg;
    return Bytes(jpeg.begin(), jpeg.end());
}

struct Picture {
    uint8_t SizeCode;
    Bytes Jpeg;
};

// Writes a recording the way the alarm recording window does.
inline void WriteRecording(const fs::path& path, const std::vector<Picture>& pictures, uint8_t kind = 2,
                           bool finish = true)
{
    viewer::recording::RecordFileWriter writer(platform::LockedFile::createExclusive(path));
    viewer::recording::RecordFileHeader header;
    header.Kind = kind;
    header.CameraAddress = {192, 168, 1, 20};
    header.CameraPort = 2000;
    header.StartTime = "2024-03-05-14-07-09";
    // A failed ASSERT leaves this function only; the calling test runs on with an incomplete file.
    ASSERT_TRUE(writer.Start(header));
    for (const Picture& picture : pictures)
        ASSERT_TRUE(writer.WritePicture(1, picture.SizeCode, "2024-03-05-14-07-10", picture.Jpeg));
    // Without Finish the file is closed but not completed, and the converter then refuses it as
    // still recording.
    if (finish)
        ASSERT_TRUE(writer.Finish({"Gate", "Owner", 1, "2024-03-05-14-07-19", 10}));
    else
        ASSERT_TRUE(writer.Close());
}

// `count` 'A' pictures.
inline std::vector<Picture> APictures(int count)
{
    const Bytes jpeg = QuadrantJpeg('A');
    return std::vector<Picture>(size_t(count), Picture{'A', jpeg});
}

inline Bytes ReadAll(const fs::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    Bytes bytes;
    if (!file)
        return bytes;
    // The int keeps a 0xFF byte apart from EOF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        bytes.push_back(uint8_t(c));
    std::fclose(file);
    return bytes;
}

inline void WriteAll(const fs::path& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A recording process of its own that holds its file open until killed.
class HoldingRecorder {
public:
    HoldingRecorder(const fs::path& folder, const std::string& stem)
    {
        m_process.start(KESTRO_RECORDING_CHILD, {"alarm", QString::fromStdString(folder.string()), "--name",
                                                 QString::fromStdString(stem), "--interval-ms", "1000"});
        EXPECT_TRUE(m_process.waitForStarted(10000));
        for (;;) {
            // Lines already buffered raise no new readiness, so canReadLine comes first; the wait
            // fails after 30 seconds or when the child ends.
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(30000)) {
                ADD_FAILURE() << "the recorder said nothing";
                return;
            }
            if (m_process.readLine().trimmed() == "picture 1")
                return;
        }
    }
    ~HoldingRecorder()
    {
        m_process.kill();
        // kill() does not wait, so the destructor does, and the child is gone before the test goes
        // on.
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

// A program folder with the language file the viewer ships.
class ShippedLanguage : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "program");
        fs::copy_file(fs::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini",
                      dir / "program" / (platform::programName() + "_Lang.ini"));
        setenv("KESTRO_PROGRAM_DIR", (dir / "program").c_str(), 1);
        fs::create_directories(rec);
    }
    void TearDown() override { unsetenv("KESTRO_PROGRAM_DIR"); }

    // Declared before rec, whose initialiser uses it.
    testsupport::TempDir dir;
    const fs::path rec = dir / "rec";
};

}  // namespace playertests
