#include "PhaseLanes.h"

#include "Phasor.h"
#include "WideVectors.h"

#include <cstring>

namespace
{
using StepFunction = void (*) (double*, const double*, float*, int) noexcept;
using RunFunction = void (*) (double*, const double*, float*, int, int, int, int, const char*) noexcept;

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
constexpr int vectorLanes = PhaseLanes::wantedRun;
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

// Eight samples of eight lanes (a vector per sample) become eight lanes of eight samples.
[[gnu::always_inline]] inline void transpose (Floats* block) noexcept
{
    static_assert (vectorLanes == 8);
    Floats t[8], u[8];

    // __builtin_shufflevector: indices 0 to 7 pick from the first vector, 8 to 15 from the second.
    for (int k = 0; k < 8; k += 2)
    {
        t[k] = __builtin_shufflevector (block[k], block[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[k + 1] = __builtin_shufflevector (block[k], block[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }

    for (int k = 0; k < 8; k += 4)
    {
        u[k] = __builtin_shufflevector (t[k], t[k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[k + 1] = __builtin_shufflevector (t[k], t[k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        u[k + 2] = __builtin_shufflevector (t[k + 1], t[k + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        u[k + 3] = __builtin_shufflevector (t[k + 1], t[k + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }

    for (int k = 0; k < 4; ++k)
    {
        block[k] = __builtin_shufflevector (u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        block[k + 4] = __builtin_shufflevector (u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

[[gnu::always_inline]] inline void runLanes (double* __restrict phases, const double* __restrict increments, float* __restrict columns,
                                             int count, int columnLength, int firstSample, int numSamples, const char* wanted) noexcept
{
    const auto column = [&] (int lane, int sample) {
        return columns + static_cast<size_t> (lane) * static_cast<size_t> (columnLength) + static_cast<size_t> (firstSample + sample);
    };

    for (int first = 0; first < count; first += PhaseLanes::width)
    {
        Doubles groupPhases[vectorsPerGroup], groupIncrements[vectorsPerGroup];
        std::memcpy (groupPhases, phases + first, sizeof (groupPhases));
        std::memcpy (groupIncrements, increments + first, sizeof (groupIncrements));

        const auto* groupWanted = wanted + first / vectorLanes;
        auto anyWanted = false;

        for (int v = 0; v < vectorsPerGroup; ++v)
            anyWanted = anyWanted || groupWanted[v] != 0;

        auto sample = 0;

        if (anyWanted)
        {
            // Eight samples at a time, turned into eight samples of each lane's column.
            for (; sample + vectorLanes <= numSamples; sample += vectorLanes)
            {
                Floats block[vectorsPerGroup][vectorLanes];

                for (int k = 0; k < vectorLanes; ++k)
                {
                    advanceGroup (groupPhases, groupIncrements);

                    for (int v = 0; v < vectorsPerGroup; ++v)
                        if (groupWanted[v] != 0)
                            block[v][k] = __builtin_convertvector(groupPhases[v], Floats);
                }

                for (int v = 0; v < vectorsPerGroup; ++v)
                {
                    if (groupWanted[v] == 0)
                        continue;

                    transpose (block[v]);

                    for (int lane = 0; lane < vectorLanes; ++lane)
                        std::memcpy (column (first + v * vectorLanes + lane, sample), &block[v][lane], sizeof (Floats));
                }
            }

            for (; sample < numSamples; ++sample)
            {
                advanceGroup (groupPhases, groupIncrements);

                for (int v = 0; v < vectorsPerGroup; ++v)
                    if (groupWanted[v] != 0)
                        for (int lane = 0; lane < vectorLanes; ++lane)
                            *column (first + v * vectorLanes + lane, sample) = static_cast<float> (groupPhases[v][lane]);
            }
        }

        for (; sample < numSamples; ++sample)
            advanceGroup (groupPhases, groupIncrements);

        std::memcpy (phases + first, groupPhases, sizeof (groupPhases));
    }
}

void stepLanesBaseline (double* phases, const double* increments, float* rounded, int count) noexcept
{
    stepLanes (phases, increments, rounded, count);
}

void runLanesBaseline (double* phases, const double* increments, float* columns, int count, int columnLength, int firstSample,
                       int numSamples, const char* wanted) noexcept
{
    runLanes (phases, increments, columns, count, columnLength, firstSample, numSamples, wanted);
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

QUENVALE_AVX2 void runLanesAvx2 (double* phases, const double* increments, float* columns, int count, int columnLength, int firstSample,
                                 int numSamples, const char* wanted) noexcept
{
    runLanes (phases, increments, columns, count, columnLength, firstSample, numSamples, wanted);
}

QUENVALE_AVX512 void runLanesAvx512 (double* phases, const double* increments, float* columns, int count, int columnLength, int firstSample,
                                     int numSamples, const char* wanted) noexcept
{
    runLanes (phases, increments, columns, count, columnLength, firstSample, numSamples, wanted);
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

void PhaseLanes::run (float* columns, int columnLength, int firstSample, int numSamples, const std::vector<char>& wanted) noexcept
{
    runFunction (phases.data(), increments.data(), columns, paddedSize(), columnLength, firstSample, numSamples, wanted.data());
}
