/*
 * Carries the behaviour the setup dialogs have in common: the way from the buttons to the transfer
 * engine, the exchange between widgets and model, and the way out. A derived constructor calls
 * MakeEngine() first, builds its groups and then calls BindSharedParts(), because Busy() and the
 * clock use engine_ without a null check. A click starts a transfer, and the engine calls back
 * through TransferView: Controls() pulls the widgets into model_, ControlsChanged() pushes model_
 * out to them. Closing needs the consent of closeRule_, which CloseByExit() obtains before it
 * calls close().
 */
#include "viewer/videoserver/ServerSetupDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Widgets.h"

namespace viewer::videoserver {

ServerSetupDialog::ServerSetupDialog(QWidget* owner, TransferTimings timings) : QDialog(owner), timings_(timings)
{
    setModal(true);
    // No title-bar buttons: Exit is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

ServerSetupDialog::~ServerSetupDialog() = default;

void ServerSetupDialog::MakeEngine(const FormContext& context)
{
    // A repeated call with the same variant and gateway flag returns without a Reset(), so the
    // existing engine keeps its state. Any other context replaces the engine, and references taken
    // from Engine() earlier become invalid.
    if (engine_ && engine_->Context().variant == context.variant && engine_->Context().gateway == context.gateway)
        return;
    engine_ = std::make_unique<TransferEngine>(static_cast<TransferView&>(*this), context, timings_);
    engine_->Reset();
}

void ServerSetupDialog::BuildSidePanel(const QRect& bounds, bool barFirst)
{
    Panel6 = platform::named(new QWidget(this), "Panel6");
    Panel6->setGeometry(bounds);
    auto* side = new QVBoxLayout(Panel6);
    side->setContentsMargins(6, 12, 6, 12);
    fcProgressBar1 = platform::named(new QProgressBar(Panel6), "fcProgressBar1");
    fcProgressBar1->setOrientation(Qt::Vertical);
    fcProgressBar1->setTextVisible(false);
    fcProgressBar1->setFixedSize(18, barFirst ? 160 : 150);
    fcProgressBar1->setRange(0, TransferEngine::ProgressMax);
    // The order of adding is the order on screen: here the bar is on top and the stretch pushes
    // the buttons down, otherwise the buttons are on top and the bar is at the bottom.
    if (barFirst) {
        side->addWidget(fcProgressBar1, 0, Qt::AlignHCenter);
        side->addStretch();
    }
    const std::array<std::pair<QToolButton**, QString>, 4> buttons{{{&fcImageBtnRead, "fcImageBtnRead"},
                                                                    {&fcImageBtnDefault, "fcImageBtnDefault"},
                                                                    {&fcImageBtnUpdate, "fcImageBtnUpdate"},
                                                                    {&fcImageBtnExit, "fcImageBtnExit"}}};
    for (const auto& [member, name] : buttons) {
        *member = build::button(Panel6, name);
        (*member)->setFixedSize(76, 30);
        side->addWidget(*member);
    }
    if (!barFirst) {
        side->addStretch();
        side->addWidget(fcProgressBar1, 0, Qt::AlignHCenter);
    }
    connect(fcImageBtnRead, &QToolButton::clicked, this, platform::guarded([this] { fcImageBtnReadClick(); }));
    connect(fcImageBtnDefault, &QToolButton::clicked, this, platform::guarded([this] { fcImageBtnDefaultClick(); }));
    connect(fcImageBtnUpdate, &QToolButton::clicked, this, platform::guarded([this] { fcImageBtnUpdateClick(); }));
    connect(fcImageBtnExit, &QToolButton::clicked, this, platform::guarded([this] { fcImageBtnExitClick(); }));
}

void ServerSetupDialog::BindSharedParts(size_t macFirstWritable)
{
    CameraClock::Controls clockControls;
    clockControls.edits = {editCamYear, editCamMonth, editCamDate, editCamHour, editCamMin, editCamSec};
    clockControls.week = cbWeek;
    clockControls.usePcTime = cboxUsePCTime;
    // The offset is read through engine_ at each call and not copied, so the clock sees later
    // changes to it, also after MakeEngine() has put in a new engine.
    clock_ = std::make_unique<CameraClock>(clockControls, [this] { return engine_->ClockOffsetSeconds; });
    clock_->Lock();
    timerPCTime = clock_->timer();
    connect(cboxUsePCTime, &QCheckBox::clicked, this, platform::guarded([this] { cboxUsePCTimeClick(); }));
    connect(fcShapeBtnEditTimmer, &QToolButton::clicked, this,
            platform::guarded([this] { fcShapeBtnEditTimmerClick(); }));

    macFirstWritable_ = macFirstWritable;
    // QLineEdit has no double-click signal, so eventFilter() watches these three edits.
    for (int i = 0; i < 3; ++i)
        EditMAC[i]->installEventFilter(this);
    ShowMacEdits(EditMAC, false, macFirstWritable_);
}

// ------------------------------------------------------------ showing and closing

void ServerSetupDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Running FormShow() for those would set the dialog up again in the middle of its
    // use.
    if (!event->spontaneous())
        platform::guarded([this] { FormShow(); })();
}

void ServerSetupDialog::FormClose() { CloseRule::LogoutUnlessBusy(Busy(), engine_->Server()); }

void ServerSetupDialog::CloseByExit()
{
    // close() delivers the close event before it returns, so the permission must be given first.
    closeRule_.AllowClose();
    close();
}

void ServerSetupDialog::closeEvent(QCloseEvent* event)
{
    if (!closeRule_.Accept(event, *engine_, *clock_))
        return;
    FormClose();
    // The base closeEvent() is not called: it relies on reject(), which does nothing here, so
    // done() ends exec(). The result is Accepted whether or not anything was written.
    done(QDialog::Accepted);
}

void ServerSetupDialog::reject()
{
    // Esc: Exit is the only way out.
}

void ServerSetupDialog::CloseDialog() { CloseByExit(); }

bool ServerSetupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 3; ++i)
            if (watched == EditMAC[i])
                platform::guarded([this, i] { EditMAC1DblClick(i + 1); })();
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ handlers

