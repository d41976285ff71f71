#pragma once

// A whole main window of its own for one test, with fake cameras on
// 127.0.0.x talking to it over real UDP.

#include <functional>
#include <memory>
#include <string>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/Marker.h"
#include "platform/UdpSocket.h"
#include "tests/support/CameraProfile.h"
#include "tests/support/FakeCamera.h"
#include "tests/viewer/ViewerTestEnvironment.h"
#include "viewer/link/Globals.h"
#include "viewer/mainwindow/CameraList.h"
#include "viewer/mainwindow/MainWindowGlobals.h"
#include "viewer/mainwindow/TdlgPassWord.h"
#include "viewer/mainwindow/TformServer.h"

namespace testsupport {

// A datagram of `length` bytes as cameras and the viewer frame them: block
// and kind first, 1 in the last byte, the given bytes in between.
inline Bytes CameraDatagram(uint8_t block, uint8_t kind, std::map<size_t, uint8_t> bytes = {},
                            size_t length = 32)
{
    Bytes d(length, 0);
    d[0] = block;
    d[1] = kind;
    d[length - 1] = 1;
    for (auto [offset, value] : bytes)
        d[offset] = value;
    return d;
}

class ViewerWithCameras : public ::testing::Test {
protected:
    ~ViewerWithCameras() override
    {
        viewer.reset();
        viewer::mainwindow::InstanceMutex.reset();
        viewer::mainwindow::PortMutex.reset();
    }

    viewer::mainwindow::TformServer& start()
    {
        viewer = std::make_unique<viewer::mainwindow::TformServer>();
        viewer->RequestTerminate = [] {};
        return *viewer;
    }

    static Bytes datagram(uint8_t block, uint8_t kind, std::map<size_t, uint8_t> bytes = {},
                          size_t length = 32)
    {
        return CameraDatagram(block, kind, std::move(bytes), length);
    }
    void toViewingPort(FakeCamera& from, const Bytes& d)
    {
        from.sendTo("127.0.0.1", viewer->udpServer->localPort(), d);
    }
    void toAlarmListener(FakeCamera& from, const Bytes& d)
    {
        from.sendTo("127.0.0.1", viewer->udpServer1->localPort(), d);
    }
    // The viewer takes directory entries from `from` as from a directory
    // server it asked.
    void treatAsDirectoryServer(const FakeCamera& from)
    {
        viewer->DirectoryServersAsked[1] =
            viewer::link::CameraEndpoint(QString::fromStdString(from.address()), from.port());
        viewer->PublishLiveView();
    }
    // Datagrams of one sender to one socket are handled in order, each as
    // the socket's reading thread reads it: once a marker sent after the
    // others has been read there and its word has come through the queue
    // behind them, the viewer has seen every one before it, whoever sent
    // them and whatever it made of them (the reading thread drops a
    // stranger's datagrams unannounced).
    void syncAfter(FakeCamera& from, bool alarmListener)
    {
        viewer::link::CameraSocket* socket = alarmListener ? viewer->udpServer1 : viewer->udpServer;
        static const Bytes marker{'s', 'y', 'n', 'c', '!'};
        struct MarkerTap : platform::UdpSocket::ReceiveFilter {
            platform::UdpSocket::ReceiveFilter* inner = nullptr;
            QString ip;
            int port = 0;
            bool* seen = nullptr;
            bool Take(platform::UdpSocket& s, const platform::UdpSocket::Received& d) override
            {
                if (d.FromIp == ip && d.Port == port && Bytes(d.Data.begin(), d.Data.end()) == marker) {
                    QMetaObject::invokeMethod(&s, [flag = seen] { *flag = true; }, Qt::QueuedConnection);
                    return true;
                }
                return inner && inner->Take(s, d);
            }
        };
        bool seen = false;
        MarkerTap tap;
        tap.inner = socket->receiveFilter();
        tap.ip = QString::fromStdString(from.address());
        tap.port = from.port();
        tap.seen = &seen;
        socket->setReceiveFilter(&tap);
        alarmListener ? toAlarmListener(from, marker) : toViewingPort(from, marker);
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, 5000));
        socket->setReceiveFilter(tap.inner);
        // The word may still be queued when the wait gives up.
        QCoreApplication::removePostedEvents(socket, QEvent::MetaCall);
    }

    viewer::mainwindow::CameraListItem* addRow(viewer::mainwindow::CameraListView* list, const FakeCamera& camera)
    {
        auto* row = new viewer::mainwindow::CameraListItem(QString::fromStdString(camera.address()),
                                                           QString::number(camera.port()));
        list->addTopLevelItem(row);
        return row;
    }
    void click(viewer::mainwindow::CameraListView* list, viewer::mainwindow::CameraListItem* row)
    {
        viewer->show();
        list->scrollToItem(row);
        // Near the row's left end: the list may be narrower than its columns.
        const QRect rect = list->visualItemRect(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
    }
    // Answers the password prompt with `text`.
    static std::function<void(QDialog*)> enterPassword(const QString& text)
    {
        return [text](QDialog* d) {
            auto* prompt = qobject_cast<viewer::mainwindow::TdlgPassWord*>(d);
            ASSERT_NE(prompt, nullptr);
            prompt->Password->setText(text);
            prompt->OKBtn->click();
        };
    }

    ViewerTestEnvironment env;
    std::unique_ptr<viewer::mainwindow::TformServer> viewer;
};

}  // namespace testsupport
