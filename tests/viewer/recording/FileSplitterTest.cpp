/*
 * Runs the splitter and its form on generated recordings, then reads the parts back with
 * ImageDataReader and compares them with the source record by record. The table in Cases() holds
 * the sources with the part sizes, names and years expected of them, and one parameterised test
 * walks through it. Separate tests cover rounding, replaced parts, refused input and a write that
 * stops halfway. The form tests queue scripted answers before a click, because the click opens the
 * dialogs and returns after they are closed.
 */
#include <csignal>

#include <sys/resource.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include "platform/FolderWidgets.h"
#include "platform/LockedFile.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/recording/PlayerFixtures.h"
#include "tests/viewer/recording/ShippedLanguage.h"
#include "viewer/recording/FileSplitter.h"
#include "viewer/recording/RecordingSource.h"
#include "viewer/recording/TFrmFilesplit.h"
#include "viewer/recording/TdlgSelectDir.h"

using namespace recordingtests;
using namespace viewer::recording;
using testsupport::ScriptedInteraction;

namespace {

// What a file gave when read to its end, kept as plain bytes so that the records of several parts
// can be joined and compared with those of the source.
struct ReadBack {
    ImageDataFileHeader Header;
    bool Blocks = false;
    std::vector<Bytes> Records;  // each record's 13 header bytes and picture
    // Empty when the file ended cleanly, otherwise the reader's account of the damage.
    std::string EndReason;
};

// The layout decides whether the year field may switch the reader to blocks (KindOfYear) or the
// file is taken as one run of records (Records).
ReadBack Read(const std::filesystem::path& path, ImageDataLayout layout)
{
    ReadBack out;
    const auto source = FileSource::Open(path);
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void. The early return
    // then hands back an empty result and the caller's comparisons fail as well.
    EXPECT_NE(source, nullptr) << path;
    if (!source)
        return out;
    ImageDataReader reader(*source, layout);
    out.Header = reader.Header();
    out.Blocks = reader.ReadsBlocks();
    while (const auto r = reader.Next()) {
        // Encoding the header again puts delay, size code, time and length into the comparison
        // along with the picture.
        Bytes record = BytesOf(r->Header.Encode());
        Append(record, *reader.ReadPicture(*r));
        out.Records.push_back(record);
    }
    out.EndReason = reader.EndReason();
    return out;
}

// The seed varies the first field, the fifth and the filler, so that neighbouring records differ
// and a swapped pair is noticed. Seed 7 gives 1 + 7 % 5 = 3 and 7 % 60 = 7.
FixtureRecord Sized(size_t length, uint8_t seed)
{
    return {uint16_t(1 + seed % 5), 'A', 13, 22, uint16_t(seed % 60), Filler(length, seed), {}};
}

// One source file and what its parts must look like. recordsPerPart and partNames run in parallel,
// one entry for each expected part.
struct SplitCase {
    const char* name;
    const char* sourceName;
    Bytes source;
    // The number of parts asked for. The outcome can be fewer: zero and negative counts give one
    // part, and so does a file without records.
    int count;
    std::vector<size_t> recordsPerPart;
    std::vector<std::string> partNames;
    // The year field in the header of the parts, which differs from the source's when a repeating
    // file is split.
    int32_t partYear;
};

// Takes picture lengths, not record lengths: each record occupies 13 bytes more in the file. Seeds
// start at 1 and wrap after 255.
std::vector<FixtureRecord> Records(std::vector<size_t> lengths)
{
    std::vector<FixtureRecord> records;
    for (size_t i = 0; i < lengths.size(); ++i)
        records.push_back(Sized(lengths[i], uint8_t(i + 1)));
    return records;
}

std::vector<SplitCase> Cases()
{
    // 3 000 000 bytes: a header and sixty records of 50 000 bytes, the last
    // 12 bytes short. The second part starts after the record that passes
    // 999 900.
    std::vector<size_t> even(59, 50000 - 13);
    // Adds up to 12 + 59 × 50 000 + 49 988 = 3 000 000 bytes. Record 20 ends at 1 000 012, the
    // first end past 999 900, so it closes the first part.
    even.push_back(50000 - 12 - 13);
    // Records that end exactly on 999 900 and 1 999 900 stay before the
    // boundary: the second part starts only after the second record; the
    // third record passes the last boundary too, so the third part holds
    // only the header.
    const std::vector<size_t> exact{999900 - 12 - 13, 1000000 - 13, 1000100 - 13};
    // Blocks of two 40 000-byte records, as repeating image files hold them.
    const std::vector<std::vector<FixtureRecord>> blocks{Records({40000, 40000}), Records({40000, 40000}),
                                                         Records({40000})};
    // Parts of more records and bytes than one copy takes at a time.
    std::vector<size_t> many(5000, 100);
    // The file has 12 + 5000 × 113 + 600 × 60 013 = 36 572 812 bytes, half of which is 18 286 406.
    // Record 5296 ends at 18 328 860 and is the first past that, which leaves 304 for the second
    // part.
    many.insert(many.end(), 600, 60000);
    // The extension does not simply follow the source name: p.DIC with a plain year gives .dat
    // parts, while r.dri keeps .dri. The parts of r.dri carry 12005 instead of 22005, because they
    // hold plain runs of records and a year above 20000 would make a reader look for blocks.
    return {
        {"ThreeMillionBytesIntoThree", "2005-03-04-13-22-10.dat", ImageFile(2005, Records(even)), 3,
         {20, 20, 20},
         {"2005-03-04-13-22-10_(1).dat", "2005-03-04-13-22-10_(2).dat", "2005-03-04-13-22-10_(3).dat"}, 2005},
        {"BoundariesAreExclusive", "a.dat", ImageFile(2005, Records(exact)), 3, {2, 1, 0},
         {"a_(1).dat", "a_(2).dat", "a_(3).dat"}, 2005},
        {"CountOfZeroKeepsEverythingInOnePart", "zero.dat", ImageFile(2005, Records({100, 200, 300})), 0,
         {3}, {"zero_(1).dat"}, 2005},
        {"NegativeCountKeepsEverythingInOnePart", "neg.dat", ImageFile(2005, Records({100, 200, 300})), -2,
         {3}, {"neg_(1).dat"}, 2005},
        {"CollectionKeepsItsKind", "c.dic", ImageFile(12005, Records({3000, 3000, 3000, 3000})), 2, {2, 2},
         {"c_(1).dic", "c_(2).dic"}, 12005},
        {"UpperCaseCollectionOfAPlainYear", "p.DIC", ImageFile(2005, Records({3000, 3000})), 2, {1, 1},
         {"p_(1).dat", "p_(2).dat"}, 2005},
        {"RepeatingFileLosesItsBlocks", "r.dri", RepeatingFile(22005, blocks), 2, {3, 2},
         {"r_(1).dri", "r_(2).dri"}, 12005},
        {"HeaderOnly", "h.dat", ImageFile(2005, {}), 3, {0}, {"h_(1).dat"}, 2005},
        {"LongPartsGoOverInPieces", "long.dat", ImageFile(2005, Records(many)), 2, {5296, 304},
         {"long_(1).dat", "long_(2).dat"}, 2005},
    };
}

class SplitCases : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCases, PartsHoldTheSourcesRecordsInOrder)
{
    const SplitCase& c = GetParam();
    testsupport::TempDir dir;
    const auto source = dir / c.sourceName;
    WriteFile(source, c.source);
    // Starting at -1 lets the first report be position 0.
    int64_t lastPosition = -1, lastMaximum = -1;
    FileSplitter splitter([&](int64_t position, int64_t maximum) {
        EXPECT_GE(position, lastPosition);
        lastPosition = position;
        lastMaximum = maximum;
    });
    // Nothing has made the folder "out" before this call, so Split has to create it.
    const SplitResult result = splitter.Split(source, c.count, dir / "out");
    ASSERT_TRUE(result.ok()) << result.Error;
    EXPECT_EQ(lastPosition, lastMaximum);

