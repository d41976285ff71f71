#include "viewer/setup/TfrmFlowControl.h"

#include <algorithm>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include "common/JpegDecode.h"
#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Paths.h"
#include "platform/Widgets.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"

namespace viewer::setup {

using link::Datagram;
using platform::named;

namespace {

// The activity icon: a lit and a dark square.
QPixmap ActivityIcon(const QColor& colour)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setPen(Qt::black);
    painter.setBrush(colour);
    painter.drawRect(3, 3, 10, 10);
    return icon;
}

}  // namespace

TfrmFlowControl::TfrmFlowControl(QWidget* owner, link::MainWindowServices& services)
    : QDialog(owner), m_services(services), m_pictures(platform::programFolder()),
      m_heartbeatOn(ActivityIcon(QColor(0xF0, 0xA0, 0x20))), m_heartbeatOff(ActivityIcon(QColor(0x50, 0x50, 0x50)))
{
    setObjectName("frmFlowControl");
    setWindowTitle("Flow Control");
    Image = named(new QLabel(this), "Image");
    Image->setFixedSize(320, 240);
    Image->setScaledContents(true);
    Image->setAlignment(Qt::AlignCenter);
    labHighSpeed = platform::plainLabel(this, "labHighSpeed", "High Speed");
    labLowSpeed = platform::plainLabel(this, "labLowSpeed", "Low Speed");
    sbFlowControl = named(new QScrollBar(Qt::Horizontal, this), "sbFlowControl");
    sbFlowControl->setRange(0, 255);
    sbFlowControl->setEnabled(false);
    labSpeedValue = platform::plainLabel(this, "labSpeedValue", "Speed");
    btnOk = named(new QPushButton("OK", this), "btnOk");
    btnOk->setEnabled(false);
    btnCancel = named(new QPushButton("Cancel", this), "btnCancel");
    sbServer = named(new QStatusBar(this), "sbServer");
    sbServer->setSizeGripEnabled(false);
    sbServerPanel0 = named(new QLabel(sbServer), "sbServerPanel0");
    sbServerPanel0->setFixedWidth(18);
    sbServerPanel1 = platform::plainLabel(sbServer, "sbServerPanel1", QString());
    // Messages are whole sentences: the panel takes the bar's free width and
    // wraps what is longer.
    sbServerPanel1->setMinimumWidth(240);
    sbServerPanel1->setWordWrap(true);
    sbServer->addWidget(sbServerPanel0);
    sbServer->addWidget(sbServerPanel1, 1);
    sbServer->addWidget(named(new QLabel(sbServer), "sbServerPanel2"));
    editPort = named(new QLineEdit(QString::number(link::CameraPort), this), "editPort");
    editPort->setReadOnly(true);
    editPort->hide();
    Timer2 = new QTimer(this);
    Timer2->setInterval(PictureIntervalMs);
    timerTestVersion = new QTimer(this);
    timerTestVersion->setInterval(TestVersionMs);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Image, 0, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(labHighSpeed, 1, 0);
    grid->addWidget(labSpeedValue, 1, 1, Qt::AlignCenter);
    grid->addWidget(labLowSpeed, 1, 2, Qt::AlignRight);
    grid->addWidget(sbFlowControl, 2, 0, 1, 3);
    grid->addWidget(btnOk, 3, 1);
    grid->addWidget(btnCancel, 3, 2);
    grid->addWidget(sbServer, 4, 0, 1, 3);
    sbServerDrawPanel();

    using platform::guarded;
    udp = new link::CameraSocket(this);
    connect(udp, &platform::UdpSocket::dataReceived, this, &TfrmFlowControl::udpDataReceived);
    connect(sbFlowControl, &QScrollBar::valueChanged, this, guarded([this](int pos) { sbFlowControlChange(pos); }));
    connect(btnOk, &QPushButton::clicked, this, guarded([this] { accept(); }));
    connect(btnCancel, &QPushButton::clicked, this, guarded([this] { btnCancelClick(); }));
    connect(Timer2, &QTimer::timeout, this, guarded([this] { Timer2Timer(); }));
    connect(timerTestVersion, &QTimer::timeout, this, guarded([this] { timerTestVersionTimer(); }));

    m_camera = link::CameraEndpoint(link::CameraHost, link::CameraPort);
    if (!udp->setLocalPort(0))
        sbServerPanel1->setText(udp->bindError());
    LoadLanguage();
    SendLogin();
}

