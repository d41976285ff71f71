/*
 * Records one camera's alarm pictures into a file, from the window's first showing until it
 * closes. HandlePacket() feeds image fragments to m_collector; a complete picture is decoded,
 * shown, written and answered with the next request, so the loop keeps itself going. Timers
 * restart a stalled loop, count the recording time and give up on a silent camera. Names are asked
 * for through a separate socket and kept for the file's ending. All ways to end meet in
 * FormClose(), which finishes the file once and gives the slot back.
 */
#include "viewer/recording/TFormRecTrigger.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include "common/JpegDecode.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/MainWindowServices.h"
#include "viewer/recording/RecordingFiles.h"

namespace viewer::recording {

// The length of a second for the timers. It is read when a window is built, so a change reaches
// only windows made later.
int TFormRecTrigger::SecondMs = 1000;
// The least time between two picture requests, which allows at most 20 a second.
int TFormRecTrigger::MinRequestIntervalMs = 50;

namespace {

// The face is at least this size, wider when the status line needs it.
constexpr QSize kFaceSize(187, 182);
constexpr int kFaceMargin = 14;
const QColor kFaceKey(255, 0, 255);
// The longest status line of a usual recording: a video server's last
// channel, four-digit counts.
const QString kWidestStatus = QStringLiteral("CH: 4 / Count: 8888 / Time: 8888");
// The name fills bytes 7 to 30 of a reply, so a reply needs at least 31 bytes.
constexpr size_t kNameOffset = 7;
constexpr size_t kNameWidth = 24;

// The window's face: a rounded plate; the key colour around it is cut away.
QImage RecTriggerFace(QSize size)
{
    QImage face(size, QImage::Format_RGB32);
    face.fill(kFaceKey);
    QPainter painter(&face);
    // Blended edge pixels would no longer equal the key colour and would remain as a coloured rim,
    // so the edges are kept hard.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(90, 96, 110), 2));
    painter.setBrush(QColor(48, 52, 62));
    // The 2 px pen is centred on the outline, so the rectangle is inset to keep the whole stroke
    // inside the image.
    painter.drawRoundedRect(QRect(QPoint(1, 1), size - QSize(3, 3)), 12, 12);
    painter.setPen(QColor(120, 128, 146));
    painter.drawLine(16, 7, size.width() - 17, 7);
    return face;
}

// Splits the address from its top byte down: 0xC0A80114 gives 192, 168, 1, 20. Text that does not
// parse gives four zeros.
std::array<uint8_t, 4> Octets(const QString& dotted)
{
    std::array<uint8_t, 4> octets{};
    if (const std::optional<uint32_t> value = link::ParseIpv4(dotted)) {
        for (size_t i = 0; i < 4; ++i)
            octets[i] = static_cast<uint8_t>(*value >> (24 - 8 * i));
    }
    return octets;
}

// Latin-1 takes one byte per character, so cutting at 24 bytes never splits one. HandleNameReply()
// reads names of the same width and encoding.
std::string NameBytes(const QString& name)
{
    return name.toLatin1().left(static_cast<int>(kNameWidth)).toStdString();
}

// The common form of the 32-byte commands sent here. Bytes not set are zero, and callers change
// single bytes before sending.
std::array<uint8_t, 32> Request(uint8_t sub)
{
    std::array<uint8_t, 32> d{};
    d[0] = link::Block::OneBlock;
    d[1] = link::Kind::CommandRequest;
    d[2] = sub;
    d[31] = 1;
    return d;
}

}  // namespace

// m_path reads the file before m_writer takes it over. Members are initialised in the order of
// their declaration, so m_path has to be declared before m_writer. A null file gives an empty
// path.
TFormRecTrigger::TFormRecTrigger(link::MainWindowServices& services, int slot, const QString& cameraAddress,
                                 int cameraPort, std::unique_ptr<platform::LockedFile> file,
                                 std::function<void()> slotDone)
    : platform::SkinnedForm(services.MainWindow()),
      Slot(slot),
      CameraAddress(cameraAddress),
      CameraPort(cameraPort),
      m_services(services),
      m_slotDone(std::move(slotDone)),
      m_path(file ? file->path() : std::filesystem::path()),
      m_writer(std::move(file))
{
    setObjectName("FormRecTrigger");
    setWindowTitle(cameraAddress + " : " + QString::number(cameraPort));

    EditMessage = new QLineEdit(this);
    EditMessage->setObjectName("EditMessage");
    EditMessage->setReadOnly(true);
    EditMessage->setFocusPolicy(Qt::NoFocus);
    EditMessage->setStyleSheet("background-color: #c0c0c0; color: black;");
    // The status line is read whole, "CH:" first: the face widens for it
    // where the font needs more than the picture's width.
    QStyleOptionFrame frame;
    frame.initFrom(EditMessage);
    // A sample size for measuring: only the part of the 200 pixels lost to the frame counts.
    // Contents 194 wide give 6, and 4 more for the text's own margins make 10.
    frame.rect = QRect(0, 0, 200, 22);
    frame.lineWidth = EditMessage->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, EditMessage);
    // The frame, and the 2 px the edit keeps on each side of its text.
    const int frameWidth =
        200 - EditMessage->style()->subElementRect(QStyle::SE_LineEditContents, &frame, EditMessage).width() + 4;
    // With a text of 170 and a frame of 10 the edit is 180 wide, and the face grows from 187 to
    // 180 + 28 = 208.
    const int editWidth = std::max(160, EditMessage->fontMetrics().horizontalAdvance(kWidestStatus) + frameWidth);
    const QSize faceSize(std::max(kFaceSize.width(), editWidth + 2 * kFaceMargin), kFaceSize.height());
    setFace(RecTriggerFace(faceSize), kFaceKey);
    EditMessage->setGeometry((faceSize.width() - editWidth) / 2, 142, editWidth, 22);

