/*
 * Checks a decoder for the entropy-coded part of camera JPEG pictures, from its raw scan bytes to
 * full-size Y, Cr and Cb planes. Reference values come from libjpeg, from a plain double-precision
 * transform written out here, and from short bit streams built by hand whose result can be worked
 * out on paper. The decoder is created for a byte count and a picture size, its own buffer is
 * filled with the scan, and only then are single blocks or the whole picture decoded. The later
 * tests feed it cut, malformed and random scans and check which result comes back and what the
 * planes then hold.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/JpegFixtures.h"
#include "tests/viewer/picture/KernelForms.h"
#include "viewer/picture/TSDImage.h"

using testsupport::ScanWriter;
using viewer::picture::TSDImage;
using Result = TSDImage::Result;

namespace {

// The three planes have one sample per pixel, chroma included. The sizes of cr and cb are taken
// from y, so y has to stay the first member declared.
struct Planes {
    std::vector<uint8_t> y, cr, cb;
    // A fill value other than 0, such as 0xEE, lets a test tell samples the decoder wrote from
    // those it left alone.
    explicit Planes(int width, int height, uint8_t fill = 0)
        : y(static_cast<size_t>(width * height), fill),
          cr(y.size(), fill),
          cb(y.size(), fill)
    {
    }
};

// Returns null when Create refuses the size, so callers that go on to use the decoder rely on a
// size it accepts. The scan is copied into the decoder's own buffer, which is made for exactly
// scan.size() bytes.
std::unique_ptr<TSDImage> DecoderFor(const std::vector<uint8_t>& scan, int width, int height)
{
    auto decoder = TSDImage::Create(scan.size(), width, height);
    if (decoder)
        std::copy(scan.begin(), scan.end(), decoder->Data().begin());
    return decoder;
}

// A refused size comes back as PlanesTooSmall, so a test that expects Ok or a fault in the scan
// fails on it instead of using a null decoder. The planes go in as Y, Cr, Cb, although the scan
// itself holds Cb before Cr.
Result DecodeInto(const std::vector<uint8_t>& scan, int width, int height, Planes& planes)
{
    auto decoder = DecoderFor(scan, width, height);
    if (!decoder)
        return Result::PlanesTooSmall;
    return decoder->Decode(planes.y, planes.cr, planes.cb);
}

struct Size {
    int width;
    int height;
};

// The camera's three picture sizes.
const Size CameraSizes[] = {{320, 240}, {160, 120}, {120, 96}};

}  // namespace

TEST(TSDImage, RefusesSizesItCannotDecode)
{
    struct Case {
        size_t size;
        int width;
        int height;
        bool made;
    };
    // The accepted and refused rows lie close together: width 120 passes and the odd 121 does not,
    // height 240 passes and 236, no multiple of 8, does not. An empty scan is accepted here,
    // because missing data is reported by the decoding call.
    const Case cases[] = {
        {100, 320, 240, true},   {100, 2, 8, true},      {65535, 120, 96, true}, {0, 160, 120, true},
        {100, 0, 8, false},      {100, -2, 8, false},    {100, 121, 96, false},  {100, 322, 240, false},
        {100, 320, 0, false},    {100, 320, 236, false}, {100, 320, -8, false},
        {65536, 320, 240, false},   // more than a 16-bit read position reaches
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TSDImage::Create(c.size, c.width, c.height) != nullptr, c.made)
            << c.size << " bytes, " << c.width << " x " << c.height;
    }
}

TEST(TSDImage, RefusesPlanesSmallerThanThePicture)
{
    auto decoder = TSDImage::Create(10, 16, 8);
    ASSERT_TRUE(decoder);
    // 16 x 8 needs 128 samples, so the short plane lacks exactly one.
    std::vector<uint8_t> full(16 * 8), short_(16 * 8 - 1);
    // Nothing was written to the decoder's buffer, so the plane sizes have to be judged before the
    // scan data. Once the last plane is short and once the first, to show that more than one of
    // them is checked.
    EXPECT_EQ(decoder->Decode(full, full, short_), Result::PlanesTooSmall);
    EXPECT_EQ(decoder->Decode(short_, full, full), Result::PlanesTooSmall);
}

TEST(TSDImage, CoefficientsMatchLibjpegBlockForBlock)
{
    for (const Size size : CameraSizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const auto jpeg = testsupport::EncodeCameraJpeg(testsupport::TestPicture(size.width, size.height, 7));
        const auto expected = testsupport::DequantisedBlocksInScanOrder(jpeg);
        auto decoder = DecoderFor(testsupport::ScanData(jpeg), size.width, size.height);
        ASSERT_TRUE(decoder);
        // The order of blocks within one 16 x 8 unit of the scan. Each call goes on reading where
        // the last one stopped and adds to the DC predictor of the component it is given, so a
        // wrong component here would spoil the blocks that follow too.
        const TSDImage::ComponentId order[4] = {TSDImage::ComponentY, TSDImage::ComponentY,
                                                TSDImage::ComponentCb, TSDImage::ComponentCr};
        // Widths are rounded up to whole units: 120 gives 135 / 16 = 8 units, 12 unit rows make 96
        // units and so 384 blocks. For 320 x 240 it is 20 x 30 units and 2400 blocks.
        ASSERT_EQ(expected.size(), static_cast<size_t>((size.width + 15) / 16 * size.height / 8 * 4));
        for (size_t b = 0; b < expected.size(); ++b) {
            TSDImage::Coefficients ours{};
            // Stops at the first bad block, since all blocks share one bit position and later
            // differences would only follow from this one.
            ASSERT_EQ(decoder->DecodeCoefficients(order[b % 4], ours), Result::Ok) << "block " << b;
            for (size_t k = 0; k < 64; ++k)
                ASSERT_EQ(ours[k], expected[b][k]) << "block " << b << ", coefficient " << k;
        }
    }
}

TEST(TSDImage, SamplesTruncateWhereLibjpegsFloatTransformRounds)
{
    for (const Size size : CameraSizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const auto jpeg = testsupport::EncodeCameraJpeg(testsupport::TestPicture(size.width, size.height, 11));
        const auto reference = testsupport::DecodeYccFloat(jpeg);
        ASSERT_TRUE(reference);
        Planes planes(size.width, size.height);
        ASSERT_EQ(DecodeInto(testsupport::ScanData(jpeg), size.width, size.height, planes), Result::Ok);

        // Each accepted difference is 0 or 1, so the sum is also the number of differing samples.
        int differing = 0;
        const std::pair<const std::vector<uint8_t>*, const std::vector<uint8_t>*> pairs[] = {
            {&reference->y, &planes.y}, {&reference->cr, &planes.cr}, {&reference->cb, &planes.cb}};
        for (const auto& [theirs, ours] : pairs) {
            for (size_t i = 0; i < ours->size(); ++i) {
                // Both samples are widened to int, so a sample of ours above libjpeg's gives -1
                // and fails. A value of 121.625 is 122 when rounded and 121 when truncated, which
                // gives 1; 132.25 is 132 both ways, which gives 0.
                const int d = (*theirs)[i] - (*ours)[i];
                ASSERT_TRUE(d == 0 || d == 1) << "pixel " << i % size.width << ", " << i / size.width
                                              << ": libjpeg " << int((*theirs)[i]) << ", ours "
                                              << int((*ours)[i]);
                differing += d;
            }
        }
        EXPECT_GT(differing, 0);   // truncation shows somewhere in a picture like this
    }
}

TEST(TSDImage, SamplesAreTheTwoPassTransformTruncated)
{
    // The plain two-pass transform in double precision over all 64
    // coefficients, every sum in index order, limited to 0..255 and then
    // truncated: the decoder's shortcuts must not change one sample.
    double c[8][8];
    // Column u holds the cosine of frequency u, scaled so that two passes give the full 8 x 8
    // transform. A block with only a DC value of 48 becomes 48 / sqrt(8) / sqrt(8) = 6 at every
    // sample.
    for (int x = 0; x < 8; ++x)
        for (int u = 0; u < 8; ++u)
            c[x][u] = (u == 0 ? 1.0 / std::sqrt(8.0) : 0.5) * std::cos((2 * x + 1) * u * std::numbers::pi / 16);
    // In the block, u is the row and the vertical frequency, v the column and the horizontal one.
    // The first pass turns each row of coefficients into eight x positions, the second sums these
    // down the rows for each y.
    auto transform = [&](const std::array<int, 64>& block) {
        double t[8][8];
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x) {
                // The order of the additions matters: floating-point sums differ in their last
                // bits when reordered, and a value that falls just below a whole number instead of
                // on it truncates to a sample one lower.
                double sum = 0;
                for (int v = 0; v < 8; ++v)
                    sum += block[static_cast<size_t>(u * 8 + v)] * c[x][v];
                t[x][u] = sum;
            }
        std::array<uint8_t, 64> out{};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                double sum = 0;
                for (int u = 0; u < 8; ++u)
                    sum += c[y][u] * t[x][u];
                // The limit has to come before the cast, because converting a double outside the
                // range of uint8_t is undefined in C++.
                const double value = std::clamp(128 + sum, 0.0, 255.0);
                out[static_cast<size_t>(y * 8 + x)] = static_cast<uint8_t>(value);
            }
        return out;
    };

    // One width is a multiple of 16 and the other is not, so both whole and cut units at the right
    // edge are compared.
    for (const Size size : {Size{320, 240}, Size{120, 96}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const auto jpeg = testsupport::EncodeCameraJpeg(testsupport::TestPicture(size.width, size.height, 17));
        const auto blocks = testsupport::DequantisedBlocksInScanOrder(jpeg);
        Planes expected(size.width, size.height);
        const int units = (size.width + 15) / 16;
        for (size_t b = 0; b < blocks.size(); ++b) {
            const auto samples = transform(blocks[b]);
            const int unit = static_cast<int>(b / 4) % units;
            const int top = static_cast<int>(b / 4) / units * 8;
            const int kind = static_cast<int>(b % 4);   // Y, Y, Cb, Cr
            for (int y = 0; y < 8; ++y) {
                // A luma block covers 8 pixels across. A chroma block covers the 16 of the whole
                // unit, each of its samples standing for two neighbouring pixels, hence x / 2
                // below.
                for (int x = 0; x < (kind < 2 ? 8 : 16); ++x) {
                    const int px = unit * 16 + (kind == 1 ? 8 : 0) + x;
                    // Drops what lies beyond the right edge. At width 120 the last unit starts at
                    // pixel 112, so its second luma block and chroma samples 4 to 7 of each line
                    // are not shown.
                    if (px >= size.width)
                        continue;
                    const size_t at = static_cast<size_t>((top + y) * size.width + px);
                    const uint8_t v = samples[static_cast<size_t>(y * 8 + (kind < 2 ? x : x / 2))];
                    (kind < 2 ? expected.y : kind == 2 ? expected.cb : expected.cr)[at] = v;
                }
            }
        }
        testsupport::ForEachKernelForm([&] {
            // Made afresh on each call of the lambda, so samples from an earlier run cannot pass
            // for the result of this one.
            Planes planes(size.width, size.height);
            ASSERT_EQ(DecodeInto(testsupport::ScanData(jpeg), size.width, size.height, planes), Result::Ok);
            EXPECT_TRUE(planes.y == expected.y);
            EXPECT_TRUE(planes.cr == expected.cr);
            EXPECT_TRUE(planes.cb == expected.cb);
        });
    }
}

TEST(TSDImage, FlatBlocksAndUnchangedPredictors)
{
    // Two units of 16 x 8. Unit 1: luma DC 3, chroma DC 2 and -3; unit 2: every
    // DC category 0, so each component keeps its predictor.
    ScanWriter scan;
    // One row per unit in scan order Y, Y, Cb, Cr, each value the difference from the component's
    // previous DC. The second luma block of unit 1 has difference 0 as well and so repeats the 3.
    const int dc[2][4] = {{3, 0, 2, -3}, {0, 0, 0, 0}};
    for (const auto& unit : dc) {
        for (int b = 0; b < 4; ++b) {
            scan.dc(b < 2, unit[b]);
            scan.endOfBlock(b < 2);
        }
    }
    scan.flush();
    Planes planes(32, 8);
    ASSERT_EQ(DecodeInto(scan.data(), 32, 8, planes), Result::Ok);
    // Luma: 128 + 3 x 16 / 8 = 134. Cb: 128 + 2 x 17 / 8 = 132.25, Cr:
    // 128 - 3 x 17 / 8 = 121.625: truncated, not rounded.
    EXPECT_EQ(planes.y, std::vector<uint8_t>(32 * 8, 134));
    EXPECT_EQ(planes.cb, std::vector<uint8_t>(32 * 8, 132));
    EXPECT_EQ(planes.cr, std::vector<uint8_t>(32 * 8, 121));

    // With all differences 0 from the start the predictors are still 0, which leaves only the
    // level shift of 128.
    ScanWriter zero;
    for (int b = 0; b < 4; ++b) {
        zero.dc(b < 2, 0);
        zero.endOfBlock(b < 2);
    }
    zero.flush();
    Planes grey(16, 8);
    ASSERT_EQ(DecodeInto(zero.data(), 16, 8, grey), Result::Ok);
    EXPECT_EQ(grey.y, std::vector<uint8_t>(16 * 8, 128));
}

TEST(TSDImage, StuffedFFIsOneDataByte)
{
    // Luma DC difference 1023: category code 11111110, then 1111111111, so
    // the second byte is 0xFF and goes out stuffed.
    ScanWriter scan;
    // 1023 takes ten bits, so with its 8-bit category code the difference fills 0xFE, 0xFF and two
    // bits of the next byte. Read as data, the stuffed 0x00 would supply those two bits and give
    // 1020 instead of 1023.
    scan.dc(true, 1023);
    scan.endOfBlock(true);
    scan.flush();
    // These three checks are about the writer: without a stuffed byte in the stream the test would
    // prove nothing about the decoder.
    ASSERT_GE(scan.data().size(), 3u);
    ASSERT_EQ(scan.data()[1], 0xFF);
    ASSERT_EQ(scan.data()[2], 0x00);
    auto decoder = DecoderFor(scan.data(), 16, 8);
    TSDImage::Coefficients block{};
    ASSERT_EQ(decoder->DecodeCoefficients(TSDImage::ComponentY, block), Result::Ok);
    EXPECT_EQ(block[0], 1023 * 16);
    EXPECT_TRUE(std::all_of(block.begin() + 1, block.end(), [](int16_t c) { return c == 0; }));
}

TEST(TSDImage, RunsThatEndOnTheLastCoefficientAreWhole)
{
    // Three runs of sixteen zeros and one of fourteen put the coefficient on
    // the 64th position; the block ends there without an end-of-block code.
    ScanWriter scan;
    scan.dc(true, 0);
    for (int i = 0; i < 3; ++i)
        scan.zeroRun(true);
    // 48 zeros and 14 more fill positions 1 to 62, and the value 5 lands on 63.
    scan.ac(true, 14, 5);
    // The next block follows at once. A decoder that still looked for an end-of-block code after
    // position 63 would take this DC code for it.
    scan.dc(true, 0);
    scan.endOfBlock(true);
    scan.flush();
    auto decoder = DecoderFor(scan.data(), 16, 8);
    TSDImage::Coefficients block{};
    ASSERT_EQ(decoder->DecodeCoefficients(TSDImage::ComponentY, block), Result::Ok);
    // Position 63 holds the value times its quantiser step, 5 x 99 = 495, and everything else is
    // zero.
    EXPECT_EQ(block[63], 5 * 99);
    EXPECT_EQ(std::count(block.begin(), block.end(), 0), 63);
    ASSERT_EQ(decoder->DecodeCoefficients(TSDImage::ComponentY, block), Result::Ok);
    // The same array is passed again with 495 still in it, so 64 zeros also show that each call
    // clears the block before filling it.
    EXPECT_EQ(std::count(block.begin(), block.end(), 0), 64);
}

TEST(TSDImage, BadDataStopsWithOneResult)
{
    const auto valid = testsupport::ScanData(
        testsupport::EncodeCameraJpeg(testsupport::TestPicture(32, 16, 3)));

    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        Result expected;
    };
    std::vector<Case> cases;
    {
        ScanWriter s;   // four runs of sixteen zeros pass the 64th position
        s.dc(true, 0);
        for (int i = 0; i < 4; ++i)
            s.zeroRun(true);
        s.flush();
        cases.push_back({"zero run past 64", s.data(), Result::RunPastBlock});
    }
    {
        ScanWriter s;   // a coefficient after a run that ends past 64
        s.dc(true, 0);
        for (int i = 0; i < 3; ++i)
            s.zeroRun(true);
        // 48 + 15 zeros already take positions 1 to 63, so the coefficient would go to position
        // 64, one beyond the block.
        s.ac(true, 15, 1);
        s.flush();
        cases.push_back({"coefficient past 64", s.data(), Result::RunPastBlock});
    }
    {
        ScanWriter s;   // no AC code is sixteen ones
        s.dc(true, 0);
        s.bits(0xFFFF, 16);
        s.bits(0xFFFF, 16);
        cases.push_back({"AC code over 16 bits", s.data(), Result::BadCode});
    }
    {
        ScanWriter s;   // the longest luma DC code has 9 bits
        s.bits(0x1FF, 9);
        // Fills up to 16 bits, so the expected result is a bad code and not the end of the input.
        s.bits(0, 7);
        cases.push_back({"DC code too long", s.data(), Result::BadCode});
    }
    {
        ScanWriter s;
        s.dc(true, 0);
        // Inside the data only 0x00 may follow 0xFF. Any other byte makes the pair a marker, here
        // the end-of-image one.
        s.raw({0xFF, 0xD9});
        cases.push_back({"marker inside the data", s.data(), Result::Marker});
    }
    {
        ScanWriter s;
        s.dc(true, 0);
        // Without the byte after it, 0xFF can be neither a data byte nor a marker, so the input
        // counts as ended.
        s.raw({0xFF});
        cases.push_back({"0xFF as the last byte", s.data(), Result::InputEnded});
    }
    cases.push_back({"no data", {}, Result::InputEnded});
    // The last two bytes are the end-of-image marker, so taking off three removes one byte of the
    // data itself.
    cases.push_back({"ends inside the last unit",
                     std::vector<uint8_t>(valid.begin(), valid.end() - 3), Result::InputEnded});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Planes planes(32, 16, 0xEE);
        EXPECT_EQ(DecodeInto(c.data, 32, 16, planes), c.expected);
    }
}

TEST(TSDImage, AfterAFaultOnlyWholeUnitRowsBeforeItAreInThePlanes)
{
    const auto scan = testsupport::ScanData(
        testsupport::EncodeCameraJpeg(testsupport::TestPicture(320, 240, 5)));
    Planes full(320, 240);
    ASSERT_EQ(DecodeInto(scan, 320, 240, full), Result::Ok);

    const std::vector<uint8_t> half(scan.begin(), scan.begin() + static_cast<long>(scan.size() / 2));
    Planes cut(320, 240, 0xEE);
    ASSERT_EQ(DecodeInto(half, 320, 240, cut), Result::InputEnded);
    // Each unit row is either the same as in the whole decode or untouched,
    // and the decoded ones come first.
    const size_t rowBytes = 320 * 8;
    int decodedRows = 0, untouchedRows = 0;
    for (size_t row = 0; row < 30; ++row) {
        bool same = true, untouched = true;
        for (auto [ours, whole] : {std::pair{&cut.y, &full.y}, {&cut.cr, &full.cr}, {&cut.cb, &full.cb}}) {
            const auto begin = ours->begin() + static_cast<long>(row * rowBytes);
            same = same && std::equal(begin, begin + static_cast<long>(rowBytes),
                                      whole->begin() + static_cast<long>(row * rowBytes));
            untouched = untouched && std::all_of(begin, begin + static_cast<long>(rowBytes),
                                                 [](uint8_t v) { return v == 0xEE; });
        }
        // A row counts as decoded only while no untouched row has been seen. After the first
        // untouched one every later row has to be untouched too, so a gap or a half-written row
        // fails.
        if (untouchedRows == 0 && same && !untouched) {
            ++decodedRows;
        } else {
            EXPECT_TRUE(untouched) << "unit row " << row;
            ++untouchedRows;
        }
    }
    // Half the bytes should leave a fair number of rows on both sides of the cut. Without these
    // two checks a decoder that wrote nothing at all would pass the loop.
    EXPECT_GT(decodedRows, 5);
    EXPECT_GT(untouchedRows, 5);
}

TEST(TSDImage, RandomlyDamagedScansEndWithAResultInsideTheirBuffers)
{
    // Exactly sized buffers, so the sanitizers see any stray read or write.
    std::mt19937 random(20240601);
    // The generator has a fixed seed, so a failing round comes up again in the next run of the
    // same build. Each size gets 150 rounds, 50 of each kind of damage.
    for (const Size size : CameraSizes) {
        const auto scan = testsupport::ScanData(
            testsupport::EncodeCameraJpeg(testsupport::TestPicture(size.width, size.height, 13)));
        const size_t used = scan.size() - 2;   // the end-of-image marker is never read
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> data = scan;
            const int kind = round % 3;
            if (kind == 0) {
                // At most used - 1 bytes are kept, so at least one data byte is missing and
                // InputEnded is the only right answer.
                const size_t cut = std::uniform_int_distribution<size_t>(0, used - 1)(random);
                data.resize(cut);
                Planes planes(size.width, size.height);
                EXPECT_EQ(DecodeInto(data, size.width, size.height, planes), Result::InputEnded) << "cut at " << cut;
                continue;
            }
            if (kind == 1) {
                // Overwrites one to eight bytes at random places. A hit may repeat the old value
                // or fall on the end marker, so Ok is a possible result.
                for (int flips = std::uniform_int_distribution<int>(1, 8)(random); flips > 0; --flips)
                    data[std::uniform_int_distribution<size_t>(0, data.size() - 1)(random)] =
                        static_cast<uint8_t>(random());
            } else {
                data.resize(std::uniform_int_distribution<size_t>(0, 4000)(random));
                for (auto& byte : data)
                    byte = static_cast<uint8_t>(random());
            }
            Planes planes(size.width, size.height);
            const Result result = DecodeInto(data, size.width, size.height, planes);
            // PlanesTooSmall is left out on purpose: the sizes are valid and the planes fit, so it
            // would mean that the decoder could not be created or misjudged its planes.
            EXPECT_TRUE(result == Result::Ok || result == Result::InputEnded || result == Result::Marker ||
                        result == Result::BadCode || result == Result::RunPastBlock);
        }
    }
}
