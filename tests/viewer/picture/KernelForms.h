#pragma once

#include <gtest/gtest.h>

#include "viewer/picture/WideKernels.h"

namespace testsupport {

// Runs `body()` with the plain picture kernels, then with each wider form
// this processor runs, and leaves the widest in use.
template <class Body>
void ForEachKernelForm(Body body)
{
    using viewer::picture::KernelForm;
    for (const KernelForm form : {KernelForm::Plain, KernelForm::Avx2, KernelForm::Avx512}) {
        if (form > viewer::picture::WidestKernelForm())
            continue;
        viewer::picture::UseKernelForm(form);
        SCOPED_TRACE(form == KernelForm::Plain ? "plain kernels" : form == KernelForm::Avx2 ? "AVX2" : "AVX-512");
        body();
    }
    viewer::picture::UseKernelForm(KernelForm::Avx512);
}

}  // namespace testsupport
