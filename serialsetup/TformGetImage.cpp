/*
 * Requests pictures from the camera over the serial port and shows them. bGetImageClick sends a
 * request and starts a frame in m_collector; ComPortTriggerAvail feeds it the arriving bytes, and
 * a finished frame passes through frameCompleted to showFrame. With cbSequenceRev checked,
 * frameCompleted sends the next request, which keeps the cycle going. FormShow takes over the
 * port's data handler and FormClose, or else the destructor, hands the earlier one back.
 * StopRequested keeps the next completed frame off the screen, and SwitchingChannel leaves
 * incoming bytes in the port while the input changes.
 */
#include "serialsetup/TformGetImage.h"

#include <chrono>
#include <thread>
#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "serialsetup/DecodeFrame.h"
#include "serialsetup/DeviceItems.h"
#include "serialsetup/ImageFrame.h"
#include "serialsetup/PacedCount.h"
#include "serialsetup/QuietLineWait.h"
#include "serialsetup/RateSearch.h"
#include "serialsetup/SerialLink.h"
#include "serialsetup/SettingsTransfer.h"
#include "serialsetup/StringTable.h"
#include "serialsetup/TformMain.h"

namespace serialsetup {

namespace {

// The right column is as wide as its longest caption, "Continuous Read".
constexpr QSize kClientSize{785, 504};
constexpr QSize kPictureAreaSize{641, 481};
constexpr int kExitPauseMs = 500;
// Shown in the empty status panel when a request goes unanswered.
constexpr int kNoAnswerText = 1304;
// Lets a stop request take effect before the channel changes.
constexpr int kMessageRounds = 100;

// A processEvents call without a time limit handles what is pending and returns, so the rounds
// bound the number of passes and not the time spent. User input is handled as well, which is why
// sbCHClick disables its buttons first.
void processMessages(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

const char* lampStyle(bool lit)
{
    return lit ? "background: #30ff30; border: 1px solid #104010;" : "background: #104010; border: 1px solid #104010;";
}

}  // namespace

// With an owner that is not a TformMain, m_main is null; FormShow then hides the channel buttons
// and sbCHClick returns without doing anything.
TformGetImage::TformGetImage(QWidget* owner, platform::ComPort& port)
    : QDialog(owner), Sleep(plainSleep), m_port(port), m_main(dynamic_cast<TformMain*>(owner))
{
    setObjectName(QStringLiteral("formGetImage"));
    // A tool window without border icons: it closes through Exit only.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(LoadStr(1300));
    buildLayout();
    m_lampTimer = new QTimer(this);
    // Fires once per start: updateLamps works out the next moment a lamp changes and starts it
    // anew for that.
    m_lampTimer->setSingleShot(true);
    connect(m_lampTimer, &QTimer::timeout, this, [this] { updateLamps(); });
    // A camera that is not in image mode answers no request: after as long
    // as an acknowledgement may take without a byte, the window says so
    // instead of waiting silently.
    m_answerTimer = new QTimer(this);
    m_answerTimer->setSingleShot(true);
    connect(m_answerTimer, &QTimer::timeout, this, [this] { setPanel(1, LoadStr(kNoAnswerText)); });
}

TformGetImage::~TformGetImage()
{
    // A viewer destroyed without closing still hands the data event back.
    if (m_handlerTaken)
        m_port.setOnTriggerAvail(m_savedTriggerAvail);
    // FormClose may have cut these links already, or FormShow never made them; disconnecting such
    // a link merely returns false.
    disconnect(m_sentLink);
    disconnect(m_receivedLink);
    disconnect(m_lostLink);
}

void TformGetImage::buildLayout()
{
    setFixedSize(kClientSize);
    panelImage = new QFrame(this);
    panelImage->setObjectName(QStringLiteral("panelImage"));
    panelImage->setGeometry(QRect(QPoint(0, 0), kPictureAreaSize));
    panelImage->setAutoFillBackground(true);
    QPalette black = panelImage->palette();
    black.setColor(QPalette::Window, Qt::black);
    panelImage->setPalette(black);
    Image1 = new QLabel(panelImage);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 640, 480);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(true);

