#pragma once

#include "EngineTier.h"

// A few loops are compiled three times: for AVX-512, for AVX2 and for baseline x86-64 (the only
// version elsewhere), each in the vector width its instruction set has. The engine picks one by its
// tier, through a plain function pointer: the loader's own mechanism for this (ifunc) runs before
// the sanitizers are ready, and could not be forced to a lower tier. Fused multiply-adds stay off
// in every version (the engine is built without contraction), so all versions round alike.
#if defined(__x86_64__)
#define QUENVALE_HAS_WIDE_VECTORS 1
#define QUENVALE_AVX512 [[gnu::target ("avx512f")]]
#define QUENVALE_AVX2 [[gnu::target ("avx2")]]
#else
#define QUENVALE_HAS_WIDE_VECTORS 0
#endif

template <typename Version>
Version pickForTier ([[maybe_unused]] EngineTier tier, [[maybe_unused]] Version avx512, [[maybe_unused]] Version avx2, Version baseline) noexcept
{
#if QUENVALE_HAS_WIDE_VECTORS
    if (tier == EngineTier::avx512)
        return avx512;

    if (tier == EngineTier::avx2)
        return avx2;
#endif
    return baseline;
}

// One kernel compiled for one tier: each function here inlines the kernel (declared always_inline)
// and is compiled for that tier's instruction set.
template <auto kernel, typename = decltype (kernel)>
struct TierVersion;

template <auto kernel, typename Result, typename... Arguments>
struct TierVersion<kernel, Result (*) (Arguments...) noexcept>
{
    static Result baseline (Arguments... arguments) noexcept { return kernel (arguments...); }
#if QUENVALE_HAS_WIDE_VECTORS
    QUENVALE_AVX2 static Result avx2 (Arguments... arguments) noexcept
    {
        return kernel (arguments...);
    }
    QUENVALE_AVX512 static Result avx512 (Arguments... arguments) noexcept
    {
        return kernel (arguments...);
    }
#endif
};

// The version of a kernel for the tier, compiled once for each. A kernel whose vector width is
// its own template parameter gives one instantiation per tier; otherwise the compiler picks the
// width for each tier's instruction set from the one kernel.
template <auto baselineKernel, auto avx2Kernel = baselineKernel, auto avx512Kernel = avx2Kernel>
decltype (baselineKernel) kernelForTier ([[maybe_unused]] EngineTier tier) noexcept
{
#if QUENVALE_HAS_WIDE_VECTORS
    return pickForTier<decltype (baselineKernel)> (tier, TierVersion<avx512Kernel>::avx512, TierVersion<avx2Kernel>::avx2,
                                                   TierVersion<baselineKernel>::baseline);
#else
    return TierVersion<baselineKernel>::baseline;
#endif
}
