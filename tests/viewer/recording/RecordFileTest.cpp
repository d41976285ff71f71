/*
 * Writes alarm recordings with RecordFileWriter and checks them twice: byte by byte, and through
 * RecordFileReader by way of ReadAll. A recording goes through Start, any number of WritePicture
 * calls and then Finish, which fills in the ending fields of the header and adds the end record;
 * Close alone leaves it unfinished. The layout is a 168-byte header, a 64-byte record before each
 * picture and a 64-byte end record. Damaged files are made by changing the bytes of a good one,
 * and the reader must still give the pictures before the damage and a reason for stopping.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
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

// Both times are 19 characters long and 61 seconds apart. The duration is passed to Finish
// separately and stored as given, so tests may use other values with the same times.
constexpr const char* Start = "2024-03-05-14-07-09";
constexpr const char* End = "2024-03-05-14-08-10";

// The header as known when recording begins. Channel, end time and duration are left out because
// Finish supplies them, along with new names; the picture count comes from the writer.
RecordFileHeader StartHeader()
{
    RecordFileHeader header;
    header.CameraAddress = {192, 168, 1, 20};
    header.CameraPort = 1000;
    header.CameraName = header.PublisherName = "Unknow";
    header.StartTime = Start;
    return header;
}

// Records and Pictures run in parallel. An empty Reason with EndRecord false is a valid result: it
// is what an unfinished recording gives when it stops after a whole picture.
struct ReadBack {
    RecordFileHeader Header;
    bool HasHeader = false;
    std::vector<RecordedPicture> Records;
    std::vector<Bytes> Pictures;
    bool EndRecord = false;
    std::string Reason;
};

ReadBack ReadAll(const RecordingSource& source)
{
    ReadBack result;
    RecordFileReader reader(source);
    result.HasHeader = reader.HasHeader();
    result.Header = reader.Header();
    while (auto record = reader.Next()) {
        result.Records.push_back(*record);
        // A picture that cannot be read fails the test but still adds an empty entry, so the
        // indexes of both lists stay in step.
        auto picture = reader.ReadPicture(*record);
        EXPECT_TRUE(picture);
        result.Pictures.push_back(picture.value_or(Bytes{}));
    }
    // Once the reader has stopped it must stay stopped. The end state is read after the loop, when
    // it is settled.
    EXPECT_FALSE(reader.Next());
    result.EndRecord = reader.ReachedEndRecord();
    result.Reason = reader.EndReason();
    return result;
}

ReadBack ReadAll(const Bytes& file)
{
    // The temporary source lives until the inner call has returned, which is as long as the reader
    // needs it.
    return ReadAll(MemorySource(file));
}

class AlarmRecordings : public ::testing::Test {
protected:
    // Creates the file and moves it into the fixture's writer. The returned reference is good
    // until the next call, which destroys the writer it refers to.
    RecordFileWriter& NewWriter(const std::string& stem = "rec")
    {
        auto created = CreateRecordingFile(dir.path(), stem, ".dat");
        EXPECT_TRUE(created.File) << created.Error;
        path = created.Path;
        writer.emplace(std::move(created.File));
        return *writer;
    }
    // Declared first and so destroyed last: the writer goes before the folder that holds its file.
    testsupport::TempDir dir;
    std::filesystem::path path;
    std::optional<RecordFileWriter> writer;
};

}  // namespace

TEST_F(AlarmRecordings, AnEmptyFinishedRecordingIsHeaderAndEndRecord)
{
    auto& w = NewWriter();
    ASSERT_TRUE(w.Start(StartHeader()));
    ASSERT_TRUE(w.Finish({"Front door", "Kestro", 3, End, 61}));
    EXPECT_FALSE(w.Finish({"again", "again", 0, End, 0}));  // closed once

    // The writer object still exists here, so Finish itself must have passed all bytes on to the
    // file. The size is 168 for the header plus 64 for the end record.
    const Bytes file = FileBytes(path);
    ASSERT_EQ(file.size(), 232u);
    EXPECT_EQ(file[0], 0);
    EXPECT_EQ(file[1], 2);
    EXPECT_EQ(file[2], 1);
    EXPECT_EQ(Bytes(file.begin() + 3, file.begin() + 7), (Bytes{192, 168, 1, 20}));
    EXPECT_EQ(file[113], 1);
    // The end record: 2, 1, channel, the end time, zeros elsewhere.
    Bytes end(64, 0);
    end[0] = 2, end[1] = 1, end[2] = 3;
    std::copy_n(End, 19, end.begin() + 17);
    EXPECT_EQ(Bytes(file.begin() + 168, file.end()), end);
    // Twenty bytes: the 19 characters of the time and a closing zero.
    EXPECT_EQ(std::string(file.begin() + 85, file.begin() + 105), std::string(End) + '\0');

    const auto back = ReadAll(file);
    EXPECT_TRUE(back.Records.empty());
    EXPECT_TRUE(back.EndRecord);
    EXPECT_EQ(back.Reason, "");
    EXPECT_EQ(back.Header.CameraName, "Front door");
    EXPECT_EQ(back.Header.PublisherName, "Kestro");
    EXPECT_EQ(back.Header.Channel, 3);
    EXPECT_EQ(back.Header.StartTime, Start);
    EXPECT_EQ(back.Header.EndTime, End);
    EXPECT_EQ(back.Header.DurationSeconds, 61u);
    EXPECT_EQ(back.Header.CameraPort, 1000u);
}

TEST_F(AlarmRecordings, PicturesReadBackInOrderAndDecode)
{
    auto& w = NewWriter();
    ASSERT_TRUE(w.Start(StartHeader()));
    const std::vector<Bytes> pictures = {CameraJpeg('@', 1), CameraJpeg('A', 2), CameraJpeg('B', 3)};
    const char codes[] = {'@', 'A', 'B'};
    for (size_t i = 0; i < pictures.size(); ++i)
        ASSERT_TRUE(w.WritePicture(uint8_t(i), uint8_t(codes[i]), Start, pictures[i]));
    ASSERT_TRUE(w.Finish({"Unknow", "Unknow", 2, End, 1}));

    auto source = FileSource::Open(path);
    ASSERT_TRUE(source);
    const auto back = ReadAll(*source);
    EXPECT_EQ(back.Reason, "");
    EXPECT_TRUE(back.EndRecord);
    EXPECT_EQ(back.Header.PictureCount, 3u);
    ASSERT_EQ(back.Pictures, pictures);
    // Each record states its own offset and the next one's, so the chain is followed from the end
    // of the header. After the last picture, the end record's 64 bytes must reach exactly to the
    // end of the file.
    uint64_t offset = 168;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto& r = back.Records[i].Record;
        EXPECT_EQ(r.Index, i);
        EXPECT_EQ(r.Offset, offset);
        EXPECT_EQ(r.Length, pictures[i].size());
        EXPECT_EQ(r.NextOffset, offset + 64 + pictures[i].size());
        EXPECT_EQ(r.SizeCode, codes[i]);
        EXPECT_EQ(r.Channel, i);
        EXPECT_EQ(r.Time, Start);
        EXPECT_TRUE(common::DecodeJpeg(back.Pictures[i]).ok());
        offset = r.NextOffset;
    }
    EXPECT_EQ(source->Size(), offset + 64);

    Bytes expected = HeaderBytes({.Kind = 2, .Address = {192, 168, 1, 20}, .Port = 1000, .CameraName = "Unknow",
                                  .PublisherName = "Unknow", .Channel = 2, .Count = 3, .StartTime = Start,
                                  .EndTime = End, .Duration = 1, .Closed = 1});
    for (size_t i = 0; i < pictures.size(); ++i) {
        // The size is taken before the record is appended, which makes it the record's own offset.
        Append(expected, PictureRecordBytes(uint8_t(i), uint32_t(i), uint32_t(expected.size()),
                                            uint32_t(pictures[i].size()), uint8_t(codes[i]), Start));
        Append(expected, pictures[i]);
    }
    Append(expected, EndRecordBytes(2, End));
    EXPECT_EQ(FileBytes(path), expected);
}

TEST_F(AlarmRecordings, TheClosingRewriteChangesOnlyTheEndingFields)
{
    auto& w = NewWriter();
    auto header = StartHeader();
    header.Kind = 1;
    ASSERT_TRUE(w.Start(header));
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(w.WritePicture(0, 'B', Start, Filler(10, uint8_t(i))));
    // Read while the recording is still open. The size check below works because each picture has
    // already reached the file, leaving 64 bytes for Finish to add.
    const Bytes before = FileBytes(path);
    const std::string longName = "abcdefghijklmnopqrstuvwx";  // 24 bytes
    ASSERT_TRUE(w.Finish({longName, longName + "yz", 7, End, 59}));
    const Bytes after = FileBytes(path);

    // 300 is 0x012C. Byte 60 holds the low byte, 0x2C or 44, and bytes 61 to 64 hold the full
    // number, lowest byte first.
    EXPECT_EQ(after[60], 44);  // 300 & 0xFF
    EXPECT_EQ(after[61] | after[62] << 8 | after[63] << 16 | after[64] << 24, 300);
    EXPECT_EQ(std::string(after.begin() + 11, after.begin() + 35), longName);  // no zero
    EXPECT_EQ(std::string(after.begin() + 35, after.begin() + 59), longName);  // cut at 24

    std::set<size_t> changeable;
    // The upper ends are exclusive. These are the two 24-byte names, the stretch with the picture
    // count, the one that starts with the end time, and the closed flag. The camera address at 3
    // to 6, for one, is not among them and must survive.
    for (const auto& [from, to] : {std::pair{11, 59}, {59, 65}, {85, 109}, {113, 114}})
        for (size_t i = from; i < size_t(to); ++i)
            changeable.insert(i);
    ASSERT_EQ(after.size(), before.size() + 64);
    for (size_t i = 0; i < 168; ++i)
        if (!changeable.count(i)) {
            EXPECT_EQ(after[i], before[i]) << "header byte " << i;
        }
    EXPECT_TRUE(std::equal(before.begin() + 168, before.end(), after.begin() + 168));

    const auto back = ReadAll(after);
    EXPECT_EQ(back.Header.CameraName, longName);
    EXPECT_EQ(back.Header.PublisherName, longName);
    EXPECT_EQ(back.Header.Kind, 1);
    EXPECT_EQ(back.Records.size(), 300u);
    EXPECT_EQ(back.Reason, "");
}

TEST_F(AlarmRecordings, AnUnfinishedRecordingGivesEveryWholePicture)
{
    auto& w = NewWriter();
    ASSERT_TRUE(w.Start(StartHeader()));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(w.WritePicture(0, 'A', Start, Filler(100 + i, uint8_t(i))));
    ASSERT_TRUE(w.Close());  // the program ended without finishing it
    Bytes file = FileBytes(path);

    // The count in the header is still 0 because Finish never ran, so the reader cannot rely on it
    // and has to go on to the end of the file.
    auto back = ReadAll(file);
    EXPECT_EQ(back.Header.Closed, 0);
    EXPECT_EQ(back.Header.PictureCount, 0u);
    EXPECT_EQ(back.Records.size(), 4u);
    EXPECT_FALSE(back.EndRecord);
    EXPECT_EQ(back.Reason, "");

    // Killed in the middle of the fifth picture.
    Append(file, FrameRecord{0, 4, uint32_t(file.size()), 200, 'A', Start, 0, true}.Encode());
    Append(file, Filler(50, 9));
    back = ReadAll(file);
    EXPECT_EQ(back.Records.size(), 4u);
    EXPECT_EQ(back.Pictures[3], Filler(103, 3));
    EXPECT_NE(back.Reason.find("Record 5"), std::string::npos) << back.Reason;
}

TEST_F(AlarmRecordings, DamageEndsReadingAfterTheGoodPictures)
{
    auto& w = NewWriter();
    ASSERT_TRUE(w.Start(StartHeader()));
    ASSERT_TRUE(w.WritePicture(0, 'A', Start, Filler(300, 1)));
    ASSERT_TRUE(w.WritePicture(0, 'A', Start, Filler(400, 2)));
    ASSERT_TRUE(w.Finish({"Unknow", "Unknow", 0, End, 1}));
    const Bytes good = FileBytes(path);
    // 168 + (64 + 300) + (64 + 400) = 996. The second record starts at 168 + 364 = 532, the offset
    // named in one of the reasons below.
    const size_t third = good.size() - 64;  // where the end record is

    // Changes the count in both places, the single byte and the four-byte number, so that they
    // agree with each other.
    const auto finishedWithCount = [&](uint32_t count) {
        Bytes file = good;
        file[60] = uint8_t(count);
        for (int i = 0; i < 4; ++i)
            file[61 + i] = uint8_t(count >> (8 * i));
        return file;
    };
    // Puts a third picture record where the end record was, announcing length bytes but followed
    // by bytesAfter. The closed flag decides whether the file claims to be finished.
    const auto withThird = [&](uint32_t length, size_t bytesAfter, bool closed) {
        Bytes file(good.begin(), good.begin() + third);
        file[113] = closed;
        Append(file, FrameRecord{0, 2, uint32_t(third), length, 'A', Start, 0, true}.Encode());
        file.resize(file.size() + bytesAfter, 0x22);
        return file;
    };
    // Still marked closed with a count of 2, so the lack of an end record is an error here, unlike
    // in an unfinished file.
    Bytes noEndRecord(good.begin(), good.begin() + third);
    Bytes cutRecord(good.begin(), good.begin() + third + 30);
    cutRecord[113] = 0;
    // 12 + 40 * (13 + 20) = 1332 bytes, longer than an alarm header, so the file gets past the
    // length check and fails at its first record.
    Bytes imageData;
    Append(imageData, ImageDataFileHeader{2024, 3, 5}.Encode());
    for (int i = 0; i < 40; ++i) {
        Append(imageData, ImageDataRecordHeader{1, 'A', 1, 2, 3, 20}.Encode());
        Append(imageData, Filler(20, uint8_t(i)));
    }

    struct Case {
        const char* Name;
        Bytes File;
        size_t GoodPictures;
        std::string Reason;  // part of it; empty for a clean end
    };
    const std::string at = " at offset " + std::to_string(third);
    // The two oversized lengths have just 10 bytes after them, yet the reason names the announced
    // size, so the 16 MiB limit must be tested before the bytes present are counted.
    const Case cases[] = {
        {"shorter than its header", Bytes(good.begin(), good.begin() + 167), 0, "shorter than its 168-byte header"},
        {"end record before the count", finishedWithCount(5), 2, "Record 3" + at + " ends the pictures before the count of 5"},
        {"count of 2^32-1", finishedWithCount(0xFFFFFFFF), 2, "before the count of 4294967295"},
        {"more pictures than the count", finishedWithCount(0), 1, "Record 2 at offset 532 is beyond the end record"},
        {"no end record", noEndRecord, 2, "Record 3" + at + " is missing"},
        {"cut record", cutRecord, 2, "Record 3" + at + " is cut: 30 of its 64 bytes"},
        {"length past the end", withThird(1000, 999, true), 2, "Record 3" + at + " is cut: 999 of its 1000 picture bytes"},
        {"length over 16 MiB", withThird(uint32_t(MaxPictureBytes + 1), 10, false), 2, "announces 16777217 bytes"},
        {"largest length", withThird(0xFFFFFFFF, 10, false), 2, "announces 4294967295 bytes"},
        {"image data file", imageData, 0, "Record 1 at offset 168 ends the pictures before the count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto back = ReadAll(c.File);
        ASSERT_EQ(back.Records.size(), c.GoodPictures) << back.Reason;
        if (c.GoodPictures >= 2) {
            EXPECT_EQ(back.Pictures[1], Filler(400, 2));
        }
        if (c.Reason.empty()) {
            EXPECT_EQ(back.Reason, "");
        } else {
            EXPECT_NE(back.Reason.find(c.Reason), std::string::npos) << back.Reason;
        }
    }
}

TEST_F(AlarmRecordings, AFailedWriteLeavesAFinishedFileOfTheWholePictures)
{
    auto& w = NewWriter();
    ASSERT_TRUE(w.Start(StartHeader()));
    ASSERT_TRUE(w.WritePicture(0, 'A', Start, Filler(1000, 1)));
    EXPECT_FALSE(w.WritePicture(0, 'A', Start, Bytes(MaxPictureBytes + 1, 0)));  // refused, not failed
    EXPECT_FALSE(w.Failed());
    ASSERT_TRUE(w.WritePicture(0, 'A', Start, Filler(1000, 2)));

    // Each flag starts at the opposite of what is expected, so the checks fail if the lambda does
    // not run.
    bool third = true, fourth = true, finished = false;
    // The third picture needs 64 + 1000 bytes and hits the limit partway. The fourth needs 74 and
    // would fit, but is refused because the writer has already failed. Finish still has room for
    // its 64-byte end record.
    WithFileSizeLimit(w.NextOffset() + 700, [&] {
        third = w.WritePicture(0, 'A', Start, Filler(1000, 3));
        fourth = w.WritePicture(0, 'A', Start, Filler(10, 4));
        finished = w.Finish({"Unknow", "Unknow", 0, End, 5});
    });

    EXPECT_FALSE(third);
    EXPECT_FALSE(fourth);
    EXPECT_TRUE(w.Failed());
    EXPECT_TRUE(finished);
    const auto back = ReadAll(FileBytes(path));
    EXPECT_EQ(back.Header.Closed, 1);
    EXPECT_EQ(back.Header.PictureCount, 2u);
    ASSERT_EQ(back.Pictures.size(), 2u);
    EXPECT_EQ(back.Pictures[1], Filler(1000, 2));
    EXPECT_TRUE(back.EndRecord);
    EXPECT_EQ(back.Reason, "");
    // Two whole pictures and the end record, with nothing left of the partly written third.
    EXPECT_EQ(std::filesystem::file_size(path), 168u + 2 * 1064u + 64u);
}
