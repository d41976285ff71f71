// The live picture: the picture handler, the display, the picture timer's
// interval, the X1/X2 layouts and the four-channel view.

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "common/JpegDecode.h"
#include "platform/Application.h"
#include "platform/ImageButton.h"
#include "platform/Interaction.h"
#include "platform/Widgets.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/PictureBox.h"
#include "viewer/mainwindow/ScreenLayout.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/panels/TSwitchForm.h"
#include "viewer/videoserver/TForm4ChannelSetup.h"
#include "viewer/videoserver/TFormDuskhareSetup.h"

namespace viewer::mainwindow {

using namespace viewer::link;
using namespace viewer::panels;

namespace {

constexpr uint8_t kThirdGeneration = 0xA5;
// A window this high has already been moved to the top of the screen.
constexpr int kMovedWindowHeight = 735;
constexpr int kCentreOffset = 324;
constexpr int kQuadPanelWidth = 640;
constexpr int kQuadPanelHeight = 485;

bool visible(const QWidget* w)
{
    return w && w->isVisible();
}

QPixmap toPixmap(const QImage& image)
{
    return QPixmap::fromImage(image);
}

}  // namespace

void TformServer::BuildLiveView()
{
    // The picture sits above the lists, as wide as the window; the
    // four-channel view takes its place when it is on.
    pnlViewPanel = new QWidget(this);
    pnlViewPanel->setObjectName("pnlViewPanel");
    if (auto* splitter = qobject_cast<QSplitter*>(PicturePanel->parentWidget())) {
        splitter->setOrientation(Qt::Vertical);
        splitter->insertWidget(0, PicturePanel);
        splitter->insertWidget(1, pnlViewPanel);
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 0);
        splitter->setStretchFactor(2, 1);
        // The lists give way, never the pictures.
        splitter->setChildrenCollapsible(false);
    }
    PicturePanel->setAutoFillBackground(true);
    QPalette black = PicturePanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    PicturePanel->setPalette(black);
    PicturePanel->setFixedSize(320, 240);
    Image->setScaledContents(true);
    Image->setGeometry(0, 0, 320, 240);

    for (QAction* a : {mmFullSize, mmHalfSize, mmSmallSize, mmNormal, mmDouble, miOneChannel, miFourChannel})
        a->setCheckable(true);
    mmNormal->setChecked(true);
    miOneChannel->setChecked(true);

    // A panel of its own colour, as the single view's is: a new channel
    // picture then repaints the view alone.
    pnlViewPanel->setAutoFillBackground(true);
    pnlViewPanel->setPalette(black);
    pnlViewPanel->setFixedSize(kQuadPanelWidth, kQuadPanelHeight);
    pnlViewPanel->hide();
    auto channelPanel = [this](const char* name, QLabel*& image, const char* imageName) {
        auto* panel = new QWidget(pnlViewPanel);
        panel->setObjectName(name);
        panel->setAutoFillBackground(true);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, Qt::black);
        panel->setPalette(p);
        image = new ScalingPictureBox(panel);
        image->setObjectName(imageName);
        image->setScaledContents(true);
        image->setGeometry(0, 0, 320, 240);
        return panel;
    };
    pnlChannelOne = channelPanel("pnlChannelOne", imgChannelOne, "imgChannelOne");
    pnlChannelTwo = channelPanel("pnlChannelTwo", imgChannelTwo, "imgChannelTwo");
    pnlChannelThree = channelPanel("pnlChannelThree", imgChannelThree, "imgChannelThree");
    pnlChannelFour = channelPanel("pnlChannelFour", imgChannelFour, "imgChannelFour");

    timerChangeChannel = new QTimer(this);
    timerChangeChannel->setInterval(50);
    connect(timerChangeChannel, &QTimer::timeout, this, platform::guarded([this] { timerChangeChannelTimer(); }));
    connect(timerChgImgSize, &QTimer::timeout, this, platform::guarded([this] { timerChgImgSizeTimer(); }));
    connect(tbNormal, &QToolButton::clicked, this, platform::guarded([this] { tbNormalClick(); }));
    connect(tbDouble, &QToolButton::clicked, this, platform::guarded([this] { tbDoubleClick(); }));
    connect(mmNormal, &QAction::triggered, this, platform::guarded([this] { mmScreenSizeClick(0); }));
    connect(mmDouble, &QAction::triggered, this, platform::guarded([this] { mmScreenSizeClick(1); }));
    connect(mmFullSize, &QAction::triggered, this, platform::guarded([this] { mmImageSizeClick(0); }));
    connect(mmHalfSize, &QAction::triggered, this, platform::guarded([this] { mmImageSizeClick(1); }));
    connect(mmSmallSize, &QAction::triggered, this, platform::guarded([this] { mmImageSizeClick(2); }));
    connect(miFourChannel, &QAction::triggered, this, platform::guarded([this] { miFourChannelClick(); }));
    connect(miOneChannel, &QAction::triggered, this, platform::guarded([this] { miOneChannelClick(); }));
}

