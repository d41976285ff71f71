/*
 * Takes TMyAVI through whole files on disk: rate and size are set, the file is opened, frames are
 * written, and the object's destruction finishes the file before probeAvi reads it back. That is
 * why the writers live in inner blocks that end before the probe. The failure cases look at the
 * returned codes instead, where 0 means success.
 */
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/AviProbe.h"
#include "tests/support/TempDir.h"
#include "viewer/recording/TMyAVI.h"

using namespace viewer::recording;
using namespace platform;
using testsupport::AviProbe;
using testsupport::probeAvi;

namespace {

struct ConvertCase {
    int fps;
    std::uint32_t handler;  // 0: no compressor set
    const char* codecName;
};

class TMyAVIRates : public testing::TestWithParam<ConvertCase> {};

TEST_P(TMyAVIRates, WritesKeyFramesAtTheChosenRateAndFinishesOnDestruction)
{
    testsupport::TempDir dir;
    const auto path = dir / "X.avi";
    {
        TMyAVI avi;
        avi.FrameRate = GetParam().fps;
        avi.Width = 64;
        avi.Height = 48;
        ASSERT_EQ(avi.OpenAVIFile(path, TMyAVI::CreateMode), 0u);
        if (GetParam().handler) {
            ASSERT_EQ(avi.SetCompressor({.handler = GetParam().handler}), 0u);
        }
        for (int k = 0; k < 5; ++k)
            ASSERT_EQ(avi.WriteFrame(testsupport::quadrantPicture(64, 48, 50 + k)), 0u);
        EXPECT_EQ(avi.FrameCounter(), 5);
    }
    const AviProbe probe = probeAvi(path);
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    EXPECT_EQ(probe.codecName, GetParam().codecName);
    // The tolerance demands the exact rate: a frame time rounded to 66 ms would give 15.15 instead
    // of 15 and fail.
    EXPECT_NEAR(testsupport::ratio(probe.frameRate), GetParam().fps, 1e-9);
    EXPECT_EQ(probe.frames, 5);
    // As many key packets as frames means that no frame depends on an earlier one, in the
    // compressed formats too.
    EXPECT_EQ(probe.keyPackets, 5);
}

INSTANTIATE_TEST_SUITE_P(Rates, TMyAVIRates,
                         testing::Values(ConvertCase{15, fourCC('D', 'I', 'V', 'X'), "mpeg4"},
                                         ConvertCase{1, fourCC('M', 'J', 'P', 'G'), "mjpeg"},
                                         ConvertCase{15, 0, "rawvideo"},
                                         ConvertCase{7, HandlerUncompressed, "rawvideo"}));

TEST(TMyAVI, AnExistingFileIsReplaced)
{
    testsupport::TempDir dir;
    dir.write("X.avi", std::string(100000, 'x'));
    {
        TMyAVI avi;
        avi.FrameRate = 15;
        avi.Width = 64;
        avi.Height = 48;
        ASSERT_EQ(avi.OpenAVIFile(dir / "X.avi", TMyAVI::CreateMode), 0u);
        ASSERT_EQ(avi.WriteFrame(testsupport::quadrantPicture(64, 48)), 0u);
    }
    EXPECT_EQ(probeAvi(dir / "X.avi").frames, 1);
}

TEST(TMyAVI, EveryFailureIsReported)
{
    testsupport::TempDir dir;
    TMyAVI avi;
    avi.FrameRate = 15;
    avi.Width = 64;
    avi.Height = 48;
    EXPECT_EQ(avi.WriteFrame(testsupport::quadrantPicture(64, 48)), AVIERR_BADHANDLE);
    EXPECT_EQ(avi.SetCompressor({}), AVIERR_BADHANDLE);
    // The folder "no" is never created. Neither this failure nor the next spoils the object, since
    // the same avi opens properly afterwards.
    EXPECT_EQ(avi.OpenAVIFile(dir / "no" / "X.avi", TMyAVI::CreateMode), AVIERR_FILEOPEN);
    EXPECT_EQ(avi.OpenAVIFile(dir / "X.avi", 0), AVIERR_BADPARAM);

    ASSERT_EQ(avi.OpenAVIFile(dir / "X.avi", TMyAVI::CreateMode), 0u);
    EXPECT_EQ(avi.SetCompressor({.handler = fourCC('n', 'o', 'n', 'e')}), AVIERR_NOCOMPRESSOR);
    // A null picture is refused without being counted, so FrameCounter stays 0 although the file
    // is open.
    EXPECT_EQ(avi.WriteFrame(QImage()), AVIERR_BADPARAM);
    EXPECT_EQ(avi.FrameCounter(), 0);

    TMyAVI noRate;
    noRate.Width = 64;
    noRate.Height = 48;
    EXPECT_EQ(noRate.OpenAVIFile(dir / "Y.avi", TMyAVI::CreateMode), AVIERR_BADPARAM);
}

}  // namespace
