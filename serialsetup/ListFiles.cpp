/*
 * Supplies the entries of two selection lists, each from a text file or, when that cannot be read,
 * from built-in names. readListFile() loads the bytes and listEntries() splits them. An empty
 * optional from the former is what selects the fallback.
 */
#include "serialsetup/ListFiles.h"

#include <fstream>
#include <iterator>

#include "common/CategoryList.h"
#include "platform/Latin1.h"
#include "platform/Paths.h"

namespace serialsetup {

std::optional<QStringList> readListFile(const std::filesystem::path& file)
{
    std::error_code error;
    // With the error argument a failed lookup throws nothing and counts as a missing file.
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return listEntries(bytes);
}

QStringList listEntries(std::string_view bytes)
{
    const QString text = QString::fromStdString(platform::textFileToUtf8(bytes));

    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        lines << text.mid(start, end - start);
        // CR LF counts as one line end: "a\r\n\r\nb" gives "a", "" and "b".
        if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

QStringList builtInInfoServers()
{
    return {QString(), QStringLiteral("USA Server"), QStringLiteral("Taiwan Server")};
}

QStringList infoServerEntries(const std::filesystem::path& folder)
{
    // This tests the optional, not the list: a readable file without entries still keeps the
    // built-in names out.
    if (auto lines = readListFile(platform::resolveUnder(folder, "Data\\InfoServer.txt")))
        return *lines;
    return builtInInfoServers();
}

QStringList categoryEntries(const std::filesystem::path& folder)
{
    if (auto lines = readListFile(platform::resolveUnder(folder, "Category.dat")))
        return *lines;
    return common::CategoryNames();
}

}  // namespace serialsetup
