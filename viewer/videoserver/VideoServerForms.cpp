/*
 * Converts between the dialogs' control values and the records exchanged with the server. The
 * Write functions build a record from the controls, and the Read functions put a reply's fields
 * back into them; which channels and fields take part depends on the variant and gateway mode in
 * the context. The writers do not validate: text that is no number becomes 0, so CheckUpdateInput
 * has to pass before they run. ClearEdits blanks edits by the names an InputProblem carries.
 * Values a list cannot show are kept beside the control, so that an update writes them back as
 * they were.
 */
#include "viewer/videoserver/VideoServerForms.h"

#include <algorithm>
#include <vector>

#include "common/Convert.h"
#include "viewer/link/Globals.h"

namespace viewer::videoserver {

using link::Bcd;

// The order is part of the contract: name i belongs to host i + 1 in ShownInfoServer and
// InfoServerToSend, so reordering the names would send another region's host.
QStringList RegionNames()
{
    return {"USA SERVER", "TAIWAN SERVER", "JAPAN SERVER", "SHANGHAI SERVER", "THAILAND SERVER"};
}

// An index outside the list, such as -1 for no selection or the empty item after minute 59, gives
// an empty text. Index 7 of 24 gives "07".
QString ScheduleItemText(int index, int itemCount)
{
    if (index < 0 || index >= itemCount)
        return {};
    return QString("%1").arg(index, 2, 10, QChar('0'));
}

namespace {

// The kind decides both the range editOk accepts and the message CheckUpdateInput reports.
enum class EditKind { Octet, Byte, Port, Mac };

// The text pointer leads into the VideoServerControls the list was built from, so a list must not
// outlive those controls.
struct Edit {
    QString name;
    QString* text;
    EditKind kind;
};

// Appends the letters A to D to the stem, so "editIP" yields editIPA to editIPD. These names must
// match the dialog's edits, because problems are reported and edits cleared by name.
void addAddress(std::vector<Edit>& edits, const QString& stem, std::array<QString, 4>& parts)
{
    for (int i = 0; i < 4; ++i)
        edits.push_back({stem + QChar('A' + i), &parts[i], EditKind::Octet});
}

// The numeric edits an Update writes, in the order they are checked.
std::vector<Edit> numericEdits(VideoServerControls& c, const FormContext& ctx)
{
    std::vector<Edit> edits;
    addAddress(edits, "editIP", c.ip);
    addAddress(edits, "editSubnet", c.subnet);
    addAddress(edits, "editGateway", c.gateway);
    addAddress(edits, "editDNS", c.dns);
    addAddress(edits, "editTriggerIP", c.triggerIp);
    edits.push_back({"editPort", &c.port, EditKind::Port});
    // Channels the variant does not have are left out; a bad text there must not block an update
    // that never sends it.
    for (int n = 0; n < ctx.channelCount(); ++n) {
        edits.push_back({QString("BeforeEdit%1").arg(n + 1), &c.channels[n].before, EditKind::Byte});
        edits.push_back({QString("editAttachNum%1").arg(n + 1), &c.channels[n].after, EditKind::Byte});
    }
    if (ctx.variant == Variant::FourChannel && ctx.gateway)
        edits.push_back({"eDwelltime", &c.dwellTime, EditKind::Byte});
    edits.push_back({"editTriggerOutTime", &c.triggerOutTime, EditKind::Byte});
    edits.push_back({"editTimeLag", &c.timeLag, EditKind::Byte});
    // Only the last three bytes are editable, and only once unlocked; WriteMacAddress takes the
    // first three from the fixed prefix.
    if (c.macUnlocked)
        for (int i = 3; i < 6; ++i)
            edits.push_back({QString("EditMAC%1").arg(i + 1), &c.mac[i], EditKind::Mac});
    return edits;
}

// Tells whether a text can be written as its kind. Octets and bytes share the range 0 to 255.
bool editOk(const QString& text, EditKind kind)
{
    if (kind == EditKind::Mac) {
        bool ok = false;
        text.toUInt(&ok, 16);
        // Both conditions are needed: "A" is valid hex but too short, while "0A" passes.
        return ok && text.size() == 2;
    }
    const auto v = common::TryStrToInt(text);
    if (!v)
        return false;
    // Port 0 is refused, and the upper limit lets WriteNetworkSettings narrow the number to 16
    // bits without loss.
    if (kind == EditKind::Port)
        return *v >= 1 && *v <= 65535;
    return *v >= 0 && *v <= 255;
}

// Only called on checked texts; a text that somehow is not a number gives 0.
int number(const QString& text) { return common::TryStrToInt(text).value_or(0); }
// The mask changes nothing for checked texts of 0 to 255; an unchecked 300 would wrap to 44.
uint8_t byteOf(const QString& text) { return static_cast<uint8_t>(number(text) & 0xFF); }

// Joins the four parts with dots and parses the whole; if that fails, the address value 0 is used.
link::Address address(const std::array<QString, 4>& parts)
{
    const auto a = StringToIp(QStringList(parts.begin(), parts.end()).join("."));
    return AddressToBytes(a.value_or(0));
}

// Wraps an e-mail address in angle brackets; an empty one stays empty.
QString wrapped(const QString& text) { return text.isEmpty() ? text : "<" + text + ">"; }
// Undoes wrapped by dropping the first and last characters: "<a@b>" becomes "a@b". Text without a
// leading bracket is returned unchanged.
QString unwrapped(const QString& text)
{
    return text.startsWith('<') ? text.mid(1, text.size() - 2) : text;
}

// Indexed by the image format item: '@' is 640x480, 'A' 320x240 and 'B' 160x120. The video and
// mail records share these codes.
const uint8_t kFormats[3] = {'@', 'A', 'B'};

// Reverse lookup in kFormats. For an unknown byte the caller chooses the result: ReadVideoSettings
// passes item 0, ReadMailSettings the item already selected.
int formatItem(uint8_t byte, int otherwise)
{
    for (int i = 0; i < 3; ++i)
        if (kFormats[i] == byte)
            return i;
    return otherwise;
}

// An absent address is shown as address 0, so old parts do not stay in the controls. IpToStrings
// has to deliver at least four parts.
void setAddress(std::array<QString, 4>& parts, const std::optional<link::Address>& a)
{
    QStringList list;
    IpToStrings(AddressFromBytes(a.value_or(link::Address{})), list);
    for (int i = 0; i < 4; ++i)
        parts[i] = list[i];
}

}  // namespace

// Reports one problem at a time, the supervisor pair first. Two empty texts count as a matching
// pair.
std::optional<InputProblem> CheckPasswordPairs(const VideoServerControls& c)
{
    if (c.confirmSupervisorPw != c.supervisorPw)
        return InputProblem{CheckText::SupervisorPairDiffers, CheckText::PairTitle,
                            {"editSupervisorPW", "editConfirmSupervisorPW"}};
    if (c.confirmPublicPw != c.publicPw)
        return InputProblem{CheckText::PublicPairDiffers, CheckText::PairTitle,
                            {"editPublicPW", "editConfirmPublicPW"}};
    return std::nullopt;
}

// Returns the first problem found, numeric edits before password pairs, or nothing when the
// controls may be written.
std::optional<InputProblem> CheckUpdateInput(const VideoServerControls& c, const FormContext& ctx)
{
    // numericEdits hands out writable pointers because ClearEdits needs them; this function only
    // reads through them.
    auto& editable = const_cast<VideoServerControls&>(c);
    for (const Edit& e : numericEdits(editable, ctx)) {
        if (editOk(*e.text, e.kind))
            continue;
        switch (e.kind) {
        case EditKind::Octet: return InputProblem{CheckText::BadOctet, CheckText::BadOctetTitle, {e.name}};
        case EditKind::Byte: return InputProblem{CheckText::BadByte, CheckText::BadOctetTitle, {e.name}};
        case EditKind::Port: return InputProblem{CheckText::BadPort, CheckText::BadOctetTitle, {e.name}};
        case EditKind::Mac: return InputProblem{CheckText::BadMac, CheckText::BadOctetTitle, {e.name}};
        }
    }
    return CheckPasswordPairs(c);
}

// Clears the named edits whatever the dialog's mode or MAC lock, by building the list from a
// context of its own.
void ClearEdits(VideoServerControls& c, const QStringList& names)
{
    FormContext all;
    all.gateway = true;
    const bool unlocked = c.macUnlocked;
    // Unlocked just for the lookup, since EditMAC4 to EditMAC6 are otherwise missing from the
    // list. The real state is put back below because it mirrors what the dialog shows.
    c.macUnlocked = true;
    for (const Edit& e : numericEdits(c, all))
        if (names.contains(e.name))
            e.text->clear();
    c.macUnlocked = unlocked;
    // Password edits are not numeric and so not in the list above; they need their own name table.
    const std::pair<const char*, QString*> passwords[] = {
        {"editSupervisorPW", &c.supervisorPw}, {"editConfirmSupervisorPW", &c.confirmSupervisorPw},
        {"editPublicPW", &c.publicPw}, {"editConfirmPublicPW", &c.confirmPublicPw}};
    for (const auto& [name, text] : passwords)
        if (names.contains(name))
            text->clear();
}

// Fills just the channel blocks the variant has. Items without a selection are replaced by
// defaults, because -1 has no code in the record.
VideoSettingsRecord WriteVideoSettings(const VideoServerControls& c, const FormContext& ctx)
{
    // Codes for High, Med and Low. ReadVideoSettings maps 4 and 10 back by value, so both places
    // must change together.
    static const uint8_t sensitivities[3] = {4, 7, 10};
    VideoSettingsRecord r;
    r.standard = c.ntsc ? 1 : 0;
    for (int n = 0; n < ctx.channelCount(); ++n) {
        const ChannelControls& ch = c.channels[n];
        ChannelBlock& b = r.channels[n];
        b.motion = ch.motionDetect ? 1 : 0;
        b.sensitivity = ch.sensitivity >= 0 && ch.sensitivity < 3 ? sensitivities[ch.sensitivity] : 7;
        // 1: alarm pictures go by e-mail; 0: to the trigger IP.
        if (ctx.variant == Variant::DuskhareAC)
            b.action = ch.useTriggerIp ? 0 : 1;
        else
            b.action = ch.sendEMail ? 1 : 0;
        b.before = byteOf(ch.before);
        b.after = byteOf(ch.after);
        b.format = ch.imageFormat >= 0 && ch.imageFormat < 3 ? kFormats[ch.imageFormat] : 'A';
        // An index the list could not show goes back as the server sent it.
        if (ch.scanIndex >= 0)
            b.scanIndex = ch.scanIndex;
        else
            b.scanIndex = ch.scanIndexRead.value_or(-1);
    }
    // Outside gateway mode the four-channel server is sent 0 whatever the edit holds; the Duskhare
    // variants leave the field unset.
    if (ctx.variant == Variant::FourChannel)
        r.dwellSeconds = ctx.gateway ? byteOf(c.dwellTime) : 0;
    return r;
}

// A field missing from the record leaves its control as it was, so a short reply does not wipe
// settings the next update would write.
void ReadVideoSettings(const VideoSettingsRecord& r, VideoServerControls& c, const FormContext& ctx)
{
    if (r.standard)
        c.ntsc = *r.standard != 0;
    for (int n = 0; n < ctx.channelCount(); ++n) {
        const ChannelBlock& b = r.channels[n];
        ChannelControls& ch = c.channels[n];
        if (b.motion)
            ch.motionDetect = *b.motion != 0;
        // 4 selects High and 10 Low; any other value, 7 included, selects Med.
        if (b.sensitivity)
            ch.sensitivity = *b.sensitivity == 4 ? 0 : *b.sensitivity == 10 ? 2 : 1;
        if (b.action) {
            if (ctx.variant == Variant::DuskhareAC) {
                ch.useTriggerIp = *b.action == 0;
            } else {
                // The two buttons are opposites: action 1 presses e-mail and releases upload, and
                // action 0 does the reverse.
                ch.sendEMail = *b.action != 0;
                ch.uploadIp = *b.action == 0;
            }
        }
        if (b.before)
            ch.before = QString::number(*b.before);
        if (b.after)
            ch.after = QString::number(*b.after);
        // The track bar splits one total, so both counts are needed: 5 before and 10 after give
        // maximum 15, position 5.
        if (b.before && b.after) {
            ch.totalMax = *b.before + *b.after;
            ch.totalPosition = *b.before;
        }
        if (b.format)
            ch.imageFormat = formatItem(*b.format, 0);
        if (b.scanIndex) {
            ch.scanIndexRead = *b.scanIndex;
            // With 10 items, a received 12 selects nothing (-1), while scanIndexRead keeps the 12
            // for WriteVideoSettings. scanCount must therefore match the list before a reply is
            // read.
            ch.scanIndex = *b.scanIndex >= 0 && *b.scanIndex < ch.scanCount ? *b.scanIndex : -1;
        }
    }
    if (ctx.variant == Variant::FourChannel && ctx.gateway && r.dwellSeconds)
        c.dwellTime = QString::number(*r.dwellSeconds);
}

VideoNamesRecord WriteVideoNames(const VideoServerControls& c, const FormContext& ctx)
{
    VideoNamesRecord r;
    for (int n = 0; n < ctx.channelCount(); ++n)
        r.names[n] = c.channels[n].videoName;
    return r;
}

// Unlike in ReadVideoSettings, a name missing from the record empties its control.
void ReadVideoNames(const VideoNamesRecord& r, VideoServerControls& c, const FormContext& ctx)
{
    for (int n = 0; n < ctx.channelCount(); ++n)
        c.channels[n].videoName = r.names[n].value_or(QString());
}

// The first three bytes come from the prefix whatever the controls show; the rest are parsed as
// hex, as checked by editOk.
MacAddressRecord WriteMacAddress(const VideoServerControls& c)
{
    std::array<uint8_t, 6> mac{};
    std::copy(MacAddressRecord::Prefix.begin(), MacAddressRecord::Prefix.end(), mac.begin());
    for (int i = 3; i < 6; ++i)
        mac[i] = static_cast<uint8_t>(c.mac[i].toUInt(nullptr, 16) & 0xFF);
    MacAddressRecord r;
    r.mac = mac;
    return r;
}

void ReadMacAddress(const MacAddressRecord& r, VideoServerControls& c)
{
    const auto mac = r.mac.value_or(std::array<uint8_t, 6>{});
    // Two upper-case digits, so 10 becomes "0A"; editOk would refuse a single digit when the MAC
    // is written again.
    for (int i = 0; i < 6; ++i)
        c.mac[i] = QString("%1").arg(mac[i], 2, 16, QChar('0')).toUpper();
}

QString ShownInfoServer(const QString& field, const common::InfoServerHosts& hosts)
{
    if (field == "0.0.0.0")
        return {};
    const QStringList regions = RegionNames();
    // Hosts count from 1, names from 0. Hosts without a value are skipped, or an empty field would
    // be shown as a region.
    for (int i = 1; i <= 5; ++i)
        if (!hosts.host(i).isEmpty() && field == hosts.host(i))
            return regions[i - 1];
    // The first region is also known by its domain name. Once shown as the region, it is sent back
    // as host 1.
    if (!hosts.host1Domain.isEmpty() && field == hosts.host1Domain)
        return regions[0];
    return field;
}

// The counterpart of ShownInfoServer; a region name has to match exactly to be replaced by its
// host.
QString InfoServerToSend(const QString& shown, const common::InfoServerHosts& hosts)
{
    if (shown.isEmpty())
        return "0.0.0.0";
    const qsizetype region = RegionNames().indexOf(shown);
    if (region >= 0)
        return hosts.host(static_cast<int>(region) + 1);
    // A host typed in is meant as typed.
    return shown;
}

link::NetworkSettingsRecord WriteNetworkSettings(const VideoServerControls& c, const FormContext& ctx)
{
    link::NetworkSettingsRecord r;
    r.cameraIp = address(c.ip);
    r.subnetMask = address(c.subnet);
    r.gateway = address(c.gateway);
    r.dns = address(c.dns);
    r.triggerIp = address(c.triggerIp);
    r.publicPassword = link::PasswordFromText(c.publicPw);
    r.supervisorPassword = link::PasswordFromText(c.supervisorPw);
    // The Duskhare camera takes the name as typed; the backup addresses it
    // keeps hidden lie inside this field and are not written over the name.
    r.publisherName = ctx.duskhare() ? c.publisherName : c.publisherName.trimmed();
    r.cameraName = c.cameraName;
    r.port = static_cast<uint16_t>(number(c.port));
    // A category beyond the list has no item, so the number last read is sent back; 0xFFFF goes
    // out if none was read.
    if (c.category >= 0)
        r.category = static_cast<uint16_t>(c.category);
    else
        r.category = c.categoryRead.value_or(0xFFFF);
    r.infoServer = InfoServerToSend(c.infoServer, ctx.hosts);
    return r;
}

void ReadNetworkSettings(std::span<const uint8_t> reply, VideoServerControls& c, const FormContext& ctx)
{
    const auto r = link::NetworkSettingsRecord::decode(reply);
    setAddress(c.ip, r.cameraIp);
    setAddress(c.subnet, r.subnetMask);
    setAddress(c.gateway, r.gateway);
    setAddress(c.dns, r.dns);
    setAddress(c.triggerIp, r.triggerIp);
    // The confirm edits are filled too, so that an untouched form passes CheckPasswordPairs.
    c.publicPw = c.confirmPublicPw = link::PasswordText(r.publicPassword.value_or(link::Password{}));
    c.supervisorPw = c.confirmSupervisorPw =
        link::PasswordText(r.supervisorPassword.value_or(link::Password{}));
    c.publisherName = r.publisherName.value_or(QString());
    c.cameraName = r.cameraName.value_or(QString());
    c.port = QString::number(r.port.value_or(0));
    c.categoryRead = r.category;
    // With 344 items, category 400 selects nothing but stays in categoryRead for the next write.
    c.category = r.category && *r.category < c.categoryCount ? *r.category : -1;
    c.infoServer = ShownInfoServer(r.infoServer.value_or(QString()), ctx.hosts);
    if (ctx.duskhare()) {
        const common::ByteReader bytes(reply);
        // The backup addresses are taken from the raw reply because they lie inside the publisher
        // name field. A reply too short for the four bytes gives address 0.
        const auto backup = [&](size_t at, std::array<QString, 4>& parts) {
            std::optional<link::Address> a;
            if (bytes.has(at, 4))
                a = link::Address{bytes.u8(at), bytes.u8(at + 1), bytes.u8(at + 2), bytes.u8(at + 3)};
            setAddress(parts, a);
        };
        backup(53, c.backup0);
        backup(57, c.backup1);
    }
}

// Picture format and attachment count have no mail controls of their own; they come from the first
// channel, the "after" count serving as the number of attachments.
link::MailSettingsRecord WriteMailSettings(const VideoServerControls& c)
{
    const ChannelControls& ch = c.channels[0];
    link::MailSettingsRecord r;
    r.from = wrapped(c.from);
    r.to = wrapped(c.to);
    r.serverName = c.mailServer;
    r.pictureFormat = ch.imageFormat >= 0 && ch.imageFormat < 3 ? kFormats[ch.imageFormat] : 'A';
    r.attachments = byteOf(ch.after);
    r.authentication = c.authentication;
    r.loginName = c.loginName;
    r.loginPassword = c.loginPassword;
    r.subject = c.subject;
    r.cc = wrapped(c.cc);
    return r;
}

void ReadMailSettings(const link::MailSettingsRecord& r, VideoServerControls& c)
{
    // A field the reply does not reach (the short form ends before the
    // long form's fields) keeps what the control holds: shown as empty or
    // 0, the next Update would write that back to the server.
    ChannelControls& ch = c.channels[0];
    const auto keep = [](QString& text, const std::optional<QString>& field, bool wrappedAddress = false) {
        if (field)
            text = wrappedAddress ? unwrapped(*field) : *field;
    };
    keep(c.from, r.from, true);
    keep(c.to, r.to, true);
    keep(c.mailServer, r.serverName);
    // Format and attachment count land in the same controls ReadVideoSettings fills for channel 1,
    // so the reply handled last decides what is shown.
    if (r.pictureFormat)
        ch.imageFormat = formatItem(*r.pictureFormat, ch.imageFormat);
    if (r.attachments)
        ch.after = QString::number(*r.attachments);
    if (r.authentication)
        c.authentication = *r.authentication;
    keep(c.loginName, r.loginName);
    keep(c.loginPassword, r.loginPassword);
    keep(c.subject, r.subject);
    keep(c.cc, r.cc, true);
}

// This record has one motion flag and one sensitivity for the whole server, so the channels are
// reduced to single values.
link::SecuritySettingsRecord WriteSecuritySettings(const VideoServerControls& c, const FormContext& ctx)
{
    static const uint8_t levels[3] = {'<', '=', '>'};
    link::SecuritySettingsRecord r;
    bool motion = false;
    // Motion detection is on as soon as one channel uses it.
    for (int n = 0; n < ctx.channelCount(); ++n)
        motion = motion || c.channels[n].motionDetect;
    r.motionDetection = motion;
    r.triggerInput = c.triggerIn;
    r.triggerOutputOn = c.triggerOutOn;
    r.triggerOutSeconds = byteOf(c.triggerOutTime);
    // The first channel stands for all. Its levels have their own codes here, different from those
    // in WriteVideoSettings; no selection sends the middle one.
    const int s = c.channels[0].sensitivity;
    r.sensitivity = s >= 0 && s < 3 ? levels[s] : '=';
    r.guardAlways = c.always;
    return r;
}

link::ScheduleClockRecord WriteScheduleClock(const VideoServerControls& c)
{
    link::ScheduleClockRecord r;
    r.startHour = Bcd::fromText(ScheduleItemText(c.startHour, 24));
    r.startMinute = Bcd::fromText(ScheduleItemText(c.startMin, 60));
    r.endHour = Bcd::fromText(ScheduleItemText(c.endHour, 24));
    r.endMinute = Bcd::fromText(ScheduleItemText(c.endMin, 60));
    r.timeLag = byteOf(c.timeLag);
    // Only the last two year digits are sent, "2024" as 24; ReadStatus puts the "20" in front
    // again.
    r.year = Bcd::fromText(c.camYear.mid(2));
    r.month = Bcd::fromText(c.camMonth);
    r.day = Bcd::fromText(c.camDate);
    // The record counts Monday as 1. No selection (-1) becomes 0, which ReadStatus turns back into
    // -1.
    r.weekday = static_cast<uint8_t>(c.weekday + 1);
    r.hour = Bcd::fromText(c.camHour);
    r.minute = Bcd::fromText(c.camMin);
    r.second = Bcd::fromText(c.camSec);
    // Bit k stands for trigger input k + 2. Inputs 2 and 4 enabled give k = 0 and 2, so the enable
    // byte is 5.
    uint8_t polarity = 0, enable = 0;
    for (int k = 0; k < 8; ++k) {
        if (c.devicePolarity[k] != 0)
            polarity |= static_cast<uint8_t>(1u << k);
        if (c.deviceEnabled[k])
            enable |= static_cast<uint8_t>(1u << k);
    }
    r.polarityBits = polarity;
    r.enableBits = enable;
    return r;
}

// Fills the status controls and returns the camera's clock. Missing fields become off, 0 or no
// selection instead of keeping the old control values.
std::optional<QDateTime> ReadStatus(const link::StatusRecord& r, VideoServerControls& c)
{
    const auto bcd = [](const std::optional<Bcd>& b) { return b.value_or(Bcd{}); };
    c.triggerIn = r.triggerInput.value_or(false);
    c.triggerOutOn = r.triggerOutputOn.value_or(false);
    c.triggerOutTime = QString::number(r.triggerOutSeconds.value_or(0));
    c.always = r.guardMode.value_or(0) != 0;
    // A value past the end of its list, such as hour 24, becomes no selection.
    const auto item = [](int value, int count) { return value < count ? value : -1; };
    c.startHour = item(bcd(r.startHour).value(), 24);
    c.startMin = item(bcd(r.startMinute).value(), 60);
    c.endHour = item(bcd(r.endHour).value(), 24);
    c.endMin = item(bcd(r.endMinute).value(), 60);
    c.timeLag = QString::number(r.timeLag.value_or(0));
    c.camYear = "20" + bcd(r.year).text();
    c.camMonth = bcd(r.month).text();
    c.camDate = bcd(r.day).text();
    const int weekday = r.weekday.value_or(0);
    c.weekday = weekday >= 1 && weekday <= 7 ? weekday - 1 : -1;
    c.camHour = bcd(r.hour).text();
    c.camMin = bcd(r.minute).text();
    c.camSec = bcd(r.second).text();
    const uint8_t polarity = r.polarityBits.value_or(0), enable = r.enableBits.value_or(0);
    for (int k = 0; k < 8; ++k) {
        c.devicePolarity[k] = (polarity >> k) & 1;
        c.deviceEnabled[k] = (enable >> k) & 1;
        // Polarity can be chosen only for inputs that are enabled.
        c.polarityEnabled[k] = c.deviceEnabled[k];
    }
    const QDate date = QDate::fromString(c.camYear + "/" + c.camMonth + "/" + c.camDate, "yyyy/MM/dd");
    const QTime time = QTime::fromString(c.camHour + ":" + c.camMin + ":" + c.camSec, "hh:mm:ss");
    // A date or time that does not exist, such as month 13, gives no clock, though the controls
    // above are already filled with the received texts.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

}  // namespace viewer::videoserver