// --------------------------------------------------------------- pictures

StampDevice TformServer::CurrentStampDevice() const
{
    return StampDevice{CameraModel, FourChannelServer, DuskhareAC, DuskhareB};
}

QString TformServer::CaptionForSender() const
{
    QString caption = SenderHost;
    const CameraEndpoint sender = Sender();
    for (const CameraListView* list : {lvCam, lvResult}) {
        for (int i = 0; i < list->RowCount(); ++i) {
            const CameraListItem* row = list->Row(i);
            if (row->Endpoint() == sender)
                caption = row->text(CameraListItem::CameraNameColumn);
        }
    }
    return caption;
}

void TformServer::ApplyStamp(const ImageStamp& stamp, const StampDevice& device)
{
    OverlayText = stamp.OverlayText(device, windowTitle());
    if (stamp.TimeIsValid())
        SetChannelFrame(stamp.Channel());
    TriggerInputs = stamp.TriggerInputs();
}

void TformServer::ReportHeaderFailure(const QString& text)
{
    // Every picture of this size would fail the same way: one message, not
    // one per picture, and the pictures of other sizes go on.
    if (HeaderFailureReported_)
        return;
    HeaderFailureReported_ = true;
    platform::interaction().showMessage(this, text);
}

void TformServer::HandleImageFragment(std::span<const uint8_t> fragment)
{
    const auto header = ImageFragmentHeader::Parse(fragment);
    if (!header)
        return;
    // Besides the camera the window shows, only a camera whose alarm
    // pictures reached the alarm listener gets here (ReplyPeers.h); during
    // the pause after an alarm, such pictures start nothing.
    if (const CameraEndpoint sender = Sender(); sender != ConnectedCamera() && sender != AlarmCamera && AlarmStopPause)
        return;
    SizeCode = header->SizeCode;
    uint8_t alarmByte = header->AlarmByte;
    if (!RecordingFilterFragment(alarmByte))
        return;
    tbDisconnect->setEnabled(true);
    tbSetup->setEnabled(true);
    // The window shows the followed alarm camera's pictures, but the camera
    // the user chose stays the connected one: commands, dialogs and
    // passwords never go to the alarm camera for its pictures' sake.
    if (alarmByte == 1 && !Timer2->isActive())
        Timer2->start();
    setWindowTitle(CaptionForSender());
    RecordingStartStop(alarmByte);
    StartQuadSizeCycle();

    if (!PictureList)
        PictureList = std::make_unique<LivePictureLoop>(ProgramFolder);
    const StampDevice device = CurrentStampDevice();
    const LivePictureLoop::Filed filed = PictureList->File(fragment, device);
    if (filed.Stamp)
        ApplyStamp(*filed.Stamp, device);
    if (!filed.Completed)
        return;

    QByteArray stream;
    QString headerFailure;
    try {
        stream = PictureList->Rebuild(SizeCode, *filed.Completed);
    } catch (const JpegHeaderFileError& e) {
        headerFailure = QString::fromStdString(e.what());
    }
    const uint32_t frameId = filed.Completed->FrameId();
    PictureList->Release(filed.Completed);
    CompletePicture(headerFailure.isEmpty() ? &stream : nullptr, headerFailure, nullptr, frameId, true);
}

