/*
 * Checks the image data format in both directions: the bytes of headers and records, the reader on
 * whole and damaged files, and the writer up to a failed write. Most reader tests build a file in
 * memory and pass it through ReadAll, which collects records, pictures and the reason for
 * stopping. The layout argument matters throughout, since the same bytes give other records when
 * read by their year than when read as plain records. The writer tests work on real files and open
 * them again to see what was left on disk.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/JpegDecode.h"
#include "viewer/recording/ImageDataFile.h"
#include "viewer/recording/RecordFile.h"
#include "viewer/recording/RecordingFiles.h"
#include "viewer/recording/RecordingSource.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/recording/RecordingFixtures.h"


using namespace viewer::recording;
using namespace recordingtests;

namespace {

// Lengths in the given headers are ignored and taken from the pictures, so a file built here is
// sound. Tests that need damage append it afterwards.
Bytes ImageDataBytes(int32_t year, const std::vector<std::pair<ImageDataRecordHeader, Bytes>>& records)
{
    Bytes file;
    Append(file, ImageDataFileHeader{year, 3, 4}.Encode());
    // A copy, not a reference, because the length is filled in while the caller's list is const.
    for (auto [header, picture] : records) {
        header.Length = int32_t(picture.size());
        Append(file, header.Encode());
        Append(file, picture);
    }
    return file;
}

struct ReadBack {
    std::vector<ImageDataRecord> Records;
    std::vector<Bytes> Pictures;
    // Empty after a clean end, otherwise the reader's description of what stopped it.
    std::string Reason;
};

ReadBack ReadAll(const RecordingSource& source, ImageDataLayout layout)
{
    ReadBack result;
    ImageDataReader reader(source, layout);
    while (auto record = reader.Next()) {
        result.Records.push_back(*record);
        auto picture = reader.ReadPicture(*record);
        EXPECT_TRUE(picture);
        // An unreadable picture is stored as empty, so that Pictures[i] still belongs to
        // Records[i].
        result.Pictures.push_back(picture.value_or(Bytes{}));
    }
    EXPECT_FALSE(reader.Next());  // stays ended
    result.Reason = reader.EndReason();
    return result;
}

ReadBack ReadAll(const Bytes& file, ImageDataLayout layout = ImageDataLayout::KindOfYear)
{
    // The temporary source lives until the call has returned, and the result holds its own copies
    // of the pictures.
    return ReadAll(MemorySource(file), layout);
}

}  // namespace

TEST(ImageDataFiles, HeadersAndRecordsAreLittleEndianAndPacked)
{
    // 2005 is 0x07D5, so the low byte D5 comes first. Year, month and day take four bytes each, 12
    // in all.
    EXPECT_EQ(BytesOf(ImageDataFileHeader{2005, 3, 4}.Encode()),
              (Bytes{0xD5, 0x07, 0, 0, 0x03, 0, 0, 0, 0x04, 0, 0, 0}));
    EXPECT_EQ(BytesOf(ImageDataFileHeader{12005, 3, 4}.Encode()),
              (Bytes{0xE5, 0x2E, 0, 0, 0x03, 0, 0, 0, 0x04, 0, 0, 0}));
    EXPECT_EQ(BytesOf(ImageDataFileHeader{22005, 3, 4}.Encode()),
              (Bytes{0xF5, 0x55, 0, 0, 0x03, 0, 0, 0, 0x04, 0, 0, 0}));

    const ImageDataRecordHeader record{3, 'A', 13, 22, 10, 1000};
    // The 13 bytes are 2 for the delay, 1 for the size code, 2 each for hour, minute and second,
    // and 4 for the length: 1000 is 0x3E8, stored as E8 03 00 00. There is no padding after the
    // single byte.
    EXPECT_EQ(BytesOf(record.Encode()), (Bytes{0x03, 0x00, 0x41, 0x0D, 0x00, 0x16, 0x00, 0x0A, 0x00, 0xE8, 0x03, 0x00, 0x00}));
    const auto back = ImageDataRecordHeader::Decode(record.Encode());
    EXPECT_EQ(back.Encode(), record.Encode());
    // The length is signed and must survive as -1, so that the reader can recognise a negative
    // length instead of seeing a huge one.
    EXPECT_EQ(ImageDataRecordHeader::Decode(ImageDataRecordHeader{0, 0, 0, 0, 0, -1}.Encode()).Length, -1);
}

TEST(ImageDataFiles, KindFollowsTheYearField)
{
    // The values sit on both sides of the limits: 10000 and 20000 themselves are plain, and the
    // other kinds begin one above them.
    const std::pair<int32_t, ImageDataKind> cases[] = {
        {2005, ImageDataKind::Plain},       {10000, ImageDataKind::Plain},
        {10001, ImageDataKind::Collection}, {19999, ImageDataKind::Collection},
        {20000, ImageDataKind::Plain},      {20001, ImageDataKind::Repeating},
        {-5, ImageDataKind::Plain},
    };
    for (const auto& [year, kind] : cases)
        EXPECT_EQ(ImageDataKindOfYear(year), kind) << year;
}

TEST(ImageDataFiles, WrittenPicturesReadBackWholeAndDecode)
{
    testsupport::TempDir dir;
    auto created = CreateRecordingFile(dir.path(), "2005-03-04-13-22-10", ".dat");
    ASSERT_TRUE(created.File) << created.Error;
    ImageDataWriter writer(std::move(created.File));
    // Start writes the file header, so it comes before the first picture.
    ASSERT_TRUE(writer.Start({2005, 3, 4}));
    const std::vector<Bytes> pictures = {CameraJpeg('A', 1), CameraJpeg('B', 2), CameraJpeg('2', 3)};
    const char codes[] = {'A', 'B', '2'};
    for (size_t i = 0; i < pictures.size(); ++i)
        ASSERT_TRUE(writer.WritePicture({uint16_t(i), uint8_t(codes[i]), 13, 22, uint16_t(10 + i), 0}, pictures[i]));
    ASSERT_TRUE(writer.Close());
    EXPECT_TRUE(writer.Close());  // once is enough

    auto source = FileSource::Open(created.Path);
    ASSERT_TRUE(source);
    // Reads as plain records. Year 2005 would give the same result by its year.
    const auto back = ReadAll(*source, ImageDataLayout::Records);
    EXPECT_EQ(back.Reason, "");
    ASSERT_EQ(back.Pictures.size(), pictures.size());
    EXPECT_EQ(back.Pictures, pictures);
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(back.Records[i].Header.SizeCode, codes[i]);
        EXPECT_EQ(back.Records[i].Header.Delay, i);
        EXPECT_EQ(back.Records[i].Header.Second, 10 + i);
        EXPECT_TRUE(common::DecodeJpeg(back.Pictures[i]).ok());
    }
    // Size() is still valid after Close and counts the header and all records.
    EXPECT_EQ(source->Size(), writer.Size());
}

TEST(ImageDataFiles, OnlyTheHeaderMeansNoRecords)
{
    const auto back = ReadAll(ImageDataBytes(2005, {}));
    EXPECT_TRUE(back.Records.empty());
    EXPECT_EQ(back.Reason, "");
}

TEST(ImageDataFiles, RepeatingFilesMoveToTheNextBlockAfterZerosOrAFullBlock)
{
    // Block 0: two records of 40000 bytes, then zeros. Block 1: one record
    // that fills it past the limit, then bytes that are not records. Block 2
    // (short, the last): one record, then a few zero bytes.
    Bytes file = ImageDataBytes(22005, {{{1, 'A', 1, 2, 3, 0}, Filler(40000, 1)}, {{2, 'A', 1, 2, 4, 0}, Filler(40000, 2)}});
    file.resize(RepeatingBlockSize, 0);
    Append(file, ImageDataFileHeader{22005, 3, 4}.Encode());
    // This record ends 12 + 13 + 85 000 = 85 025 bytes into its block. Nothing after that may be
    // read as a record.
    Append(file, ImageDataRecordHeader{3, 'B', 1, 2, 5, 85000}.Encode());
    Append(file, Filler(85000, 3));
    // 0x55 instead of zeros: taken as a header these bytes would announce an absurd length, so
    // reading on within the block would show as damage.
    file.resize(2 * RepeatingBlockSize, 0x55);
    Append(file, ImageDataFileHeader{22005, 3, 4}.Encode());
    Append(file, ImageDataRecordHeader{4, '@', 1, 2, 6, 100}.Encode());
    Append(file, Filler(100, 4));
    // Five bytes are too few for a record header, yet zeros at the end of the last block count as
    // a clean end.
    file.resize(file.size() + 5, 0);

    const auto back = ReadAll(file);
    EXPECT_EQ(back.Reason, "");
    ASSERT_EQ(back.Records.size(), 4u);
    // Offsets count from the start of the file and point at the record's header, 12 bytes into the
    // block.
    EXPECT_EQ(back.Records[2].Offset, RepeatingBlockSize + 12);
    EXPECT_EQ(back.Records[3].Offset, 2 * RepeatingBlockSize + 12);
    EXPECT_EQ(back.Pictures[2], Filler(85000, 3));
    EXPECT_EQ(back.Pictures[3], Filler(100, 4));

    // The player reads every file as plain records: the zeros after block
    // 0's records are a record of length 0, and then the next block's header
    // is taken as a record.
    const auto plain = ReadAll(file, ImageDataLayout::Records);
    EXPECT_GT(plain.Records.size(), 2u);
    EXPECT_EQ(plain.Pictures[0], Filler(40000, 1));

    // A year of exactly 20000 is plain even when read by the year.
    file[0] = 0x20, file[1] = 0x4E;
    EXPECT_EQ(ReadAll(file).Records.size(), plain.Records.size());
}

TEST(ImageDataFiles, DamageEndsReadingAfterTheGoodRecords)
{
    const Bytes good = ImageDataBytes(2005, {{{1, 'A', 1, 2, 3, 0}, Filler(500, 1)}, {{1, 'A', 1, 2, 4, 0}, Filler(700, 2)}});
    // 12 + 513 + 713 = 1238, the offset at which the damaged third record begins.
    const size_t afterGood = good.size();
    // Appends a header announcing one length with a freely chosen number of bytes behind it, so
    // the two can disagree.
    const auto withRecord = [&](int32_t length, size_t bytesAfter) {
        Bytes file = good;
        Append(file, ImageDataRecordHeader{1, 'B', 1, 2, 5, length}.Encode());
        file.resize(file.size() + bytesAfter, 0x11);
        return file;
    };
    Bytes cutHeader = good;
    const auto nine = ImageDataRecordHeader{1, 'B', 1, 2, 5, 9}.Encode();
    Append(cutHeader, std::span(nine).first(7));
    Bytes oneByte = good;
    oneByte.push_back(1);
    Bytes blockOfZeros = ImageDataBytes(22005, {{{1, 'A', 1, 2, 3, 0}, Filler(500, 1)}, {{1, 'A', 1, 2, 4, 0}, Filler(700, 2)}});
    // Blocks 1 and 2 are zeros throughout, their headers included. That is unused space, not
    // damage.
    blockOfZeros.resize(3 * RepeatingBlockSize, 0);
    Bytes cutBlockHeader = ImageDataBytes(22005, {{{1, 'A', 1, 2, 3, 0}, Filler(500, 1)}, {{1, 'A', 1, 2, 4, 0}, Filler(700, 2)}});
    // Leaves 6 of the 12 header bytes of the second block.
    cutBlockHeader.resize(RepeatingBlockSize + 6, 0);
    // An alarm recording read as image data: its first "record" at 12 is
    // made of the camera name and has length 0, its second announces a
    // length made of the publisher name.
    RecordFileHeader alarmHeader;
    alarmHeader.CameraAddress = {127, 0, 0, 1};
    alarmHeader.CameraName = alarmHeader.PublisherName = "Unknow";
    Bytes alarm;
    Append(alarm, alarmHeader.Encode());
    Append(alarm, FrameRecord::EndRecord(0, "2024-03-05-14-07-09").Encode());

    struct Case {
        const char* Name;
        Bytes File;
        // Records that must still be returned before the reader stops.
        size_t GoodRecords;
        std::string Reason;  // part of it; empty for a clean end
        ImageDataLayout Layout = ImageDataLayout::KindOfYear;
    };
    // The limits are hit closely: 101 announced with 100 present is one byte short, and 16777217
    // is one above 16 MiB. INT32_MAX added to an offset would overflow 32 bits. In the alarm file
    // the empty record at 12 takes its 13 header bytes, so the next one is at 25.
    const Case cases[] = {
        {"shorter than its header", Bytes(good.begin(), good.begin() + 11), 0, "shorter than its 12-byte header"},
        {"negative length", withRecord(-1, 100), 2, "Record 3 at offset " + std::to_string(afterGood) + " has a negative length"},
        {"length past the end", withRecord(101, 100), 2, "Record 3 at offset " + std::to_string(afterGood) + " is cut: 100 of its 101"},
        {"length over 16 MiB", withRecord(int32_t(MaxPictureBytes + 1), 100), 2, "Record 3 at offset " + std::to_string(afterGood) + " announces 16777217 bytes"},
        {"largest length", withRecord(INT32_MAX, 0), 2, "Record 3"},
        {"cut record header", cutHeader, 2, "Record 3 at offset " + std::to_string(afterGood) + " is cut: 7 of its 13 header bytes"},
        {"one stray byte", oneByte, 2, "Record 3"},
        {"blocks of zeros", blockOfZeros, 2, ""},
        {"cut block header", cutBlockHeader, 2, "block at offset 104857 is cut inside its header"},
        {"alarm recording", alarm, 1, "Record 2 at offset 25 announces", ImageDataLayout::Records},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto back = ReadAll(c.File, c.Layout);
        EXPECT_EQ(back.Records.size(), c.GoodRecords);
        // Cases with fewer good records have no second picture to look at.
        if (c.GoodRecords >= 2) {
            EXPECT_EQ(back.Pictures[1], Filler(700, 2));
        }
        if (c.Reason.empty()) {
            EXPECT_EQ(back.Reason, "");
        } else {
            EXPECT_NE(back.Reason.find(c.Reason), std::string::npos) << back.Reason;
        }
    }
}

namespace {

// Gives a test one open writer on a real file. The writer is declared after the folder and so is
// destroyed before it.
class ImageDataWriting : public ::testing::Test {
protected:
    // The reference points into the optional member, so a second call would destroy the writer
    // that the first one returned.
    ImageDataWriter& NewWriter(const std::string& stem)
    {
        auto created = CreateRecordingFile(dir.path(), stem, ".dat");
        EXPECT_TRUE(created.File) << created.Error;
        path = created.Path;
        writer.emplace(std::move(created.File));
        EXPECT_TRUE(writer->Start({2024, 1, 2}));
        return *writer;
    }
    testsupport::TempDir dir;
    std::filesystem::path path;
    std::optional<ImageDataWriter> writer;
};

}  // namespace

TEST_F(ImageDataWriting, OversizedPicturesAreRefusedAndTheFileGoesOn)
{
    auto& w = NewWriter("big");
    // The size is checked before anything is written, so the refusal costs no bytes in the file
    // and, unlike a failed write, does not end the writer.
    EXPECT_FALSE(w.WritePicture({}, Bytes(MaxPictureBytes + 1, 0)));
    EXPECT_NE(w.Error().find("too large"), std::string::npos);
    EXPECT_FALSE(w.Failed());
    EXPECT_TRUE(w.WritePicture({1, 'A', 0, 0, 0, 0}, Filler(10, 1)));
    EXPECT_TRUE(w.Close());
    // Header, record header and 10 picture bytes: 35, with nothing from the refused picture.
    EXPECT_EQ(std::filesystem::file_size(path), 12u + 13u + 10u);
}

// A write the system refuses halfway (here the file size limit, as a full
// disk would) stops the file at its last whole record.
TEST_F(ImageDataWriting, AFailedWriteStopsTheFileAtItsLastWholeRecord)
{
    auto& w = NewWriter("full");
    ASSERT_TRUE(w.WritePicture({1, 'A', 0, 0, 0, 0}, Filler(1000, 1)));
    // Both start as true, so the checks below fail if the callback does not run.
    bool second = true, third = true;
    // The limit is 1525 bytes. The first record ends at 1025 and the second would end at 2038, so
    // it breaks off inside its picture.
    WithFileSizeLimit(12 + 1013 + 500, [&] {
        second = w.WritePicture({1, 'A', 0, 0, 1, 0}, Filler(1000, 2));
        // These 23 bytes would fit under the limit after offset 1025. The refusal therefore comes
        // from the earlier failure, not from the system.
        third = w.WritePicture({1, 'A', 0, 0, 2, 0}, Filler(10, 3));
    });
    EXPECT_FALSE(second);
    EXPECT_FALSE(third);  // nothing more once a write failed
    EXPECT_TRUE(w.Failed());
    EXPECT_NE(w.Error().find("full.dat"), std::string::npos) << w.Error();
    EXPECT_EQ(w.PictureCount(), 1u);
    // Close reports the failure again, so a caller that looks at its result alone still learns of
    // it.
    EXPECT_FALSE(w.Close());

    auto source = FileSource::Open(path);
    ASSERT_TRUE(source);
    // The bytes of the second record that did reach the disk have been cut off again.
    EXPECT_EQ(source->Size(), 12u + 1013u);
    const auto back = ReadAll(*source, ImageDataLayout::Records);
    EXPECT_EQ(back.Reason, "");
    ASSERT_EQ(back.Pictures.size(), 1u);
    EXPECT_EQ(back.Pictures[0], Filler(1000, 1));
}