    ASSERT_EQ(result.Parts.size(), c.partNames.size());
    // Read by its year, so that a repeating source is walked block by block and its padding does
    // not turn up as records.
    const ReadBack whole = Read(source, ImageDataLayout::KindOfYear);
    std::vector<Bytes> joined;
    for (size_t k = 0; k < result.Parts.size(); ++k) {
        // Parts are listed in order, with numbers starting at 1.
        EXPECT_EQ(result.Parts[k], dir / "out" / c.partNames[k]);
        const ReadBack part = Read(result.Parts[k], ImageDataLayout::KindOfYear);
        EXPECT_TRUE(part.EndReason.empty()) << part.EndReason;
        EXPECT_FALSE(part.Blocks);
        EXPECT_EQ(part.Header.Year, c.partYear);
        EXPECT_EQ(part.Header.Month, 3);
        EXPECT_EQ(part.Header.Day, 4);
        EXPECT_EQ(part.Records.size(), c.recordsPerPart[k]) << "part " << k + 1;
        joined.insert(joined.end(), part.Records.begin(), part.Records.end());
    }
    // Joining the parts must give the source's records again, with none lost, doubled or moved at
    // a boundary.
    EXPECT_EQ(joined, whole.Records);
    // Counts the directory entries, so a leftover temporary file or an extra part would fail here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), long(c.partNames.size()));
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(FileSplitter, SplitCases, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileSplitter, SharesOfAPartFollowSinglePrecision)
{
    // 3 000 000 bytes are 2929.6875 KB, a value a float holds exactly. A third of it times 1024 is
    // 1 000 000.
    EXPECT_EQ(FileSplitter::BytesPerPart(FileSplitter::SizeKB(3000000), 3), 1000000.0f);
    // Dividing by zero gives an infinite share, which no position in a file can pass.
    EXPECT_TRUE(std::isinf(FileSplitter::BytesPerPart(100.0f, 0)));
    // Sizes past 4 GiB keep their high bits.
    EXPECT_EQ(FileSplitter::SizeKB(uint64_t(5) << 32), float(5u << 22));
}

TEST(FileSplitter, ExistingPartsAreReplacedAndFailuresNameTheirCause)
{
    testsupport::TempDir dir;
    const auto source = dir / "s.dat";
    FixtureRecord damaged = Sized(500, 2);
    // The header announces 100 000 bytes although 500 follow.
    damaged.Length = 100000;
    WriteFile(source, ImageFile(2005, {Sized(400, 1), Sized(400, 3)}));
    std::filesystem::create_directory(dir / "out");
    // Longer than the new part of 12 + 2 × 413 = 838 bytes, so old bytes would remain at the end
    // if the file were overwritten without being cut.
    WriteFile(dir / "out" / "s_(1).dat", Bytes(5000, 0xEE));

    FileSplitter splitter;
    SplitResult result = splitter.Split(source, 1, dir / "out");
    ASSERT_TRUE(result.ok()) << result.Error;
    // A single part of a plain file is a byte for byte copy, header included.
    EXPECT_EQ(ReadFile(dir / "out" / "s_(1).dat"), ReadFile(source));
    // The old part is replaced in place; no second name is made up beside it.
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "s_(1)_2.dat"));

    // A record that runs past the end stops the split; the part keeps the
    // whole records before it.
    WriteFile(source, ImageFile(2005, {Sized(400, 1), damaged}));
    result = splitter.Split(source, 1, dir / "out");
    EXPECT_NE(result.Error.find("Record 2"), std::string::npos) << result.Error;
    // The part has to end cleanly after record 1, with no trace of the damaged header.
    const ReadBack part = Read(dir / "out" / "s_(1).dat", ImageDataLayout::Records);
    EXPECT_EQ(part.Records.size(), 1u);
    EXPECT_TRUE(part.EndReason.empty()) << part.EndReason;

    // A file being recorded is refused.
    auto held = platform::LockedFile::createExclusive(dir / "held.dat");
    ASSERT_NE(held, nullptr);
    const Bytes bytes = ImageFile(2005, {Sized(10, 1)});
    // The content is a valid recording, which leaves the lock as the reason for the refusal.
    ASSERT_TRUE(held->writeAt(0, {bytes}));
    result = splitter.Split(dir / "held.dat", 2, dir / "out2");
    EXPECT_NE(result.Error.find("in use"), std::string::npos) << result.Error;
    EXPECT_TRUE(result.Parts.empty());

    // So is a save folder that cannot be made, and a source that is gone.
    result = splitter.Split(source, 2, dir / "no" / "such");
    EXPECT_NE(result.Error.find("no/such"), std::string::npos) << result.Error;
    result = splitter.Split(dir / "gone.dat", 2, dir / "out");
    EXPECT_NE(result.Error.find("gone.dat"), std::string::npos) << result.Error;
}

