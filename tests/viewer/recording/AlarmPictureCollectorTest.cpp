#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "common/JpegHeaders.h"
#include "tests/support/AlarmCamera.h"
#include "tests/support/CameraPictures.h"
#include "viewer/recording/AlarmPictureCollector.h"

using testsupport::AlarmFragments;
using testsupport::Bytes;
using viewer::recording::AlarmPictureCollector;
using Outcome = AlarmPictureCollector::Outcome;

namespace {

// What the window must rebuild: the built-in header, then every payload
// byte the fragments carry, the last one's pad bytes included.
Bytes Expected(const std::vector<Bytes>& fragments)
{
    const auto& header = common::BuiltInJpegHeader();
    Bytes out(header.begin(), header.end());
    for (const Bytes& f : fragments)
        out.insert(out.end(), f.begin() + 12, f.end());
    return out;
}

struct FragmentCase {
    std::string name;
    char sizeCode;
    int payloadBytes;  // 0: a real picture of the size code
    // Fragment numbers from 1 for a picture of `count` fragments; none for a
    // flat picture that fits one fragment.
    std::function<std::vector<int>(int count)> order;
    Outcome last;            // of the last fragment given
    bool decodes;
};

std::vector<int> All(int count)
{
    std::vector<int> n(static_cast<size_t>(count));
    std::iota(n.begin(), n.end(), 1);
    return n;
}
std::vector<int> AllOf255(int count)
{
    EXPECT_EQ(count, 255);
    return All(count);
}
std::vector<int> MiddlesReversed(int count)
{
    std::vector<int> n = All(count);
    std::reverse(n.begin() + 1, n.end() - 1);
    return n;
}
std::vector<int> WithoutFirst(int count)
{
    std::vector<int> n = All(count);
    n.erase(n.begin());
    return n;
}
std::vector<int> WithoutSecond(int count)
{
    std::vector<int> n = All(count);
    n.erase(n.begin() + 1);
    return n;
}
std::vector<int> SecondFirst(int count)
{
    std::vector<int> n = All(count);
    std::swap(n[0], n[1]);
    return n;
}

class AlarmFragmentCases : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(AlarmFragmentCases, PicturesAreRebuiltOnlyFromAWholeSetOfFragments)
{
    const FragmentCase& c = GetParam();
    const char coded = c.sizeCode == '0' ? 'B' : c.sizeCode;
    QImage flat(testsupport::CameraPictureSize(coded), QImage::Format_RGB888);
    flat.fill(Qt::gray);
    QByteArray payload = (c.order == nullptr ? testsupport::EncodeCameraPicture(coded, flat)
                                             : testsupport::EncodeCameraPicture(coded, 3))
                             .Payload();
    const auto order = c.order ? c.order : All;
    if (c.payloadBytes > payload.size())
        payload.append(QByteArray(c.payloadBytes - payload.size(), '\0'));  // after the end marker
    const std::vector<Bytes> fragments = AlarmFragments(payload, c.sizeCode, 4);
    std::vector<Bytes> sent;
    ASSERT_EQ(fragments.size() == 1, c.order == nullptr) << fragments.size();
    for (int n : order(static_cast<int>(fragments.size())))
        sent.push_back(fragments[static_cast<size_t>(n - 1)]);

