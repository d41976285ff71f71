/*
 * Moves the camera's settings between the form's controls and the device, one item row at a time.
 * TransferSettings picks the rows that suit the model and firmware and hands them in order to
 * TransferItem, which copies between the controls and ItemBuffer around one ReadItem or WriteItem.
 * IdentifyDevice has to come first, since the model number it stores decides which rows are
 * exchanged. CheckWriteFields judges the texts for an update, and AdvanceMACAddress prepares the
 * next address after one. The steps share their state through the form, which holds the buffer,
 * the last result, the progress text and the clock.
 */
#include "serialsetup/SettingsTransfer.h"

#include <span>
#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>

#include "common/InfoServerHosts.h"
#include "platform/Interaction.h"
#include "platform/LimitedEdit.h"
#include "serialsetup/SerialLink.h"
#include "serialsetup/StringTable.h"
#include "serialsetup/TformMain.h"
#include "serialsetup/UpDownEdit.h"

namespace serialsetup {

namespace {

constexpr uint8_t kVga = 0x40, kQvga = 0x41, kSqvga = 0x42;
constexpr uint8_t kMdHigh = 0x3C, kMdMid = 0x3D, kMdLow = 0x3E;
// These must equal the texts of entries 1 and 2 in cbInfoServerName: selectInfoServer picks those
// entries by position, but infoServerHost recognises them by text and would otherwise send the
// label itself as the host.
const QString kUsaServer = QStringLiteral("USA Server");
const QString kTaiwanServer = QStringLiteral("Taiwan Server");

using Span = std::span<uint8_t>;
using Edits4 = std::array<platform::LimitedEdit*, 4>;

// The checks before an update make these conversions total; a text that
// still holds no number raises the error that ends the command.
int numberOf(const QLineEdit* edit)
{
    const auto n = decimalNumber(edit->text());
    if (!n)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(edit->text()).toStdString());
    return *n;
}

void readOctets(const Edits4& edits, Span data)
{
    for (size_t i = 0; i < 4; ++i)
        edits[i]->setText(QString::number(data[i]));
}

void writeOctets(const Edits4& edits, Span data)
{
    // The mask keeps the low byte, so 300 would go out as 44. CheckWriteFields reports octets
    // outside 0 to 255.
    for (size_t i = 0; i < 4; ++i)
        data[i] = uint8_t(numberOf(edits[i]) & 0xFF);
}

void put(Span data, std::span<const uint8_t> bytes)
{
    // Copies no more than the shorter of the two holds. Bytes of the item beyond that keep the
    // zeros TransferItem put there.
    std::copy_n(bytes.begin(), std::min(bytes.size(), data.size()), data.begin());
}

void readNumber(UpDownEdit* ud, uint8_t byte)
{
    // The text is set last and straight from the byte, so the edit shows the camera's number
    // whatever position the arrows take. fillWrite later reads this text, not the position.
    ud->setPosition(byte);
    ud->edit()->setText(QString::number(byte));
}

// Checks one radio button of a group; a false value checks the other one
// that the group's rule names.
void check(QRadioButton* button)
{
    button->setChecked(true);
}

// Controls whose rows are text, mail address, flag or octets.
QLineEdit* textEdit(TformMain& f, int row)
{
    // A null result means the row is of another kind. applyRead and fillWrite both go through
    // these lookups, so a row added here is served in both directions.
    switch (row) {
    case kRowPublicPassword: return f.editPublicPW;
    case kRowSupervisorPassword: return f.editSupervisiorPW;
    case kRowPublisherName: return f.editPublishName;
    case kRowCameraName: return f.editCameraName;
    case kRowSmtpAccount: return f.editSMTPID;
    case kRowSmtpPassword: return f.editSMTPPW;
    case kRowSmtpServer: return f.editSMTPServer;
    case kRowMailSubject: return f.editMailSubject;
    case kRowPppoeLogin: return f.editPPPoEID;
    case kRowPppoePassword: return f.editPPPoEPW;
    default: return nullptr;
    }
}

QLineEdit* mailEdit(TformMain& f, int row)
{
    switch (row) {
    case kRowMailFrom: return f.editMailFrom;
    case kRowMailTo: return f.editMailTo;
    case kRowMailCc: return f.editMailCC;
    default: return nullptr;
    }
}

QCheckBox* flagBox(TformMain& f, int row)
{
    switch (row) {
    case kRowSendMail: return f.cbSendMailAfterTrigger;
    case kRowUseSmtpAuth: return f.cbUseSMTPAUTH;
    case kRowPppoeEnable: return f.cbEnablePPPoE;
    case kRowDhcpEnable: return f.cbEnableDHCP;
    case kRowTriggerInput0: return f.cbTI;
    case kRowMotionDetection: return f.cbMD;
    case kRowInformPc: return f.cbInformPC;
    default: return nullptr;
    }
}

const Edits4* octetRow(const TformMain& f, int row)
{
    switch (row) {
    case kRowDnsIp: return &f.editDNSIP;
    case kRowCameraIp: return &f.editCameraIP;
    case kRowSubnetMask: return &f.editSubmaskIP;
    case kRowGatewayIp: return &f.editGateWayIP;
    case kRowTriggerIp: return &f.editTriggerIP;
    default: return nullptr;
    }
}

UpDownEdit* numberArrows(TformMain& f, int row)
{
    switch (row) {
    case kRowImagesPerMail: return f.udSendMailNum;
    case kRowSecurityLag: return f.udSecurityLag;
    case kRowTriggerOutTime: return f.udTriggerOutTime;
    default: return nullptr;
    }
}

std::array<QLineEdit*, 4> scheduleEdits(const TformMain& f)
{
    // The order is that of the item's four bytes and of the limits in CheckWriteFields; change
    // them together.
    return {f.editSecurityStartHour, f.editSecurityStartMinute, f.editSecurityEndHour, f.editSecurityEndMinute};
}

void selectInfoServer(TformMain& f, const QString& host)
{
    const auto hosts = common::InfoServerHosts::defaults();
    QComboBox* list = f.cbInfoServerName;
    // Entry 0 stands for a host the list does not know. Entries 1 and 2 are shown under a label,
    // so they are matched by host; from entry 3 on the text is the host itself, and the last match
    // wins.
    int index = 0;
    if (host == hosts.host1) {
        index = 1;
    } else if (host == hosts.host2) {
        index = 2;
    } else {
        for (int i = 3; i < list->count(); ++i)
            if (list->itemText(i) == host)
                index = i;
    }
    // An index the list does not have clears the selection.
    list->setCurrentIndex(index < list->count() ? index : -1);
}

QString infoServerHost(const TformMain& f)
{
    const auto hosts = common::InfoServerHosts::defaults();
    const QString text = f.cbInfoServerName->currentText();
    if (text == kUsaServer)
        return hosts.host1;
    if (text == kTaiwanServer)
        return hosts.host2;
    return text;
}

void applyRead(TformMain& f, int row, Span d)
{
    // A row found by one of these lookups returns here and never reaches the switch below.
    if (const Edits4* edits = octetRow(f, row))
        return readOctets(*edits, d);
    if (QLineEdit* e = textEdit(f, row))
        return e->setText(decodeText(d));
    if (QLineEdit* e = mailEdit(f, row))
        return e->setText(decodeMail(d));
    // Any nonzero byte checks the box, and fillWrite sends a checked box as 1: a 5 read from the
    // camera goes back as 1.
    if (QCheckBox* box = flagBox(f, row))
        return box->setChecked(d[0] != 0);
    if (UpDownEdit* ud = numberArrows(f, row))
        return readNumber(ud, d[0]);
    switch (row) {
    case kRowFirmware:
        for (size_t i = 0; i < 4; ++i)
            f.editCameraFW[i]->setText(QString::number(d[i]));
        return;
    case kRowCameraPort: f.editCameraPort->setText(QString::number(decodeWord(d))); return;
    case kRowCategory: {
        const int index = decodeWord(d);
        // Kept even when the list has no such entry. With 10 entries and a camera holding 12, the
        // selection is cleared, yet the next update still writes 12.
        f.LastCategoryRead = index;
        f.cbCategory->setCurrentIndex(index < f.cbCategory->count() ? index : -1);
        return;
    }
    case kRowInfoServer: selectInfoServer(f, decodeText(d)); return;
    case kRowAttachedImageSize:
        // A byte that matches neither of the two tested values checks the last button, so one of
        // the group is always chosen; the sensitivity row works alike.
        check(d[0] == kVga ? f.rbVGAFormat : d[0] == kQvga ? f.rbQVGAFormat : f.rbSQVGAFormat);
        return;
    case kRowMotionSensitivity:
        check(d[0] == kMdHigh ? f.rbMDHigh : d[0] == kMdMid ? f.rbMDMid : f.rbMDLow);
        return;
    case kRowVideoChannel: f.VideoChannel = d[0]; return;
    case kRowSecuritySchedule: {
        const auto edits = scheduleEdits(f);
        for (size_t i = 0; i < 4; ++i)
            edits[i]->setText(decodeBcd(d[i]));
        return;
    }
    case kRowTriggerInputs: {
        const TriggerInputs inputs = decodeTriggerInputs(d);
        // FormReady is 0 while the eight rows of controls change one after another, then 1 again.
        // The enabling rule runs once afterwards, from runRule.
        f.FormReady = 0;
        for (size_t i = 0; i < 8; ++i) {
            check(inputs.closed[i] ? f.rbTIClose[i] : f.rbTIOpen[i]);
            f.cbTIEnabled[i]->setChecked(inputs.enabled[i]);
        }
        f.FormReady = 1;
        return;
    }
    case kRowMacAddress: {
        const auto texts = decodeMac(d);
        for (size_t i = 0; i < 6; ++i)
            f.editMACAddr[i]->setText(texts[i]);
        return;
    }
    case kRowCameraTime: {
        const ClockFields c = decodeClock(d);
        f.editYear->setText(c.year);
        f.editMonth->setText(c.month);
        f.editDate->setText(c.day);
        f.editHour->setText(c.hour);
        f.editMinute->setText(c.minute);
        f.editSecond->setText(c.second);
        f.cbDay->setCurrentIndex(c.weekdayIndex);
        // A reply that gives no clock still fills the edits but leaves CameraClock as it was, and
        // that is the value an update encodes.
        if (c.clock)
            f.CameraClock = *c.clock;
        return;
    }
    case kRowSecurityAlways:
        // Both ways: a camera guarding daily after one guarding always
        // must not keep the earlier choice, which the next update would
        // write back.
        (d[0] != 0 ? f.rb24HoursSecurity : f.rbDailySecurity)->setChecked(true);
        return;
    case kRowManualTriggerOut: f.sbTO->setChecked(d[0] != 0); return;
    // The byte is an index into the rate table, so 11 means 115200. One beyond the list is passed
    // on as -1.
    case kRowBaudRate: f.SelectBaudRate(d[0] < f.cbBaudRate->count() ? d[0] : -1); return;
    default: return;
    }
}

void fillWrite(TformMain& f, int row, Span d)
{
    const int length = int(d.size());
    if (const Edits4* edits = octetRow(f, row))
        return writeOctets(*edits, d);
    if (QLineEdit* e = textEdit(f, row))
        return put(d, encodeText(e->text(), length));
    if (QLineEdit* e = mailEdit(f, row))
        return put(d, encodeMail(e->text(), length));
    if (QCheckBox* box = flagBox(f, row)) {
        d[0] = box->isChecked() ? 1 : 0;
        return;
    }
    if (UpDownEdit* ud = numberArrows(f, row)) {
        d[0] = uint8_t(numberOf(ud->edit()) & 0xFF);
        return;
    }
    switch (row) {
    case kRowCameraPort: put(d, encodeWord(numberOf(f.editCameraPort) & 0xFFFF)); return;
    case kRowCategory: {
        int index = f.cbCategory->currentIndex();
        // With nothing selected, the category last read goes back, so an update does not change a
        // value the list cannot show. 0xFFFF is sent if none was read.
        if (index < 0)
            index = f.LastCategoryRead >= 0 ? f.LastCategoryRead : 0xFFFF;
        put(d, encodeWord(index));
        return;
    }
    case kRowInfoServer: put(d, encodeText(infoServerHost(f), length)); return;
    case kRowInfoServerIp: return;  // four zeros
    case kRowAttachedImageSize:
        // The last value also covers the case where no button is checked.
        d[0] = f.rbVGAFormat->isChecked() ? kVga : f.rbQVGAFormat->isChecked() ? kQvga : kSqvga;
        return;
    case kRowMotionSensitivity:
        d[0] = f.rbMDHigh->isChecked() ? kMdHigh : f.rbMDMid->isChecked() ? kMdMid : kMdLow;
        return;
    case kRowVideoChannel: d[0] = f.VideoChannel; return;
    case kRowSecuritySchedule: {
        const auto edits = scheduleEdits(f);
        for (size_t i = 0; i < 4; ++i)
            d[i] = encodeBcdText(edits[i]->text());
        return;
    }
    case kRowTriggerInputs: {
        TriggerInputs inputs;
        for (size_t i = 0; i < 8; ++i) {
            // Closed is taken as "not open", so an input with neither button checked is written as
            // closed.
            inputs.closed[i] = !f.rbTIOpen[i]->isChecked();
            inputs.enabled[i] = f.cbTIEnabled[i]->isChecked();
        }
        put(d, encodeTriggerInputs(inputs));
        return;
    }
    case kRowMacAddress: {
        std::array<QString, 6> texts;
        for (size_t i = 0; i < 6; ++i)
            texts[i] = f.editMACAddr[i]->text();
        const auto bytes = encodeMac(texts);
        // The throw comes before WriteItem, so nothing of this row has been sent.
        if (!bytes)
            throw std::runtime_error("The MAC address is not hexadecimal");
        put(d, *bytes);
        return;
    }
    case kRowCameraTime:
        // With the box unchecked, the clock last held is written again. PcClock, when set,
        // replaces the system time.
        if (f.cbSetupCameraTime->isChecked())
            f.CameraClock = CameraTime::fromDateTime(f.PcClock ? f.PcClock() : QDateTime::currentDateTime());
        // The controls are brought into line with CameraClock before it is encoded; the item is
        // built from that value and not from the texts in the edits.
        f.ShowCameraClock();
        f.cbDay->setCurrentIndex(f.CameraClock.weekdayIndex());
        put(d, encodeClock(f.CameraClock));
        return;
    case kRowSecurityAlways: d[0] = f.rb24HoursSecurity->isChecked() ? 1 : 0; return;
    case kRowManualTriggerOut: d[0] = f.sbTO->isChecked() ? 1 : 0; return;
    case kRowBaudRate: d[0] = f.cbBaudRate->currentIndex() < 0 ? 0xFF : uint8_t(f.cbBaudRate->currentIndex()); return;
    default: return;
    }
}

// Items whose control drives the enable state of others run its rule in both
// directions, whatever the outcome.
void runRule(TformMain& f, int row)
{
    switch (row) {
    case kRowPppoeEnable: f.cbEnablePPPoEClick(); break;
    case kRowDhcpEnable: f.cbEnableDHCPClick(); break;
    case kRowMotionDetection: f.cbMDClick(); break;
    case kRowTriggerInput0: f.cbTIClick(); break;
    case kRowUseSmtpAuth: f.cbUseSMTPAUTHClick(); break;
    case kRowTriggerInputs: f.cbTIEnabledClick(); break;
    // Keeps the pair opposite after a failed read as well. If neither button was checked, daily
    // becomes checked, which agrees with the 0 that fillWrite sends for it.
    case kRowSecurityAlways: f.rbDailySecurity->setChecked(!f.rb24HoursSecurity->isChecked()); break;
    default: break;
    }
}

bool exchangesNothing(int row, int direction)
{
    // These rows count as done without touching the line. The server address is not read but is
    // written as zeros; the firmware is never written, and the MAC address goes out only in
    // service mode.
    if (direction == kRead)
        return row == kRowInfoServerIp;
    return row == kRowFirmware || (row == kRowMacAddress && !ServiceMode);
}

void showStatus(TformMain& f, const QString& text)
{
    f.SetStatusText(text);
    // repaint() draws at once, so the text is visible even though the transfer has not returned to
    // the event loop.
    f.sbMain->repaint();
}

}  // namespace

