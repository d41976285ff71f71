#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace platform {

// Texts on the wire, on the serial line and in the programs' INI files are
// byte strings; the cameras know nothing of Unicode. These convert at the
// edge to and from Qt's strings, one byte per character.
QString fromLatin1(std::string_view bytes);
std::string toLatin1(const QString& text);

// Removes control characters (below 0x20 and 0x7F) from a text that came
// from outside before it is stored or shown.
std::string stripControlChars(std::string_view text);

// Every text file the programs read (settings, language file, lists) goes
// through this one rule: a file that is valid UTF-8 as a whole is UTF-8,
// anything else was written in Latin-1. The result is UTF-8.
std::string textFileToUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

}  // namespace platform