void TformServer::CompletePicture(const QByteArray* stream, const QString& headerFailure, QImage* decoded,
                                  uint32_t frameId, bool requestNext)
{
    Timer2->stop();
    if (stream)
        HeaderFailureReported_ = false;
    else
        ReportHeaderFailure(headerFailure);
    if (const StoredJpegHeader* entry = FindStoredJpegHeader(SizeCode)) {
        mmFullSize->setChecked(entry->MenuItem == ImageSizeItem::FullSize);
        mmHalfSize->setChecked(entry->MenuItem == ImageSizeItem::HalfSize);
        mmSmallSize->setChecked(entry->MenuItem == ImageSizeItem::SmallSize);
    }
    ReapplyScreenSize();
    if (stream) {
        RecordingStorePicture(*stream);
        if (!decoded) {
            decoded = &DecodedFrames[NextDecodedFrame];
            NextDecodedFrame = (NextDecodedFrame + 1) % DecodedFrames.size();
            if (!common::DecodeJpegInto(
                    {reinterpret_cast<const uint8_t*>(stream->constData()), size_t(stream->size())}, *decoded))
                *decoded = QImage();
        }
        if (!decoded->isNull()) {
            PictureStream = *stream;
            ShowFrame(*decoded, frameId);
            PictureShown();
        }
    }
    Timer2->setInterval(LivePictureLoop::IntervalAfterPicture(Timer2->interval()));
    if (requestNext)
        RequestNextImage();
    Timer2->start();
}

// ------------------------------------------------------ reading threads

void TformServer::SetUpLiveReading()
{
    // Each finished picture is one queued call; a picture that arrives
    // after the window has gone is dropped with the call.
    const auto deliverFrom = [this](bool listener) {
        return [this, listener](LivePicture&& picture) {
            QMetaObject::invokeMethod(
                this,
                [this, listener, picture = std::move(picture)]() mutable {
                    try {
                        ShowLivePicture(picture);
                    } catch (const std::exception& e) {
                        platform::Application::showException(e);
                    }
                    // Handled even when showing failed, or the camera would
                    // wait for the window from then on.
                    SendOwedRequest(listener ? *ListenerReader_ : *ViewingReader_,
                                    listener ? *udpServer1 : *udpServer);
                },
                Qt::QueuedConnection);
        };
    };
    ViewingReader_ = std::make_unique<LivePictureReader>(ProgramFolder, false, deliverFrom(false));
    ListenerReader_ = std::make_unique<LivePictureReader>(ProgramFolder, true, deliverFrom(true));
    udpServer->setReceiveFilter(ViewingReader_.get());
    udpServer1->setReceiveFilter(ListenerReader_.get());
    // Whom the window talks to is published before each request leaves,
    // so the answer finds it known.
    udpServer->BeforeSend = [this](const CameraEndpoint& to) {
        ViewingReader_->Asked(to);
        PublishLiveView();
    };
    udpServer1->BeforeSend = [this](const CameraEndpoint& to) {
        ListenerReader_->Asked(to);
        PublishLiveView();
    };
    PublishLiveView();
}

void TformServer::StopLiveReading()
{
    // The threads end their use of the readers (and of the sockets' hooks,
    // through their sends) before either goes.
    udpServer->setReceiveFilter(nullptr);
    udpServer1->setReceiveFilter(nullptr);
    udpServer->BeforeSend = nullptr;
    udpServer1->BeforeSend = nullptr;
}

bool TformServer::LiveCollecting() const
{
    // Before the login is taken and after the logout the window's own path
    // decides about every fragment, as it always did.
    return LoggedIn && !AlarmMode && AlarmCamera.IsEmpty() && !IgnoreTraffic && !WaitingForStop;
}

void TformServer::PublishLiveView()
{
    if (!ViewingReader_)
        return;
    LivePictureReader::View view;
    view.Peers = Peers();
    // Another camera: nothing collected of the one before is shown.
    if (!(view.Peers.Connected == LiveCamera_)) {
        LiveCamera_ = view.Peers.Connected;
        ++LiveGeneration_;
    }
    view.Generation = LiveGeneration_;
    view.Device = CurrentStampDevice();
    view.Collect = LiveCollecting();
    view.MayRequest = !(SwitchForm && SwitchForm->NameBlockBusy);
    ViewingReader_->Publish(view);
    ListenerReader_->Publish(std::move(view));
}

void TformServer::RestartLivePictures()
{
    ++LiveGeneration_;
    PublishLiveView();
}

void TformServer::ShowLivePicture(LivePicture& picture)
{
    if (picture.Generation != LiveGeneration_ || picture.From != ConnectedCamera())
        return;
    if (!LiveCollecting()) {
        // The thread collected under a view the window has left: it hears
        // so now, and the window's own path takes the pictures again.
        PublishLiveView();
        return;
    }
    // The steps the window's own path takes for each fragment, taken once
    // for the picture.
    SenderHost = picture.From.Host();
    SenderPort = picture.From.Port();
    SizeCode = picture.SizeCode;
    uint8_t alarmByte = 0;
    if (!RecordingFilterFragment(alarmByte))
        return;
    tbDisconnect->setEnabled(true);
    tbSetup->setEnabled(true);
    setWindowTitle(CaptionForSender());
    RecordingStartStop(alarmByte);
    StartQuadSizeCycle();
    if (picture.Stamp)
        ApplyStamp(*picture.Stamp, CurrentStampDevice());
    CompletePicture(picture.HeaderFailure.isEmpty() ? &picture.Stream : nullptr, picture.HeaderFailure,
                    &picture.Decoded, picture.FrameId, false);
}

