// The item decoders over any reply bytes, each given a buffer of its item's
// length as the transfer does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "serialsetup/DeviceItems.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace serialsetup;
    for (int row = 1; row <= kItemRows; ++row) {
        const auto length = size_t(deviceItem(row).length);
        std::vector<uint8_t> item(length, 0);
        // Input shorter than the item leaves its tail zero, and longer input is cut to the item's
        // length.
        std::copy_n(data, std::min(size, length), item.begin());
        const QString text = decodeText(item);
        FUZZ_CHECK(size_t(text.size()) <= length);
        const QString mail = decodeMail(item);
        // For a length of zero the bound becomes 1, which asks for an empty text; the bare length
        // would ask for a size below zero and fail on any input.
        FUZZ_CHECK(size_t(mail.size()) < std::max<size_t>(length, 1));
        (void)decodeWord(item);
        (void)decodeTriggerInputs(item);
        (void)decodeMac(item);
        const ClockFields clock = decodeClock(item);
        if (clock.clock)
            FUZZ_CHECK(clock.clock->date().isValid());
        if (!item.empty())
            FUZZ_CHECK(decodeBcd(item[0]).size() >= 2);
    }
    // Latin-1 turns each byte into one character, so any input gives a string; with fewer than six
    // characters the pieces cut from it below come out short or empty.
    const QString texts = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 8)));
    (void)encodeBcdText(texts);
    (void)decimalNumber(texts);
    (void)hexNumber(texts);
    (void)advanceMacCounter({texts.left(2), texts.mid(2, 2), texts.mid(4, 2)});
    return 0;
}
