/*
 * Detects once, during static initialisation, the widest kernel form the processor supports, and
 * keeps a process-wide current form that can be changed but never exceeds it.
 */
#include "viewer/picture/WideKernels.h"

#include <algorithm>
#include <atomic>

namespace viewer::picture {

namespace {

KernelForm Detect()
{
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2"))
        return KernelForm::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return KernelForm::Avx2;
#endif
    return KernelForm::Plain;
}

// Must stay above InUse, which copies it: initialisers here run in order of definition.
const KernelForm Widest = Detect();
std::atomic<KernelForm> InUse{Widest};

}  // namespace

KernelForm WidestKernelForm()
{
    return Widest;
}

KernelForm KernelFormInUse()
{
    return InUse.load(std::memory_order_relaxed);
}

void UseKernelForm(KernelForm form)
{
    // The cap works only while KernelForm's enumerators ascend from narrowest to widest.
    InUse.store(std::min(form, Widest), std::memory_order_relaxed);
}

}  // namespace viewer::picture
