/*
 * Creates the file for an alarm recording and the window that collects its datagrams. The file
 * object owns its descriptor, so its lifetime is also that of the lock. Datagrams reach the window
 * through PassToAlarmRecordingWindow, which takes a plain QWidget, and closing the window reports
 * the end through the callback given at opening.
 */
#include "viewer/mainwindow/AlarmRecordingStandIns.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace viewer::mainwindow {

namespace {
// Far more recordings than four slots can start in one second.
constexpr int kMaxNameSuffix = 1000;
}  // namespace

AlarmRecordingFileStandIn::~AlarmRecordingFileStandIn()
{
    if (Fd >= 0)
        ::close(Fd);
}

std::unique_ptr<AlarmRecordingFileStandIn> CreateAlarmRecordingFile(const std::filesystem::path& folder,
                                                                    const QDateTime& now,
                                                                    std::string* error)
{
    const std::string stem = now.toString("yyyy-MM-dd-hh-mm-ss").toStdString();
    std::filesystem::path path;
    int lastError = 0;
    // The first try has no suffix, the second adds "_2", and the last possible one adds "_1000".
    for (int n = 1; n <= kMaxNameSuffix; ++n) {
        path = folder / (n == 1 ? stem + ".dat" : stem + "_" + std::to_string(n) + ".dat");
        // O_EXCL makes the existence test and the creation one step, so two creators cannot both
        // get the same name. O_CLOEXEC keeps the descriptor, and the lock with it, out of programs
        // started by exec.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            // Readers and deleters honour the lock while the recording runs.
            ::flock(fd, LOCK_EX | LOCK_NB);
            return std::make_unique<AlarmRecordingFileStandIn>(path, fd);
        }
        lastError = errno;
        // Only a taken name is worth another suffix; any other error ends the search and is
        // reported with the path that met it.
        if (lastError != EEXIST)
            break;
    }
    if (error)
        *error = path.string() + ": " + std::strerror(lastError);
    return nullptr;
}

AlarmRecordingWindowStandIn::AlarmRecordingWindowStandIn(QWidget* owner, int slot, const QString& camera,
                                                         std::function<void()> finished)
    : QWidget(owner, Qt::Window), Slot(slot), m_finished(std::move(finished))
{
    setObjectName("FormRecTrigger");
    setWindowTitle(camera);
    auto* label = new QLabel(camera, this);
    label->setTextFormat(Qt::PlainText);
    (new QVBoxLayout(this))->addWidget(label);
}

void AlarmRecordingWindowStandIn::HandlePacket(std::span<const uint8_t> datagram)
{
    // The span does not own its bytes, so they are copied before the caller can reuse its buffer.
    Packets.emplace_back(datagram.begin(), datagram.end());
}

void AlarmRecordingWindowStandIn::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The callback is taken out of the member before it runs, so a second close event, even one
    // caused by the callback itself, finds nothing to call.
    if (auto finished = std::exchange(m_finished, nullptr))
        finished();
}

QWidget* OpenAlarmRecordingWindow(QWidget* owner, int slot, const QString& camera, std::function<void()> finished)
{
    return new AlarmRecordingWindowStandIn(owner, slot, camera, std::move(finished));
}

void PassToAlarmRecordingWindow(QWidget* window, std::span<const uint8_t> datagram)
{
    // The cast gives null for a null pointer or another kind of widget, and the datagram is then
    // dropped.
    if (auto* w = qobject_cast<AlarmRecordingWindowStandIn*>(window))
        w->HandlePacket(datagram);
}

}  // namespace viewer::mainwindow
