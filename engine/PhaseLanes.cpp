#include "PhaseLanes.h"

#include "Phasor.h"
#include "TargetClones.h"

void PhaseLanes::resize (int count)
{
    const auto padded = static_cast<size_t> ((count + width - 1) / width * width);
    phases.assign (padded, 0.0);
    increments.assign (padded, 0.0);
}

namespace
{
QUENVALE_TARGET_CLONES
void stepLanes (double* __restrict phases, const double* __restrict increments, float* __restrict rounded, int count) noexcept
{
    for (int lane = 0; lane < count; ++lane)
    {
        phases[lane] = Phasor::advancePhase (phases[lane], increments[lane]);
        rounded[lane] = static_cast<float> (phases[lane]);
    }
}
} // namespace

void PhaseLanes::step (float* rounded) noexcept
{
    stepLanes (phases.data(), increments.data(), rounded, paddedSize());
}