    auto* panel = new QFrame(this);
    panel->setGeometry((faceSize.width() - 160) / 2, kFaceMargin, 160, 120);
    panel->setStyleSheet("background-color: black;");
    Image = new QLabel(panel);
    Image->setObjectName("Image");
    // One pixel smaller than the panel on each side, which leaves a black border around the
    // picture.
    Image->setGeometry(1, 1, 158, 118);
    Image->setScaledContents(true);

    // Creates a timer owned by the window but does not start it; nothing runs until FormShow().
    auto timer = [this](const char* name, int ms, void (TFormRecTrigger::*handler)()) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(ms);
        connect(t, &QTimer::timeout, this, handler);
        return t;
    };
    TimerRecord = timer("TimerRecord", SecondMs, &TFormRecTrigger::TimerRecordTimer);
    // Ticks twice a second. The floor of 1 matters when SecondMs is very small, as an interval of
    // 0 would fire without pause.
    TimerGetImage = timer("TimerGetImage", std::max(1, SecondMs / 2), &TFormRecTrigger::TimerGetImageTimer);
    TimerClearFlag = timer("TimerClearFlag", SecondMs, &TFormRecTrigger::TimerClearFlagTimer);
    TimerWatchDog = timer("TimerWatchDog", SecondMs, &TFormRecTrigger::TimerWatchDogTimer);
    TimerGetNames = timer("TimerGetNames", SecondMs, &TFormRecTrigger::TimerGetNamesTimer);
    TimerPace = timer("TimerPace", MinRequestIntervalMs, &TFormRecTrigger::RequestImage);
    // Fires once for a request that came too early; RequestImage() sets the remaining wait each
    // time.
    TimerPace->setSingleShot(true);

    NMUDP = new link::CameraSocket(this);
    NMUDP->setObjectName("NMUDP");
    connect(NMUDP, &platform::UdpSocket::dataReceived, this, &TFormRecTrigger::NMUDPDataReceived);
}

TFormRecTrigger::~TFormRecTrigger() = default;

