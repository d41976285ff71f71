#pragma once

#include <memory>

#include <QString>

class QSoundEffect;

namespace platform {

// Plays the alarm's wave files. One looping sound at a time: asking for a
// sound while one plays changes nothing, so a second alarm never cuts into
// the first. Without an audio device nothing is heard and nothing blocks,
// but the player keeps what it was asked, so the program behaves the same.
class WavePlayer {
public:
    WavePlayer();
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Starts `file` looping until stop(). A file that does not exist gives
    // the system's beep instead. Returns whether a sound started.
    bool playLooping(const QString& file);
    // Plays `file` once and returns when it has ended (the wait is bounded
    // and keeps the event loop running). Plays nothing while another sound
    // plays or when the file does not exist; returns whether it played.
    bool playToEnd(const QString& file);
    void stop();

    // A looping sound was started and has not been stopped.
    bool isPlaying() const { return m_looping; }
    // The file of the looping sound; empty when none plays.
    QString currentFile() const { return m_looping ? m_file : QString(); }
    // How often a missing file was beeped for, and how many sounds were
    // played to their end.
    int beeps() const { return m_beeps; }
    int playedToEnd() const { return m_playedToEnd; }
    // Whether sounds reach an audio device here.
    static bool audible();

private:
    std::unique_ptr<QSoundEffect> m_effect;
    QString m_file;
    bool m_looping = false;
    int m_beeps = 0;
    int m_playedToEnd = 0;
};

}  // namespace platform
