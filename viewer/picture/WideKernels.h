#pragma once

namespace viewer::picture {

// The enlarger, the colour conversion and the decoder's transform have wide
// forms that give the same bytes as their plain ones: AVX2, and for the
// enlarger AVX-512 as well. The widest form the processor runs is taken;
// tests step through every form to compare them on one machine.
enum class KernelForm { Plain, Avx2, Avx512 };

KernelForm WidestKernelForm();
KernelForm KernelFormInUse();
// Limited to the widest form this processor runs.
void UseKernelForm(KernelForm form);

inline bool WideKernelsInUse()
{
    return KernelFormInUse() != KernelForm::Plain;
}

}  // namespace viewer::picture
