#include "SinePlateaus.h"

#include "PhaseLanes.h"
#include "SineOsc.h"
#include "WideVectors.h"

#include <algorithm>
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

[[gnu::always_inline]] inline bool findExtremesInLanes (const float* __restrict phases, signed char* __restrict extremes,
                                                        int count, const SinePlateaus& plateaus) noexcept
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

bool SinePlateaus::findExtremes (EngineTier tier, const float* phases, signed char* extremes, int count) noexcept
{
    return kernelForTier<findExtremesInLanes> (tier) (phases, extremes, count, get());
}

int SinePlateaus::stepsBeforeExtremes (const double* phases, const double* increments, int count, int limit) noexcept
{
    // Far wider than a float phase's rounding near the peaks or the drift of many double steps.
    constexpr double margin = 1.0e-6;
    const auto& plateaus = get();
    const auto topStart = static_cast<double> (plateaus.topStart) - margin;
    const auto topEnd = static_cast<double> (plateaus.topEnd) + margin;
    const auto bottomStart = static_cast<double> (plateaus.bottomStart) - margin;
    const auto bottomEnd = static_cast<double> (plateaus.bottomEnd) + margin;
    auto fewest = static_cast<double> (limit);

    for (int lane = 0; lane < count; ++lane)
    {
        const auto phase = phases[lane];
        const auto increment = increments[lane];
        auto distance = 0.0; // on or near a plateau, or a phase no step ever gives: no step is safe

        if (phase >= 0.0 && phase < topStart)
            distance = topStart - phase;
        else if (phase > topEnd && phase < bottomStart)
            distance = bottomStart - phase;
        else if (phase > bottomEnd && phase < 1.0)
            distance = 1.0 - phase + topStart;

        if (increment > 0.0)
        {
            // Most lanes are far from their plateaus: no division for them.
            if (distance < increment * fewest)
                fewest = distance / increment;
        }
        else if (! (increment == 0.0 && distance > 0.0))
            fewest = 0.0;
    }

    return static_cast<int> (fewest);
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
