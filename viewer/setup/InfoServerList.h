#pragma once

#include <filesystem>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace viewer::setup {

// The list file of info servers the setup dialogs offer, one host name or
// dotted address a line. A missing file is created with "0.0.0.0" and the
// second built-in host.
class InfoServerList {
public:
    // DATA\InfoServer.txt under the program folder.
    static std::filesystem::path defaultPath();

    // Reads `path`, creating it first when it is missing. Lines lose a
    // trailing CR; a line with any other control character is skipped. When
    // the file can neither be read nor written, the two default lines stand
    // in memory and error() says why.
    InfoServerList(std::filesystem::path path, const QString& defaultHost);

    const QStringList& lines() const { return m_lines; }
    const QString& error() const { return m_error; }

    // Adds `entry` as a new last line, unless it is empty, holds a control
    // character or is listed already. Every line of the file stays as it
    // was, the skipped ones too. The file is written whole to a temporary
    // file and renamed, so a failed write leaves it as it was; a file that
    // could not be read is never written. Returns whether the entry is in
    // the file now.
    bool append(const QString& entry);

private:
    bool save(const QByteArray& bytes);

    std::filesystem::path m_path;
    QStringList m_lines;
    // The file as read or last written, when it could be read.
    std::optional<QByteArray> m_text;
    QString m_error;
};

// Whether a text holds a control character (below 0x20, or 0x7F).
bool HasControlChar(const QString& text);

}  // namespace viewer::setup
