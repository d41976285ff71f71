#pragma once

// The skinned panels with the main window's services they send through, a
// fake camera with a decoder register bank at the other end, and the main
// window's part of the exchange: register replies that reach the viewing
// socket go to the decoder panel.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "common/RegisterMaps.h"
#include "platform/UdpSocket.h"
#include "tests/support/CameraRegisterBank.h"
#include "tests/support/FakeCamera.h"
#include "tests/viewer/TestMainWindowServices.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/CameraDatagram.h"
#include "viewer/link/Globals.h"
#include "viewer/panels/PanelForms.h"
#include "viewer/panels/TChannelForm.h"
#include "viewer/panels/TForm9903.h"
#include "viewer/panels/TFormDuskhare.h"

namespace testsupport {

class SkinnedPanels : public ::testing::Test {
protected:
    SkinnedPanels()
    {
        using namespace viewer::panels;
        ChannelForm = new TChannelForm;
        Form9903 = new TForm9903;
        FormDuskhare = new TFormDuskhare;
        QObject::connect(&server.viewingSocket, &platform::UdpSocket::dataReceived,
                         [this](int, const QString&, int) { relayRegisterReply(); });
    }
    ~SkinnedPanels() override
    {
        using namespace viewer::panels;
        delete ChannelForm;
        delete Form9903;
        delete FormDuskhare;
        ChannelForm = nullptr;
        Form9903 = nullptr;
        FormDuskhare = nullptr;
        viewer::link::SupervisorPassword.fill(0);
    }

    QString cameraHost() const { return QString::fromStdString(camera.address()); }

    // The main window connected to the camera: the panels' commands go
    // there.
    void connectViewingSocket()
    {
        server.ConnectedHost = cameraHost();
        server.ConnectedPort = camera.port();
    }
    // What the main window's colour-adjust command does before it shows
    // the decoder panel.
    void aimDecoderPanel()
    {
        viewer::panels::Form9903->PanelHost = cameraHost();
        viewer::panels::Form9903->PanelPort = camera.port();
    }

    // Everything sent through the viewing socket before this call has
    // reached the camera when it returns: datagrams from one socket to
    // loopback arrive in order, and a status query is never answered here.
    void fence()
    {
        const auto query = viewer::link::BuildStatusQuery();
        const size_t before = camera.received(viewer::link::Kind::CommandRequest, viewer::link::Cmd::StatusQuery).size();
        server.viewingSocket.Send(viewer::link::CameraEndpoint(cameraHost(), camera.port()), query);
        ASSERT_TRUE(camera.waitForRequests(before + 1, viewer::link::Kind::CommandRequest,
                                           viewer::link::Cmd::StatusQuery, 5000));
    }

    // The registers of the read requests the camera received, in order.
    std::vector<uint8_t> readsReceived() const
    {
        std::vector<uint8_t> regs;
        for (const auto& d : camera.received(viewer::link::Kind::CommandRequest, viewer::link::Cmd::ReadRegister))
            regs.push_back(d.byte(15));
        return regs;
    }

    static Bytes registerReply(uint8_t reg, uint8_t value, uint8_t code = viewer::link::CmdReply::RegisterValue)
    {
        return FakeCamera::reply(viewer::link::Kind::CommandReply, 0, code, {{15, reg}, {16, value}});
    }

    ViewerTestEnvironment env;
    FakeCamera camera;
    CameraRegisterBank bank{camera};
    TestMainWindowServices server;
    int repliesRelayed = 0;

private:
    void relayRegisterReply()
    {
        std::array<uint8_t, 32> reply{};
        if (server.viewingSocket.readBuffer(reply.data(), reply.size()) != reply.size())
            return;
        const uint8_t code = reply[3];
        if (reply[1] == viewer::link::Kind::CommandReply &&
            (code == viewer::link::CmdReply::RegisterValue || code == viewer::link::CmdReply::RegisterWritten)) {
            ++repliesRelayed;
            viewer::panels::Form9903->HandleRegisterValue(reply);
        }
    }
};

}  // namespace testsupport
