// Compiled for AVX2 and called only on CPUs that have it. Nothing here may come from a header with
// inline code that other files share, or that code could be taken from this file and run anywhere.
#include <immintrin.h>

extern "C" __m256d _ZGVdN4v_sin (__m256d); // glibc's libmvec

void roundedSinesAvx2 (const float* phases, float* sines, int count, double angleScale) noexcept
{
    const auto scale = _mm256_set1_pd (angleScale);

    for (int i = 0; i < count; i += 4)
    {
        const auto angles = _mm256_mul_pd (_mm256_cvtps_pd (_mm_loadu_ps (phases + i)), scale);
        _mm_storeu_ps (sines + i, _mm256_cvtpd_ps (_ZGVdN4v_sin (angles)));
    }
}
