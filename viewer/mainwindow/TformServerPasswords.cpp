// The one password prompt of the viewer as the main window shows it: it
// names the camera that asks, and what the user types belongs to that
// camera alone. A camera known only by its alarm is never asked about.

#include <QLabel>
#include <QLineEdit>

#include "platform/Interaction.h"
#include "viewer/link/CameraSocket.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/TdlgPassWord.h"
#include "viewer/mainwindow/TformServer.h"

namespace viewer::mainwindow {

using namespace viewer::link;

QString TformServer::CameraText(const CameraEndpoint& camera) const
{
    const QString where = camera.AddressText() + ":" + QString::number(camera.Port());
    for (int i = lvCam->RowCount() - 1; i >= 0; --i) {
        const CameraListItem* row = lvCam->Row(i);
        if (row->Endpoint() == camera && !row->LastCameraName.isEmpty())
            return row->LastCameraName + " (" + where + ")";
    }
    return where;
}

QString TformServer::AlarmOnlyPasswordText(const CameraEndpoint& camera) const
{
    return QStringLiteral("%1 asks for a password; only its alarm is known").arg(CameraText(camera));
}

std::optional<QString> TformServer::ShowPasswordPrompt(const CameraEndpoint& camera)
{
    if (!dlgPassWord || camera.IsEmpty())
        return std::nullopt;
    if (KnownOnlyByAlarm(Peers(), camera)) {
        SetStatusText(AlarmOnlyPasswordText(camera));
        return std::nullopt;
    }
    dlgPassWord->ShowCamera(CameraText(camera));
    if (platform::interaction().execModal(dlgPassWord) != QDialog::Accepted)
        return std::nullopt;
    const QString entry = dlgPassWord->Password->text();
    CameraPasswords::Grant(camera, PasswordFromText(entry));
    return entry;
}

}  // namespace viewer::mainwindow
