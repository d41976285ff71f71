/*
 * Turns the typed ID into packed BCD, words the problems found in it and wraps the ID in a switch
 * frame. Callers must look at the check's result before they use its code: after a failure the
 * code is still zero, the same bytes as a valid "0000".
 */
#include "viewer/panels/RZ62SwitchCommand.h"

namespace viewer::panels {

namespace {
constexpr int kIdDigits = 4;
}

RZ62IdCheck CheckRZ62Id(const QString& text)
{
    RZ62IdCheck check;
    // Spaces are not trimmed, so " 123" passes this test and fails the digit test instead.
    if (text.size() != kIdDigits) {
        check.problem = RZ62IdProblem::Length;
        return check;
    }
    std::array<uint8_t, kIdDigits> digits{};
    for (int i = 0; i < kIdDigits; ++i) {
        const char16_t c = text[i].unicode();
        // Only ASCII digits: other scripts' digits are no BCD nibble.
        if (c < u'0' || c > u'9') {
            check.problem = RZ62IdProblem::Range;
            return check;
        }
        digits[i] = static_cast<uint8_t>(c - u'0');
    }
    // "1234" becomes 0x12 0x34: the first digit of each pair is shifted into the high nibble.
    check.code = {static_cast<uint8_t>(digits[0] << 4 | digits[1]), static_cast<uint8_t>(digits[2] << 4 | digits[3])};
    return check;
}

QString RZ62IdMessage(RZ62IdProblem problem)
{
    switch (problem) {
    case RZ62IdProblem::Length:
        return QString::fromUtf8(" ID不足四位數，請確認輸入ID是否正確");
    case RZ62IdProblem::Range:
        return QStringLiteral("ID Code erorr! 0000 ~ 9999");
    case RZ62IdProblem::None:
        break;
    }
    return {};
}

link::Datagram BuildRZ62SwitchCommand(const RZ62IdCode& id, uint8_t type, uint8_t code,
                                      const link::Password& password)
{
    const std::array<uint8_t, 7> frame{0x02, 0x23, id[0], id[1], type, code, 0x03};
    return link::BuildRz62FrameRequest(frame, password);
}

}  // namespace viewer::panels
