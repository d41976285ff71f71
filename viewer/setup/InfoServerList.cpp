/*
 * Keeps a list of servers in step with a text file. The constructor creates a missing file, then
 * reads it twofold: the raw bytes into m_text and the usable lines into m_lines. Appending extends
 * the raw bytes and writes them back whole, so m_text must be set before anything can be added.
 */
#include "viewer/setup/InfoServerList.h"

#include <QFile>
#include <QSaveFile>

#include "platform/Paths.h"

namespace viewer::setup {

bool HasControlChar(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

std::filesystem::path InfoServerList::defaultPath()
{
    return platform::programFile("DATA\\InfoServer.txt");
}

InfoServerList::InfoServerList(std::filesystem::path path, const QString& defaultHost)
    : m_path(std::move(path))
{
    QFile file(QString::fromStdString(m_path.string()));
    if (!file.exists()) {
        const QStringList defaults{"0.0.0.0", defaultHost};
        // On success the new file is read back below like any other. On failure m_text stays
        // unset, which bars later writes.
        if (!save(defaults.join("\r\n").toLatin1() + "\r\n")) {
            m_lines = defaults;
            return;
        }
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QString("Cannot read %1: %2").arg(file.fileName(), file.errorString());
        m_lines = QStringList{"0.0.0.0", defaultHost};
        return;
    }
    m_text = file.readAll();
    const QString text = QString::fromLatin1(*m_text);
    for (QString line : text.split('\n')) {
        // The CR goes first; it is itself a control character, and every CRLF line would otherwise
        // be skipped.
        if (line.endsWith('\r'))
            line.chop(1);
        if (HasControlChar(line))
            continue;
        m_lines << line;
    }
    // The split leaves an empty piece after the last line's end.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty() && text.endsWith('\n'))
        m_lines.removeLast();
}

bool InfoServerList::save(const QByteArray& bytes)
{
    std::string why;
    if (!platform::ensureFolder(m_path.parent_path(), &why)) {
        m_error = QString::fromStdString(why);
        return false;
    }
    QSaveFile file(QString::fromStdString(m_path.string()));
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QString("Cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = QString("Cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool InfoServerList::append(const QString& entry)
{
    if (entry.isEmpty() || HasControlChar(entry))
        return false;
    if (m_lines.contains(entry))
        return true;
    // A file we could not read would lose the user's lines.
    if (!m_text)
        return false;
    // The user's lines go back byte for byte, those this list skips too.
    QByteArray bytes = *m_text;
    // A last line without an end gets one, or the entry would be glued to it: "a" and "b" would
    // become "ab".
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += "\r\n";
    bytes += entry.toLatin1() + "\r\n";
    if (!save(bytes))
        return false;
    // Memory follows only after a successful save, so it never runs ahead of the file.
    m_text = bytes;
    m_lines << entry;
    return true;
}

}  // namespace viewer::setup
