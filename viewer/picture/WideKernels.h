#pragma once

namespace viewer::picture {

// The enlarger and the colour conversion have an AVX2 form and a plain form
// that give the same bytes. The wide form is taken where the processor has
// AVX2; tests switch it off to compare both forms on one machine.
bool WideKernelsSupported();
bool WideKernelsInUse();
void UseWideKernels(bool on);

}  // namespace viewer::picture