void TformServer::SendOwedRequest(LivePictureReader& reader, CameraSocket& socket)
{
    const auto owed = reader.Handled();
    // A request held back for a view the window has left stays unsent: the
    // window's own path asks from here on.
    if (owed && owed->Generation == LiveGeneration_ && owed->Camera == ConnectedCamera() && LiveCollecting() &&
        !(SwitchForm && SwitchForm->NameBlockBusy))
        socket.Send(owed->Camera, BuildNextPictureRequest());
}

void TformServer::ShowFrame(QImage& picture, uint32_t frameId)
{
    Q_UNUSED(frameId);
    mmCamera->setEnabled(true);
    LoggedIn = true;
    tbRecord->setEnabled(true);
    const bool overlay = CameraModel == kThirdGeneration || FourChannelServer || DuskhareAC || DuskhareB;
    // The setup dialogs' boxes show the picture without the line.
    const bool plainShown = CameraModel != kThirdGeneration && (FourChannelSetupOpen || DuskhareSetupOpen);
    if (overlay && !plainShown) {
        // Nothing else holds the decoded picture: the line goes straight
        // into it, without a copy.
        LiveOverlay.Draw(picture, OverlayText);
        FrameBitmap = picture;
    } else {
        FrameBitmap = picture;
        if (overlay)
            LiveOverlay.Draw(FrameBitmap, OverlayText);
    }
    RecordingAppendFrame(FrameBitmap);
    if (SkipNextPicture) {
        SkipNextPicture = false;
        return;
    }
    if (ShowYDataFrame({reinterpret_cast<const uint8_t*>(PictureStream.constData()), size_t(PictureStream.size())},
                       SizeCode))
        return;
    if (CameraModel == kThirdGeneration) {
        Image->setPixmap(toPixmap(FrameBitmap));
    } else if (FourChannelSetupOpen) {
        if (visible(Form4ChannelSetup)) {
            const QPixmap plain = toPixmap(picture);
            const std::array<QLabel*, 4> boxes{Form4ChannelSetup->ImageVideo1, Form4ChannelSetup->ImageVideo2,
                                               Form4ChannelSetup->ImageVideo3, Form4ChannelSetup->ImageVideo4};
            for (size_t i = 0; i < boxes.size(); ++i)
                if (ChannelForm && ChannelForm->ChannelButtons[i]->isChecked())
                    boxes[i]->setPixmap(plain);
        }
    } else if (DuskhareSetupOpen) {
        if (visible(FormDuskhareSetup))
            FormDuskhareSetup->ImageVideo1->setPixmap(toPixmap(picture));
    } else {
        ShowChannelImage(FrameBitmap, FrameChannel);
    }
}

void TformServer::Timer2Timer()
{
    // A followed alarm camera that went silent holds the window no longer.
    if (AlarmMode && AlarmLastHeard.isValid() && AlarmLastHeard.elapsed() >= AlarmSilenceMs) {
        EndAlarmFollowing(false);
        return;
    }
    Timer2->setInterval(LivePictureLoop::IntervalAfterTimeout(Timer2->interval()));
    RequestNextImage();
}

// ----------------------------------------------------------- screen sizes

TformServer::AppliedScreen TformServer::CurrentScreen() const
{
    AppliedScreen now;
    now.Normal = NormalScreenSize;
    now.SizeCode = SizeCode;
    now.Extra = ExtraToolButtons;
    now.Screen = AvailableArea();
    now.Frame = frameGeometry();
    now.Client = geometry();
    now.Panel = PicturePanel->size();
    now.Image = Image->geometry();
    size_t i = 0;
    for (const CameraListView* list : {lvCam, lvResult})
        for (int column : {CameraListItem::CameraNameColumn, CameraListItem::PublisherNameColumn,
                           CameraListItem::AddressColumn, CameraListItem::PortColumn})
            now.Columns[i++] = list->columnWidth(column);
    now.ChannelShown = visible(ChannelForm);
    if (now.ChannelShown)
        now.ChannelAt = ChannelForm->pos();
    now.MessageShown = fcLabelMessage->isVisible();
    if (now.MessageShown)
        now.MessageAt = fcLabelMessage->pos();
    return now;
}

