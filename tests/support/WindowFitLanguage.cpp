// A second language for the fit tests: the shipped texts with every word
// replaced by CJK characters at least as wide.

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QFontMetrics>
#include <QString>

#include "tests/support/WindowFit.h"

namespace testsupport {

namespace {

// Characters of a viewer's menus and dialogs in Chinese, used in turn.
const QString kPool = QString::fromUtf8("设置摄像机图像录制连接断开文件帮助搜索结果名称地址端口密码确定取消删除编辑添加书签报警时间");

bool isLatinLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Each run of letters is swapped for pool characters and the rest is copied. `next` is the
// caller's running place in the pool, so successive texts carry on through it instead of all
// starting with the same characters.
QString cjkFor(const QString& text, const QFontMetrics& fm, int& next)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Format marks (%s, %1) stay whole.
        if (c == u'%' && i + 1 < text.size() && text[i + 1].isLetterOrNumber()) {
            out += text.mid(i, 2);
            i += 2;
            continue;
        }
        // A mnemonic's & is copied here, so "&File" keeps it and only "File" is replaced.
        if (!isLatinLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        int end = i;
        // An apostrophe continues a run but can't start one: "Don't" is measured and replaced as
        // one word.
        while (end < text.size() && (isLatinLetter(text[end]) || text[end] == u'\''))
            ++end;
        const int wide = fm.horizontalAdvance(text.mid(i, end - i));
        QString run;
        // The whole run is measured after each character added, and at least one is added. For a
        // word 30 pixels wide and characters of 12, the run grows 12, 24, 36 and stops at three.
        do {
            run += kPool[next++ % kPool.size()];
        } while (fm.horizontalAdvance(run) < wide);
        out += run;
        i = end;
    }
    return out;
}

}  // namespace

void WriteCjkLanguageFile(const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::ifstream in(source);
    if (!in)
        throw std::runtime_error("cannot read " + source.string());
    // Font metrics need a living QApplication, so the caller must have made one.
    const QFontMetrics fm(QApplication::font());
    std::ostringstream copy;
    std::ostringstream cjk;
    cjk << "\n[CJK]\n";
    std::string section;
    int next = 0;
    for (std::string line; std::getline(in, line);) {
        // Without this, a file with CRLF line ends would never match the section names compared
        // below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            section = line;
            copy << line << "\n";
            continue;
        }
        if (section == "[Main]" && line.rfind("Current Language=", 0) == 0) {
            copy << "Current Language=CJK\n";
            continue;
        }
        copy << line << "\n";
        const size_t equals = line.find('=');
        if (section != "[English]" || line.empty() || line.front() == ';' || equals == std::string::npos)
            continue;
        QString value = QString::fromUtf8(line.substr(equals + 1));
        // The length check keeps a lone quote from counting as both the opening and the closing
        // one.
        const bool quoted = value.size() >= 2 && value.startsWith('"') && value.endsWith('"');
        if (quoted)
            value = value.mid(1, value.size() - 2);
        value = cjkFor(value, fm, next);
        if (quoted)
            value = '"' + value + '"';
        cjk << line.substr(0, equals + 1) << value.toStdString() << "\n";
    }
    // The source has been read to its end before the target is opened and emptied.
    std::ofstream out(target, std::ios::trunc);
    out << copy.str() << cjk.str();
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
}

}  // namespace testsupport
