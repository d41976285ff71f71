#pragma once

#include <gtest/gtest.h>

#include "viewer/picture/WideKernels.h"

namespace testsupport {

// Runs `body(wide)` with the plain picture kernels, then with the AVX2 ones
// where this processor has them, and leaves the wide ones in use.
template <class Body>
void ForEachKernelForm(Body body)
{
    for (const bool wide : {false, true}) {
        if (wide && !viewer::picture::WideKernelsSupported())
            continue;
        viewer::picture::UseWideKernels(wide);
        SCOPED_TRACE(wide ? "AVX2 kernels" : "plain kernels");
        body(wide);
    }
    viewer::picture::UseWideKernels(true);
}

}  // namespace testsupport