void TformServer::ReapplyScreenSize()
{
    if (FourChannelView)
        return;
    // Each picture applies the screen size again; most find it as the one
    // before left it, and the layout's work is spared.
    if (ScreenApplied_ && *ScreenApplied_ == CurrentScreen())
        return;
    if (NormalScreenSize)
        tbNormalClick();
    else
        tbDoubleClick();
    ScreenApplied_ = CurrentScreen();
}

QRect TformServer::AvailableArea() const
{
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? shown->availableGeometry() : QRect();
}

void TformServer::SetOuterSize(QSize outer)
{
    LayoutOuterSize_ = outer;
    LayoutFrame_ = FrameMargins(*this);
    const QRect area = AvailableArea();
    // The picture's new size (or the view shown in its place) sets the
    // window's smallest size first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout())
        layout()->activate();
    resize(ClientSizeFor(outer, LayoutFrame_, area));
    LayoutClient_ = size();
    // A window that grew past the screen's edge comes back inside it.
    if (isVisible() && area.isValid() && !area.contains(frameGeometry()))
        platform::moveInsideScreen(this, frameGeometry().topLeft());
}

void TformServer::KeepLayoutFramed()
{
    // The window manager framed the window, or framed it otherwise: the
    // outer size stays what the layout asked for, unless the window was
    // given another size since.
    if (LayoutOuterSize_.isValid() && size() == LayoutClient_ && FrameMargins(*this) != LayoutFrame_)
        SetOuterSize(LayoutOuterSize_);
}

void TformServer::ApplyLayout(const ScreenLayout& layout)
{
    if (layout.Moved && frameGeometry().height() != kMovedWindowHeight) {
        const QRect area = AvailableArea();
        move(area.left() + area.width() / 2 - kCentreOffset, area.top());
    }
    PicturePanel->setFixedSize(layout.Panel);
    Image->setGeometry(layout.Image);
    // The text panel gives way to the lamps where the window is narrow.
    StatusPanels_[1]->setMaximumWidth(layout.StatusPanel);
    for (CameraListView* list : {lvCam, lvResult})
        list->SetNameColumnsWidth(layout.Columns);
    SetOuterSize(layout.Form);
}

void TformServer::tbNormalClick()
{
    ApplyScreenSize(true);
}

void TformServer::tbDoubleClick()
{
    ApplyScreenSize(false);
}

void TformServer::ApplyScreenSize(bool normal)
{
    NormalScreenSize = normal;
    if (const auto layout = LayoutFor(normal, SizeCode, ExtraToolButtons))
        ApplyLayout(*layout);
    // The channel selector stays docked at the window's right edge.
    if (visible(ChannelForm))
        ChannelForm->move(ChannelDockPoint());
    if (fcLabelMessage->isVisible())
        fcLabelMessage->move((PicturePanel->width() - fcLabelMessage->width()) / 2,
                             (PicturePanel->height() - fcLabelMessage->height()) / 2);
}

void TformServer::ApplyFirstLayout()
{
    // Before the first picture the window takes the layout of the size it
    // asks the camera for, so it opens as it will look.
    if (const auto layout = LayoutFor(NormalScreenSize, RequestedSizeCode, ExtraToolButtons))
        ApplyLayout(*layout);
}

void TformServer::mmScreenSizeClick(int tag)
{
    mmNormal->setChecked(tag == 0);
    mmDouble->setChecked(tag == 1);
    if (tag == 0)
        tbNormalClick();
    else
        tbDoubleClick();
}

void TformServer::mmImageSizeClick(int tag)
{
    const std::array<QAction*, 3> items{mmFullSize, mmHalfSize, mmSmallSize};
    const std::array<QToolButton*, 3> buttons{tbFullSize, tbHalfSize, tbSmallerSize};
    if (tag < 0 || tag > 2)
        return;
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setChecked(int(i) == tag);
    buttons[size_t(tag)]->click();
}

// ------------------------------------------------------ four-channel view

void TformServer::PlaceChannelPanel(const QString& name, int rowOffset, int columnOffset)
{
    auto* panel = pnlViewPanel->findChild<QWidget*>("pnl" + name);
    if (!panel)
        return;
    // The view panel sits right under the tool bar: the first row starts at
    // its top edge.
    panel->setGeometry(columnOffset, rowOffset + 22, 320, 240);
    pnlViewPanel->hide();
}

