#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

namespace common {

// The error of a text that should have been a whole number. Where a form
// lets it escape a handler, the application object shows it to the user.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString& text);
};

// A decimal integer with an optional sign, nothing else around it.
std::optional<int> TryStrToInt(const QString& text);
// The same; throws ConvertError for anything else.
int StrToInt(const QString& text);

}  // namespace common
