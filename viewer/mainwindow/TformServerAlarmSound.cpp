// The PC alarm sound: the wave file that loops while an alarm recording
// starts, its countdown, and the settings dialog.

#include <QAction>
#include <QTimer>
#include <QToolButton>

#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/WavePlayer.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/TformServer.h"
#include "viewer/mainwindow/TfrmSetHostAlarm.h"

namespace viewer::mainwindow {

using link::AlarmPlayTime;
using link::AlarmSoundFile;

namespace {

// What the close button sets the countdown to: below zero, so the next
// tick stops the sound.
constexpr int kClosedCountdown = -10;

}  // namespace

void TformServer::SetUpAlarmSound()
{
    AlarmSound = std::make_unique<platform::WavePlayer>();
    // Runs from the start: its first tick finds the countdown at 0 and
    // stops itself.
    timerAlarm = new QTimer(this);
    timerAlarm->setObjectName("timerAlarm");
    timerAlarm->setInterval(1000);
    connect(timerAlarm, &QTimer::timeout, this, platform::guarded([this] { timerAlarmTimer(); }));
    timerAlarm->start();
    connect(ToolButton4, &QToolButton::clicked, this, platform::guarded([this] { ToolButton4Click(); }));
    connect(mmPCAlarm, &QAction::triggered, this, platform::guarded([this] { mmPCAlarmClick(); }));
}

void TformServer::StartPcAlarm()
{
    AlarmSoundCountdown = AlarmPlayTime;
    // A manual recording runs on its own; an alarm during it is counted
    // but not sounded.
    if (AlarmSoundCountdown != 0 && !ManualRecordRequested)
        AlarmSound->playLooping(AlarmSoundFile);
    // A running timer keeps its phase, so a sound that starts while it runs
    // ends up to a second early.
    if (!timerAlarm->isActive())
        timerAlarm->start();
}

void TformServer::timerAlarmTimer()
{
    --AlarmSoundCountdown;
    if (AlarmSoundCountdown <= 0) {
        AlarmSound->stop();
        timerAlarm->stop();
    }
}

void TformServer::ToolButton4Click()
{
    AlarmSoundCountdown = kClosedCountdown;
}

void TformServer::mmPCAlarmClick()
{
    TfrmSetHostAlarm dialog(this, *AlarmSound);
    platform::interaction().execModal(&dialog);
}

}  // namespace viewer::mainwindow