void TformServer::miFourChannelClick()
{
    // The menu checks an item as it is clicked: the view, not the check,
    // tells whether the click changes anything.
    if (FourChannelView) {
        miFourChannel->setChecked(true);
        return;
    }
    PlaceChannelPanel("ChannelOne", -22, 0);
    PlaceChannelPanel("ChannelTwo", -22, 320);
    PlaceChannelPanel("ChannelThree", 218, 0);
    PlaceChannelPanel("ChannelFour", 218, 320);
    // The view takes the picture's place above the lists.
    Image->hide();
    Image3->hide();
    PaintBox2->hide();
    PicturePanel->hide();
    pnlViewPanel->show();
    SetOuterSize({pnlViewPanel->width() + 10, LayoutOuterSize_.height() + 220});
    FourChannelView = true;
    miFourChannel->setChecked(true);
    miOneChannel->setChecked(false);
    tbNormal->setEnabled(false);
    tbDouble->setEnabled(false);
    if (ChannelForm)
        ChannelForm->close();
    RestartLivePictures();
}

void TformServer::miOneChannelClick()
{
    if (!FourChannelView) {
        miOneChannel->setChecked(true);
        return;
    }
    timerChangeChannel->stop();
    // The size cycle belongs to the four-channel view: left before the
    // server took size "1", it would go on asking (and asking for the
    // password) for good.
    timerChgImgSize->stop();
    pnlViewPanel->hide();
    Image->show();
    Image3->show();
    PaintBox2->show();
    PicturePanel->show();
    // Entering adds 220 to the height the window asked for, leaving takes
    // 200 away.
    SetOuterSize({Image->width() + 10, LayoutOuterSize_.height() - 200});
    FourChannelView = false;
    miFourChannel->setChecked(false);
    miOneChannel->setChecked(true);
    tbNormal->setEnabled(true);
    tbDouble->setEnabled(true);
    if (ChannelForm)
        ChannelForm->show();
    RestartLivePictures();
}

void TformServer::StartQuadSizeCycle()
{
    // As the channel timer: every fragment restarting it would keep it from
    // firing.
    if (FourChannelServer && FourChannelView && SizeCode == '@' && !timerChgImgSize->isActive())
        timerChgImgSize->start();
}

void TformServer::timerChgImgSizeTimer()
{
    SendQuadImageSize();
}

void TformServer::SendQuadImageSize()
{
    RequestedSizeCode = '1';
    const Datagram request = BuildPictureSizeRequest('1', SupervisorPassword);
    std::copy_n(request.data(), request.size(), IoBuffer.begin());
    udpServer->Send(ConnectedCamera(), request);
}

void TformServer::ShowChannelImage(const QImage& bitmap, int channel)
{
    if (!FourChannelView || SizeCode == '@') {
        Image->setPixmap(toPixmap(bitmap));
        return;
    }
    // Started once, not restarted: every picture restarting it would keep
    // it from ever firing while the server answers within its interval.
    if (!timerChangeChannel->isActive())
        timerChangeChannel->start();
    const std::array<QLabel*, 4> boxes{imgChannelOne, imgChannelTwo, imgChannelThree, imgChannelFour};
    if (FrameChannelPending && channel >= 1 && channel <= 4)
        boxes[size_t(channel - 1)]->setPixmap(toPixmap(bitmap));
    FrameChannelPending = false;
}

void TformServer::SetChannelFrame(int channel)
{
    FrameChannel = channel;
    FrameChannelPending = true;
}

void TformServer::timerChangeChannelTimer()
{
    // The view steps through the inputs 1, 2, 3, 4; a picture of no known
    // channel leaves the server's channel as it is.
    if (FrameChannel < 1 || FrameChannel > 4)
        return;
    const int next = FrameChannel % 4;  // button index of the following input
    if (ChannelForm)
        ChannelForm->SetChannelDown(next);
    SendChannelSelect(TChannelForm::ChannelCodes[size_t(next)]);
}

void TformServer::SendChannelSelect(uint8_t code)
{
    const Datagram request = BuildChannelSelectRequest(code, SupervisorPassword);
    std::copy_n(request.data(), request.size(), IoBuffer.begin());
    udpServer->Send(ConnectedCamera(), request);
}

}  // namespace viewer::mainwindow
