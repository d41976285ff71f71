#include "platform/WavePlayer.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "platform/PumpedWait.h"

namespace platform {

namespace {

// Longest a played-to-end sound may hold its caller: a test sound is a few
// seconds, and a broken device must not hang the dialog.
constexpr int kMaxPlayToEndMs = 30000;

bool exists(const QString& file)
{
    const QFileInfo info(file);
    return !file.isEmpty() && info.exists() && info.isFile();
}

}  // namespace

WavePlayer::WavePlayer() = default;
WavePlayer::~WavePlayer() = default;

bool WavePlayer::audible()
{
    // Without a device QSoundEffect never ends and only warns.
    return !QMediaDevices::audioOutputs().isEmpty();
}

bool WavePlayer::playLooping(const QString& file)
{
    if (m_looping)
        return false;
    if (!exists(file)) {
        ++m_beeps;
        QApplication::beep();
        return false;
    }
    m_file = file;
    m_looping = true;
    if (audible()) {
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(QUrl::fromLocalFile(file));
        m_effect->setLoopCount(QSoundEffect::Infinite);
        m_effect->play();
    }
    return true;
}

bool WavePlayer::playToEnd(const QString& file)
{
    if (m_looping || !exists(file))
        return false;
    ++m_playedToEnd;
    if (!audible())
        return true;
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(file));
    effect.setLoopCount(1);
    bool started = false;
    pumpUntil([&] { return effect.status() != QSoundEffect::Loading; }, kMaxPlayToEndMs);
    if (effect.status() == QSoundEffect::Ready) {
        effect.play();
        started = true;
    }
    if (started)
        pumpUntil([&] { return !effect.isPlaying(); }, kMaxPlayToEndMs);
    return true;
}

void WavePlayer::stop()
{
    if (m_effect)
        m_effect->stop();
    m_effect.reset();
    m_looping = false;
    m_file.clear();
}

}  // namespace platform
