#include "PhaseLanes.h"

#include "Phasor.h"
#include "WideVectors.h"

namespace
{
using StepFunction = void (*) (double*, const double*, float*, int) noexcept;

// Inlined into each version below, and compiled there for its instruction set.
[[gnu::always_inline]] inline void stepLanes (double* __restrict phases, const double* __restrict increments,
                                              float* __restrict rounded, int count) noexcept
{
    for (int lane = 0; lane < count; ++lane)
    {
        phases[lane] = Phasor::advancePhase (phases[lane], increments[lane]);
        rounded[lane] = static_cast<float> (phases[lane]);
    }
}

void stepLanesBaseline (double* phases, const double* increments, float* rounded, int count) noexcept
{
    stepLanes (phases, increments, rounded, count);
}

#if QUENVALE_HAS_WIDE_VECTORS
QUENVALE_AVX2 void stepLanesAvx2 (double* phases, const double* increments, float* rounded, int count) noexcept
{
    stepLanes (phases, increments, rounded, count);
}

QUENVALE_AVX512 void stepLanesAvx512 (double* phases, const double* increments, float* rounded, int count) noexcept
{
    stepLanes (phases, increments, rounded, count);
}
#endif

StepFunction pickStepFunction() noexcept
{
#if QUENVALE_HAS_WIDE_VECTORS
    return pickForThisCpu<StepFunction> (stepLanesAvx512, stepLanesAvx2, stepLanesBaseline);
#else
    return stepLanesBaseline;
#endif
}
} // namespace

void PhaseLanes::resize (int count)
{
    const auto padded = static_cast<size_t> ((count + width - 1) / width * width);
    phases.assign (padded, 0.0);
    increments.assign (padded, 0.0);
    stepFunction = pickStepFunction();
}

void PhaseLanes::step (float* rounded) noexcept
{
    stepFunction (phases.data(), increments.data(), rounded, paddedSize());
}
