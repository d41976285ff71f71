/*
 * Declares the split dialog with its widgets and handlers open to callers, while the busy flag,
 * the last result and the language strings can only be read from outside.
 */
#pragma once

#include <filesystem>

#include <QDialog>
#include <QString>

#include "common/LangFile.h"
#include "viewer/recording/FileSplitter.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace viewer::recording {

// Picks an image data file, a number of parts and a save folder, and cuts
// the file with FileSplitter.
class TFrmFilesplit : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TFrmFilesplit)
public:
    // Dialogs start in `recordFolder`.
    TFrmFilesplit(QWidget* owner, std::filesystem::path recordFolder);

    // Takes effect at the next click on Open or Select, as both read the folder then; paths
    // already chosen stay.
    void SetRecordFolder(std::filesystem::path folder) { RecordFolder_ = std::move(folder); }

    void FormShow();
    void BtOpenClick();
    void BtSelectClick();
    void BtSplitClick();
    void BtCancelClick();

    QString GetLangString(int number) const { return LangFile_.GetLangString(number); }
    bool Busy() const { return Busy_; }
    // What the last split wrote.
    const SplitResult& LastSplit() const { return LastSplit_; }

    QString SourceName;
    QString SourceExt;
    // Zero until a file is opened, and again when the opened file's size cannot be had.
    float SizeKB = 0;
    int PartCount = 0;
    // Worked out from SizeKB and PartCount at each split; Split itself gets the count, not this
    // value.
    float BytesPerPart = 0;

    QLabel* Label1;
    QLineEdit* eAvipath;
    QPushButton* BtOpen;
    QLabel* Label3;
    QLineEdit* eSize;
    QLabel* Label4;
    QLabel* Label2;
    QLineEdit* eFilecount;
    QLabel* Label5;
    QLineEdit* eSavepath;
    QPushButton* BtSelect;
    QPushButton* BtSplit;
    QPushButton* BtCancel;
    QProgressBar* ProgressBar1;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::filesystem::path RecordFolder_;
    SplitResult LastSplit_;
    // True only while BtSplitClick is inside Split.
    bool Busy_ = false;
    common::LangFile LangFile_;
};

}  // namespace viewer::recording
