#include "viewer/picture/WideKernels.h"

#include <atomic>

namespace viewer::picture {

namespace {

bool Detect()
{
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

const bool Supported = Detect();
std::atomic<bool> InUse{Supported};

}  // namespace

bool WideKernelsSupported()
{
    return Supported;
}

bool WideKernelsInUse()
{
    return InUse.load(std::memory_order_relaxed);
}

void UseWideKernels(bool on)
{
    InUse.store(on && Supported, std::memory_order_relaxed);
}

}  // namespace viewer::picture
