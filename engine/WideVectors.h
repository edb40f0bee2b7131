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
