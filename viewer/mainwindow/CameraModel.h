#pragma once

// What a camera's status and device-information replies say about it, read
// from the reply bytes alone so that the rules can be checked without a
// window.

#include <cstdint>
#include <optional>
#include <span>

#include <QString>

namespace viewer::mainwindow {

// The model codes that choose the setup dialog.
namespace Model {
inline constexpr uint8_t FirstGenerationNoMail = 0xA1;
inline constexpr uint8_t FirstGeneration = 0xA2;
inline constexpr uint8_t DhcpSubType2 = 0xA3;
inline constexpr uint8_t DhcpSubType3 = 0xA4;
inline constexpr uint8_t ThirdGeneration = 0xA5;
inline constexpr uint8_t VideoServer = 0xA6;
inline constexpr uint8_t Gprs = 0xAA;
}  // namespace Model

struct StatusModel {
    // Whether the camera has a setup dialog at all; when not, the model
    // stays what the previous camera left.
    bool SetupAvailable = true;
    uint8_t CameraModel = 0;
    // A video server with four outputs and looping: the extra buttons and
    // the output-state query.
    bool ExtraToolButtons = false;
    bool QueryOutputs = false;
    // The GPRS close button: shown, hidden, or left as it is.
    std::optional<bool> CloseConnectVisible;
};

// Reads a status reply (code 15): family at byte 12, sub-type at byte 13,
// the third-generation marker at byte 31.
StatusModel DetectModel(std::span<const uint8_t> reply, uint8_t currentModel);

// The three reported states of a status reply: motion detection (byte 7),
// trigger input (byte 8), trigger output (byte 9).
struct StatusStates {
    bool Motion = false;
    bool TriggerInput = false;
    bool TriggerOutput = false;
};
StatusStates ReadStatusStates(std::span<const uint8_t> reply);

// Device information (reply code 62): firmware version at bytes 11 to 14,
// major first; what is attached follows from it.
struct DeviceInfo {
    bool Rz62Controller = false;
    bool MotionUponTrigger = false;
    // An older camera: every attachment flag goes.
    bool ClearAttachments = false;
    bool EarlyServerFirmware = false;
    bool DuskhareAC = false;
    bool DuskhareB = false;
    bool FourChannelServer = false;
    // "05.00.01.07", only for a four-channel server.
    QString FirmwareHexText;
};
DeviceInfo DecodeDeviceInfo(std::span<const uint8_t> reply);

}  // namespace viewer::mainwindow
