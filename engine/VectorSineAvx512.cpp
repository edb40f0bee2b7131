// Compiled for AVX-512 and called only on CPUs that have it. Nothing here may come from a header
// with inline code that other files share, or that code could be taken from this file and run anywhere.
#include <immintrin.h>

extern "C" __m512d _ZGVeN8v_sin (__m512d); // glibc's libmvec

void roundedSinesAvx512 (const float* phases, float* sines, int count, double angleScale) noexcept
{
    const auto scale = _mm512_set1_pd (angleScale);
    const __mmask8 allLanes = 0xff; // the masked conversions: GCC 12 warns about the plain ones

    for (int i = 0; i < count; i += 8)
    {
        const auto angles = _mm512_mul_pd (_mm512_maskz_cvtps_pd (allLanes, _mm256_loadu_ps (phases + i)), scale);
        _mm256_storeu_ps (sines + i, _mm512_maskz_cvtpd_ps (allLanes, _ZGVeN8v_sin (angles)));
    }
}
