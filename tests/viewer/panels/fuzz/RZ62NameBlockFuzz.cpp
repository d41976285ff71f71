// Name blocks from the camera: any bytes read without reaching past the
// block, each name within its slot and free of zeros, the ID made of
// decimal digits, and what was read written back reads the same.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tests/fuzz/FuzzSupport.h"
#include "viewer/panels/RZ62NameBlock.h"

using namespace viewer::panels;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const unsigned char> bytes(data, size);
    const auto block = ParseRZ62NameBlock(bytes);
    FUZZ_CHECK(block.has_value() == (size >= RZ62Block::Size));
    if (!block)
        return 0;
    FUZZ_CHECK(block->number == data[RZ62Block::BlockNumberOffset]);
    FUZZ_CHECK(block->id.size() >= 4 && block->id.size() <= 8);
    for (QChar c : block->id)
        FUZZ_CHECK(c.isDigit());
    for (const QString& name : block->names) {
        FUZZ_CHECK(size_t(name.size()) <= RZ62Block::NameSlot);
        FUZZ_CHECK(!name.contains(QChar(0)));
    }

    const RZ62IdCode id{data[RZ62Block::IdOffset], data[RZ62Block::IdOffset + 1]};
    const auto written = BuildRZ62NameBlockWrite(viewer::link::Password{}, block->number, id, block->names);
    FUZZ_CHECK(written.size() == RZ62Block::Size);
    const auto again = ParseRZ62NameBlock(written);
    FUZZ_CHECK(again && again->names == block->names && again->id == block->id);
    return 0;
}
