#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include <QString>

#include "viewer/link/CameraDatagram.h"
#include "viewer/panels/RZ62SwitchCommand.h"

namespace viewer::link {
class MainWindowServices;
}

namespace viewer::panels {

// An RZ62 name block: 224 bytes holding the controller's ID code (packed
// BCD at 12-13), five names of 40 bytes from byte 14 and the block number at
// 214. Block 0 names devices 1 to 5, block 1 devices 6 to 10, block 2 the
// macros 6 to 10.
namespace RZ62Block {
inline constexpr size_t Size = 224;  // a NameBlockReply
inline constexpr size_t IdOffset = 12;
inline constexpr size_t FirstNameOffset = 14;
inline constexpr size_t NameSlot = 40;
inline constexpr size_t NamesPerBlock = 5;
inline constexpr size_t BlockNumberOffset = link::NameBlock::BlockNumberOffset;
}  // namespace RZ62Block

using RZ62Names = std::array<QString, RZ62Block::NamesPerBlock>;

// What a block of data tells.
struct RZ62NameBlockData {
    uint8_t number = 0;
    // Each nibble of the ID bytes as its own decimal number: a nibble above
    // 9 makes the text longer than four characters.
    QString id;
    // Latin-1, each up to its first zero within the slot.
    RZ62Names names;
};

// Reads a block of data; nothing when `data` is shorter than a block.
std::optional<RZ62NameBlockData> ParseRZ62NameBlock(std::span<const unsigned char> data);

// A write of block `number`: the ID code and five names, each cut at the
// slot and zero-padded.
link::Datagram BuildRZ62NameBlockWrite(const link::Password& password, uint8_t number, const RZ62IdCode& id,
                                       const RZ62Names& names);

// Takes a name block of data (reply type 1) into the switch panel: the block
// counts as received, the ID code and the block's names are shown, and the
// main window's status text tells how far the reading is. A datagram shorter
// than a name block is dropped.
void ProcessRZ62NameBlock(link::MainWindowServices* server, std::span<const unsigned char> data);

}  // namespace viewer::panels
