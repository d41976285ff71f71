#pragma once

// The values of the video-server dialogs' controls, as the records are
// written from and read into them. A dialog copies its widgets into this
// model before a request is built and back after a reply filled it, so the
// records and the engine are tested without any window.

#include <array>
#include <cstdint>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "common/InfoServerHosts.h"
#include "viewer/link/SettingsRecords.h"
#include "viewer/videoserver/VideoServerRecords.h"

namespace viewer::videoserver {

// Which dialog: the four-channel server, or the Duskhare camera by its
// model letter ('A' and 'C' alike, 'B' with e-mail).
enum class Variant { FourChannel, DuskhareAC, DuskhareB };

struct ChannelControls {
    bool motionDetect = false;      // cboxMotionDetect
    int sensitivity = -1;           // rgSensitivity: 0 High, 1 Med, 2 Low
    bool sendEMail = false;         // fcImageBtnSendEMail down
    bool uploadIp = false;          // fcImageBtnUploadIP down
    bool useTriggerIp = false;      // CheckBoxTriggerIP (Duskhare 'A'/'C')
    QString before;                 // BeforeEdit
    QString after;                  // editAttachNum
    int totalMax = 56;              // TotalImageTrackBar maximum
    int totalPosition = 0;          // TotalImageTrackBar position
    int imageFormat = -1;           // rgImageFormat: 0 640x480, 1 320x240, 2 160x120
    int scanIndex = -1;             // ComboBoxImagePeriod item
    int scanCount = 1;              // items the period list holds
    // The index the server sent, kept so that one the list cannot show is
    // written back as it was.
    std::optional<int32_t> scanIndexRead;
    QString videoName;              // EditVideoName
};

struct VideoServerControls {
    // Video.
    bool ntsc = true;  // fcShapeBtnNTSC down, else fcShapeBtnPAL
    std::array<ChannelControls, 4> channels;
    QString dwellTime;  // eDwelltime (gateway mode)

    // MAC (EditMAC1 to EditMAC6); `macUnlocked` is LabelMACSet shown.
    std::array<QString, 6> mac{"00", "00", "00", "00", "00", "00"};
    bool macUnlocked = false;

    // Network: four octet texts each.
    std::array<QString, 4> ip, subnet, gateway, dns, triggerIp;
    // The Duskhare camera's hidden backup trigger addresses.
    std::array<QString, 4> backup0{"0", "0", "0", "0"}, backup1{"0", "0", "0", "0"};
    QString publicPw, confirmPublicPw, supervisorPw, confirmSupervisorPw;
    QString publisherName, cameraName, port;
    int category = -1;       // cbCategory item
    int categoryCount = 344;
    std::optional<uint16_t> categoryRead;
    QString infoServer;      // cbInfoServer text

    // Mail.
    QString from, to, mailServer, loginName, loginPassword, subject, cc;
    bool authentication = false;

    // Security, schedule and status.
    bool triggerIn = false;        // cboxTriggerIn
    bool triggerOutOn = false;     // btnManuallyTriggerOut shows text 432
    // Gateway mode: the believed states of outputs 1, 2B, 3B, 4B.
    std::array<bool, 4> outputStates{};
    QString triggerOutTime = "0";
    bool always = true;            // rbAlways, else rbDaily
    int startHour = -1, startMin = -1, endHour = -1, endMin = -1;  // list items
    QString timeLag = "0";
    QString camYear, camMonth, camDate, camHour, camMin, camSec;
    int weekday = -1;              // cbWeek item, 0 Monday
    std::array<bool, 8> deviceEnabled{};       // cboxTriggerIn2 to 9
    std::array<int, 8> devicePolarity{};       // rgTrigger2 to 9: 0 Open, 1 Close
    std::array<bool, 8> polarityEnabled{true, true, true, true, false, false, false, false};

    // The "No Signal" labels over the pictures, 1 to 4.
    std::array<bool, 4> noSignal{};
    // The channel last selected (the channel selector's code).
    int channelCode = 0;
};

// The region names of cbInfoServer and the fifth one it does not list.
QStringList RegionNames();

// The hour and minute lists of the guard schedule: "00" to "23", "00" to
// "59"; the start-minute list ends with an empty item.
QString ScheduleItemText(int index, int itemCount);

}  // namespace viewer::videoserver