    // The right column starts at 641 + 8 = 649 and is 785 - 649 - 6 = 130 pixels wide.
    const int x = kPictureAreaSize.width() + 8;
    const int w = kClientSize.width() - x - 6;
    channelGroup = new QButtonGroup(this);
    channelGroup->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("sbCH%1").arg(i + 1));
        b->setText(QStringLiteral("CH%1").arg(i + 1));
        b->setCheckable(true);
        // The tops lie at 8, 36, 64 and 92, so the last button ends at 116, above the check box at
        // 128.
        b->setGeometry(x, 8 + i * 28, w, 24);
        channelGroup->addButton(b, i);
        connect(b, &QToolButton::clicked, this, [this, i] { sbCHClick(i); });
        sbCH[size_t(i)] = b;
    }
    sbCH[0]->setChecked(true);

    cbStretch = new QCheckBox(QStringLiteral("Stretch"), this);
    cbStretch->setObjectName(QStringLiteral("cbStretch"));
    cbStretch->setGeometry(x, 128, w, 22);
    // Has to agree with the scaled contents set on Image1 above, since cbStretchClick runs on a
    // click and not on this call.
    cbStretch->setChecked(true);
    connect(cbStretch, &QCheckBox::clicked, this, [this] { cbStretchClick(); });

    rbJVGA = new QRadioButton(QStringLiteral("640x480"), this);
    rbJQVGA = new QRadioButton(QStringLiteral("320x240"), this);
    rbJSQVGA = new QRadioButton(QStringLiteral("160x120"), this);
    rbJVGA->setObjectName(QStringLiteral("rbJVGA"));
    rbJQVGA->setObjectName(QStringLiteral("rbJQVGA"));
    rbJSQVGA->setObjectName(QStringLiteral("rbJSQVGA"));
    int y = 160;
    for (QRadioButton* r : {rbJVGA, rbJQVGA, rbJSQVGA}) {
        r->setGeometry(x, y, w, 22);
        y += 24;
    }

    cbSequenceRev = new QCheckBox(LoadStr(1301), this);
    cbSequenceRev->setObjectName(QStringLiteral("cbSequenceRev"));
    cbSequenceRev->setGeometry(x, 240, w, 22);

    bGetImage = new QPushButton(LoadStr(1302), this);
    bGetImage->setObjectName(QStringLiteral("bGetImage"));
    bGetImage->setGeometry(x, 272, w, 28);
    // Without this, a push button in a dialog may become its default button and be pressed by
    // Enter.
    bGetImage->setAutoDefault(false);
    connect(bGetImage, &QPushButton::clicked, this, [this] { bGetImageClick(); });
    bExit = new QPushButton(LoadStr(1303), this);
    bExit->setObjectName(QStringLiteral("bExit"));
    bExit->setGeometry(x, 308, w, 28);
    bExit->setAutoDefault(false);
    connect(bExit, &QPushButton::clicked, this, [this] { bExitClick(); });

    const auto lamp = [&](QLabel*& light, const char* name, const QString& text, int top) {
        light = new QLabel(this);
        light->setObjectName(QString::fromLatin1(name));
        light->setGeometry(x, top + 3, 12, 12);
        light->setStyleSheet(QString::fromLatin1(lampStyle(false)));
        // The property remembers the state shown: updateLamps compares against it and LampLit
        // reads it.
        light->setProperty("lit", false);
        auto* label = new QLabel(text, this);
        label->setGeometry(x + 18, top, w - 18, 18);
    };
    lamp(aslTxD, "aslTxD", QStringLiteral("TxD"), 352);
    lamp(aslRxD, "aslRxD", QStringLiteral("RxD"), 374);

    sbMain = new QStatusBar(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    sbMain->setSizeGripEnabled(false);
    sbMain->setGeometry(0, kPictureAreaSize.height(), kClientSize.width(), kClientSize.height() - kPictureAreaSize.height());
    // The panels are addressed by index: 0 takes the picture count or the lost device text, 1 the
    // text for a missing answer, 2 the byte count and 3 the mark of a decoded frame.
    const int widths[] = {200, 100, 60, 50};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(sbMain);
        panel->setObjectName(QStringLiteral("sbMainPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setFixedWidth(widths[i]);
        sbMain->addWidget(panel);
        sbMainPanels[size_t(i)] = panel;
    }
    m_byteCount = new PacedCount(sbMainPanels[2]);
}

void TformGetImage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow must not run again when the window is hidden and shown once more: it would save
    // this window's own handler as the one to give back.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TformGetImage::FormShow()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    RequestCode = kPicture320x240;
    rbJQVGA->setChecked(true);
    cbSequenceRev->setChecked(true);
    for (int i = 0; i < 4; ++i)
        setPanel(i, QString());
    StopRequested = false;
    FramesRead = 0;
    // Old bytes are dropped from the port and from the collector before the handler is installed,
    // so they cannot become the start of the first frame.
    m_port.FlushInBuffer();
    m_port.FlushOutBuffer();
    m_collector.dropQueued();
    // The call returns the handler that was installed before; it is kept for FormClose or the
    // destructor to restore.
    m_savedTriggerAvail = m_port.setOnTriggerAvail([this](int count) { ComPortTriggerAvail(count); });
    m_handlerTaken = true;
    m_sentLink = connect(&m_port, &platform::ComPort::bytesSent, this, [this] {
        m_lamps.activity(ActivityLamps::Line::TxD, ActivityLamps::Clock::now());
        updateLamps();
    });
    m_receivedLink = connect(&m_port, &platform::ComPort::bytesReceived, this, [this] {
        m_lamps.activity(ActivityLamps::Line::RxD, ActivityLamps::Clock::now());
        updateLamps();
    });
    // Nothing more can reach the camera: no request is left waiting for an
    // answer, and the window says why its picture stands still.
    m_lostLink = connect(&m_port, &platform::ComPort::deviceLost, this, [this] {
        m_answerTimer->stop();
        setPanel(1, QString());
        setPanel(0, DeviceLostShortText());
    });
    m_lamps.setMonitoring(true);
    updateLamps();

    // Without a main window the model counts as 0, which lies outside 4 to 6 and hides the channel
    // buttons. The test below may therefore use m_main without checking it again.
    const int model = m_main ? m_main->ModelNumber : 0;
    const bool channels = model >= 4 && model <= 6;
    for (QToolButton* b : sbCH)
        b->setVisible(channels);
    if (channels)
        pressChannelButton(m_main->VideoChannel);
}

