/*
 * Converts name blocks between datagrams and Qt strings and shows received ones in the switch
 * panel. Parsing and building share the same offsets, so a layout change reaches both directions.
 * A received block is parsed before the panel is touched, so a short datagram changes nothing
 * there, not even the busy state.
 */
#include "viewer/panels/RZ62NameBlock.h"

#include <algorithm>

#include <QLineEdit>

#include "common/Bytes.h"
#include "platform/ImageButton.h"
#include "platform/Latin1.h"
#include "platform/ScreenCursor.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TSwitchForm.h"

namespace viewer::panels {

using namespace viewer::link;

std::optional<RZ62NameBlockData> ParseRZ62NameBlock(std::span<const unsigned char> data)
{
    if (data.size() < RZ62Block::Size)
        return std::nullopt;
    // A longer datagram is accepted, but the reader sees its first 224 bytes only.
    const common::ByteReader block(data.first(RZ62Block::Size));
    RZ62NameBlockData parsed;
    parsed.number = block.u8(RZ62Block::BlockNumberOffset);
    for (size_t offset : {RZ62Block::IdOffset, RZ62Block::IdOffset + 1}) {
        const uint8_t b = block.u8(offset);
        // Bytes 0x12 0x34 give "1234", while 0x1A alone gives "110".
        parsed.id += QString::number(b >> 4) + QString::number(b & 0x0F);
    }
    // The slots start at 14, 54, 94, 134 and 174; the last ends at 213, just before the block
    // number at 214.
    for (size_t i = 0; i < RZ62Block::NamesPerBlock; ++i)
        parsed.names[i] = platform::fromLatin1(
            block.text(RZ62Block::FirstNameOffset + i * RZ62Block::NameSlot, RZ62Block::NameSlot));
    return parsed;
}

Datagram BuildRZ62NameBlockWrite(const Password& password, uint8_t number, const RZ62IdCode& id,
                                 const RZ62Names& names)
{
    Datagram request = BuildNameBlockRequest(NameBlock::Write, password, number);
    common::ByteWriter block(request);
    block.u8(RZ62Block::IdOffset, id[0]);
    block.u8(RZ62Block::IdOffset + 1, id[1]);
    for (size_t i = 0; i < names.size(); ++i)
        block.text(RZ62Block::FirstNameOffset + i * RZ62Block::NameSlot, RZ62Block::NameSlot,
                   platform::toLatin1(names[i]));
    return request;
}

void ProcessRZ62NameBlock(MainWindowServices* server, std::span<const unsigned char> data)
{
    TSwitchForm* panel = SwitchForm;
    const std::optional<RZ62NameBlockData> block = ParseRZ62NameBlock(data);
    if (!panel || !block)
        return;
    // The number comes from an unsigned byte, so the upper bound is the only check that indexing
    // by it needs.
    const int n = block->number;

    // Block numbers beyond the three are not the panel's: their names are
    // not taken, nor is anything marked.
    if (n < TSwitchForm::BlockCount)
        panel->BlockReceived[n] = true;
    // This comes before the second range check, so a block with a number out of range still ends
    // the busy state and shows its ID code.
    platform::SetNormalCursor();
    panel->NameBlockBusy = false;
    panel->RZ62IDEdit->setText(block->id);

    if (n < TSwitchForm::BlockCount) {
        const auto edits = panel->BlockEdits(n);
        const auto buttons = panel->BlockButtons(n);
        for (int i = 0; i < TSwitchForm::NamesPerBlock; ++i) {
            edits[i]->setText(block->names[i]);
            buttons[i]->setText(block->names[i]);
        }
        server->SetStatusText(server->GetLangString(559));
        server->RepaintStatusBar();
    }

    // Flags are counted, not replies, so a block that arrives twice counts once.
    const auto received = std::count(panel->BlockReceived.begin(), panel->BlockReceived.end(), true);
    if (received >= 2)
        server->SetStatusText(server->GetLangString(560));
}

}  // namespace viewer::panels
