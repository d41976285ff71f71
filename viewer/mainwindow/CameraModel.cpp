/*
 * Turns the raw bytes of two camera replies into plain structures, keeping no state between calls.
 * One path reads a status reply, choosing the model code and taking the three on/off states; the
 * other reads the firmware version and derives from it what is attached. Bytes are fetched through
 * at(), so a reply that ends early is judged as if the rest were zeros.
 */
#include "viewer/mainwindow/CameraModel.h"

#include <QStringList>

namespace viewer::mainwindow {

namespace {

constexpr size_t kFamily = 12;
constexpr size_t kSubType = 13;
constexpr size_t kMarker = 31;

// Families of the status record.
constexpr uint8_t kFamilyNoSetup = 6;
constexpr uint8_t kSubTypeNoSetup = 4;
constexpr uint8_t kFamilyVideoServer = 5;
constexpr uint8_t kFamilyDhcp = 3;

// Reads past a short datagram give 0; the dispatcher passes only whole
// 32-byte blocks, so this is a second line of defence.
uint8_t at(std::span<const uint8_t> d, size_t i)
{
    return i < d.size() ? d[i] : 0;
}

}  // namespace

StatusModel DetectModel(std::span<const uint8_t> reply, uint8_t currentModel)
{
    const uint8_t family = at(reply, kFamily);
    const uint8_t subType = at(reply, kSubType);
    StatusModel m;
    m.CameraModel = currentModel;
    // Either byte alone is enough, so sub-type 4 also rules out setup for family 5; this test must
    // therefore stay ahead of the video server's. CloseConnectVisible is left empty here and for
    // the video server, which leaves the button as it is.
    if (family == kFamilyNoSetup || subType == kSubTypeNoSetup) {
        m.SetupAvailable = false;
        return m;
    }
    if (family == kFamilyVideoServer) {
        m.CameraModel = Model::VideoServer;
        m.ExtraToolButtons = subType == 1;
        m.QueryOutputs = true;
        return m;
    }
    // For GPRS the family byte is the model code itself, 0xAA. Without this early return it would
    // fall into the chain below and normally end as FirstGeneration.
    if (family == Model::Gprs) {
        m.CameraModel = Model::Gprs;
        m.CloseConnectVisible = true;
        return m;
    }
    // Families 0 to 2 are settled before the marker is looked at. Family 3, sub-type 2 with 0xA5
    // at byte 31 gives ThirdGeneration, without the marker DhcpSubType2; an empty reply reads as
    // family 0 and gives FirstGenerationNoMail.
    m.CloseConnectVisible = false;
    // The third-generation marker wins over the DHCP sub-types.
    if (family < kFamilyDhcp)
        m.CameraModel = Model::FirstGenerationNoMail;
    else if (at(reply, kMarker) == Model::ThirdGeneration)
        m.CameraModel = Model::ThirdGeneration;
    else if (family == kFamilyDhcp && subType == 2)
        m.CameraModel = Model::DhcpSubType2;
    else if (family == kFamilyDhcp && subType == 3)
        m.CameraModel = Model::DhcpSubType3;
    else
        m.CameraModel = Model::FirstGeneration;
    return m;
}

StatusStates ReadStatusStates(std::span<const uint8_t> reply)
{
    // Only the value 1 counts as on. The values are positional, so their order must match the
    // fields of StatusStates.
    return {at(reply, 7) == 1, at(reply, 8) == 1, at(reply, 9) == 1};
}

DeviceInfo DecodeDeviceInfo(std::span<const uint8_t> reply)
{
    const uint8_t v[4] = {at(reply, 11), at(reply, 12), at(reply, 13), at(reply, 14)};
    DeviceInfo info;
    if (v[0] == 4) {
        info.Rz62Controller = v[1] == 2 && v[2] >= 5 && v[3] <= 9;
        info.MotionUponTrigger = v[1] == 1 && v[2] >= 1 && v[3] <= 9;
        return info;
    }
    // Major 4 has already returned, so this takes 0 to 3, including a reply too short to hold a
    // version.
    if (v[0] < 5) {
        info.ClearAttachments = true;
        return info;
    }
    info.EarlyServerFirmware = v[1] == 0 && v[2] == 1 && v[3] < 8;
    if (v[1] == 'A' || v[1] == 'C') {
        info.DuskhareAC = true;
    } else if (v[1] == 'B') {
        info.DuskhareB = true;
    } else {
        info.FourChannelServer = true;
        QStringList parts;
        for (uint8_t b : v)
            parts << QString("%1").arg(b, 2, 16, QChar('0')).toUpper();
        info.FirmwareHexText = parts.join('.');
    }
    return info;
}

}  // namespace viewer::mainwindow