// Marks the button for a channel code and falls back to the first one when the code is not in the
// table. setChecked emits no clicked signal, so marking a button starts no switch.
void TformGetImage::pressChannelButton(uint8_t code)
{
    for (size_t i = 0; i < ChannelCodes.size(); ++i) {
        if (ChannelCodes[i] == code) {
            sbCH[i]->setChecked(true);
            return;
        }
    }
    sbCH[0]->setChecked(true);
}

void TformGetImage::setPanel(int panel, const QString& text)
{
    sbMainPanels[size_t(panel)]->setText(text);
}

QString TformGetImage::PanelText(int panel) const
{
    return sbMainPanels[size_t(panel)]->text();
}

bool TformGetImage::LampLit(ActivityLamps::Line line) const
{
    return (line == ActivityLamps::Line::TxD ? aslTxD : aslRxD)->property("lit").toBool();
}

void TformGetImage::updateLamps()
{
    const auto now = ActivityLamps::Clock::now();
    for (auto line : {ActivityLamps::Line::TxD, ActivityLamps::Line::RxD}) {
        QLabel* light = line == ActivityLamps::Line::TxD ? aslTxD : aslRxD;
        const bool lit = m_lamps.lit(line, now);
        // The style sheet is set just on a change, because this runs for every sent or received
        // signal of the port.
        if (light->property("lit").toBool() != lit) {
            light->setProperty("lit", lit);
            light->setStyleSheet(QString::fromLatin1(lampStyle(lit)));
        }
    }
    if (const auto next = m_lamps.nextChange(now)) {
        // Rounded up, and at least 1 ms, so the timer does not aim at a moment before the change:
        // 3.2 ms left become 4.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
        m_lampTimer->start(int(std::max<int64_t>(1, wait.count())));
    } else {
        m_lampTimer->stop();
    }
}

