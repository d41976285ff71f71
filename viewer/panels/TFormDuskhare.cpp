/*
 * Builds the pan/tilt/zoom panel and turns each button click into one camera command. The click
 * handlers build a PtzCommand, and all of them go through SendPtzCommand, which frames it, wraps
 * it with the supervisor password, stores the datagram and sends it to the camera the main window
 * is connected to. The speed slider is the only state kept here, and just the four arrows use it.
 * Without a main window a click has no effect.
 */
#include "viewer/panels/TFormDuskhare.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/Widgets.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"

namespace viewer::panels {

// CustomizeWindowHint switches off Qt's default title bar hints, and only the title is asked for
// again, so as a window of its own the panel has a title but no close button.
TFormDuskhare::TFormDuskhare(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("FormDuskhare");
    setWindowTitle("Pan/Tilt/Zoom");
    ButtonUp = platform::named(new QPushButton("Up", this), "ButtonUp");
    ButtonDown = platform::named(new QPushButton("Down", this), "ButtonDown");
    ButtonLeft = platform::named(new QPushButton("Left", this), "ButtonLeft");
    ButtonRight = platform::named(new QPushButton("Right", this), "ButtonRight");
    ButtonZoomIn = platform::named(new QPushButton("Zoom in", this), "ButtonZoomIn");
    ButtonZoomOut = platform::named(new QPushButton("Zoom Out", this), "ButtonZoomOut");
    ButtonReset = platform::named(new QPushButton("Reset", this), "ButtonReset");
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setRange(0, 3);
    Label5 = platform::plainLabel(this, "Label5", "Speed ");
    Label1 = platform::plainLabel(this, "Label1", "Oneshot");
    Label4 = platform::plainLabel(this, "Label4", "LOW");
    Label2 = platform::plainLabel(this, "Label2", "MID");
    Label3 = platform::plainLabel(this, "Label3", "HIGH");

    auto* grid = new QGridLayout(this);
    grid->addWidget(ButtonUp, 0, 1);
    grid->addWidget(ButtonLeft, 1, 0);
    grid->addWidget(ButtonReset, 1, 1);
    grid->addWidget(ButtonRight, 1, 2);
    grid->addWidget(ButtonDown, 2, 1);
    // The zoom pair is a column of its own beside the arrows: Tab goes
    // round the arrows first, then down the zoom.
    auto* zoom = new QWidget(this);
    // Adding the two zoom buttons to this layout makes zoom their parent in place of the form, so
    // they move and hide with that widget.
    auto* zoomColumn = new QVBoxLayout(zoom);
    zoomColumn->setContentsMargins(0, 0, 0, 0);
    zoomColumn->addWidget(ButtonZoomIn);
    zoomColumn->addStretch();
    zoomColumn->addWidget(ButtonZoomOut);
    grid->addWidget(zoom, 0, 3, 3, 1);
    grid->addWidget(Label5, 3, 0);
    Label5->setBuddy(TrackBar1);
    // Each call puts the second widget straight after the first, so the pairs must stay in chain
    // order: Up, Left, Reset, Right, Down, Zoom in, Zoom Out, slider.
    for (auto [from, to] : {std::pair<QWidget*, QWidget*>{ButtonUp, ButtonLeft}, {ButtonLeft, ButtonReset},
                            {ButtonReset, ButtonRight}, {ButtonRight, ButtonDown}, {ButtonDown, ButtonZoomIn},
                            {ButtonZoomIn, ButtonZoomOut}, {ButtonZoomOut, TrackBar1}})
        setTabOrder(from, to);
    grid->addWidget(TrackBar1, 3, 1, 1, 3);
    // The four labels stand in the order of the slider's positions: Oneshot for 0, LOW for 1, MID
    // for 2 and HIGH for 3. The layout has no parent until addLayout hands it to the grid, which
    // then owns it.
    auto* scale = new QHBoxLayout;
    for (QLabel* l : {Label1, Label4, Label2, Label3})
        scale->addWidget(l);
    grid->addLayout(scale, 4, 1, 1, 3);
    // As large as the language's captions need, and no larger.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    const std::pair<QPushButton*, void (TFormDuskhare::*)()> clicks[] = {
        {ButtonUp, &TFormDuskhare::ButtonUpClick},         {ButtonDown, &TFormDuskhare::ButtonDownClick},
        {ButtonLeft, &TFormDuskhare::ButtonLeftClick},     {ButtonRight, &TFormDuskhare::ButtonRightClick},
        {ButtonZoomIn, &TFormDuskhare::ButtonZoomInClick}, {ButtonZoomOut, &TFormDuskhare::ButtonZoomOutClick},
        {ButtonReset, &TFormDuskhare::ButtonResetClick}};
    // Button and handler are copied into the connection, so nothing refers to the local table once
    // the constructor has returned.
    for (auto [button, handler] : clicks)
        connect(button, &QPushButton::clicked, this, platform::guarded([this, handler = handler] { (this->*handler)(); }));

    common::LoadLanguage(LangFile_, {common::LangItem::text(ButtonUp, 516), common::LangItem::text(ButtonDown, 517),
                             common::LangItem::text(ButtonLeft, 518), common::LangItem::text(ButtonRight, 519),
                             common::LangItem::text(ButtonZoomIn, 520), common::LangItem::text(ButtonZoomOut, 521),
                             common::LangItem::text(ButtonReset, 522), common::LangItem::text(Label5, 523),
                             common::LangItem::text(Label1, 524), common::LangItem::text(Label4, 202),
                             common::LangItem::text(Label2, 201), common::LangItem::text(Label3, 200)});
}

uint8_t TFormDuskhare::speed() const
{
    return static_cast<uint8_t>(TrackBar1->value());
}

// The command is taken by value, so framing it changes this copy alone. Framing has to come before
// the request is built, because the request carries the framed bytes.
void TFormDuskhare::SendPtzCommand(PtzCommand Command)
{
    FramePtzCommand(Command);
    const link::Datagram request = link::BuildPanTiltZoomRequest(Command, link::SupervisorPassword);
    link::MainWindowServices* server = link::formServer;
    if (!server)
        return;
    // Stored before the send, so the copy for a password retry is there whatever the send does.
    // std::copy does not check the room, so StoredCommand must be at least as long as the request.
    std::copy(request.begin(), request.end(), server->StoredCommand.begin());
    server->ViewingSocket().Send(server->ConnectedCamera(), request);
}

// The arrow handlers read the slider at the moment of the click; moving it afterwards changes the
// next command, not the one already sent.
void TFormDuskhare::ButtonUpClick()
{
    SendPtzCommand(MovePtzCommand(PtzAction::Up, speed()));
}

void TFormDuskhare::ButtonDownClick()
{
    SendPtzCommand(MovePtzCommand(PtzAction::Down, speed()));
}

void TFormDuskhare::ButtonLeftClick()
{
    SendPtzCommand(MovePtzCommand(PtzAction::Left, speed()));
}

void TFormDuskhare::ButtonRightClick()
{
    SendPtzCommand(MovePtzCommand(PtzAction::Right, speed()));
}

// Zoom and reset commands take no speed, so the slider has no bearing on them.
void TFormDuskhare::ButtonZoomInClick()
{
    SendPtzCommand(ZoomPtzCommand(PtzAction::ZoomIn));
}

void TFormDuskhare::ButtonZoomOutClick()
{
    SendPtzCommand(ZoomPtzCommand(PtzAction::ZoomOut));
}

void TFormDuskhare::ButtonResetClick()
{
    SendPtzCommand(ResetPtzCommand());
}

}  // namespace viewer::panels
