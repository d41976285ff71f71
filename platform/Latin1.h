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

}  // namespace platform
