#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>

#include <QString>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace platform {
class IniFile;
}

namespace common {

// The viewer's language file: one section per language, the current one
// named by [Main] "Current Language", each text under "string<number>".
// A form reads the whole file when it is built and keeps that copy for its
// life, so a change on disk reaches only forms built afterwards.
class LangFile {
public:
    // The file beside the program: <program>_Lang.ini.
    LangFile();
    explicit LangFile(const std::filesystem::path& path);
    ~LangFile();
    LangFile(const LangFile&) = delete;
    LangFile& operator=(const LangFile&) = delete;

    // The text of `number` in the current language; empty when the file,
    // the section or the key is missing.
    QString GetLangString(int number) const;

    static std::filesystem::path defaultPath();

private:
    std::unique_ptr<platform::IniFile> m_ini;
};

// One control's text: where it goes and which number it takes.
struct LangItem {
    int number;
    std::function<void(const QString&)> apply;

    static LangItem caption(QWidget* form, int number);
    static LangItem text(QLabel* label, int number);
    static LangItem text(QAbstractButton* button, int number);
    static LangItem text(QAction* action, int number);
    static LangItem text(QMenu* menu, int number);
    static LangItem hint(QAction* action, int number);
    static LangItem hint(QWidget* widget, int number);
    static LangItem column(QTreeWidget* list, int column, int number);
    static LangItem comboItem(QComboBox* combo, int index, int number);
    static LangItem tab(QTabWidget* tabs, int index, int number);
};

// Puts each item's text onto its control, the empty text included. Texts are
// plain text: labels never interpret them as markup.
void LoadLanguage(const LangFile& lang, std::initializer_list<LangItem> items);

}  // namespace common
