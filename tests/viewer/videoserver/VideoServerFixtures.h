#pragma once

#include "viewer/videoserver/VideoServerControls.h"

namespace testsupport {

// Controls whose every numeric edit passes the Update checks.
inline viewer::videoserver::VideoServerControls ValidVideoServerControls()
{
    viewer::videoserver::VideoServerControls c;
    for (auto* a : {&c.ip, &c.subnet, &c.gateway, &c.dns, &c.triggerIp})
        *a = {"1", "2", "3", "4"};
    c.port = "80";
    for (auto& ch : c.channels) {
        ch.before = "3";
        ch.after = "11";
    }
    c.dwellTime = "5";
    return c;
}

}  // namespace testsupport
