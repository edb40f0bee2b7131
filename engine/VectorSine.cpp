/*
 * Turns an array of phases into sines with a kernel that the tier fixes at construction. Each call
 * gives the kernel the whole groups it can take and the scalar sine the rest, so count need not be
 * a multiple of the width. The kernels are static constants, so the stored pointer never dangles.
 */
#include "VectorSine.h"

#include "SineOsc.h"
#include "WideVectors.h"

#if QUENVALE_HAS_LIBMVEC
void roundedSinesSse2 (const float* phases, float* sines, int count, double angleScale) noexcept;
void roundedSinesAvx2 (const float* phases, float* sines, int count, double angleScale) noexcept;
void roundedSinesAvx512 (const float* phases, float* sines, int count, double angleScale) noexcept;
#endif

namespace
{
void roundedSinesScalar (const float* phases, float* sines, int count, double) noexcept
{
    for (int i = 0; i < count; ++i)
        sines[i] = SineOsc::roundedSine (phases[i]);
}

#if QUENVALE_HAS_LIBMVEC
constexpr VectorSine::Kernel sse2Kernel { "libmvec, 2 wide", 2, roundedSinesSse2 };
constexpr VectorSine::Kernel avx2Kernel { "libmvec, 4 wide", 4, roundedSinesAvx2 };
constexpr VectorSine::Kernel avx512Kernel { "libmvec, 8 wide", 8, roundedSinesAvx512 };
#else
constexpr VectorSine::Kernel scalarKernel { "scalar", 1, roundedSinesScalar };
#endif
} // namespace

VectorSine::VectorSine ([[maybe_unused]] EngineTier tier) noexcept
#if QUENVALE_HAS_LIBMVEC
    : kernel (pickForTier (tier, &avx512Kernel, &avx2Kernel, &sse2Kernel))
#else
    : kernel (&scalarKernel)
#endif
{
}

void VectorSine::process (const float* phases, float* sines, int count) const noexcept
{
    // With 11 phases and width 4, 11 % 4 is 3: the kernel takes 8 and the scalar loop the last 3.
    // Given 11, the kernel would touch a twelfth.
    const auto wholeGroups = count - count % kernel->width;
    kernel->function (phases, sines, wholeGroups, SineOsc::twoPi);
    roundedSinesScalar (phases + wholeGroups, sines + wholeGroups, count - wholeGroups, SineOsc::twoPi);
}
