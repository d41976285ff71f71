/*
 * Computes the spot beside the main window from its frame width, so borders count: x 100 and width
 * 800 give 901.
 */
#include "viewer/panels/Docking.h"

#include <QWidget>

#include "viewer/link/Globals.h"
#include "viewer/link/MainWindowServices.h"

namespace viewer::panels {

QPoint DockPoint(int below)
{
    if (!link::formServer || !link::formServer->MainWindow())
        return {};
    const QWidget* main = link::formServer->MainWindow();
    return {main->x() + main->frameGeometry().width() + 1, main->y() + below};
}

}  // namespace viewer::panels