void ServerSetupDialog::timerPCTimeTimer() { clock_->Tick(); }
void ServerSetupDialog::cboxUsePCTimeClick() { clock_->UsePcTimeClicked(); }
void ServerSetupDialog::fcShapeBtnEditTimmerClick() { clock_->EditTimer(); }
void ServerSetupDialog::LockClockEdits() { clock_->Lock(); }
void ServerSetupDialog::StartPcClock() { clock_->Start(); }

void ServerSetupDialog::fcImageBtnReadClick()
{
    if (Busy())
        return;
    // Set before the transfer starts, because ProgressChanged() uses it to choose how the bar is
    // shown.
    updating_ = false;
    engine_->Read();
}

void ServerSetupDialog::fcImageBtnUpdateClick()
{
    if (Busy())
        return;
    // The dialog may be deleted while the message box waits. self is then null, and the test below
    // returns before a member is touched.
    QPointer<ServerSetupDialog> self(this);
    const auto answer = platform::interaction().messageBox(this, LangString(542), LangString(541),
                                                           platform::Buttons::OkCancel);
    if (!self || answer != platform::Answer::Ok)
        return;
    updating_ = true;
    engine_->Update();
}

void ServerSetupDialog::EditMAC1DblClick(int edit)
{
    if (!macUnlock_.DoubleClicked(edit))
        return;
    ShowMacEdits(EditMAC, true, macFirstWritable_);
    LabelMACSet->show();
}

void ServerSetupDialog::ShowOutputCaptions()
{
    btnManuallyTriggerOut[0]->setText(LangString(OutputCaptionNumber(0, model_.triggerOutOn)));
}

// ------------------------------------------------------------ engine view

VideoServerControls& ServerSetupDialog::Controls()
{
    // Each call reads the widgets afresh. A change made through the returned reference needs
    // ControlsChanged() before the next call, or the old widget contents overwrite it.
    PullControls();
    return model_;
}

void ServerSetupDialog::ControlsChanged() { PushControls(); }

void ServerSetupDialog::ProgressChanged(int position, int maximum, BarColour colour)
{
    // A write passes true whatever the colour; a read passes true only for BarColour::Restart.
    ShowTransferProgress(fcProgressBar1, position, maximum, updating_ || colour == BarColour::Restart);
}

void ServerSetupDialog::FocusEdit(const QString& name)
{
    // The search covers children at any depth. A name that is unknown or belongs to another widget
    // type is ignored.
    if (auto* e = findChild<QLineEdit*>(name))
        e->setFocus();
}

QString ServerSetupDialog::LangString(int number) const { return LangFile_.GetLangString(number); }

}  // namespace viewer::videoserver