// A write that stops partway (here: the file size limit) leaves the part
// ending with the last whole record it holds.
TEST(FileSplitter, AWriteThatStopsLeavesThePartWithWholeRecords)
{
    testsupport::TempDir dir;
    const auto source = dir / "big.dat";
    // 12 + 40 × 30 013 = 1 200 532 bytes, well above the limit set below, so the source must be
    // written before the limit applies.
    WriteFile(source, ImageFile(2005, Records(std::vector<size_t>(40, 30000))));
    // Lowers the file size limit for its lifetime and puts the old limit and signal handler back
    // on destruction, also when a check leaves the block early.
    struct Limit {
        rlimit before{};
        void (*signal)(int) = SIG_DFL;
        Limit(rlim_t bytes)
        {
            getrlimit(RLIMIT_FSIZE, &before);
            // By default SIGXFSZ ends the process. With the signal ignored, the write returns an
            // error that the splitter can report.
            signal = std::signal(SIGXFSZ, SIG_IGN);
            // The hard limit stays as it was, because an ordinary process could not raise it again
            // afterwards.
            const rlimit limit{bytes, before.rlim_max};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~Limit()
        {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, signal);
        }
    };
    SplitResult result;
    {
        const Limit limit(500000);
        result = FileSplitter().Split(source, 1, dir / "out");
    }
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.Error.find("big_(1).dat"), std::string::npos) << result.Error;
    // The shortened part is still listed, so the caller can find what was saved.
    ASSERT_EQ(result.Parts.size(), 1u);
    const ReadBack part = Read(result.Parts[0], ImageDataLayout::Records);
    const ReadBack whole = Read(source, ImageDataLayout::Records);
    EXPECT_TRUE(part.EndReason.empty()) << part.EndReason;
    // 499 988 / 30 013 gives 16 whole records. They end at 480 220, and the start of record 17
    // must be gone.
    EXPECT_EQ(part.Records.size(), (500000 - 12) / 30013);
    EXPECT_EQ(part.Records, std::vector<Bytes>(whole.Records.begin(), whole.Records.begin() + part.Records.size()));
}