// Runs one row from start to end and reports it in the status line. A read changes the controls
// only after the whole reply was accepted, while a write collects its bytes before sending, so a
// text that cannot be converted throws with nothing sent. Such a throw also skips the rule and the
// status text.
bool TransferItem(TformMain& f, int row, int direction)
{
    const DeviceItem& item = deviceItem(row);
    // The buffer is shared by all rows, so clearing it keeps the last item's bytes out of this one
    // and provides the zeros behind short data.
    f.ItemBuffer.fill(0);
    f.CommandBytes = {item.code, 0, 0};
    // ItemBuffer must be at least as long as the longest item. ReadItem compares the reply's
    // length byte with this size.
    const Span data(f.ItemBuffer.data(), size_t(item.length));
    if (exchangesNothing(row, direction)) {
        f.ItemResult = true;
    } else if (direction == kRead) {
        f.ItemResult = ReadItem(f.ApdComPort1, f.CommandBytes, data);
        if (f.ItemResult)
            applyRead(f, row, data);
    } else {
        fillWrite(f, row, data);
        f.ItemResult = WriteItem(f.ApdComPort1, f.CommandBytes, data);
    }
    runRule(f, row);
    // Rows that exchange nothing add a dot too.
    if (f.ItemResult)
        ShowItemProgress(f, false, direction);
    else
        ShowItemFailed(f, row, direction);
    return f.ItemResult;
}

