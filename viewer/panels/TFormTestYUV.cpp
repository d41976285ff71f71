/*
 * Builds a window that holds a drawing colour and a drawing style as two separate sets of radio
 * buttons, beside a list and two push buttons, and counts the Y-data datagrams that arrive while
 * it is visible. Red and the diagonal cross are checked during construction, so code that reads
 * the buttons finds a choice in each set even if the window is never shown.
 */
#include "viewer/panels/TFormTestYUV.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace viewer::panels {

namespace {

// The group must already have a layout, as one from makeGroup does, because group->layout() is
// used unchecked. Having the group as parent also makes its radio buttons exclude each other
// without touching those of the other group.
QRadioButton* makeRadio(QGroupBox* group, const char* name, const QString& caption)
{
    auto* radio = new QRadioButton(caption, group);
    radio->setObjectName(name);
    group->layout()->addWidget(radio);
    return radio;
}

QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& title)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    // Constructing the layout with the group as parent installs it there and gives the group
    // ownership; makeRadio fetches it again through layout().
    new QVBoxLayout(group);
    return group;
}

}  // namespace

TFormTestYUV::TFormTestYUV(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("FormTestYUV");
    resize(323, 324);
    Memo1 = new QListWidget(this);
    Memo1->setObjectName("Memo1");
    GroupBoxColor = makeGroup(this, "GroupBoxColor", "Color ");
    GroupBoxColor->setStyleSheet("QGroupBox { background-color: #a6caf0; }");
    RadioButtonBlack = makeRadio(GroupBoxColor, "RadioButtonBlack", "Black");
    RadioButtonWhite = makeRadio(GroupBoxColor, "RadioButtonWhite", "White");
    RadioButtonRed = makeRadio(GroupBoxColor, "RadioButtonRed", "Red");
    RadioButtonRed->setChecked(true);
    GroupBox1 = makeGroup(this, "GroupBox1", "Style ");
    RadioButtonClear = makeRadio(GroupBox1, "RadioButtonClear", "Clear");
    RadioButtonCross = makeRadio(GroupBox1, "RadioButtonCross", "Cross");
    RadioButtonDiagCross = makeRadio(GroupBox1, "RadioButtonDiagCross", "Diag Cross");
    RadioButtonDiagCross->setChecked(true);
    Button1 = new QPushButton("Start Send Y Data", this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("End Send Y Data", this);
    Button2->setObjectName("Button2");

    auto* grid = new QGridLayout(this);
    grid->addWidget(Memo1, 0, 0, 4, 1);
    grid->addWidget(GroupBoxColor, 0, 1);
    grid->addWidget(GroupBox1, 1, 1);
    grid->addWidget(Button1, 2, 1);
    grid->addWidget(Button2, 3, 1);

    // Has to run before the lines below: the group titles are looked up in the LangFile_ loaded
    // here, and the button widths are measured from the captions as they stand afterwards.
    common::LoadLanguage(LangFile_, {common::LangItem::text(RadioButtonBlack, 526), common::LangItem::text(RadioButtonWhite, 527),
                             common::LangItem::text(RadioButtonRed, 528), common::LangItem::text(RadioButtonClear, 530),
                             common::LangItem::text(RadioButtonCross, 531), common::LangItem::text(RadioButtonDiagCross, 532),
                             common::LangItem::text(Button1, 533), common::LangItem::text(Button2, 534)});
    // Group titles have no item kind of their own.
    GroupBoxColor->setTitle(LangFile_.GetLangString(525));
    GroupBox1->setTitle(LangFile_.GetLangString(529));
    // The style's own padding leaves the captions tight against the frame.
    for (QPushButton* button : {Button1, Button2})
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
}

// Only the arrival is counted. The contents are not examined, so telling Y data from other
// datagrams is up to the caller.
void TFormTestYUV::AddYPacket(std::span<const uint8_t> datagram)
{
    Q_UNUSED(datagram);
    // Nothing in the program shows this window, so the stream has no
    // effect.
    if (!isVisible())
        return;
    ++PacketCount;
}

}  // namespace viewer::panels