TfrmFlowControl::~TfrmFlowControl() = default;

QString TfrmFlowControl::GetLangString(int number) const
{
    return m_lang.GetLangString(number);
}

void TfrmFlowControl::LoadLanguage()
{
    using common::LangItem;
    common::LoadLanguage(m_lang, {LangItem::caption(this, 278), LangItem::text(labHighSpeed, 279),
                                  LangItem::text(labLowSpeed, 280), LangItem::text(labSpeedValue, 281)});
}

void TfrmFlowControl::Send(const Datagram& datagram)
{
    if (udp->isBound())
        udp->Send(m_camera, datagram);
}

void TfrmFlowControl::SendLogin()
{
    m_awaited.Await(link::Kind::LoginReply, {link::LoginCode::Accepted, link::LoginCode::PublicWanted});
    Send(link::BuildLoginRequest(link::PasswordKind::Public, link::PublicPassword));
}

void TfrmFlowControl::SendStatusQuery()
{
    m_awaited.Await(link::Kind::CommandReply, {link::CmdReply::Status});
    Send(link::BuildStatusQuery());
}

// ---- Receiving ----

void TfrmFlowControl::udpDataReceived(int byteCount, const QString& fromIp, int port)
{
    // A longer datagram is no camera's: left unread, it is dropped.
    if (byteCount < 0 || static_cast<size_t>(byteCount) > PacketBuffer.size())
        return;
    // Zeroed first, so no byte of an earlier datagram is read as this one's.
    PacketBuffer.fill(0);
    const size_t length = udp->readBuffer(PacketBuffer.data(), PacketBuffer.size());
    // Only the camera may move the bar or fill the picture, and only until
    // the window has said goodbye.
    if (m_loggedOut || !(link::CameraEndpoint(fromIp, port) == m_camera))
        return;
    DispatchReply(std::span<const uint8_t>(PacketBuffer.data(), length));
}

void TfrmFlowControl::DispatchReply(std::span<const uint8_t> datagram)
{
    if (!link::IsWholeBlockPacket(datagram))
        return;
    const uint8_t kind = datagram[1];
    if (link::IsImageFragmentKind(kind)) {
        HandleImageFragment(datagram);
        return;
    }
    const Datagram reply(datagram.begin(), datagram.end());
    // A copy of an answer, or one nobody asked for, moves nothing.
    if (!m_awaited.Take(reply))
        return;
    if (kind == link::Kind::LoginReply || kind == link::Kind::LoginReplyAlt)
        HandleLoginReply(reply);
    else if (kind == link::Kind::CommandReply)
        HandleStatusReply(reply);
}

// ---- Login and version test ----

void TfrmFlowControl::HandleLoginReply(const Datagram& reply)
{
    if (reply.size() < 32)
        return;
    switch (reply[18]) {
    case link::LoginCode::Accepted:
        SendStatusQuery();
        timerTestVersion->start();
        break;
    case link::LoginCode::PublicWanted: {
        if (m_services.PasswordPromptVisible())
            break;
        link::PasswordPromptReason = link::PasswordReasonPublic;
        sbServerPanel1->clear();
        const std::optional<QString> entry = m_services.ShowPasswordPrompt(m_camera);
        if (!entry)
            break;
        link::PublicPassword = link::PasswordFromText(*entry);
        SendLogin();
        break;
    }
    default:
        break;
    }
}

void TfrmFlowControl::HandleStatusReply(const Datagram& reply)
{
    switch (reply[3]) {
    case link::CmdReply::Status: {
        // Later replies would take the user's moves for the value found.
        if (Supported || reply.size() < 32 || reply[12] != 3 || reply[13] < 2)
            break;
        timerTestVersion->stop();
        Supported = true;
        FlowValueAtOpen = reply[16];
        ShowPictureArea(true);
        // Moving the bar sends the value back, as any move does.
        sbFlowControl->setValue(reply[16]);
        btnOk->setEnabled(true);
        sbFlowControl->setEnabled(true);
        RequestNextImage();
        break;
    }
    case link::CmdReply::FlowAccepted:
        labSpeedValue->setText(QString::number(sbFlowControl->value()));
        break;
    case link::CmdReply::FlowPassword: {
        if (m_services.PasswordPromptVisible())
            break;
        link::PasswordPromptReason = link::PasswordReasonSupervisor;
        const std::optional<QString> entry = m_services.ShowPasswordPrompt(m_camera);
        if (!entry)
            break;
        link::SupervisorPassword = link::PasswordFromText(*entry);
        SendFlowValue(sbFlowControl->value());
        break;
    }
    default:
        break;
    }
}

