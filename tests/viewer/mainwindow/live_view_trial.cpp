// The viewer's main window connected to one camera, to watch the live
// picture by hand (under Xvfb or on a desktop) while bookmarks cannot yet be
// added from the window itself:
//   live_view_trial HOST:PORT
// It puts the camera into the bookmark list and chooses it, as a click on
// the row does; the window then logs in and pulls pictures until it is
// closed.

#include <cstdio>
#include <string>

#include "platform/Application.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/TformServer.h"

int main(int argc, char** argv)
{
    platform::Application app(argc, argv);
    const std::string endpoint = argc == 2 ? argv[1] : "";
    const auto colon = endpoint.rfind(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "usage: live_view_trial HOST:PORT\n");
        return 2;
    }
    viewer::mainwindow::TformServer window;
    auto* row = new viewer::mainwindow::CameraListItem(QString::fromStdString(endpoint.substr(0, colon)),
                                                       QString::fromStdString(endpoint.substr(colon + 1)));
    window.lvCam->addTopLevelItem(row);
    window.show();
    window.lvCam->setCurrentItem(row);
    window.lvCamClick(0);
    return app.exec();
}