void TFormRecTrigger::showEvent(QShowEvent* event)
{
    platform::SkinnedForm::showEvent(event);
    // Only the first showing starts the recording; a later one would write a second header and
    // reset the counts.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormRecTrigger::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TFormRecTrigger::FormShow()
{
    m_closing = false;
    RequestImage();
    m_pictures = m_seconds = m_watchDogTicks = 0;
    m_timeOut = false;
    TimerRecord->start();
    TimerGetImage->start();
    TimerClearFlag->start();
    TimerWatchDog->start();

    if (QWidget* main = m_services.MainWindow()) {
        const QRect m = main->frameGeometry();
        const QRect w = frameGeometry();
        // Slots 0 and 1 stand to the right of the main window and higher ones to the left, even
        // slots above odd ones. With a window 182 high the upper one covers offsets 33 to 214 and
        // the lower starts at 216, so they do not overlap.
        const int left = Slot < 2 ? m.left() + m.width() + 1 : m.left() - (w.width() + 1);
        const int top = Slot % 2 == 0 ? m.top() + 33 : m.top() + w.height() + 34;
        move(left, top);
    }

    // Holds what is known at the start; names, channel and duration follow in the ending that
    // FormClose() writes.
    RecordFileHeader header;
    header.Kind = 2;
    header.CameraAddress = Octets(CameraAddress);
    header.CameraPort = static_cast<uint32_t>(CameraPort);
    header.StartTime = TimeText(QDateTime::currentDateTime());
    // A file that cannot be started does not close the window: the error appears in the status
    // line, and pictures are still shown but not written.
    if (!m_writer.Start(header))
        ShowStatus();

    // Every window asks for names on a port of its own: the usual one when
    // it is free, else any, since the camera answers the query's source.
    const int port = m_services.ViewingPort() + 1;
    // The range is checked before the cast, which would turn 65536 into 0. Port 0 lets the system
    // choose a free one.
    if (port > 65535 || !NMUDP->setLocalPort(static_cast<uint16_t>(port)))
        NMUDP->setLocalPort(0);

    m_cameraNameReceived = m_publisherNameReceived = false;
    // These go into the file's ending if the camera never sends its names.
    m_cameraName = m_publisherName = "Unknow";
    TimerGetNames->start();
    m_sinceShow.start();
}

// The user, the camera's end message, the elapsed time and the watchdog can all close the window.
// m_finished makes sure that the ending is written and the slot released just once.
void TFormRecTrigger::FormClose()
{
    if (m_finished)
        return;
    m_finished = true;
    // From here on HandlePacket(), RequestImage() and the name replies do nothing, so no late
    // datagram reaches the writer.
    m_closing = true;
    TimerWatchDog->stop();
    TimerGetNames->stop();
    TimerRecord->stop();
    TimerClearFlag->stop();
    TimerGetImage->stop();
    TimerPace->stop();

    RecordFileEnding ending;
    ending.CameraName = NameBytes(m_cameraName);
    ending.PublisherName = NameBytes(m_publisherName);
    ending.Channel = m_channel;
    ending.EndTime = TimeText(QDateTime::currentDateTime());
    // Whole seconds, rounded down: 59900 ms gives 59. A window that was never shown has no running
    // clock and gives 0.
    ending.DurationSeconds = m_sinceShow.isValid() ? static_cast<uint32_t>(m_sinceShow.elapsed() / 1000) : 0;
    m_writer.Finish(ending);
    NMUDP->close();

    // Called after the writer has finished, so whoever reuses the slot does not meet a
    // half-written ending.
    if (m_slotDone)
        m_slotDone();
    // Goes out although m_closing is set, because it does not pass through RequestImage().
    SendStopTrigger();
    m_services.NotifySlotDone();
}

// Accepts a datagram only if its size is a whole number of blocks and matches the count in its
// first byte: a count of 3 needs exactly three blocks. The test for empty comes before that byte
// is read, and the minimum of 4 covers byte 3, which HandleControlReply() reads.
void TFormRecTrigger::HandlePacket(std::span<const uint8_t> datagram)
{
    if (m_closing || datagram.empty() || datagram.size() % link::kBlockSize != 0 ||
        datagram.size() != link::kBlockSize * (datagram[0] & link::Block::CountMask) || datagram.size() < 4)
        return;
    const uint8_t kind = datagram[1];
    if (link::IsImageFragmentKind(kind))
        CollectImagePacket(datagram);
    else if (kind == link::Kind::CommandReply)
        HandleControlReply(datagram);
}

void TFormRecTrigger::CollectImagePacket(std::span<const uint8_t> datagram)
{
    // Marks a picture as arriving, so that TimerGetImageTimer() does not throw away its fragments.
    m_inProgress = true;
    if (m_collector.Collect(datagram) == AlarmPictureCollector::Outcome::Assembled)
        ShowAndRecordImage();
}

void TFormRecTrigger::ShowAndRecordImage()
{
    // Refers to the collector's own buffer, so Clear() may come only after the picture has been
    // written.
    const std::vector<uint8_t>& picture = m_collector.Picture();
    const common::JpegDecodeResult decoded = common::DecodeJpeg(picture);
    if (!decoded.ok()) {
        // Neither shown nor recorded; the timers ask for the next picture.
        ShowFailure(decoded.Error.isEmpty() ? QStringLiteral("Picture cannot be decoded") : decoded.Error);
        // The watchdog count is not reset here, so a camera that sends only bad pictures runs into
        // the time-out. m_inProgress stays set until TimerClearFlagTimer() clears it, which delays
        // the next try.
        m_collector.Clear();
        return;
    }
    Image->setPixmap(QPixmap::fromImage(decoded.Image));

    ++m_pictures;
    m_watchDogTicks = 0;
    m_inProgress = false;
    m_channel = m_collector.ChannelByte();
    // The channel byte counts from 0: a byte of 3 is shown as 4, while the file keeps the 3.
    const int channel = m_channel + 1;
    Image->setToolTip("IP : " + CameraAddress + " : " + QString::number(CameraPort) + "\n" +
                      "Image Size : " + m_collector.SizeText() + "\n" + "Channel: " + QString::number(channel));
    m_prefix = "CH: " + QString::number(channel) + " /";
    ShowStatus();
    WriteFrameRecord(picture);
    m_collector.Clear();
    // Asked for only after the last picture is stored and the collector is empty, so fragments of
    // two pictures do not mix.
    RequestImage();
}

void TFormRecTrigger::WriteFrameRecord(std::span<const uint8_t> picture)
{
    if (m_writer.Failed())
        return;
    // Set again before each picture, so a changed limit also applies to a running recording.
    m_writer.SetDiskFloor(m_services.RecordingDiskFloor);
    // A picture can be turned down without the writer having failed; only a failure changes the
    // status line.
    if (!m_writer.WritePicture(m_channel, m_collector.SizeCode(),
                               TimeText(QDateTime::currentDateTime()), picture) &&
        m_writer.Failed())
        ShowStatus();
}

// The time shown runs down: with 60 seconds to record and 12 gone it reads 48.
void TFormRecTrigger::ShowStatus()
{
    // Once the file cannot be written the count no longer tells what is
    // recorded: the reason stays in view instead.
    const QString text = m_writer.Failed()
                             ? QString::fromStdString(m_writer.Error())
                             : m_prefix + " Count: " + QString::number(m_pictures) + " / " + "Time: " +
                                   QString::number(static_cast<qint64>(m_services.RecordingTime) - m_seconds);
    EditMessage->setText(text);
    EditMessage->setCursorPosition(0);  // a longer text keeps its start in view
    EditMessage->setToolTip(text);
}

void TFormRecTrigger::ShowFailure(const QString& text)
{
    // A camera can repeat a bad picture twice a second; once a second is
    // enough to tell.
    if (m_sinceFailureShown.isValid() && m_sinceFailureShown.elapsed() < 1000)
        return;
    m_sinceFailureShown.start();
    EditMessage->setText(text);
    EditMessage->setCursorPosition(0);
    EditMessage->setToolTip(text);
}

link::CameraEndpoint TFormRecTrigger::Camera() const
{
    return link::CameraEndpoint(CameraAddress, CameraPort);
}

// Picture requests and the stop leave through the shared alarm listener; only the name queries use
// this window's own socket.
bool TFormRecTrigger::SendToCamera(const std::array<uint8_t, 32>& datagram)
{
    return m_services.AlarmListener().Send(Camera(), datagram);
}

// Called after each picture, by the half-second timer and by TimerPace. Calls that come too soon
// are merged into one delayed request.
void TFormRecTrigger::RequestImage()
{
    if (m_closing)
        return;
    // Before the first request the full interval counts as elapsed, so that one is sent at once.
    const qint64 since = m_sinceRequest.isValid() ? m_sinceRequest.elapsed() : MinRequestIntervalMs;
    // A call 30 ms after the last request waits the remaining 20 ms. A wait already running is
    // left alone, or frequent calls could put the request off for ever.
    if (since < MinRequestIntervalMs) {
        if (!TimerPace->isActive())
            TimerPace->start(static_cast<int>(MinRequestIntervalMs - since));
        return;
    }
    TimerPace->stop();
    m_sinceRequest.start();
    SendToCamera(Request(link::Cmd::NextPicture));
    // No fragment of the new picture has arrived yet, so the half-second timer may ask again if
    // none does.
    m_inProgress = false;
}

// The usual request with another first byte, OneBlockAlarmChannel in place of OneBlock.
void TFormRecTrigger::SendStopTrigger()
{
    std::array<uint8_t, 32> stop = Request(link::Cmd::StopAlarmPush);
    stop[0] = link::Block::OneBlockAlarmChannel;
    SendToCamera(stop);
}

void TFormRecTrigger::RequestCameraNames()
{
    std::array<uint8_t, 32> query = Request(link::Cmd::NameQuery);
    // The name query carries its command in byte 5 as well as in byte 2.
    query[5] = link::Cmd::NameQuery;
    NMUDP->Send(Camera(), query);
}

void TFormRecTrigger::NMUDPDataReceived(int byteCount, const QString& fromIp, int port)
{
    // Only the recorded camera names itself.
    if (m_closing || byteCount != 32 || !(link::CameraEndpoint(fromIp, port) == Camera()))
        return;
    std::array<uint8_t, 32> d{};
    if (NMUDP->readBuffer(d.data(), d.size()) != d.size())
        return;
    if (d[2] == link::Cmd::NameQuery)
        HandleNameReply(d);
}

void TFormRecTrigger::HandleNameReply(std::span<const uint8_t> datagram)
{
    if (datagram.size() < kNameOffset + kNameWidth)
        return;
    const auto field = datagram.subspan(kNameOffset, kNameWidth);
    // A name that fills all 24 bytes has no closing zero; the search then ends at the end of the
    // field and the whole field is taken.
    const auto end = std::find(field.begin(), field.end(), uint8_t{0});
    const QString name = QString::fromLatin1(reinterpret_cast<const char*>(field.data()), end - field.begin());
    // Each name is accepted under two codes. Even an empty name counts as received, which lets the
    // queries stop.
    switch (datagram[3]) {
    case link::CmdReply::CameraName:
    case 'I':
        m_cameraName = name;
        m_cameraNameReceived = true;
        break;
    case link::CmdReply::PublisherName:
    case 'J':
        m_publisherName = name;
        m_publisherNameReceived = true;
        break;
    default:
        break;
    }
}

void TFormRecTrigger::HandleControlReply(std::span<const uint8_t> datagram)
{
    if (datagram[3] != link::CmdReply::AlarmRecordingEnd)
        return;
    // The remaining timers are stopped by FormClose(), which close() leads to.
    TimerGetImage->stop();
    TimerClearFlag->stop();
    TimerRecord->stop();
    close();
}

// Counts ticks, not clock time. The tick that reaches the recording time ends the recording, so a
// time of 0 ends it on the first tick.
void TFormRecTrigger::TimerRecordTimer()
{
    ++m_seconds;
    ShowStatus();
    if (static_cast<int64_t>(m_seconds) >= m_services.RecordingTime) {
        SendStopTrigger();
        close();
    }
}

// Gets the loop going again after a lost request or fragment: if nothing is arriving, the
// incomplete picture is dropped and a new one requested.
void TFormRecTrigger::TimerGetImageTimer()
{
    if (!m_inProgress) {
        m_collector.Clear();
        RequestImage();
    }
}

// Clears the flag every second even in the middle of a picture. If a picture's fragments stop
// coming, the flag would otherwise stay set and block the retry for good.
void TFormRecTrigger::TimerClearFlagTimer()
{
    m_inProgress = false;
}

// Counts ticks since the last good picture. Reaching the limit for the first time shows the
// warning and starts the count over; reaching it again stops the camera and closes the window.
void TFormRecTrigger::TimerWatchDogTimer()
{
    if (++m_watchDogTicks < WatchDogLimit)
        return;
    if (m_timeOut) {
        SendStopTrigger();
        close();
        return;
    }
    EditMessage->setText("Time Out!");
    m_timeOut = true;
    m_watchDogTicks = 0;
}

// Asks once per tick until both names have come, as a query or its reply can get lost on the way.
void TFormRecTrigger::TimerGetNamesTimer()
{
    if (m_cameraNameReceived && m_publisherNameReceived)
        TimerGetNames->stop();
    else
        RequestCameraNames();
}

}  // namespace viewer::recording