// Serves the button, the repeat in frameCompleted and the end of a channel switch. The size is
// read from the radio buttons on each call, so a new choice takes effect with the next request;
// with none checked the last code stays.
void TformGetImage::bGetImageClick()
{
    if (rbJVGA->isChecked())
        RequestCode = kPicture640x480;
    else if (rbJQVGA->isChecked())
        RequestCode = kPicture320x240;
    else if (rbJSQVGA->isChecked())
        RequestCode = kPicture160x120;
    if (!m_port.isOpen()) {
        setPanel(0, DeviceLostShortText());
        return;
    }
    m_byteCount->now(0);
    m_port.PutString(PictureRequest(RequestCode));
    m_collector.startFrame();
    // Ticks times milliseconds per tick give the interval. The timer keeps it, so the plain start
    // in ComPortTriggerAvail begins the same wait again.
    m_answerTimer->start(kReplyTicks * platform::ComPort::tickMs());
}

void TformGetImage::ComPortTriggerAvail(int count)
{
    // The bytes wait in the port until the channel switch flushes them.
    if (SwitchingChannel)
        return;
    DataSeen = true;
    if (m_quietWait)
        m_quietWait->dataSeen();
    // Restarted by every data event, so it measures silence on the line and not the length of the
    // whole transfer. Once it has run out or been stopped, data does not start it again.
    if (m_answerTimer->isActive())
        m_answerTimer->start();
    if (!PanelText(1).isEmpty())
        setPanel(1, QString());
    // A negative count becomes 0, and no more is asked for than the collector has room for: with
    // 500 bytes waiting and 200 free, the block is 200 bytes long.
    std::vector<uint8_t> bytes(std::min(size_t(std::max(0, count)), m_collector.room()));
    m_port.GetBlock(bytes);
    FrameCollector::Step step = m_collector.collect(bytes);
    // A run too long for any frame counts as a frame that cannot be shown;
    // collecting goes on with the rest of the event.
    while (step == FrameCollector::Step::Overflow) {
        frameCompleted(false);
        // Called without new bytes, the collector goes on with what it already holds; the loop
        // ends once that no longer overflows.
        step = m_collector.collect();
    }
    if (step == FrameCollector::Step::FrameReady) {
        // What follows the marker waits for the next data event.
        frameCompleted(true);
        return;
    }
    m_byteCount->running(qint64(m_collector.length()));
}

// Ends a frame, whole or not: both kinds are counted in FramesRead and both lead to the next
// request when the sequence box is checked, so an overlong run does not halt the sequence.
void TformGetImage::frameCompleted(bool complete)
{
    m_answerTimer->stop();
    m_byteCount->now(complete ? qint64(m_collector.length()) : qint64(m_collector.dropped()));
    if (complete && !StopRequested)
        showFrame();
    // A stop keeps one completed frame off the screen; clearing it here lets the following one be
    // shown.
    StopRequested = false;
    ++FramesRead;
    setPanel(0, LoadStr(1305) + QString::number(FramesRead));
    // This comes last because a new request may change RequestCode and starts another frame in the
    // collector, while showFrame still needs both for the present picture.
    if (cbSequenceRev->isChecked())
        bGetImageClick();
}

void TformGetImage::showFrame()
{
    // Decoding needs the code that was requested, to check the frame against it, and the last
    // size, to fall back on. A frame with the wrong token or without a picture request leaves the
    // window untouched.
    const DecodedFrame decoded = DecodeFrame(m_collector.frame(), RequestCode, PictureSize);
    if (decoded.Result == DecodedFrame::Outcome::NotAPictureRequest ||
        decoded.Result == DecodedFrame::Outcome::WrongToken)
        return;
    // An unknown size code keeps the last size and the control as it was.
    PictureSize = decoded.Size;
    if (decoded.Size.isValid())
        Image1->setGeometry(QRect(decoded.Placement, decoded.Size));
    // Updated even when the picture itself is not shown, so the mark belongs to the latest frame
    // that passed the checks above.
    setPanel(3, decoded.Marked ? QStringLiteral("T") : QString());
    if (decoded.shown())
        Image1->setPixmap(QPixmap::fromImage(decoded.Picture));
}

// Scaled contents fill the whole of Image1; otherwise the picture keeps its own size and sits at
// the top left, as the label's alignment says.
void TformGetImage::cbStretchClick()
{
    Image1->setScaledContents(cbStretch->isChecked());
}

