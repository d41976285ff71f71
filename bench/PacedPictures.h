#pragma once

// A fake camera that serves its pictures no faster than a real one: each
// picture request is answered at most `perSecond` times a second.

#include <chrono>
#include <thread>

#include "tests/support/FakeCamera.h"
#include "tests/support/LivePictureSource.h"

namespace bench {

inline void AnswerPicturesAt(testsupport::FakeCamera& camera, testsupport::LivePictureSource& source, int perSecond)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(1000000 / perSecond);
    camera.answerPictures([&source, period, next = Clock::now()]() mutable {
        const auto now = Clock::now();
        if (next < now)
            next = now;
        std::this_thread::sleep_until(next);
        next += period;
        return source.Next();
    });
}

}  // namespace bench