bool TransferBaudRate(TformMain& form, int direction)
{
    return TransferItem(form, kRowBaudRate, direction);
}

bool TransferManualTriggerOut(TformMain& form, int direction)
{
    return TransferItem(form, kRowManualTriggerOut, direction);
}

bool TransferVideoChannel(TformMain& form, int direction)
{
    return TransferItem(form, kRowVideoChannel, direction);
}

void ShowItemProgress(TformMain& f, bool first, int direction)
{
    // The text lives in the form and grows by one dot for each finished row. Whoever calls
    // TransferItem alone has to start the text first, or the dot lands behind the previous run's.
    if (first)
        f.ProgressText = LoadStr(direction == kRead ? 1503 : 1504);
    else
        f.ProgressText += u'.';
    showStatus(f, f.ProgressText);
}

void ShowItemFailed(TformMain& f, int row, int direction)
{
    showStatus(f, LoadStr(direction == kRead ? 1505 : 1506) + itemName(row) + LoadStr(1507));
}

bool IdentifyDevice(TformMain& f)
{
    // BaudProbe leaves the rest of its reply queued; without this flush those bytes would stand in
    // front of the identity reply.
    f.ApdComPort1.FlushInBuffer();
    f.ApdComPort1.FlushOutBuffer();
    f.ItemBuffer.fill(0);
    f.CommandBytes = {kIdentityCode, 0, 0};
    f.ItemResult = ReadItem(f.ApdComPort1, f.CommandBytes, Span(f.ItemBuffer.data(), kIdentityLength));
    if (!f.ItemResult) {
        // A port whose device went away has closed, and the status line
        // says so; a box would only add a click.
        if (f.ApdComPort1.isOpen())
            platform::interaction().showMessage(&f, LoadStr(1500));
        return false;
    }
    f.ModelNumber = ModelNumberOf(f.ItemBuffer[0], f.ItemBuffer[1]);
    if (f.ModelNumber != 0)
        f.bAdjustImage->show();
    const auto pppoe = [&](bool shown) {
        for (QWidget* w : {static_cast<QWidget*>(f.cbEnablePPPoE), static_cast<QWidget*>(f.labelPPPoEID),
                           static_cast<QWidget*>(f.labelPPPoEPW), static_cast<QWidget*>(f.editPPPoEID),
                           static_cast<QWidget*>(f.editPPPoEPW)})
            w->setVisible(shown);
    };
    // The visible controls match the rows TransferSettings exchanges: mail for model 1, the PPPoE
    // login for 2, the DHCP box for 3. Other numbers leave the form as it is.
    switch (f.ModelNumber) {
    case 1:
        f.panelMail->show();
        f.cbEnableDHCP->hide();
        pppoe(false);
        f.labelUponTrigger->setText(LoadStr(1702));
        break;
    case 2:
        f.panelMail->hide();
        f.cbEnableDHCP->hide();
        pppoe(true);
        f.labelUponTrigger->setText(LoadStr(1706));
        break;
    case 3:
        f.panelMail->hide();
        f.cbEnableDHCP->show();
        pppoe(false);
        break;
    default: break;
    }
    return true;
}