// The form, with the shipped language file.
class SplitterForm : public testing::Test {
protected:
    QString path(const char* name) const { return QString::fromStdString((dir / name).string()); }

    ShippedLanguageFolder folder;
    const testsupport::TempDir& dir = folder.dir;
    ScriptedInteraction script;
    testsupport::ScopedInteraction scope{&script};
};

TEST_F(SplitterForm, OpensSplitsAndReports)
{
    std::vector<size_t> even(59, 50000 - 13);
    even.push_back(50000 - 12 - 13);
    WriteFile(dir / "rec" / "big.dat", ImageFile(2005, Records(even)));
    TFrmFilesplit form(nullptr, dir / "rec");
    EXPECT_EQ(form.windowTitle(), form.GetLangString(561));
    form.eFilecount->setText("3");
    form.show();

    // Queued before the click, which runs the file prompt to its end.
    script.path(path("rec/big.dat"));
    form.BtOpen->click();
    EXPECT_EQ(script.prompts().back().text, path("rec"));
    EXPECT_EQ(form.eAvipath->text(), path("rec/big.dat"));
    // 3 000 000 / 1024 = 2929.6875, shown with one decimal and a thousands separator.
    EXPECT_EQ(form.eSize->text(), "2,929.7");

    // The save folder through the folder dialog.
    std::filesystem::create_directory(dir / "rec" / "parts");
    // Runs while the dialog is open. A failed ASSERT leaves the lambda, not the test.
    script.modal([&](QDialog* d) {
        auto* select = qobject_cast<TdlgSelectDir*>(d);
        ASSERT_NE(select, nullptr);
        select->DirectoryListBox->setDirectory(path("rec/parts"));
        select->btnOk->click();
    });
    form.BtSelect->click();
    EXPECT_EQ(form.eSavepath->text(), path("rec/parts"));

    // Spaces around the number are accepted, as the " 3 " below shows, but the letter is not. The
    // form then shows a message and writes no part.
    form.eFilecount->setText(" x3 ");
    script.answer(platform::Answer::Ok);
    form.BtSplit->click();
    EXPECT_EQ(script.messages().back(), form.GetLangString(570));
    EXPECT_FALSE(std::filesystem::exists(dir / "rec" / "parts" / "big_(1).dat"));

    form.eFilecount->setText(" 3 ");
    script.answer(platform::Answer::Ok);
    form.BtSplit->click();
    EXPECT_EQ(script.messages().back(), form.GetLangString(571));
    EXPECT_EQ(script.prompts().back().title, form.GetLangString(572));
    EXPECT_EQ(form.LastSplit().Parts.size(), 3u);
    // The bar must stand at its end, and the form must no longer be busy once the done message is
    // closed.
    EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum());
    EXPECT_FALSE(form.Busy());

    // A failure is said, not covered by the done message.
    form.eSavepath->setText(path("no/such"));
    script.answer(platform::Answer::Ok);
    form.BtSplit->click();
    EXPECT_NE(script.messages().back(), form.GetLangString(571));
    EXPECT_TRUE(script.messages().back().contains("no/such"));
}

}  // namespace
