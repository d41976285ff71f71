/*
 * Runs a modal dialog that tunes a camera's colour registers over UDP beside a live preview. Open
 * sends a status query and an adjust-mode request; the status reply decides whether OK is enabled,
 * and the granted mode starts a chain that reads one register after another into the derived
 * dialog's controls. Slider changes enter a write queue whose head is sent until the camera echoes
 * it. Datagrams come in through udpDataReceived and DispatchReply, where replies other than
 * picture fragments must match an expectation in m_awaited. Timer2 paces the preview, and
 * SendLeaveAdjustMode stops the timers and logs out once.
 */
#include "viewer/panels/ColorAdjustDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/JpegDecode.h"
#include "platform/Paths.h"
#include "platform/Widgets.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"

namespace viewer::panels {

namespace {

constexpr size_t kRegisterOffset = 15;
constexpr size_t kValueOffset = 16;
constexpr size_t kLoginCodeOffset = 18;

// The picture size the camera is asked for when adjust mode is requested;
// the camera grants the mode with the reply to that size request.
constexpr char kAdjustPictureSize = 'A';

QPixmap HeartbeatIcon(const QColor& colour)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return icon;
}

}  // namespace

// Nothing is sent here, because the replies lead to pure virtual methods of the derived dialog,
// whose controls do not exist yet; Open starts the exchange.
ColorAdjustDialog::ColorAdjustDialog(QWidget* owner, const char* name)
    : QDialog(owner), m_pictures(platform::programFolder()),
      m_heartbeatOn(HeartbeatIcon(QColor(0x20, 0xC0, 0x40))), m_heartbeatOff(HeartbeatIcon(QColor(0x60, 0x60, 0x60)))
{
    setObjectName(name);
    setModal(true);

    Image = platform::named(new QLabel(this), "Image");
    Image->setFixedSize(320, 240);
    Image->setAlignment(Qt::AlignCenter);
    Image->setScaledContents(true);
    Image->setFrameShape(QFrame::Box);
    ControlArea = new QWidget(this);
    ButtonRow = new QWidget(this);
    cbDefault = platform::named(new QCheckBox("Default", ButtonRow), "cbDefault");
    btnRead = platform::named(new QPushButton("Read", ButtonRow), "btnRead");
    // The handler behind this hidden button is called directly when the camera grants adjust mode.
    btnRead->hide();
    btnOk = platform::named(new QPushButton("OK", ButtonRow), "btnOk");
    // OK stays disabled until HandleStatusReply has seen a version of at least MinimumVersion;
    // Cancel works from the start.
    btnOk->setEnabled(false);
    btnCancel = platform::named(new QPushButton("Cancel", ButtonRow), "btnCancel");
    sbServer = platform::named(new QStatusBar(this), "sbServer");
    sbServer->setSizeGripEnabled(false);
    sbServerPanel0 = platform::named(new QLabel(sbServer), "sbServerPanel0");
    sbServerPanel0->setFixedWidth(18);
    sbServerPanel1 = platform::plainLabel(sbServer, "sbServerPanel1", QString());
    sbServerPanel1->setFixedWidth(240);
    sbServer->addWidget(sbServerPanel0);
    sbServer->addWidget(sbServerPanel1);

    auto* top = new QHBoxLayout;
    top->addWidget(Image, 0, Qt::AlignTop);
    top->addWidget(ControlArea, 1);
    auto* buttons = new QHBoxLayout(ButtonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(cbDefault);
    buttons->addStretch(1);
    buttons->addWidget(btnRead);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* form = new QVBoxLayout(this);
    form->addLayout(top);
    form->addWidget(ButtonRow);
    form->addWidget(sbServer);

    udp = new link::CameraSocket(this);
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(PictureIntervalMs);
    timerTestVersion = new QTimer(this);
    timerTestVersion->setObjectName("timerTestVersion");
    timerTestVersion->setInterval(15000);
    timerCheckCmd = new QTimer(this);
    timerCheckCmd->setObjectName("timerCheckCmd");
    timerCheckCmd->setInterval(2000);

    connect(udp, &platform::UdpSocket::dataReceived, this, &ColorAdjustDialog::udpDataReceived);
    connect(Timer2, &QTimer::timeout, this, &ColorAdjustDialog::Timer2Timer);
    connect(timerTestVersion, &QTimer::timeout, this, &ColorAdjustDialog::timerTestVersionTimer);
    connect(timerCheckCmd, &QTimer::timeout, this, &ColorAdjustDialog::timerCheckCmdTimer);
    connect(btnRead, &QPushButton::clicked, this, &ColorAdjustDialog::btnReadClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Replies are taken only from the camera the requests go to; anything
    // else on this port could make the dialog sign a write with the
    // supervisor password.
    m_camera = link::CameraEndpoint(link::CameraHost, link::CameraPort);
    udp->setLocalPort(0);
    sbServerDrawPanel();
}

ColorAdjustDialog::~ColorAdjustDialog() = default;

void ColorAdjustDialog::Open()
{
    timerTestVersion->start();
    timerCheckCmd->start();
    // The two requests are independent: the status reply drives the version test and the first
    // picture request, the size reply drives the register reads.
    SendStatusQuery();
    SendAdjustModeRequest();
}

// ---------------------------------------------------------------- sending

void ColorAdjustDialog::Send(const link::Datagram& datagram)
{
    udp->Send(m_camera, datagram);
}

void ColorAdjustDialog::SendAdjustModeRequest()
{
    m_awaited.Await(link::Kind::CommandReply, {link::CmdReply::PictureSizeAccepted, link::CmdReply::PictureSizePassword});
    Send(link::BuildPictureSizeRequest(kAdjustPictureSize, link::SupervisorPassword));
}

void ColorAdjustDialog::SendStatusQuery()
{
    m_awaited.Await(link::Kind::CommandReply, {link::CmdReply::Status});
    Send(link::BuildStatusQuery());
}

void ColorAdjustDialog::SendLogin(link::PasswordKind kind, const link::Password& password)
{
    m_awaited.Await(link::Kind::LoginReply, {link::LoginCode::Accepted, link::LoginCode::SupervisorWanted,
                                             link::LoginCode::PublicWanted, link::LoginCode::SupervisorWantedAlt});
    Send(link::BuildLoginRequest(kind, password));
}

void ColorAdjustDialog::RequestImage()
{
    // No expectation is set, since DispatchReply passes picture fragments on before it consults
    // m_awaited.
    Send(link::BuildNextPictureRequest());
}

void ColorAdjustDialog::SendReadRegister(uint8_t reg)
{
    // The value of this register is the one awaited, whatever an earlier
    // read still brings.
    m_awaited.Forget(link::Kind::CommandReply, {link::CmdReply::RegisterValue});
    // Only a reply carrying this register number at byte 15 will match, so a late value of another
    // register cannot advance the chain.
    m_awaited.Await(link::Kind::CommandReply, {link::CmdReply::RegisterValue}, {{kRegisterOffset, reg}});
    Send(link::BuildReadRegisterRequest(reg));
}

void ColorAdjustDialog::SendWriteRegister(const common::RegisterWrite& write)
{
    // The old expectation goes first, so a resend of the same pair leaves one answer awaited
    // rather than two. The answer has to echo both register and value.
    m_awaited.Forget(link::Kind::CommandReply, {link::CmdReply::RegisterWritten});
    m_awaited.Await(link::Kind::CommandReply, {link::CmdReply::RegisterWritten},
                    {{kRegisterOffset, write.Register}, {kValueOffset, write.Value}});
    Send(link::BuildWriteRegisterRequest(write.Register, write.Value, link::SupervisorPassword));
}

void ColorAdjustDialog::SendLeaveAdjustMode()
{
    if (m_leaveSent)
        return;
    // The flag makes udpDataReceived drop everything from now on, and the stopped timers can no
    // longer send a picture request or a queued write after the logout.
    m_leaveSent = true;
    m_awaited.Clear();
    Timer2->stop();
    timerTestVersion->stop();
    timerCheckCmd->stop();
    Send(link::BuildLogoutRequest());
}

void ColorAdjustDialog::SetStatus(const QString& text)
{
    sbServerPanel1->setText(text);
}

// ---------------------------------------------------------------- receiving

bool ColorAdjustDialog::FromCamera(const QString& fromIp, int port) const
{
    return link::CameraEndpoint(fromIp, port) == m_camera;
}

void ColorAdjustDialog::udpDataReceived(int byteCount, const QString& fromIp, int port)
{
    // Once the dialog has left adjust mode, nothing the camera says moves it.
    if (m_leaveSent || byteCount < 0 || size_t(byteCount) > link::kMaxDatagram || !FromCamera(fromIp, port))
        return;
    std::array<uint8_t, link::kMaxDatagram> buffer{};
    const size_t n = udp->readBuffer(buffer.data(), buffer.size());
    // The span covers the count readBuffer returned, not the announced byteCount, so no unfilled
    // part of the buffer is parsed.
    DispatchReply(std::span<const uint8_t>(buffer.data(), n));
}

void ColorAdjustDialog::DispatchReply(std::span<const uint8_t> datagram)
{
    if (!link::IsWholeBlockPacket(datagram))
        return;
    const link::DatagramHeader reply(datagram);
    const uint8_t kind = reply.kind();
    if (link::IsImageFragmentKind(kind)) {
        HandleImageFragment(datagram);
        return;
    }
    // A copy of an answer already taken, or one nobody asked for, moves
    // nothing.
    if (!m_awaited.Take(datagram))
        return;
    if (kind == link::Kind::CommandReply) {
        switch (reply.code()) {
        case link::CmdReply::Status:
            HandleStatusReply(reply);
            break;
        case link::CmdReply::PictureSizeAccepted:
            btnReadClick();
            break;
        case link::CmdReply::PictureSizePassword:
            HandlePasswordRefused();
            break;
        case link::CmdReply::RegisterValue:
            HandleRegisterValue(reply);
            break;
        case link::CmdReply::RegisterWritten:
            HandleWriteAck(reply);
            break;
        default:
            break;
        }
    } else if (kind == link::Kind::LoginReply || kind == link::Kind::LoginReplyAlt) {
        HandleLoginReply(reply);
    }
}

void ColorAdjustDialog::HandleStatusReply(const link::DatagramHeader& reply)
{
    // Byte 15 comes before byte 14. With bytes 12 to 15 holding 4, 0, 0 and 3 the array is {4, 0,
    // 3, 0} and the version 4030, which just passes.
    VersionBytes = {reply.byte(12), reply.byte(13), reply.byte(15), reply.byte(14)};
    const int version = VersionBytes[0] * 1000 + VersionBytes[1] * 100 + VersionBytes[2] * 10 + VersionBytes[3];
    // An older version leaves timerTestVersion running, so its timeout disables the controls.
    if (version < MinimumVersion)
        return;
    timerTestVersion->stop();
    btnOk->setEnabled(true);
    RequestImage();
}

void ColorAdjustDialog::timerTestVersionTimer()
{
    DisableControls();
    // Stopping the timer makes this a single event; an accepted login may start the test again.
    timerTestVersion->stop();
    SetStatus(Lang(282));
    btnOk->setEnabled(false);
}

namespace {

// The prompt's entry, or nothing when it was cancelled or there is no main
// window to show it.
std::optional<QString> AskPassword(int reason, const link::CameraEndpoint& camera)
{
    link::PasswordPromptReason = reason;
    if (!link::formServer)
        return std::nullopt;
    return link::formServer->ShowPasswordPrompt(camera);
}

}  // namespace

// The entry replaces the shared supervisor password, which SendWriteRegister uses too, and the
// mode request is repeated with it. A cancelled prompt sends nothing, so the dialog stays without
// adjust mode.
void ColorAdjustDialog::HandlePasswordRefused()
{
    const auto entry = AskPassword(link::PasswordReasonSupervisor, m_camera);
    if (!entry)
        return;
    link::SupervisorPassword = link::PasswordFromText(*entry);
    SendAdjustModeRequest();
}

void ColorAdjustDialog::HandleLoginReply(const link::DatagramHeader& reply)
{
    switch (reply.byte(kLoginCodeOffset)) {
    case link::LoginCode::Accepted:
        // An accepted login leads to a fresh status query, whose reply asks for a picture when the
        // version is sufficient. The version clock is restarted only if it has stopped, so a
        // running deadline is not extended.
        SendStatusQuery();
        if (!timerTestVersion->isActive())
            timerTestVersion->start();
        break;
    case link::LoginCode::SupervisorWanted:
    case link::LoginCode::SupervisorWantedAlt:
        if (const auto entry = AskPassword(link::PasswordReasonSupervisor, m_camera)) {
            link::SupervisorPassword = link::PasswordFromText(*entry);
            SendLogin(link::PasswordKind::Supervisor, link::SupervisorPassword);
        }
        break;
    case link::LoginCode::PublicWanted:
        SetStatus(QString());
        if (const auto entry = AskPassword(link::PasswordReasonPublic, m_camera)) {
            link::PublicPassword = link::PasswordFromText(*entry);
            SendLogin(link::PasswordKind::Public, link::PublicPassword);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- read chain

void ColorAdjustDialog::btnReadClick()
{
    // The whole list is queued but only its head is requested; HandleRegisterValue asks for each
    // next one. For a list of 5, 6 and 7, the answer for 5 pops it and sends the read of 6, and
    // after 7 the chain ends.
    for (uint8_t reg : ReadRegisters())
        PendingReadList.push_back(reg);
    if (!PendingReadList.empty())
        SendReadRegister(PendingReadList.front());
}

void ColorAdjustDialog::HandleRegisterValue(const link::DatagramHeader& reply)
{
    const uint8_t reg = reply.byte(kRegisterOffset);
    ApplyRegisterValue(reg, reply.byte(kValueOffset));
    if (!PendingReadList.empty() && PendingReadList.front() == reg)
        PendingReadList.pop_front();
    if (!PendingReadList.empty()) {
        SendReadRegister(PendingReadList.front());
        return;
    }
    RequestImage();
    if (!Timer2->isActive())
        Timer2->start();
    SendLogin(link::PasswordKind::Public, link::PublicPassword);
}

// ---------------------------------------------------------------- write queue

void ColorAdjustDialog::Queue(const common::RegisterWrites& writes)
{
    // Nothing is sent at once: an idle queue waits for the next timerCheckCmd tick, up to two
    // seconds away, and acknowledgements then pull the following writes.
    RegisterWriteQueue.Append(writes);
}

void ColorAdjustDialog::timerCheckCmdTimer()
{
    // The head stays queued until it is acknowledged, so each tick sends it again if the write or
    // its echo was lost. An empty queue clears the progress text.
    if (const auto head = RegisterWriteQueue.Head())
        SendWriteRegister(*head);
    else
        SetStatus(QString());
}

void ColorAdjustDialog::HandleWriteAck(const link::DatagramHeader& reply)
{
    // Each write draws one acknowledgement; one that is not the head's
    // (a late echo of a pair sent twice) sends nothing, so the writes in
    // flight never multiply.
    if (!RegisterWriteQueue.Acknowledge({reply.byte(kRegisterOffset), reply.byte(kValueOffset)}))
        return;
    const auto head = RegisterWriteQueue.Head();
    if (!head) {
        RequestImage();
        return;
    }
    // With two copies on the way, losing one datagram does not cost a wait for the timer. The
    // second call replaces the first one's expectation, so one echo advances the queue.
    SendWriteRegister(*head);
    SendWriteRegister(*head);
    SetStatus(Lang(359) + QString::number(RegisterWriteQueue.Size()));
}

void ColorAdjustDialog::BindSlider(QSlider* slider, QLabel* number,
                                   std::function<common::RegisterWrites(int)> writes)
{
    m_sliders[slider] = SliderState{number, std::move(writes)};
    slider->installEventFilter(this);
    connect(slider, &QSlider::valueChanged, this, [this, slider](int position) {
        SliderState& state = m_sliders[slider];
        state.Number->setText(QString::number(position));
        // While the left button is down only the number follows. A drag from 10 to 14 may show 11,
        // 12, 13 and 14, but queues just the writes for 14 on release.
        if (state.ButtonHeld) {
            state.ChangedWhileHeld = true;
            return;
        }
        Queue(state.Writes(position));
    });
}

bool ColorAdjustDialog::eventFilter(QObject* watched, QEvent* event)
{
    const auto it = m_sliders.find(watched);
    if (it != m_sliders.end()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            SliderState& state = it->second;
            if (event->type() == QEvent::MouseButtonPress) {
                // The filter runs before the slider handles the press, so a click that moves the
                // handle at once already counts as a change made with the button held.
                state.ButtonHeld = true;
                state.ChangedWhileHeld = false;
            } else {
                state.ButtonHeld = false;
                // Qt reports no change on the release itself, so the
                // position the user let go at is queued here.
                if (state.ChangedWhileHeld) {
                    state.ChangedWhileHeld = false;
                    Queue(state.Writes(static_cast<QSlider*>(watched)->value()));
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- preview

void ColorAdjustDialog::HandleImageFragment(std::span<const uint8_t> datagram)
{
    // Fragments can arrive before the read chain has ended, as a good status reply also asks for a
    // picture; the timer then starts here.
    if (!Timer2->isActive())
        Timer2->start();
    auto completed = m_pictures.Add(datagram);
    if (!completed)
        return;
    // The countdown begins anew at each finished picture, and the interval shrinks by one step
    // down to 800 ms. After two timeouts it stands at 1200, and two pictures bring it back to 800.
    Timer2->stop();
    if (Timer2->interval() > PictureIntervalMs)
        Timer2->setInterval(Timer2->interval() - PictureIntervalStepMs);
    Timer2->start();
    if (!completed->Error.isEmpty())
        SetStatus(completed->Error);
    else
        ShowPreviewImage(completed->Jpeg);
    // One request per picture, after it is shown: a second one would double
    // the pictures in flight every round.
    RequestImage();
}

bool ColorAdjustDialog::ShowPreviewImage(const QByteArray& jpeg)
{
    const auto decoded = common::DecodeJpeg(jpeg);
    // A picture that does not decode leaves the previous one and the heartbeat as they were.
    if (!decoded.ok())
        return false;
    Image->setPixmap(QPixmap::fromImage(decoded.Image));
    Heartbeat = !Heartbeat;
    sbServerDrawPanel();
    return true;
}

void ColorAdjustDialog::Timer2Timer()
{
    // No picture was finished within the interval, so the request is repeated with a longer wait,
    // 800 then 1000 then 1200 ms, which eases the load on a slow link.
    Timer2->setInterval(Timer2->interval() + PictureIntervalStepMs);
    RequestImage();
}

void ColorAdjustDialog::sbServerDrawPanel()
{
    sbServerPanel0->setPixmap(Heartbeat ? m_heartbeatOn : m_heartbeatOff);
}

// ---------------------------------------------------------------- closing

void ColorAdjustDialog::done(int result)
{
    // OK, Cancel and Escape all end in done, so the logout is sent whichever of them closes the
    // dialog.
    SendLeaveAdjustMode();
    QDialog::done(result);
}

void ColorAdjustDialog::closeEvent(QCloseEvent* event)
{
    // The base class turns a close of the visible dialog into a reject, which reaches done;
    // m_leaveSent keeps that second call from sending another logout.
    SendLeaveAdjustMode();
    QDialog::closeEvent(event);
}

}  // namespace viewer::panels