// Exchanges the rows in a fixed order and stops at the first that fails, leaving that row's
// message in the status line. Rows already done are not undone, so after a failure the form or the
// camera may hold a mixture of old and new values.
bool TransferSettings(TformMain& f, int direction)
{
    f.ApdComPort1.FlushInBuffer();
    f.ApdComPort1.FlushOutBuffer();
    ShowItemProgress(f, true, direction);
    // Both ends are included, and the ranges rely on the row constants being consecutive: moving
    // or inserting a constant changes which items are exchanged.
    const auto rows = [&](int from, int to) {
        for (int row = from; row <= to; ++row)
            if (!TransferItem(f, row, direction))
                return false;
        return true;
    };
    // Looked up when called, after the first range has run. A read has filled these edits by then;
    // a write skips the firmware row, so the decision rests on the texts already in the form.
    const auto fw = [&](size_t i) { return f.editCameraFW[i]->text(); };
    if (!rows(kRowFirmware, kRowInfoServerIp))
        return false;
    // Models 4, 5 and 6 take the rows of 1, 2 and 3 respectively, and the video channel in
    // addition.
    const int model = f.ModelNumber;
    if (model == 1 || model == 4) {
        if (!rows(kRowSendMail, kRowSendMail))
            return false;
        // For firmware this test matches, the login rows are neither shown nor exchanged.
        // Visibility is set both ways, so the controls return for a later camera that has them.
        const bool noLogin = firmwareIs425To429(fw(0), fw(1), fw(2));
        for (QWidget* w : {static_cast<QWidget*>(f.cbUseSMTPAUTH), static_cast<QWidget*>(f.labelSMTPID),
                           static_cast<QWidget*>(f.labelSMTPPW), static_cast<QWidget*>(f.editSMTPID),
                           static_cast<QWidget*>(f.editSMTPPW)})
            w->setVisible(!noLogin);
        if (!noLogin && !rows(kRowUseSmtpAuth, kRowSmtpPassword))
            return false;
        if (!rows(kRowSmtpServer, kRowAttachedImageSize))
            return false;
    }
    if ((model == 2 || model == 5) && !rows(kRowPppoeEnable, kRowPppoePassword))
        return false;
    if ((model == 3 || model == 6) && !rows(kRowDhcpEnable, kRowDhcpEnable))
        return false;
    if (model >= 4 && model <= 6 && !rows(kRowVideoChannel, kRowVideoChannel))
        return false;
    if (!rows(kRowTriggerInput0, kRowSecurityAlways))
        return false;
    // The maximum set here is also the limit CheckWriteFields applies to the images per mail while
    // that edit is enabled.
    if (firmwareIs42x(fw(0), fw(1))) {
        f.cbInformPC->hide();
        f.udSendMailNum->setMax(10);
    } else {
        f.udSendMailNum->setMax(20);
        f.cbInformPC->show();
        if (!rows(kRowInformPc, kRowInformPc))
            return false;
    }
    // The baud rate ends the last range, so no further item follows once the camera has been given
    // a new rate.
    if (!rows(kRowManualTriggerOut, kRowBaudRate))
        return false;
    showStatus(f, LoadStr(direction == kRead ? 1501 : 1502));
    return true;
}

