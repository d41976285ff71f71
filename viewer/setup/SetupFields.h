#pragma once

#include <QString>
#include <QStringList>

#include "common/InfoServerHosts.h"
#include "viewer/link/SettingsRecords.h"

namespace viewer::setup {

// An address as four decimal texts, first octet first.
QStringList IpToStrings(const link::Address& address);
// Four dotted parts read as link::ParseIpv4 reads them: decimal digits only,
// 0 to 255 each, leading zeros still decimal. Anything else (an empty part, a
// sign or a blank, a part above 255, more or fewer parts) throws
// common::ConvertError, as the address was never meant to be sent.
link::Address StringToIp(const QString& text);
// The trigger IP: four empty parts ("...") mean none, 0.0.0.0.
link::Address TriggerIpFromText(const QString& joined);

// What the address-part edits accept while typing: nothing yet, or a part
// as link::ParseIpv4Part reads it (decimal digits only, 0 to 255).
bool IsAddressPart(const QString& text);

// The info-server field of a network record as the dialogs show it: a
// built-in host as its region's name, "0.0.0.0" as an empty text, anything
// else as received. Hosts are compared in their order (host 1 also by its
// bare domain); `hostCount` is how many of hosts 1 to 4 the dialog knows.
// `regionNames` holds the names of hosts 1 to `hostCount`.
QString ShownInfoServer(const QString& field, const common::InfoServerHosts& hosts,
                        const QStringList& regionNames, int hostCount);
// The way back: a region name becomes its host's name, an empty text
// "0.0.0.0", anything else goes as typed.
QString InfoServerToSend(const QString& shown, const common::InfoServerHosts& hosts,
                         const QStringList& regionNames, int hostCount);

}  // namespace viewer::setup
