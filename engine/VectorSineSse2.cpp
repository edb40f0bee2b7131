// The baseline tier's sines on x86-64, whose every CPU has SSE2.
#include <emmintrin.h>

extern "C" __m128d _ZGVbN2v_sin (__m128d); // glibc's libmvec

void roundedSinesSse2 (const float* phases, float* sines, int count, double angleScale) noexcept
{
    const auto scale = _mm_set1_pd (angleScale);

    for (int i = 0; i < count; i += 2)
    {
        // Two floats in and out, through the 64-bit loads and stores, which may alias anything.
        const auto twoPhases = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (phases + i)));
        const auto twoSines = _mm_cvtpd_ps (_ZGVbN2v_sin (_mm_mul_pd (_mm_cvtps_pd (twoPhases), scale)));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (sines + i), _mm_castps_si128 (twoSines));
    }
}
