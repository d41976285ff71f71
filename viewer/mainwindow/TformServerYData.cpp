// The Y-data display: the viewer's own decoding path for the live picture,
// switched on by the "Y data" menu item (which nothing shows) and off by
// X1.

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>

#include "platform/Widgets.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TFormDuskhare.h"
#include "viewer/panels/TFormTestYUV.h"
#include "viewer/panels/YDataPicture.h"

namespace viewer::mainwindow {

void TformServer::SetUpYData()
{
    YData = std::make_unique<panels::YDataPicture>();
    YDataDisplay = false;
    connect(Ydata1, &QAction::triggered, this, [this] { Ydata1Click(); });
    // X1 ends the Y-data display, whatever else it does to the layout.
    connect(tbNormal, &QToolButton::clicked, this, [this] { YDataDisplay = false; });
    connect(mmNormal, &QAction::triggered, this, [this] { YDataDisplay = false; });
}

void TformServer::Ydata1Click()
{
    YDataDisplay = true;
    panels::TFormTestYUV* window = panels::FormTestYUV;
    if (!window)
        return;
    // Shown first, so that its frame is counted in its width.
    window->show();
    const int top = panels::FormDuskhare ? panels::FormDuskhare->frameGeometry().top() : frameGeometry().top();
    // Left of the main window where the screen has room; a main window at
    // the screen's edge makes it overlap rather than leave the screen.
    const int width = window->width() + (frameGeometry().width() - geometry().width());
    platform::moveInsideScreen(window, {frameGeometry().left() - width - 1, top}, this);
}

bool TformServer::ShowYDataFrame(std::span<const uint8_t> stream, char sizeCode)
{
    // Size codes without a Y-data layout keep the normal display.
    if (!YDataDisplay || !panels::YDataFormatFor(sizeCode))
        return false;
    QElapsedTimer clock;
    clock.start();
    const QImage image = YData->Show(stream, sizeCode);
    // A picture that does not decode is dropped quietly; the next one may.
    if (image.isNull())
        return true;
    Image->setPixmap(QPixmap::fromImage(image));
    SetStatusText(GetLangString(555) + QString::number(clock.elapsed()));
    return true;
}

}  // namespace viewer::mainwindow
