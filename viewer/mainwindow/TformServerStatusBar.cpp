// The status bar: the heartbeat panel, the status text and the three state
// icons, their hints, and the switch panel's name reset.

#include <map>
#include <utility>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>

#include "platform/ImageButton.h"
#include "viewer/mainwindow/StatusBarIcons.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TSwitchForm.h"

namespace viewer::mainwindow {

namespace {

constexpr int kStatusTextPanelWidth = 226;
constexpr int kIconPanelWidth = 20;
// Double-clicks before the switch panel's names are reset.
constexpr int kResetClicks = 6;

// A panel that the main window draws itself.
class DrawnPanel : public QWidget {
public:
    DrawnPanel(QWidget* parent, std::function<void(QPainter&, const QRect&)> draw)
        : QWidget(parent), m_draw(std::move(draw))
    {
        setMouseTracking(true);
        setMinimumHeight(StatusIconSize + 3);
        // Every drawing fills the whole panel first, so a new heartbeat
        // repaints the panel alone and not the bar and window behind it.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_draw(painter, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> m_draw;
};

// Mouse moves and double-clicks anywhere on the bar, in the bar's own
// coordinates.
class StatusBarMouse : public QObject {
public:
    StatusBarMouse(TformServer& window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = widget->mapTo(m_window.sbServer,
                                            static_cast<QMouseEvent*>(event)->position().toPoint());
            m_window.sbServerMouseMove(at.x());
            return false;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_window.sbServerDblClick();
            return true;
        }
        return false;
    }

private:
    TformServer& m_window;
};

// The heartbeat flips with every picture: its few images are drawn once.
const QImage& CachedStatusIcon(StatusIcon icon)
{
    static std::map<std::pair<int, int>, QImage> drawn;
    QImage& image = drawn[{icon.List, icon.Index}];
    if (image.isNull())
        image = DrawStatusIcon(icon);
    return image;
}

}  // namespace

void TformServer::BuildStatusBar()
{
    sbServer = new QStatusBar(this);
    sbServer->setObjectName("sbServer");
    sbServer->setSizeGripEnabled(false);
    sbServer->setFocusPolicy(Qt::StrongFocus);
    sbServer->setMouseTracking(true);
    setStatusBar(sbServer);
    sbHeartbeatPanel = new DrawnPanel(sbServer, [this](QPainter& p, const QRect& r) { sbServerDrawPanel(p, 0, r); });
    sbHeartbeatPanel->setObjectName("sbHeartbeatPanel");
    sbHeartbeatPanel->setFixedWidth(kIconPanelWidth);
    StatusPanels_[1] = new QLabel(sbServer);
    StatusPanels_[1]->setTextFormat(Qt::PlainText);
    // The text panel takes its layout's width where the window has room
    // for it beside the three lamps, and gives way to them where it has
    // not: the lamps are never cut off.
    StatusPanels_[1]->setMinimumWidth(0);
    StatusPanels_[1]->setMaximumWidth(kStatusTextPanelWidth);
    StatusPanels_[1]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    StatusPanels_[1]->setMouseTracking(true);
    sbStatePanel = new DrawnPanel(sbServer, [this](QPainter& p, const QRect& r) { sbServerDrawPanel(p, 2, r); });
    sbStatePanel->setObjectName("sbStatePanel");
    sbStatePanel->setFixedWidth(3 * kIconPanelWidth);
    sbServer->addWidget(sbHeartbeatPanel);
    sbServer->addWidget(StatusPanels_[1], 1);
    sbServer->addWidget(sbStatePanel);
    sbServer->setMinimumHeight(StatusIconSize + 6);

    auto* mouse = new StatusBarMouse(*this);
    for (QWidget* w : {static_cast<QWidget*>(sbServer), sbHeartbeatPanel, static_cast<QWidget*>(StatusPanels_[1]),
                       sbStatePanel})
        w->installEventFilter(mouse);
}

void TformServer::sbServerDrawPanel(QPainter& painter, int panel, const QRect& rect)
{
    auto draw = [&](StatusIcon icon, int x) { painter.drawImage(QPoint(x, rect.top() + 3), CachedStatusIcon(icon)); };
    if (panel == 0) {
        painter.fillRect(rect, palette().window());
        draw(HeartbeatIcon(Heartbeat, IsRecording), rect.left());
    } else if (panel == 2) {
        painter.fillRect(rect, palette().window());
        const int states[3] = {MotionIconState, TriggerInIconState, TriggerOutIconState};
        for (int i = 0; i < 3; ++i) {
            if (const auto icon = StateIcon(states[i]))
                draw(*icon, rect.left() + 20 * i);
        }
    }
}

void TformServer::sbServerMouseMove(int x)
{
    const auto text = StatusHintText(x, MotionIconState, TriggerInIconState, TriggerOutIconState);
    if (text)
        sbServer->setToolTip(*text == 0 ? QString() : GetLangString(*text));
}

void TformServer::sbServerDblClick()
{
    if (!RZ62Attached)
        return;
    ++ResetClickCount;
    if (ResetClickCount < kResetClicks)
        return;
    SetStatusText(GetLangString(558));
    if (!panels::SwitchForm)
        return;
    panels::TSwitchForm& sw = *panels::SwitchForm;
    // The names the panel starts with; the camera keeps its own until the
    // user saves them.
    sw.RZ62IDEdit->setText("0000");
    for (int i = 0; i < 10; ++i) {
        sw.DeviceEdits[i]->setText(QString::number(i + 1));
        sw.DeviceButtons[i]->setText(QString::number(i + 1));
    }
    for (int i = 0; i < 5; ++i) {
        sw.MacroEdits[i]->setText(QString("Macro %1").arg(i + 6));
        sw.MacroButtons[i]->setText(QString::number(i + 6));
    }
}

void TformServer::PictureShown()
{
    Heartbeat = !Heartbeat;
    // Only the heartbeat changes with a picture; the repaint waits for the
    // picture's own, so the two are drawn in one pass.
    sbHeartbeatPanel->update();
}

}  // namespace viewer::mainwindow
