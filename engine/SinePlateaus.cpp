#include "SinePlateaus.h"

#include "PhaseLanes.h"
#include "SineOsc.h"
#include "TargetClones.h"

#include <cmath>
#include <utility>

namespace
{
// The first and last float phase of the run around peakPhase where the rounded sine equals level.
std::pair<float, float> runAround (double peakPhase, float level) noexcept
{
    const auto atLevel = [level] (float phase) { return SineOsc::roundedSine (phase) == level; };

    auto start = static_cast<float> (peakPhase);
    auto end = start;

    while (atLevel (std::nextafter (start, 0.0f)))
        start = std::nextafter (start, 0.0f);

    while (atLevel (std::nextafter (end, 1.0f)))
        end = std::nextafter (end, 1.0f);

    return { start, end };
}

QUENVALE_TARGET_CLONES
bool findExtremesInLanes (const float* __restrict phases, signed char* __restrict extremes, int count,
                          const SinePlateaus& plateaus) noexcept
{
    auto any = 0;

    for (int lane = 0; lane < count; ++lane)
    {
        // Without branches, so it vectorises; the two runs never overlap.
        const auto top = (phases[lane] >= plateaus.topStart) & (phases[lane] <= plateaus.topEnd);
        const auto bottom = (phases[lane] >= plateaus.bottomStart) & (phases[lane] <= plateaus.bottomEnd);
        extremes[lane] = static_cast<signed char> (top - bottom);
        any |= extremes[lane];
    }

    return any != 0;
}
} // namespace

bool SinePlateaus::findExtremes (const float* phases, signed char* extremes, int count) noexcept
{
    return findExtremesInLanes (phases, extremes, count, get());
}

const SinePlateaus& SinePlateaus::get() noexcept
{
    static const SinePlateaus plateaus = [] {
        const auto quarterTurn = 1.5707963267948966 / SineOsc::twoPi;
        const auto [topStart, topEnd] = runAround (quarterTurn, 1.0f);
        const auto [bottomStart, bottomEnd] = runAround (3.0 * quarterTurn, -1.0f);
        return SinePlateaus { topStart, topEnd, bottomStart, bottomEnd };
    }();

    return plateaus;
}
