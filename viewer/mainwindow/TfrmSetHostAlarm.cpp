/*
 * Edits two shared settings, AlarmSoundFile and AlarmPlayTime, through one dialog. AlarmPlayTime
 * carries three meanings in one number: 0 is shown as Disable, RepeatPlayTime as Repeat, and other
 * values as seconds in the edit. The constructor turns the number into widget states and
 * btnOkClick turns them back. In between, editWavTimeChange already writes typed seconds to
 * AlarmPlayTime, and Cancel does not take them back, whereas the file name is stored on OK alone.
 */
#include "viewer/mainwindow/TfrmSetHostAlarm.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/Convert.h"
#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/WavePlayer.h"
#include "viewer/link/Globals.h"

namespace viewer::mainwindow {

using link::AlarmPlayTime;
using link::AlarmSoundFile;

TfrmSetHostAlarm::TfrmSetHostAlarm(QWidget* owner, platform::WavePlayer& player) : QDialog(owner), Player_(player)
{
    setObjectName("frmSetHostAlarm");
    setWindowTitle("Host Alarm Setting");
    resize(415, 148);
    labFileName = new QLabel("File Name : ", this);
    editWavFile = new QLineEdit(this);
    editWavFile->setObjectName("editWavFile");
    btnTestSound = new QPushButton("Test", this);
    btnTestSound->setObjectName("btnTestSound");
    btnBrowse = new QPushButton("Browse", this);
    btnBrowse->setObjectName("btnBrowse");
    labPlayTime = new QLabel("Play Time", this);
    // This text stays only when the stored time is RepeatPlayTime; unticking Repeat then offers 60
    // seconds instead of 10000000.
    editWavTime = new QLineEdit("60", this);
    editWavTime->setObjectName("editWavTime");
    labSec = new QLabel("Sec.", this);
    cbDisable = new QCheckBox("Disable", this);
    cbDisable->setObjectName("cbDisable");
    cbRepeat = new QCheckBox("Repeat", this);
    cbRepeat->setObjectName("cbRepeat");
    btnOk = new QPushButton("OK", this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(labFileName, 0, 0);
    grid->addWidget(editWavFile, 0, 1, 1, 3);
    grid->addWidget(btnTestSound, 0, 4);
    grid->addWidget(btnBrowse, 0, 5);
    grid->addWidget(labPlayTime, 1, 0);
    grid->addWidget(editWavTime, 1, 1);
    grid->addWidget(labSec, 1, 2);
    grid->addWidget(cbDisable, 1, 3);
    grid->addWidget(cbRepeat, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 6);
    labFileName->setBuddy(editWavFile);
    labPlayTime->setBuddy(editWavTime);

    connect(btnBrowse, &QPushButton::clicked, this, platform::guarded([this] { btnBrowseClick(); }));
    connect(btnTestSound, &QPushButton::clicked, this, platform::guarded([this] { btnTestSoundClick(); }));
    connect(btnOk, &QPushButton::clicked, this, platform::guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked signal comes from the user's clicks and not from setChecked, which is why the
    // constructor calls both handlers itself after ticking a box.
    connect(cbDisable, &QCheckBox::clicked, this, [this] { cbDisableClick(); });
    connect(cbRepeat, &QCheckBox::clicked, this, [this] { cbRepeatClick(); });

    // A stored 0 ticks Disable, and the handler greys out the edit and Repeat. The edit still
    // receives the text "0" further down.
    if (AlarmPlayTime == 0) {
        cbDisable->setChecked(true);
        cbDisableClick();
    }
    // At most one of the two boxes starts ticked, since the play time cannot be 0 and
    // RepeatPlayTime at once.
    if (AlarmPlayTime == RepeatPlayTime) {
        cbDisable->setEnabled(false);
        editWavTime->setEnabled(false);
        cbRepeat->setChecked(true);
        cbRepeatClick();
    }
    if (AlarmPlayTime != RepeatPlayTime)
        editWavTime->setText(QString::number(AlarmPlayTime));
    // Connected after the first text, so that showing the stored value
    // stores nothing.
    connect(editWavTime, &QLineEdit::textChanged, this, [this] { editWavTimeChange(); });
    editWavFile->setText(AlarmSoundFile);

    common::LoadLanguage(LangFile_, {common::LangItem::caption(this, 225), common::LangItem::text(labFileName, 226),
                                     common::LangItem::text(labSec, 227), common::LangItem::text(labPlayTime, 228),
                                     common::LangItem::text(cbDisable, 229), common::LangItem::text(cbRepeat, 230),
                                     common::LangItem::text(btnTestSound, 231), common::LangItem::text(btnBrowse, 232),
                                     common::LangItem::text(btnOk, 360), common::LangItem::text(btnCancel, 361)});
}

void TfrmSetHostAlarm::btnBrowseClick()
{
    // The file dialog opens in the folder of the current file. Without a choice there is no value,
    // and the edit keeps its text.
    const auto file = platform::interaction().openFile(this, QString(), QFileInfo(editWavFile->text()).path(),
                                                       "Wave Files (*.wav);;All Files (*.*)");
    if (file)
        editWavFile->setText(*file);
}

void TfrmSetHostAlarm::btnTestSoundClick()
{
    // Keeps the button from being pressed again until playToEnd has returned.
    btnTestSound->setEnabled(false);
    Player_.playToEnd(editWavFile->text());
    btnTestSound->setEnabled(true);
}

// Runs on every change of the text, so typing 15 stores 1 first and then 15. Text that is no
// number, or a negative one, empties the edit and leaves AlarmPlayTime at the last value stored.
void TfrmSetHostAlarm::editWavTimeChange()
{
    const std::optional<int> seconds = common::TryStrToInt(editWavTime->text());
    if (!seconds || *seconds < 0) {
        // Clearing the edit comes back here with an empty text, which
        // clears nothing more.
        if (!editWavTime->text().isEmpty())
            editWavTime->clear();
        return;
    }
    AlarmPlayTime = *seconds;
}

// Only switches what can be edited; the play time becomes 0 when OK is clicked. Unticking gives
// back both the edit and Repeat.
void TfrmSetHostAlarm::cbDisableClick()
{
    const bool on = cbDisable->isChecked();
    editWavTime->setEnabled(!on);
    cbRepeat->setEnabled(!on);
}

// Mirrors cbDisableClick. Each handler sets the edit from its own box alone, which works because a
// ticked box disables the other one, so the user cannot tick both.
void TfrmSetHostAlarm::cbRepeatClick()
{
    const bool on = cbRepeat->isChecked();
    editWavTime->setEnabled(!on);
    cbDisable->setEnabled(!on);
}

void TfrmSetHostAlarm::btnOkClick()
{
    AlarmSoundFile = editWavFile->text();
    // The boxes come before the edit, whose text may still hold seconds while it is greyed out:
    // with "60" in it and Disable ticked, 0 is stored.
    if (cbDisable->isChecked()) {
        AlarmPlayTime = 0;
    } else if (cbRepeat->isChecked()) {
        AlarmPlayTime = RepeatPlayTime;
    } else {
        // An emptied edit keeps the last play time it stored; the user is
        // told, and the dialog closes all the same.
        const std::optional<int> seconds = common::TryStrToInt(editWavTime->text());
        // Needed although typing stores the seconds already: the initial "60" was set before
        // textChanged was connected, so after Repeat is unticked it reaches AlarmPlayTime only
        // here.
        if (seconds)
            AlarmPlayTime = *seconds;
        else
            platform::interaction().showMessage(
                this, QString("'%1' is not a valid integer value").arg(editWavTime->text()));
    }
    accept();
}

}  // namespace viewer::mainwindow
