#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

namespace viewer {

// The error of a text that should have been a whole number. Where the forms
// let it escape a handler, the application object shows it, as users of the
// original program saw it.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString& text);
};

// A decimal integer with an optional sign, nothing else around it.
std::optional<int> TryStrToInt(const QString& text);
// The same; throws ConvertError for anything else.
int StrToInt(const QString& text);

}  // namespace viewer