void TformGetImage::sbCHClick(int button)
{
    if (!m_main || button < 0 || button >= 4)
        return;
    // The buttons show the channel the camera acknowledged, not the click;
    // and a switch runs alone: its waits handle clicks.
    pressChannelButton(m_main->VideoChannel);
    setChannelButtonsEnabled(false);
    // No answer is expected during the switch, so the text for a missing one must not appear.
    m_answerTimer->stop();
    // Set before events are processed below: ComPortTriggerAvail then returns early and leaves the
    // old input's bytes in the port for the flush.
    SwitchingChannel = true;
    StopRequested = true;
    StopRequest(m_port, true);
    processMessages(kMessageRounds);
    m_port.FlushInBuffer();
    m_port.FlushOutBuffer();
    m_collector.dropQueued();
    // The new code is stored before the transfer, which is given the main window; a failed
    // transfer brings the old one back, and the button marked afterwards shows the outcome.
    const uint8_t remembered = m_main->VideoChannel;
    m_main->VideoChannel = ChannelCodes[size_t(button)];
    if (!TransferVideoChannel(*m_main, kWrite))
        m_main->VideoChannel = remembered;
    pressChannelButton(m_main->VideoChannel);
    processMessages(kMessageRounds);
    // A second clearing, for bytes that came in during the transfer and the rounds after it.
    m_port.FlushInBuffer();
    m_port.FlushOutBuffer();
    m_collector.dropQueued();
    // Sent whether or not the sequence box is checked and also after a failed transfer, since the
    // stop above ended the picture under way.
    bGetImageClick();
    SwitchingChannel = false;
    setChannelButtonsEnabled(true);
}

void TformGetImage::setChannelButtonsEnabled(bool enabled)
{
    for (QToolButton* b : sbCH)
        b->setEnabled(enabled);
}

// For a visible dialog close() leads to reject, which calls StopBeforeClosing again; m_stopSent
// turns that second call into a plain return.
void TformGetImage::bExitClick()
{
    StopBeforeClosing();
    close();
}

void TformGetImage::reject()
{
    // Escape and the window's close come here: they end as Exit does.
    StopBeforeClosing();
    QDialog::reject();
}

void TformGetImage::StopBeforeClosing()
{
    if (m_stopSent)
        return;
    // Set ahead of the request and the pause, so a call that comes in meanwhile sends no second
    // stop.
    m_stopSent = true;
    StopRequested = true;
    StopRequest(m_port, true);
    // The stop has reached the line (every put is drained); the pause lets
    // the camera end what it was sending.
    Sleep(kExitPauseMs);
}

void TformGetImage::done(int result)
{
    // FormClose processes events, so done can be entered again while it waits; m_closing keeps
    // that inner call from starting the clean-up twice. A false m_handlerTaken means there is no
    // handler to give back.
    if (!m_closing && m_handlerTaken) {
        m_closing = true;
        FormClose();
        m_closing = false;
    }
    QDialog::done(result);
}

void TformGetImage::FormClose()
{
    // Cleared first: a frame that completes during the wait below would otherwise send a new
    // request, and the line would not become quiet.
    cbSequenceRev->setChecked(false);
    m_answerTimer->stop();
    // Wait for a quiet line so no late frame lands in the owner's handler;
    // only the port's events run meanwhile. A line that never goes quiet is
    // given up on and its input flushed.
    QuietLineWait wait(QuietLineWait::Clock::now(), DataSeen);
    // Points at a local object so that ComPortTriggerAvail can report data to the wait. It must be
    // null again before this method returns.
    m_quietWait = &wait;
    QuietLineWait::State state = QuietLineWait::State::Waiting;
    while ((state = wait.check(QuietLineWait::Clock::now())) == QuietLineWait::State::Waiting) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // A short rest between checks keeps the loop from taking a whole processor core while it
        // waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_quietWait = nullptr;
    DataSeen = false;
    if (state == QuietLineWait::State::GaveUp)
        m_port.FlushInBuffer();
    m_lamps.setMonitoring(false);
    updateLamps();
    disconnect(m_sentLink);
    disconnect(m_receivedLink);
    disconnect(m_lostLink);
    // Given back after the wait, so late bytes went to this window. Clearing m_handlerTaken keeps
    // the destructor from restoring the handler a second time.
    m_port.setOnTriggerAvail(m_savedTriggerAvail);
    m_handlerTaken = false;
}

}  // namespace serialsetup
