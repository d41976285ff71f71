/*
 * Lets the user choose a serial port and runs the search for the rate at which the camera answers,
 * leaving the outcome in the dialog result. The search runs inside the OK handler, and window
 * events can still arrive while a probe waits. For that reason m_detecting marks a running search,
 * and the ways of leaving the dialog then just set CancelRequested, which the search polls. A port
 * error keeps the dialog open for another try; the other outcomes close it.
 */
#include "serialsetup/TdlgComSetup.h"

#include <algorithm>
#include <cstdio>

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/ComPort.h"
#include "platform/PumpedWait.h"
#include "platform/Widgets.h"
#include "serialsetup/FieldLabels.h"
#include "serialsetup/RateSearch.h"
#include "serialsetup/SerialLink.h"
#include "serialsetup/StringTable.h"

namespace serialsetup {

TdlgComSetup::TdlgComSetup(QWidget* owner, platform::ComPort& port, const QStringList& named)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_port(port)
{
    setObjectName(QStringLiteral("dlgComSetup"));
    setWindowTitle(LoadStr(1100));

    labelPort = new QLabel(LoadStr(1101), this);
    labelPort->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbComNumber = new QComboBox(this);
    cbComNumber->setObjectName(QStringLiteral("cbComNumber"));
    // m_entries and the combo box run in parallel: item n of the list shows m_entries[n].
    // selectedDevice() relies on this, so the box must not be sorted or filled from elsewhere.
    m_entries = serialPortEntries(named);
    for (const PortEntry& entry : m_entries)
        cbComNumber->addItem(entry.text);
    cbComNumber->installEventFilter(this);

    labelError = new QLabel(this);
    labelError->setObjectName(QStringLiteral("labelError"));
    labelError->setAlignment(Qt::AlignCenter);
    labelError->setTextFormat(Qt::PlainText);
    QPalette red = labelError->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    labelError->setPalette(red);
    QFont small = labelError->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    labelError->setFont(small);
    // The dialog keeps one width while the progress texts change.
    const QString widestProgress = LoadStr(1102) + QStringLiteral("115200") + LoadStr(1103);
    // Measured with the reduced font that the label really uses, and with a six-digit rate as the
    // longest number.
    labelError->setMinimumWidth(QFontMetrics(small).horizontalAdvance(widestProgress));

    bOk = new QPushButton(LoadStr(1000), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setDefault(true);
    bCancel = new QPushButton(LoadStr(1001), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    // Without auto-default, Cancel does not take over the default role when it gets the focus, so
    // Return still triggers OK.
    bCancel->setAutoDefault(false);
    connect(bOk, &QPushButton::clicked, this, platform::guarded([this] { bOkClick(); }));
    connect(bCancel, &QPushButton::clicked, this, platform::guarded([this] { bCancelClick(); }));

    auto* grid = new QGridLayout;
    grid->addWidget(labelPort, 0, 0);
    grid->addWidget(cbComNumber, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(labelError);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    platform::keepTitleShown(this);
}

void TdlgComSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TdlgComSetup::FormShow()
{
    // Showing the dialog again starts afresh: the first port is chosen, or none (-1) when the list
    // is empty, and a cancel request left from the previous showing is dropped. Otherwise that old
    // request would stop the next search.
    cbComNumber->setCurrentIndex(m_entries.empty() ? -1 : 0);
    CancelRequested = false;
    setWindowTitle(LoadStr(1100));
    labelPort->setText(LoadStr(1101));
    TieLabel(labelPort, {cbComNumber});
    bOk->setText(LoadStr(1000));
    bCancel->setText(LoadStr(1001));
}

// Gives an empty string when nothing is selected; the index is tested for -1 before the cast to
// size_t would turn it into a huge number.
QString TdlgComSetup::selectedDevice() const
{
    const int index = cbComNumber->currentIndex();
    return index >= 0 && size_t(index) < m_entries.size() ? m_entries[size_t(index)].device : QString();
}

void TdlgComSetup::endProgram()
{
    // Cleared before the dialog closes, since reject() and closeEvent() would otherwise still
    // treat a request to leave as a cancel of the search.
    m_detecting = false;
    platform::requestTerminate();
    done(QDialog::Rejected);
}

void TdlgComSetup::bOkClick()
{
    // A second click that arrives while the search waits must not start another search on the same
    // port.
    if (m_detecting)
        return;
    bCancel->setText(LoadStr(1001));
    labelError->clear();
    labelError->setToolTip(QString());
    m_detecting = true;
    try {
        // A port still open from earlier use is closed before the frame format is set to 8 data
        // bits, no parity and 1 stop bit.
        if (m_port.isOpen())
            m_port.close();
        bOk->setEnabled(false);
        m_port.setDataBits(8);
        m_port.setParity(platform::ComPort::Parity::None);
        m_port.setStopBits(1);
        // The list may change while a probe waits: each rate opens the port
        // chosen at that moment.
        const RateSearchEnd end = SearchCameraRate(
            m_port, {[this] { return selectedDevice(); },
                     [this](int baud) { labelError->setText(LoadStr(1102) + QString::number(baud) + LoadStr(1103)); },
                     [this] { return CancelRequested; }});
        // The four ends listed here all return, so the code after the try block is reached by way
        // of a caught port error.
        switch (end) {
        case RateSearchEnd::Found:
            m_detecting = false;
            done(QDialog::Accepted);
            return;
        // Closes as rejected without requesting termination again, unlike the two cases below.
        case RateSearchEnd::Terminating:
            m_detecting = false;
            done(QDialog::Rejected);
            return;
        case RateSearchEnd::NoAnswer:
            // Ending silently would leave a user with no idea why the
            // program went away.
            m_noRateAnswered = true;
            std::fprintf(stderr, "Kestro3_Setup_E: no camera answered on %s at any rate from %d down to %d baud\n",
                         qPrintable(m_port.device()), BaudRateTable[kFirstProbedRate], BaudRateTable[0]);
            endProgram();
            return;
        // Ends the program as NoAnswer does, but leaves m_noRateAnswered false, so the owner can
        // tell a cancel from a silent camera.
        case RateSearchEnd::Cancelled:
            endProgram();
            return;
        }
    } catch (const platform::ComPortError& e) {
        // The label keeps its short text; the reason (a missing device, a
        // user outside the group that may use serial ports) is one hover away.
        labelError->setText(QString::fromUtf8("錯誤!"));
        labelError->setToolTip(QString::fromUtf8(e.what()));
        m_port.close();
        // Zero equals QDialog::Rejected. The dialog stays open, and with OK enabled again the user
        // can pick another port and retry.
        setResult(0);
        bOk->setEnabled(true);
        bCancel->setEnabled(true);
    }
    m_detecting = false;
}

void TdlgComSetup::bCancelClick()
{
    CancelRequested = true;
    // During a search the flag is seen once the probe at the current rate
    // has failed.
    if (!m_detecting)
        QDialog::reject();
}

// Escape arrives here too. During a search it becomes a cancel request, because closing now would
// hide the dialog under the still running bOkClick().
void TdlgComSetup::reject()
{
    if (m_detecting) {
        CancelRequested = true;
        return;
    }
    QDialog::reject();
}

void TdlgComSetup::closeEvent(QCloseEvent* event)
{
    if (m_detecting) {
        CancelRequested = true;
        // Ignoring the event keeps the window open until the search has seen the flag and
        // bOkClick() closes the dialog itself.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TdlgComSetup::eventFilter(QObject* watched, QEvent* event)
{
    // The port comes from the list only: typed characters are swallowed,
    // while Return still reaches the default button.
    if (watched == cbComNumber && event->type() == QEvent::KeyPress) {
        // Typing "3" gives printable text and is swallowed, as is a space. Arrow keys carry no
        // text and Return carries a control character, so both pass on.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text.at(0).isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace serialsetup
