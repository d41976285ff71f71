#pragma once

// The video-server dialogs' forms of the settings records: which control
// each byte comes from or goes to, by dialog variant, and the checks an
// Update makes before its first datagram.

#include <optional>
#include <span>

#include <QDateTime>
#include <QString>

#include "common/InfoServerHosts.h"
#include "viewer/link/SettingsRecords.h"
#include "viewer/videoserver/VideoServerControls.h"
#include "viewer/videoserver/VideoServerRecords.h"

namespace viewer::videoserver {

struct FormContext {
    Variant variant = Variant::FourChannel;
    bool gateway = false;  // the main window's ExtraToolButtons
    common::InfoServerHosts hosts = common::InfoServerHosts::defaults();

    bool duskhare() const { return variant != Variant::FourChannel; }
    int channelCount() const { return duskhare() ? 1 : 4; }
    // Whether the mail record travels at all.
    bool mailWanted() const
    {
        return variant == Variant::DuskhareB || (variant == Variant::FourChannel && !gateway);
    }
};

// Language-file numbers of the texts the checks show.
namespace CheckText {
inline constexpr int BadOctet = 29;
inline constexpr int BadOctetTitle = 368;
inline constexpr int SupervisorPairDiffers = 543;
inline constexpr int PairTitle = 544;
inline constexpr int PublicPairDiffers = 545;
inline constexpr int BadByte = 9101;
inline constexpr int BadPort = 9102;
inline constexpr int BadMac = 9103;
}  // namespace CheckText

// An edit whose text cannot be sent: the message to show and the edits to
// clear, the first of which takes the focus.
struct InputProblem {
    int text = 0;
    int title = 0;
    QStringList clear;
};

// Every numeric edit an Update writes (octets 0-255, port 1-65535, one-byte
// fields 0-255, MAC parts two hex digits while the MAC is written), then the
// password pairs, supervisor first.
std::optional<InputProblem> CheckUpdateInput(const VideoServerControls& c, const FormContext& ctx);
// The password pairs alone, as the network write checks them again.
std::optional<InputProblem> CheckPasswordPairs(const VideoServerControls& c);
// Empties the named edits of the model.
void ClearEdits(VideoServerControls& c, const QStringList& names);

VideoSettingsRecord WriteVideoSettings(const VideoServerControls& c, const FormContext& ctx);
void ReadVideoSettings(const VideoSettingsRecord& r, VideoServerControls& c, const FormContext& ctx);

VideoNamesRecord WriteVideoNames(const VideoServerControls& c, const FormContext& ctx);
void ReadVideoNames(const VideoNamesRecord& r, VideoServerControls& c, const FormContext& ctx);

MacAddressRecord WriteMacAddress(const VideoServerControls& c);
void ReadMacAddress(const MacAddressRecord& r, VideoServerControls& c);

// The record and, for the Duskhare camera, the hidden backup addresses at
// bytes 53 and 57 of the reply.
link::NetworkSettingsRecord WriteNetworkSettings(const VideoServerControls& c, const FormContext& ctx);
void ReadNetworkSettings(std::span<const uint8_t> reply, VideoServerControls& c, const FormContext& ctx);

link::MailSettingsRecord WriteMailSettings(const VideoServerControls& c);
void ReadMailSettings(const link::MailSettingsRecord& r, VideoServerControls& c);

link::SecuritySettingsRecord WriteSecuritySettings(const VideoServerControls& c, const FormContext& ctx);
link::ScheduleClockRecord WriteScheduleClock(const VideoServerControls& c);
// Fills the status controls; returns the camera's clock when the clock
// edits then form a valid date and time.
std::optional<QDateTime> ReadStatus(const link::StatusRecord& r, VideoServerControls& c);

// The info-server field: a region's host shows as its name, "0.0.0.0" as
// empty, anything else as received; and back.
QString ShownInfoServer(const QString& field, const common::InfoServerHosts& hosts);
QString InfoServerToSend(const QString& shown, const common::InfoServerHosts& hosts);

}  // namespace viewer::videoserver
