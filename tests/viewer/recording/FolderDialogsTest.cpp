/*
 * Drives the folder dialogs and widgets against real directories in a temporary folder and
 * compares their captions with the shipped language file. The fixture copies that file into a
 * program folder and points KESTRO_PROGRAM_DIR at it, which must happen before a dialog is built.
 * Modal dialogs are answered by a callback queued in ScriptedInteraction before the click or call
 * that opens them.
 */
#include <cstdlib>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <gtest/gtest.h>

#include "common/LangFile.h"
#include "platform/FolderWidgets.h"
#include "platform/Paths.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempDir.h"
#include "viewer/recording/TdlgSelectDir.h"
#include "viewer/recording/TfrmWarnDivX.h"

using namespace viewer::recording;
using testsupport::ScriptedInteraction;

namespace {

// A program folder holding the language file that ships with the viewer.
class ShippedLanguage : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "program");
        // The copy is named after the running program, here the test binary, because
        // platform::programName() supplies the first part of the file name.
        std::filesystem::copy_file(std::filesystem::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini",
                                   dir / "program" / (platform::programName() + "_Lang.ini"));
        setenv("KESTRO_PROGRAM_DIR", (dir / "program").c_str(), 1);
        std::filesystem::create_directories(dir / "rec");
    }
    // The variable belongs to the whole process and would otherwise still point at this test's
    // folder in the next one.
    void TearDown() override { unsetenv("KESTRO_PROGRAM_DIR"); }

    QString folder(const char* name = "rec") const
    {
        return QString::fromStdString((dir / name).string());
    }

    // Opens the New prompt and answers it with `name` (nothing: Cancel).
    void createFolder(TdlgSelectDir& dialog, std::optional<QString> name)
    {
        ScriptedInteraction script;
        testsupport::ScopedInteraction scope(&script);
        script.modal([&](QDialog* prompt) {
            auto* create = qobject_cast<TdlgCreateFolder*>(prompt);
            ASSERT_NE(create, nullptr);
            // The prompt shows the same folder text as the dialog beneath it, so the user sees
            // where the new folder will go.
            EXPECT_EQ(create->labDir->text(), dialog.labDir->text());
            if (!name)
                return prompt->reject();
            create->editDir->setText(*name);
            create->btnOk->click();
        });
        dialog.btnNew->click();
    }

    testsupport::TempDir dir;
    // Read straight from the source tree and not from the copy, so the expected texts do not
    // depend on the environment variable.
    const common::LangFile lang{std::filesystem::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini"};
};

TEST_F(ShippedLanguage, SelectDirStartsAtTheRecordFolderAndReturnsItUnchanged)
{
    TdlgSelectDir dialog(nullptr, dir / "rec");
    EXPECT_EQ(dialog.Directory(), dir / "rec");
    EXPECT_EQ(dialog.windowTitle(), lang.GetLangString(11));
    EXPECT_EQ(dialog.btnNew->text(), lang.GetLangString(362));
    EXPECT_EQ(dialog.DriveComboBox->itemText(0), "/");
    EXPECT_EQ(dialog.DriveComboBox->currentText(), platform::DriveComboBox::driveOf(folder()));

    ScriptedInteraction script;
    testsupport::ScopedInteraction scope(&script);
    // Presses OK without touching the tree, so the start folder must come back as it was given.
    script.modal([](QDialog* shown) { qobject_cast<TdlgSelectDir*>(shown)->btnOk->click(); });
    EXPECT_EQ(platform::interaction().execModal(&dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.Directory(), dir / "rec");
}

TEST_F(ShippedLanguage, NewMakesOneLevelAndSelectsIt)
{
    TdlgSelectDir dialog(nullptr, dir / "rec");
    createFolder(dialog, "2024 March");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "rec" / "2024 March"));
    EXPECT_EQ(dialog.Directory(), dir / "rec" / "2024 March");

    // An existing name selects that folder.
    std::filesystem::create_directories(dir / "rec" / "old");
    // The first call left "2024 March" selected. Without going back to rec, "old" would be looked
    // for inside that folder.
    dialog.DirectoryListBox->setDirectory(folder());
    createFolder(dialog, "old");
    EXPECT_EQ(dialog.Directory(), dir / "rec" / "old");
}

