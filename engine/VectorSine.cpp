#include "VectorSine.h"

#include "SineOsc.h"
#include "WideVectors.h"

#if QUENVALE_HAS_LIBMVEC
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
} // namespace

void VectorSine::process (const float* phases, float* sines, int count) noexcept
{
    const auto& kernel = getKernel();
    const auto wholeGroups = count - count % kernel.width;
    kernel.function (phases, sines, wholeGroups, SineOsc::twoPi);
    roundedSinesScalar (phases + wholeGroups, sines + wholeGroups, count - wholeGroups, SineOsc::twoPi);
}

const char* VectorSine::getName() noexcept
{
    return getKernel().name;
}

const VectorSine::Kernel& VectorSine::getKernel() noexcept
{
#if QUENVALE_HAS_LIBMVEC
    static const Kernel kernel = pickForThisCpu<Kernel> ({ "avx512", 8, roundedSinesAvx512 }, { "avx2", 4, roundedSinesAvx2 },
                                                         { "scalar", 1, roundedSinesScalar });
#else
    static const Kernel kernel { "scalar", 1, roundedSinesScalar };
#endif

    return kernel;
}