void TfrmFlowControl::timerTestVersionTimer()
{
    sbFlowControl->setEnabled(false);
    timerTestVersion->stop();
    sbServerPanel1->setText(GetLangString(282));
    btnOk->setEnabled(false);
    // No picture will come: an empty frame would pose as a preview that
    // failed. A usable reply that comes after all brings it back.
    ShowPictureArea(false);
}

void TfrmFlowControl::ShowPictureArea(bool on)
{
    if (Image->isVisibleTo(this) == on)
        return;
    Image->setVisible(on);
    // The window takes the height the picture leaves, or needs.
    layout()->activate();
    adjustSize();
}

// ---- The flow value ----

void TfrmFlowControl::SendFlowValue(int value)
{
    // Each move sends the value; the answer to the last one counts, and once.
    m_awaited.Await(link::Kind::CommandReply, {link::CmdReply::FlowAccepted, link::CmdReply::FlowPassword});
    Send(link::BuildFlowValueRequest(static_cast<uint8_t>(value & 0xFF), link::SupervisorPassword));
}

void TfrmFlowControl::sbFlowControlChange(int position)
{
    SendFlowValue(position);
    btnCancel->setFocus();
}

void TfrmFlowControl::btnCancelClick()
{
    reject();
}

void TfrmFlowControl::reject()
{
    // Without a usable status reply the value at opening is unknown: sending
    // 0 would switch the camera to full speed unasked. Once logged out, the
    // window has nothing more to say to the camera.
    const bool restore = Supported && !m_loggedOut;
    m_awaited.Clear();
    if (restore)
        Send(link::BuildFlowValueRequest(static_cast<uint8_t>(FlowValueAtOpen & 0xFF), link::SupervisorPassword));
    QDialog::reject();
}

void TfrmFlowControl::SendLogout()
{
    Send(link::BuildLogoutRequest());
}

void TfrmFlowControl::Stop()
{
    m_awaited.Clear();
    Timer2->stop();
    timerTestVersion->stop();
    if (!m_loggedOut) {
        m_loggedOut = true;
        SendLogout();
    }
}

void TfrmFlowControl::done(int result)
{
    Stop();
    QDialog::done(result);
}

// ---- Pictures ----

void TfrmFlowControl::RequestNextImage()
{
    // Each picture that arrives asks for the next one; more than a couple in
    // flight would only multiply the camera's load.
    if (PicturesAsked >= MaxPicturesAsked)
        return;
    ++PicturesAsked;
    Send(link::BuildNextPictureRequest());
}

void TfrmFlowControl::HandleImageFragment(std::span<const uint8_t> datagram)
{
    if (!Timer2->isActive())
        Timer2->start();
    auto completed = m_pictures.Add(datagram);
    if (!completed)
        return;
    Timer2->stop();
    if (Timer2->interval() > PictureIntervalMs)
        Timer2->setInterval(Timer2->interval() - PictureIntervalStepMs);
    PicturesAsked = std::max(0, PicturesAsked - 1);
    RequestNextImage();
    Timer2->start();
    if (!completed->Error.isEmpty()) {
        // Said once: the pull goes on, the preview stays as it was.
        if (!m_headerErrorShown) {
            m_headerErrorShown = true;
            sbServerPanel1->setText(completed->Error);
        }
    } else {
        ShowImage(completed->Jpeg);
    }
    RequestNextImage();
}

void TfrmFlowControl::ShowImage(const QByteArray& jpeg)
{
    const auto decoded = common::DecodeJpeg(jpeg);
    if (!decoded.ok())
        return;
    Image->setPixmap(QPixmap::fromImage(decoded.Image));
    Heartbeat = !Heartbeat;
    sbServerDrawPanel();
}

void TfrmFlowControl::Timer2Timer()
{
    // The pictures asked for are taken as lost.
    Timer2->setInterval(Timer2->interval() + PictureIntervalStepMs);
    PicturesAsked = 0;
    RequestNextImage();
}

void TfrmFlowControl::sbServerDrawPanel()
{
    sbServerPanel0->setPixmap(Heartbeat ? m_heartbeatOn : m_heartbeatOff);
}

}  // namespace viewer::setup
