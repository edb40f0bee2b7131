#include "PhaseLanes.h"

#include "Phasor.h"
#include "WideVectors.h"

#include <cstring>

namespace
{
using StepFunction = void (*) (double*, const double*, float*, int) noexcept;
using RunFunction = void (*) (double*, const double*, float*, int, int, const char*) noexcept;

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

// One group of lanes as a few vectors, so its phases stay in registers for a whole run; the
// vectors of a group are independent, which hides the latency of each step.
constexpr int vectorLanes = PhaseLanes::rowLanes;
constexpr int vectorsPerGroup = PhaseLanes::width / vectorLanes;
using Doubles = double __attribute__ ((vector_size (vectorLanes * sizeof (double))));
using Floats = float __attribute__ ((vector_size (vectorLanes * sizeof (float))));

[[gnu::always_inline]] inline void advanceGroup (Doubles* phases, const Doubles* increments) noexcept
{
    for (int v = 0; v < vectorsPerGroup; ++v)
    {
        const auto next = phases[v] + increments[v];
        phases[v] = next >= 1.0 ? next - 1.0 : next; // as Phasor::advancePhase, lane by lane
    }
}

[[gnu::always_inline]] inline void storeVector (const Doubles& phases, float* row) noexcept
{
    const auto rounded = __builtin_convertvector(phases, Floats);
    std::memcpy (row, &rounded, sizeof (rounded));
}

[[gnu::always_inline]] inline void runLanes (double* __restrict phases, const double* __restrict increments,
                                             float* __restrict rows, int count, int numSamples, const char* rowsWanted) noexcept
{
    const auto rowLength = static_cast<size_t> (count);
    const auto lastRow = rows + static_cast<size_t> (numSamples - 1) * rowLength;

    for (int group = 0; group * PhaseLanes::width < count; ++group)
    {
        const auto first = static_cast<size_t> (group * PhaseLanes::width);
        Doubles groupPhases[vectorsPerGroup], groupIncrements[vectorsPerGroup];
        std::memcpy (groupPhases, phases + first, sizeof (groupPhases));
        std::memcpy (groupIncrements, increments + first, sizeof (groupIncrements));

        const auto* wanted = rowsWanted + first / vectorLanes;
        auto anyWanted = false;

        for (int v = 0; v < vectorsPerGroup; ++v)
            anyWanted = anyWanted || wanted[v] != 0;

        if (anyWanted)
        {
            for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
            {
                advanceGroup (groupPhases, groupIncrements);

                for (int v = 0; v < vectorsPerGroup; ++v)
                    if (wanted[v] != 0)
                        storeVector (groupPhases[v], rows + i * rowLength + first + static_cast<size_t> (v * vectorLanes));
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                advanceGroup (groupPhases, groupIncrements);
        }

        for (int v = 0; v < vectorsPerGroup; ++v)
            storeVector (groupPhases[v], lastRow + first + static_cast<size_t> (v * vectorLanes));

        std::memcpy (phases + first, groupPhases, sizeof (groupPhases));
    }
}

void stepLanesBaseline (double* phases, const double* increments, float* rounded, int count) noexcept
{
    stepLanes (phases, increments, rounded, count);
}

void runLanesBaseline (double* phases, const double* increments, float* rows, int count, int numSamples, const char* rowsWanted) noexcept
{
    runLanes (phases, increments, rows, count, numSamples, rowsWanted);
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

QUENVALE_AVX2 void runLanesAvx2 (double* phases, const double* increments, float* rows, int count, int numSamples,
                                 const char* rowsWanted) noexcept
{
    runLanes (phases, increments, rows, count, numSamples, rowsWanted);
}

QUENVALE_AVX512 void runLanesAvx512 (double* phases, const double* increments, float* rows, int count, int numSamples,
                                     const char* rowsWanted) noexcept
{
    runLanes (phases, increments, rows, count, numSamples, rowsWanted);
}
#endif
} // namespace

void PhaseLanes::resize (int count)
{
    const auto padded = static_cast<size_t> ((count + width - 1) / width * width);
    phases.assign (padded, 0.0);
    increments.assign (padded, 0.0);

#if QUENVALE_HAS_WIDE_VECTORS
    stepFunction = pickForThisCpu<StepFunction> (stepLanesAvx512, stepLanesAvx2, stepLanesBaseline);
    runFunction = pickForThisCpu<RunFunction> (runLanesAvx512, runLanesAvx2, runLanesBaseline);
#else
    stepFunction = stepLanesBaseline;
    runFunction = runLanesBaseline;
#endif
}

void PhaseLanes::step (float* rounded) noexcept
{
    stepFunction (phases.data(), increments.data(), rounded, paddedSize());
}

void PhaseLanes::run (float* rows, int numSamples, const std::vector<char>& rowsWanted) noexcept
{
    runFunction (phases.data(), increments.data(), rows, paddedSize(), numSamples, rowsWanted.data());
}
