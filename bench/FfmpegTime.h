#pragma once

// Runs the ffmpeg command line with -benchmark among `arguments` and returns
// the real time of its benchmark line in seconds; prints why and returns a
// negative value when ffmpeg fails or prints none.
#include <cstdio>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

inline double ffmpegRealTime(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", arguments);
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::printf("ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return -1;
    }
    const QString log = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    const QRegularExpressionMatch match = QRegularExpression("rtime=([0-9.]+)s").match(log);
    if (!match.hasMatch()) {
        std::printf("no benchmark line from ffmpeg\n");
        return -1;
    }
    return match.captured(1).toDouble();
}
