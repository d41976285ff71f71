// Handlers that the dispatcher and the lists already call and that the
// command replies, the picture pull, the directory client, the site list
// and the PC alarm fill in.

#include "viewer/link/CameraDatagram.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/TformServer.h"

namespace viewer::mainwindow {

using namespace viewer::link;

void TformServer::HandleInfoServerReply(std::span<const uint8_t> reply)
{
    Q_UNUSED(reply);
}

void TformServer::HandleImageFragment(std::span<const uint8_t> fragment)
{
    Q_UNUSED(fragment);
}

void TformServer::HandleNameReply(const QString& host, int port, const QString& name, int code)
{
    Q_UNUSED(host);
    Q_UNUSED(port);
    Q_UNUSED(name);
    Q_UNUSED(code);
}

void TformServer::AddDirectoryEntry(std::span<const uint8_t> entry, const QString& address)
{
    Q_UNUSED(entry);
    Q_UNUSED(address);
}

void TformServer::pmDeleteClick() {}

}  // namespace viewer::mainwindow
