#pragma once

// A few loops are compiled three times: for AVX-512, for AVX2 and for baseline x86-64 (the only
// version elsewhere), so a build for any x86-64 CPU still uses the widest vectors it finds. The
// choice is made at run time, by a plain function pointer: the loader's own mechanism for this
// (ifunc) runs before the sanitizers are ready. Fused multiply-adds stay off in every version (the
// engine is built without contraction), so all versions round alike.
#if defined(__x86_64__)
#define QUENVALE_HAS_WIDE_VECTORS 1
#define QUENVALE_AVX512 [[gnu::target ("avx512f")]]
#define QUENVALE_AVX2 [[gnu::target ("avx2")]]
#else
#define QUENVALE_HAS_WIDE_VECTORS 0
#endif

// The widest of the versions this CPU runs. The AVX2 tier also asks for fused multiply-adds, which
// glibc's AVX2 vector sines use (CPUs with AVX2 have them too).
template <typename Version>
Version pickForThisCpu ([[maybe_unused]] Version avx512, [[maybe_unused]] Version avx2, Version baseline) noexcept
{
#if QUENVALE_HAS_WIDE_VECTORS
    if (__builtin_cpu_supports ("avx512f"))
        return avx512;

    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return avx2;
#endif
    return baseline;
}