    AlarmPictureCollector collector;
    Outcome outcome = Outcome::Dropped;
    for (const Bytes& f : sent)
        outcome = collector.Collect(f);
    ASSERT_EQ(outcome, c.last);
    if (outcome != Outcome::Assembled)
        return;
    EXPECT_EQ(collector.ChannelByte(), 4);
    const Bytes& picture = collector.Picture();
    if (c.sizeCode == '0') {
        EXPECT_EQ(picture.size(), Expected(fragments).size() - common::BuiltInJpegHeaderSize);
    } else {
        EXPECT_EQ(picture, Expected(fragments));
        EXPECT_EQ(collector.SizeCode(), c.sizeCode);
    }
    EXPECT_EQ(common::DecodeJpeg(picture).ok(), c.decodes);
}

INSTANTIATE_TEST_SUITE_P(
    Alarm, AlarmFragmentCases,
    ::testing::Values(FragmentCase{"InOrder", 'A', 0, All, Outcome::Assembled, true},
                      FragmentCase{"MiddlesOutOfOrder", 'A', 0, MiddlesReversed, Outcome::Assembled, true},
                      FragmentCase{"SingleFragment", 'B', 0, nullptr, Outcome::Assembled, true},
                      FragmentCase{"TheLargestNumber", 'B', 254 * 980 + 1, AllOf255, Outcome::Assembled, true},
                      FragmentCase{"MissingMiddle", 'A', 0, WithoutSecond, Outcome::Stored, false},
                      FragmentCase{"MissingFirst", 'A', 0, WithoutFirst, Outcome::Discarded, false},
                      FragmentCase{"MiddleBeforeItsFirstIsLost", 'A', 0, SecondFirst, Outcome::Stored, false},
                      FragmentCase{"UnknownSizeCodeHasNoTables", '0', 0, All, Outcome::Assembled, false}),
    [](const auto& info) { return info.param.name; });

TEST(AlarmFragments, NumberZeroAndOtherKindsAreDroppedAndTheStoreStartsOver)
{
    const std::vector<Bytes> fragments = AlarmFragments(testsupport::EncodeCameraPicture('B', 1).Payload(), 'B', 0);
    ASSERT_GE(fragments.size(), 2u);
    AlarmPictureCollector collector;
    Bytes zero = fragments[1];
    zero[2] = 0;
    EXPECT_EQ(collector.Collect(zero), Outcome::Dropped);
    Bytes other = fragments[1];
    other[1] = 0x91;
    EXPECT_EQ(collector.Collect(other), Outcome::Dropped);

    // A picture cut short, then a whole one: only the whole one counts.
    EXPECT_EQ(collector.Collect(fragments[0]), Outcome::Stored);
    for (const Bytes& f : fragments)
        collector.Collect(f);
    EXPECT_EQ(collector.Picture(), Expected(fragments));
    EXPECT_EQ(collector.SizeText(), "160 x 120");
}

// Without Clear() between them, each assembled picture is that picture
// alone: one whose fragment 1 came as a middle or last fragment (its first
// was lost, or the camera sent it so) has no header and none of the
// picture before it.
TEST(AlarmFragments, EachPictureHoldsOnlyItsOwnFragments)
{
    const std::vector<Bytes> first = AlarmFragments(testsupport::EncodeCameraPicture('B', 1).Payload(), 'B', 0);
    const std::vector<Bytes> second = AlarmFragments(testsupport::EncodeCameraPicture('A', 2).Payload(), 'A', 1);
    ASSERT_GE(second.size(), 2u);
    const auto payloads = [](const std::vector<Bytes>& fragments) {
        const Bytes whole = Expected(fragments);
        return Bytes(whole.begin() + common::BuiltInJpegHeaderSize, whole.end());
    };

    AlarmPictureCollector collector;
    const auto collect = [&](const std::vector<Bytes>& fragments) {
        Outcome outcome = Outcome::Dropped;
        for (const Bytes& f : fragments)
            outcome = collector.Collect(f);
        return outcome;
    };
    ASSERT_EQ(collect(first), Outcome::Assembled);
    EXPECT_EQ(collector.Picture(), Expected(first));
    ASSERT_EQ(collect(second), Outcome::Assembled);
    EXPECT_EQ(collector.Picture(), Expected(second));

    std::vector<Bytes> headless = first;
    headless[0][1] = 0x20;  // fragment 1 as a middle one
    ASSERT_EQ(collect(headless), Outcome::Assembled);
    EXPECT_EQ(collector.Picture(), payloads(first));
    EXPECT_EQ(collector.ChannelByte(), 0);

    Bytes lone = second.back();
    lone[2] = 1;  // a last fragment numbered 1: a picture of its own
    ASSERT_EQ(collector.Collect(lone), Outcome::Assembled);
    EXPECT_EQ(collector.Picture(), payloads({lone}));

    // A whole picture after a cut-short one keeps its header.
    collector.Collect(second[0]);
    ASSERT_EQ(collect(first), Outcome::Assembled);
    EXPECT_EQ(collector.Picture(), Expected(first));
}

}  // namespace
