/*
 * Checks that picture fragments, put together in a TPic and given a stored JPEG header by
 * StoredJpegHeaders, yield the camera's original file. The size code selects the header file and
 * the number of bytes taken from it; the payload follows. Pictures are made and split by the test
 * support, so the expected bytes are known exactly. Header files have to be in the folder when a
 * rebuild first needs them, and several tests vary just that.
 */
#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "common/JpegHeaders.h"
#include "tests/support/CameraPictures.h"
#include "tests/support/TempDir.h"
#include "viewer/link/StoredJpegHeaders.h"
#include "viewer/link/TPic.h"

using testsupport::TempDir;
using viewer::link::ImageSizeItem;
using viewer::link::JpegHeaderFileError;
using viewer::link::StampDevice;
using viewer::link::StoredJpegHeaders;
using viewer::link::TPic;

namespace {

std::span<const uint8_t> bytes(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())};
}

// Adds the datagrams in the order given and does not check for completeness, since one caller
// wants a picture with a gap. Callers ask IsComplete themselves where it matters.
TPic filed(const std::vector<QByteArray>& datagrams, const StampDevice& device = {})
{
    TPic pic(1);
    for (const auto& d : datagrams)
        pic.AddFragment(bytes(d), device);
    return pic;
}

class PictureRebuild : public ::testing::TestWithParam<char> {
protected:
    void SetUp() override { ASSERT_TRUE(common::WriteJpegHeaderFiles(dir.path())); }
    TempDir dir;
};

}  // namespace

TEST_P(PictureRebuild, RebuiltStreamIsTheCamerasJpegByteForByte)
{
    const char code = GetParam();
    const auto picture = testsupport::EncodeCameraPicture(code, 11);
    testsupport::StampFields stampFields;
    stampFields.CameraName = "Yard";
    testsupport::FragmentOptions withStamp;
    withStamp.Stamp = testsupport::MakeStamp(stampFields);
    const StampDevice thirdGeneration{0xA5, false, false, false};

    StoredJpegHeaders headers(dir.path());
    // The same picture goes through once plain and once with a stamp. Both must give the same
    // JPEG, so the stamp's bytes may not end up in the payload.
    for (const auto& options : {testsupport::FragmentOptions{}, withStamp}) {
        const auto fragments = testsupport::SplitIntoFragments(picture, options);
        // With a single fragment the shuffling would change nothing.
        ASSERT_GT(fragments.size(), 1u);
        // Out of order and with a repeat, as a network may deliver them.
        auto arrived = testsupport::Shuffled(fragments, 5);
        arrived.push_back(fragments.front());
        const TPic pic = filed(arrived, thirdGeneration);
        ASSERT_TRUE(pic.IsComplete());
        const QByteArray rebuilt = headers.Rebuild(code, pic);
        // The sizes are compared separately to give readable numbers on failure; the content check
        // yields true or false and does not print the whole picture.
        EXPECT_EQ(rebuilt.size(), picture.Jpeg.size());
        EXPECT_TRUE(rebuilt == picture.Jpeg);
        const auto decoded = common::DecodeJpeg(rebuilt);
        ASSERT_TRUE(decoded.ok()) << decoded.Error.toStdString();
        EXPECT_EQ(decoded.Image.size(), testsupport::CameraPictureSize(code));
    }
}

// Test names may hold letters, digits and underscores, so '@' is spelt out as "CodeAt" while '0'
// becomes "Code0".
INSTANTIATE_TEST_SUITE_P(EverySizeCode, PictureRebuild, ::testing::ValuesIn(testsupport::AllSizeCodes),
                         [](const auto& info) { return info.param == '@' ? std::string("CodeAt") : std::string("Code") + info.param; });

