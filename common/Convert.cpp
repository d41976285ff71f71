/*
 * Converts text to int with a strict character check followed by Qt's range-checked conversion;
 * StrToInt turns the empty result of TryStrToInt into an exception.
 */
#include "common/Convert.h"

namespace common {

ConvertError::ConvertError(const QString& text)
    : std::runtime_error(("'" + text + "' is not a valid integer value").toStdString())
{
}

std::optional<int> TryStrToInt(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (text[0] == u'+' || text[0] == u'-')
        i = 1;
    if (i == text.size())
        return std::nullopt;
    // Refuses surrounding spaces, which toInt alone would accept.
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < u'0' || text[j] > u'9')
            return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Digits that overflow int, such as 2147483648, end here.
    if (!ok)
        return std::nullopt;
    return value;
}

int StrToInt(const QString& text)
{
    if (auto value = TryStrToInt(text))
        return *value;
    throw ConvertError(text);
}

}  // namespace common
