/*
 * Looks up numbered texts in an ini file and puts them onto Qt controls. Each LangItem factory
 * pairs a number with a function that sets one property of one control; LoadLanguage then fetches
 * every text and runs these functions in list order. The functions hold plain pointers, so the
 * controls must still exist when LoadLanguage runs.
 */
#include "common/LangFile.h"

#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace common {

std::filesystem::path LangFile::defaultPath()
{
    return platform::programFile(platform::programName() + "_Lang.ini");
}

LangFile::LangFile() : LangFile(defaultPath()) {}

LangFile::LangFile(const std::filesystem::path& path)
    : m_ini(std::make_unique<platform::IniFile>(path))
{
}

// Defined here because the header only declares IniFile, and unique_ptr needs the complete type to
// delete it.
LangFile::~LangFile() = default;

QString LangFile::GetLangString(int number) const
{
    // The language name is itself the section to search; without an entry the English section is
    // used.
    const std::string language = m_ini->readString("Main", "Current Language", "English");
    const std::string text = m_ini->readString(language, "string" + std::to_string(number), "");
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

LangItem LangItem::caption(QWidget* form, int number)
{
    return {number, [form](const QString& t) { form->setWindowTitle(t); }};
}

LangItem LangItem::text(QLabel* label, int number)
{
    return {number, [label](const QString& t) {
                // Set before the text, so Qt never guesses from the content that it is rich text.
                label->setTextFormat(Qt::PlainText);
                label->setText(t);
            }};
}

LangItem LangItem::text(QAbstractButton* button, int number)
{
    return {number, [button](const QString& t) { button->setText(t); }};
}

LangItem LangItem::text(QAction* action, int number)
{
    return {number, [action](const QString& t) { action->setText(t); }};
}

LangItem LangItem::text(QMenu* menu, int number)
{
    return {number, [menu](const QString& t) { menu->setTitle(t); }};
}

LangItem LangItem::hint(QAction* action, int number)
{
    return {number, [action](const QString& t) { action->setToolTip(t); }};
}

LangItem LangItem::hint(QWidget* widget, int number)
{
    return {number, [widget](const QString& t) { widget->setToolTip(t); }};
}

LangItem LangItem::column(QTreeWidget* list, int column, int number)
{
    return {number, [list, column](const QString& t) { list->headerItem()->setText(column, t); }};
}

LangItem LangItem::comboItem(QComboBox* combo, int index, int number)
{
    return {number, [combo, index](const QString& t) {
                // Adds empty entries until the index exists, so items may come in any order: index
                // 2 on an empty combo adds three entries and names the last.
                while (combo->count() <= index)
                    combo->addItem(QString());
                combo->setItemText(index, t);
            }};
}

LangItem LangItem::tab(QTabWidget* tabs, int index, int number)
{
    return {number, [tabs, index](const QString& t) { tabs->setTabText(index, t); }};
}

void LoadLanguage(const LangFile& lang, std::initializer_list<LangItem> items)
{
    for (const LangItem& item : items)
        item.apply(lang.GetLangString(item.number));
}

}  // namespace common
