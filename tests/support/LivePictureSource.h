#pragma once

// Live pictures as a camera serves them: each picture request is answered
// with the next picture of a moving test scene, cut into fragment
// datagrams under a frame id of its own.

#include <cstdint>
#include <mutex>
#include <vector>

#include <QByteArray>

#include "tests/support/CameraPictures.h"
#include "tests/support/FakeCamera.h"

namespace testsupport {

class LivePictureSource {
public:
    struct Options {
        char SizeCode = 'A';
        // Pictures coded in advance; the scene repeats after them.
        int Frames = 8;
        // Put behind the stamp marker of every final fragment when set.
        bool Stamped = false;
        StampFields Stamp;
        // Cycles the stamp's channel byte through 0..3 (a four-channel server).
        bool RotateChannels = false;
        // Sends the fragments in a shuffled order.
        bool Shuffle = false;
    };
    LivePictureSource();
    explicit LivePictureSource(Options options);

    // The datagrams of the next picture.
    std::vector<Bytes> Next();
    // Makes `camera` answer every picture request with Next().
    void Serve(FakeCamera& camera);

    // The complete JPEG of the picture sent under `frameId`; empty when
    // none was.
    QByteArray JpegOf(uint32_t frameId) const;
    uint32_t LastFrameId() const;

private:
    Options m_options;
    std::vector<CameraPicture> m_pictures;
    mutable std::mutex m_mutex;
    // The pictures go out in turn, so a frame id names its picture; nothing
    // is kept per picture sent, however long a stream runs.
    size_t IndexOf(uint32_t frameId) const { return (frameId - 1) % m_pictures.size(); }

    uint32_t m_frameId = 0;
};

}  // namespace testsupport