TEST(StoredJpegHeaderTable, NamesFileOffsetAndMenuItemForEachSizeCode)
{
    const struct {
        char code;
        const char* file;
        int offset;
        ImageSizeItem item;
    } rows[] = {
        {'0', "320x240.hdr", 633, ImageSizeItem::FullSize}, {'1', "160x120.hdr", 633, ImageSizeItem::HalfSize},
        {'2', "120x96.hdr", 633, ImageSizeItem::SmallSize}, {'@', "JpgHeader.dat", 572, ImageSizeItem::FullSize},
        {'A', "JpgHeader.dat", 572, ImageSizeItem::HalfSize}, {'B', "JpgHeader.dat", 572, ImageSizeItem::SmallSize},
    };
    const auto generated = common::JpegHeaderFiles();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const auto* entry = viewer::link::FindStoredJpegHeader(row.code);
        // Stops here on a missing entry, because the lines below dereference the pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->FileName, row.file);
        EXPECT_EQ(entry->PayloadOffset, row.offset);
        EXPECT_EQ(entry->MenuItem, row.item);
        // The generated file holds exactly the header, so nothing of it
        // lingers behind a payload.
        const auto file = std::find_if(generated.begin(), generated.end(),
                                       [&](const auto& f) { return f.FileName == row.file; });
        ASSERT_NE(file, generated.end());
        EXPECT_EQ(file->Content.size(), size_t(row.offset));
    }
    EXPECT_EQ(viewer::link::FindStoredJpegHeader('3'), nullptr);
}

TEST(StoredJpegHeaders, OtherSizeCodeGivesThePayloadAlone)
{
    // The folder stays empty on purpose: for a code without a table entry no header file may be
    // looked for, or the rebuild would throw.
    TempDir empty;
    const QByteArray payload(300, 'x');
    const TPic pic = filed(testsupport::SplitIntoFragments(payload, 'Z'));
    ASSERT_TRUE(pic.IsComplete());
    StoredJpegHeaders headers(empty.path());
    EXPECT_EQ(headers.Rebuild('Z', pic), payload);
    EXPECT_FALSE(common::DecodeJpeg(headers.Rebuild('Z', pic)).ok());
}

TEST(StoredJpegHeaders, MissingOrShortHeaderFileIsAnErrorUntilTheFileIsThereAndOnlyItsHeaderIsUsed)
{
    TempDir dir;
    const auto picture = testsupport::EncodeCameraPicture('2', 4);
    const TPic pic = filed(testsupport::SplitIntoFragments(picture));
    // One object lives through all three states: no file, a file of 632 bytes where 633 are
    // needed, and the full file. That the last rebuild works shows that a failure is not
    // remembered.
    StoredJpegHeaders headers(dir.path());
    EXPECT_THROW(headers.Rebuild('2', pic), JpegHeaderFileError);
    dir.write("120x96.hdr", std::string(632, 'h'));
    EXPECT_THROW(headers.Rebuild('2', pic), JpegHeaderFileError);
    ASSERT_TRUE(common::WriteJpegHeaderFiles(dir.path()));
    EXPECT_TRUE(headers.Rebuild('2', pic) == picture.Jpeg);

    // Only the file's first bytes up to the offset go in front of the payload.
    dir.write("JpgHeader.dat", dir.read("JpgHeader.dat") + std::string(100, 'z'));
    const auto newer = testsupport::EncodeCameraPicture('A', 4);
    EXPECT_TRUE(headers.Rebuild('A', filed(testsupport::SplitIntoFragments(newer))) == newer.Jpeg);
}

TEST(StoredJpegHeaders, HeaderFileNameMatchesWithoutRegardToCase)
{
    TempDir dir;
    ASSERT_TRUE(common::WriteJpegHeaderFiles(dir.path()));
    // On a file system that tells upper from lower case, opening the file by its usual name would
    // now fail, so the name has to be searched for in the folder.
    std::filesystem::rename(dir / "JpgHeader.dat", dir / "JPGHEADER.DAT");
    const auto picture = testsupport::EncodeCameraPicture('B', 6);
    StoredJpegHeaders headers(dir.path());
    EXPECT_TRUE(headers.Rebuild('B', filed(testsupport::SplitIntoFragments(picture))) == picture.Jpeg);
}

TEST(StoredJpegHeaders, LostFragmentLeavesThePictureIncomplete)
{
    const auto fragments = testsupport::SplitIntoFragments(testsupport::EncodeCameraPicture('A', 8));
    ASSERT_GE(fragments.size(), 3u);
    std::vector<int> allButSecond;
    for (int n = 1; n <= int(fragments.size()); ++n)
        if (n != 2)
            allButSecond.push_back(n);
    // With four fragments the arrivals are 1, 3, 4, 1: as many datagrams as the picture has
    // fragments. Counting arrivals would call it complete, so the numbers must be tracked.
    allButSecond.push_back(1);  // a repeat cannot fill the gap
    EXPECT_FALSE(filed(testsupport::Arrange(fragments, allButSecond)).IsComplete());
}
