/*
 * Asks for a new camera's address and port and accepts only when both pass the checks. InputValid
 * carries the verdict: editIPExit sets it to true and checks the address, then btnOkClick adds the
 * port and duplicate checks, which can only turn it to false. Keys typed in the port edit go
 * through eventFilter, which has editPortKeyPress judge each character. After acceptance the two
 * edits still hold the values for the caller.
 */
#include "viewer/mainwindow/TformAddSite.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "platform/Application.h"
#include "platform/Interaction.h"
#include "platform/Widgets.h"
#include "common/Convert.h"
#include "viewer/link/CameraEndpoint.h"
#include "viewer/link/HostNames.h"

namespace viewer::mainwindow {

TformAddSite::TformAddSite(QWidget* owner) : QDialog(owner)
{
    setObjectName("formAddSite");
    setWindowTitle("Add a New Camera Site");
    labCameraIPAddress = new QLabel("Camera IP Address : ", this);
    editIP = new QLineEdit(this);
    editIP->setObjectName("editIP");
    Label4 = new QLabel(":", this);
    LabPort = new QLabel("Port", this);
    editPort = new QLineEdit("80", this);
    editPort->setObjectName("editPort");
    // Four characters limit what the user types; a port the caller puts in
    // is shown whole, so a longer one meets the port check rather than
    // being cut to another port.
    editPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,4}")), editPort));
    labEx = new QLabel("Ex: 192.168.0.100", this);
    labPortShould = new QLabel("Port should be 80 or 1000-2000", this);
    btnOk = new QPushButton("OK", this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(labCameraIPAddress, 0, 0);
    grid->addWidget(LabPort, 0, 2);
    grid->addWidget(editIP, 1, 0);
    grid->addWidget(Label4, 1, 1);
    grid->addWidget(editPort, 1, 2);
    grid->addWidget(labEx, 2, 0, 1, 3);
    grid->addWidget(labPortShould, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    // The layout fixes the dialog's size, so longer label texts widen the window.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    labCameraIPAddress->setBuddy(editIP);
    LabPort->setBuddy(editPort);

    platform::onExit(editIP, [this] { editIPExit(); });
    // The validator limits only the length and takes any character; this filter is what turns away
    // typed characters that are not digits.
    editPort->installEventFilter(this);
    connect(btnOk, &QPushButton::clicked, this, platform::guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    common::LoadLanguage(LangFile_, {common::LangItem::caption(this, 24), common::LangItem::text(labCameraIPAddress, 25),
                             common::LangItem::text(LabPort, 26), common::LangItem::text(labEx, 27),
                             common::LangItem::text(labPortShould, 28), common::LangItem::text(btnOk, 360),
                             common::LangItem::text(btnCancel, 361)});
    platform::keepTitleShown(this);
}

// Returning true swallows the key, so the edit never sees it. Everything else goes on to QDialog.
bool TformAddSite::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editPort && event->type() == QEvent::KeyPress) {
        // Keys that type nothing (arrows, Delete) and the dialog's own keys
        // (Enter, Escape, Tab) are not characters here.
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        // Delete types 0x7F under X11: it edits, as Backspace does.
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
        // Return, Escape and Tab carry control characters as their text. Without these cases
        // editPortKeyPress would refuse them, and Enter in the port edit would no longer press OK.
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            break;
        default:
            if (!key->text().isEmpty()) {
                QChar typed = key->text()[0];
                // The character goes by reference and comes back null when refused: "5" stays and
                // reaches the edit, "a" becomes null and is dropped.
                editPortKeyPress(typed);
                if (typed.isNull())
                    return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TformAddSite::editPortKeyPress(QChar& Key)
{
    // Character 8 is backspace.
    if (Key != QChar(8) && (Key < u'0' || Key > u'9'))
        Key = QChar();
}

void TformAddSite::editIPExit()
{
    // Each check starts afresh; otherwise one refused address would keep OK from ever accepting.
    // This also means that the check must run before the others in btnOkClick, or it would wipe
    // out their refusals.
    InputValid = true;
    // Pasted addresses come with blanks around them.
    if (const QString trimmed = editIP->text().trimmed(); trimmed != editIP->text())
        editIP->setText(trimmed);
    // An empty address is no error here, so the user can leave the field blank without a message;
    // btnOkClick is where it is refused.
    if (editIP->text().isEmpty())
        return;
    // "192.168.0.100." is the fully qualified form of the same address.
    if (!link::ParseIpv4(link::HostNames::Clean(editIP->text()))) {
        InputValid = false;
        platform::interaction().messageBox(this, LangFile_.GetLangString(29),
                                           LangFile_.GetLangString(368));
        editIP->clear();
        editIP->setFocus();
    }
}

QString TformAddSite::AlreadyListedText() const
{
    // Falls back to English when the language file gives no text for this number.
    const QString text = LangFile_.GetLangString(AlreadyListedNumber);
    return text.isEmpty() ? QStringLiteral("This camera is in the bookmark list already.") : text;
}

void TformAddSite::btnOkClick()
{
    // Checks again on OK, which also resets InputValid after an earlier refusal.
    editIPExit();
    if (editIP->text().isEmpty()) {
        platform::interaction().showMessage(this, LangFile_.GetLangString(30));
        InputValid = false;
    }
    // An empty port is not a number: the conversion error goes to the
    // application's error display and the dialog stays open.
    const int port = common::StrToInt(editPort->text());
    // Both ends of the range are allowed: 1000 and 2000 pass, 999 and 2001 do not. A refused port
    // is replaced by 80, but InputValid turns false, so the user must press OK again to confirm
    // it.
    if (port != 80 && (port < 1000 || port > 2000)) {
        platform::interaction().showMessage(this, LangFile_.GetLangString(31));
        editPort->setText("80");
        editPort->setFocus();
        InputValid = false;
    }
    // The duplicate check is optional and runs last, so Exists is asked only about an address and
    // port that passed the checks above.
    if (InputValid && Exists && Exists(editIP->text(), editPort->text())) {
        platform::interaction().showMessage(this, AlreadyListedText());
        editIP->setFocus();
        InputValid = false;
    }
    // After a refusal the dialog stays open for another try.
    if (InputValid)
        accept();
}

}  // namespace viewer::mainwindow