QString macOverflowText()
{
    return QString::fromUtf8("MAC Address 錯誤!");
}

// Reports the address in the form as recorded, then steps its last three bytes for the next
// camera. The status text has to be built first, because the edits are overwritten further down.
void AdvanceMACAddress(TformMain& f)
{
    QString shown = QStringLiteral("MAC Address - 0x");
    for (const auto* e : f.editMACAddr)
        shown += e->text();
    showStatus(f, shown + QStringLiteral(" already recorded."));
    const std::array<QString, 3> texts = {f.editMACAddr[3]->text(), f.editMACAddr[4]->text(),
                                          f.editMACAddr[5]->text()};
    const auto step = advanceMacCounter(texts);
    // Thrown before any edit is changed, so the form still shows the address just reported.
    if (!step)
        throw std::runtime_error("The MAC address counter is not a decimal number");
    // The edits take the new texts on an overflow too. They then equal MacExhaustedAt, which is
    // how CheckWriteFields recognises the used-up series.
    for (size_t i = 0; i < 3; ++i)
        f.editMACAddr[3 + i]->setText(step->texts[i]);
    if (step->overflow) {
        // Every address of the series is used: the next update would program
        // a duplicate, so the MAC item is refused until D-F change.
        f.MacExhaustedAt = step->texts;
        platform::interaction().showMessage(&f, macOverflowText());
    }
}

