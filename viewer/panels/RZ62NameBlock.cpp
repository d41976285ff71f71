#include "viewer/panels/RZ62NameBlock.h"

#include <algorithm>

#include <QLineEdit>
#include <QToolButton>

#include "common/Bytes.h"
#include "platform/Latin1.h"
#include "viewer/link/Globals.h"
#include "platform/ScreenCursor.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TSwitchForm.h"

namespace viewer::panels {

using namespace viewer::link;

void ProcessRZ62NameBlock(MainWindowServices* server, std::span<const unsigned char> data)
{
    TSwitchForm* panel = SwitchForm;
    if (!panel || data.size() < RZ62Block::Size)
        return;
    const common::ByteReader block(data.first(RZ62Block::Size));
    const int n = block.u8(RZ62Block::BlockNumberOffset);

    // Block numbers beyond the three are not the panel's: their names are
    // not taken, nor is anything marked.
    if (n < TSwitchForm::BlockCount)
        panel->BlockReceived[n] = true;
    platform::SetNormalCursor();
    panel->NameBlockBusy = false;

    // Each nibble as its own decimal number: a nibble above 9 makes the ID
    // longer than four characters, and such an ID is refused when used.
    QString id;
    for (size_t offset : {RZ62Block::IdOffset, RZ62Block::IdOffset + 1}) {
        const uint8_t b = block.u8(offset);
        id += QString::number(b >> 4) + QString::number(b & 0x0F);
    }
    panel->RZ62IDEdit->setText(id);

    if (n < TSwitchForm::BlockCount) {
        const auto edits = panel->BlockEdits(n);
        const auto buttons = panel->BlockButtons(n);
        for (int i = 0; i < TSwitchForm::NamesPerBlock; ++i) {
            const QString name = platform::fromLatin1(block.text(
                RZ62Block::FirstNameOffset + i * RZ62Block::NameSlot, RZ62Block::NameSlot));
            edits[i]->setText(name);
            buttons[i]->setText(name);
        }
        server->SetStatusText(server->GetLangString(559));
        server->RepaintStatusBar();
    }

    const auto received = std::count(panel->BlockReceived.begin(), panel->BlockReceived.end(), true);
    if (received >= 2)
        server->SetStatusText(server->GetLangString(560));
}

}  // namespace viewer::panels