TEST_F(ShippedLanguage, NewWithNothingToMakeLeavesTheDialogAsItWas)
{
    TdlgSelectDir dialog(nullptr, dir / "rec");
    // A plain file whose name is tried below: a folder of the same name cannot be made, and the
    // file must not be selected as one.
    dir.write("rec/file", "x");
    // Cancel, an empty name, a name with a slash and the name of a file. One dialog serves all
    // four, so a change left by one would show in the next.
    for (const std::optional<QString>& name :
         {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>("a/b"),
          std::optional<QString>("file")}) {
        createFolder(dialog, name);
        EXPECT_EQ(dialog.Directory(), dir / "rec");
    }
    // "a/b" must be refused as a whole, without making "a" on the way.
    EXPECT_FALSE(std::filesystem::exists(dir / "rec" / "a"));
}

TEST_F(ShippedLanguage, TheFolderLabelIsShortenedWhenItDoesNotFit)
{
    std::filesystem::path deep = dir / "rec";
    // Eight names of 27 characters give a path of more than 200, far too long for 150 pixels.
    for (int i = 0; i < 8; ++i)
        deep /= "a-rather-long-folder-name-" + std::to_string(i);
    std::filesystem::create_directories(deep);
    TdlgSelectDir dialog(nullptr, deep);
    dialog.labDir->resize(150, dialog.labDir->height());
    // path() keeps the full folder while text() holds the shortened form, so code that needs the
    // folder must use path().
    EXPECT_EQ(dialog.labDir->path(), QString::fromStdString(deep.string()));
    EXPECT_NE(dialog.labDir->text(), dialog.labDir->path());
    // U+2026 is the ellipsis character that marks the part left out.
    EXPECT_TRUE(dialog.labDir->text().contains(QChar(0x2026)));
    EXPECT_LE(dialog.labDir->fontMetrics().horizontalAdvance(dialog.labDir->text()), 150);
}

TEST_F(ShippedLanguage, TheTreeShowsParentsAndSubfoldersAndOpensAnActivatedOne)
{
    // Made in the order b, a, so that finding "a" first below shows that the tree sorts its
    // entries.
    std::filesystem::create_directories(dir / "rec" / "b");
    std::filesystem::create_directories(dir / "rec" / "a");
    platform::DirectoryListBox tree(nullptr);
    ASSERT_TRUE(tree.setDirectory(folder()));
    // A missing folder is refused and the tree stays on rec, as the next checks show.
    EXPECT_FALSE(tree.setDirectory(folder("nowhere")));
    QTreeWidgetItem* current = tree.currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), "rec");
    ASSERT_EQ(current->childCount(), 2);
    EXPECT_EQ(current->child(0)->text(0), "a");
    // Child 1 is "b". Emitting the signal stands in for a double click or Enter on that item.
    emit tree.itemActivated(current->child(1), 0);
    EXPECT_EQ(tree.directory(), folder() + "/b");
    // The top item is fetched again here instead of being kept from before, because the tree has
    // moved to another folder in between.
    emit tree.itemActivated(tree.topLevelItem(0), 0);
    EXPECT_EQ(tree.directory(), "/");
}

TEST_F(ShippedLanguage, TheDriveListHoldsTheMountedVolumesRootFirst)
{
    platform::DriveComboBox drives(nullptr);
    ASSERT_GT(drives.count(), 0);
    EXPECT_EQ(drives.itemText(0), "/");
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Volumes that are not ready are passed over, so the list is not required to hold them.
        if (volume.isValid() && volume.isReady()) {
            EXPECT_GE(drives.findText(volume.rootPath()), 0) << volume.rootPath().toStdString();
        }
    }
}

TEST_F(ShippedLanguage, CreateFolderAndWarningTakeTheirTextsFromTheLanguageFile)
{
    TdlgSelectDir dialog(nullptr, dir / "rec");
    // Declared after its parent and so destroyed before it. In the other order Qt's parent would
    // delete an object that lives on the stack.
    TdlgCreateFolder create(&dialog);
    EXPECT_EQ(create.windowTitle(), lang.GetLangString(1));
    EXPECT_EQ(create.labCurrentFolder->text(), lang.GetLangString(2));
    EXPECT_EQ(create.labName->text(), lang.GetLangString(3));
    // Building the child dialog must not change the texts of the dialog that owns it.
    EXPECT_EQ(dialog.windowTitle(), lang.GetLangString(11));

    TfrmWarnDivX warning(nullptr);
    EXPECT_EQ(warning.windowTitle(), lang.GetLangString(387));
    EXPECT_EQ(warning.labNoDivX->text(), lang.GetLangString(388));
    EXPECT_EQ(warning.HTMLabDownLoad->textFormat(), Qt::RichText);
    EXPECT_EQ(warning.HTMLabDownLoad->text(), lang.GetLangString(389));
    EXPECT_FALSE(warning.HTMLabDownLoad->text().contains('\n'));
    EXPECT_TRUE(warning.HTMLabDownLoad->text().contains("libavcodec"));
}

}  // namespace
