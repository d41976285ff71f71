#include "serialsetup/TformMain.h"

#include <QDir>
#include <QTimer>

#include "platform/Interaction.h"
#include "platform/Paths.h"
#include "platform/PumpedWait.h"
#include "serialsetup/StringTable.h"
#include "serialsetup/TdlgComSetup.h"

namespace serialsetup {

TformMain::TformMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("formMain"));
    setWindowTitle(LoadStr(1480));
    QDir::setCurrent(QString::fromStdString(platform::programFolder().string()));
}

TformMain::~TformMain() = default;

void TformMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The start-up runs once the window is on screen, from the event loop.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TformMain::FormShow()
{
    TdlgComSetup dialog(this, ApdComPort1);
    const int result = platform::interaction().execModal(&dialog);
    if (result != QDialog::Accepted) {
        if (dialog.noRateAnswered())
            m_exitCode = 1;
        platform::requestTerminate();
        return;
    }
}

}  // namespace serialsetup