// Returns the first field that fails, with its widget and a message naming its label, or nullopt
// when all pass. It changes nothing in the form.
std::optional<FieldProblem> CheckWriteFields(const TformMain& f)
{
    const auto problem = [](QWidget* field, const QLabel* label, const QString& text) {
        return FieldProblem{field, QStringLiteral("%1 \"%2\" is not a valid value.").arg(label->text(), text)};
    };
    const std::pair<const Edits4*, const QLabel*> octets[] = {
        {&f.editDNSIP, f.labelDNSIP},         {&f.editCameraIP, f.labelCameraIP},
        {&f.editSubmaskIP, f.labelSubnetMask}, {&f.editGateWayIP, f.labelGatewayIP},
        {&f.editTriggerIP, f.labelTriggerIP},
    };
    for (const auto& [edits, label] : octets)
        for (auto* e : *edits) {
            const auto n = decimalNumber(e->text());
            if (!n || *n < 0 || *n > 255)
                return problem(e, label, e->text());
        }
    if (const auto port = decimalNumber(f.editCameraPort->text()); !port || *port < 0 || *port > 65535)
        return problem(f.editCameraPort, f.labelCameraPort, f.editCameraPort->text());
    std::vector<std::pair<const UpDownEdit*, const QLabel*>> counts = {{f.udSecurityLag, f.labelSecurityLag},
                                                                      {f.udTriggerOutTime, f.labelTriggerOutTime}};
    // This count matters only for the two models whose mail rows are exchanged. Put in front, it
    // is the first of the counts to be reported.
    if (f.ModelNumber == 1 || f.ModelNumber == 4)
        counts.insert(counts.begin(), {f.udSendMailNum, f.labelSendMailNum});
    for (const auto& [ud, label] : counts) {
        // A disabled edit cannot be corrected: it only has to fit its byte,
        // so what the camera held goes back unchanged.
        const bool editable = ud->edit()->isEnabled();
        // With a maximum of 10, a 15 is refused in an enabled edit but passes in a disabled one,
        // where 0 to 255 is allowed.
        const int low = editable ? ud->Min() : 0, high = editable ? ud->Max() : 255;
        const auto n = decimalNumber(ud->edit()->text());
        if (!n || *n < low || *n > high)
            return problem(ud->edit(), label, ud->edit()->text());
    }
    const auto schedule = scheduleEdits(f);
    // Hour and minute limits for the start, then for the end; the first two indexes therefore
    // report the "from" label.
    const int limits[] = {23, 59, 23, 59};
    for (size_t i = 0; i < 4; ++i)
        if (!isScheduleText(schedule[i]->text(), limits[i]))
            return problem(schedule[i], i < 2 ? f.labelSecurityFromTime : f.labelSecurityToTime, schedule[i]->text());
    if (ServiceMode) {
        for (auto* e : f.editMACAddr) {
            // This pass accepts hexadecimal in all six boxes, so "1A" is valid in the first three;
            // in the last three it passes here and is refused by the decimal check that follows.
            const auto n = hexNumber(e->text());
            if (!n || *n > 0xFF)
                return problem(e, f.labelMACAddr, e->text());
        }
        // After the update the counter steps bytes D-F as decimal pairs: a
        // letter there would stop it only once the camera is written and
        // rebooted, and the next camera would get the same address.
        for (size_t i = 3; i < 6; ++i)
            if (!decimalNumber(f.editMACAddr[i]->text()))
                return problem(f.editMACAddr[i], f.labelMACAddr, f.editMACAddr[i]->text());
        // Compared as texts, so changing any of the three boxes lifts the refusal.
        if (f.MacExhaustedAt && *f.MacExhaustedAt == std::array<QString, 3>{f.editMACAddr[3]->text(),
                                                                            f.editMACAddr[4]->text(),
                                                                            f.editMACAddr[5]->text()})
            return FieldProblem{f.editMACAddr[3], macOverflowText()};
    }
    return std::nullopt;
}

}  // namespace serialsetup
