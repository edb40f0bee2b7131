/*
 * Steps many phases at once and hands each back rounded to float. resize has to come first: it
 * sizes and zeroes the arrays and picks the two kernels that step and run then call through
 * pointers. step moves the lanes by one sample; run takes one group of vectors through the whole
 * block before it turns to the next, so a group's phases are loaded and stored once per call. Both
 * leave the advanced phases in the same array, so calls to them can follow each other in any mix.
 */
#include "PhaseLanes.h"

#include "Phasor.h"
#include "WideVectors.h"

#include <cstring>

namespace
{
// __restrict promises that the three arrays do not overlap, so the loop can be vectorised without
// checks for it. The arrays must not alias.
[[gnu::always_inline]] inline void stepLanes (double* __restrict phases, const double* __restrict increments,
                                              float* __restrict rounded, int count) noexcept
{
    for (int lane = 0; lane < count; ++lane)
    {
        phases[lane] = Phasor::advancePhase (phases[lane], increments[lane]);
        rounded[lane] = static_cast<float> (phases[lane]);
    }
}

// A group is this many vectors: independent steps that hide each other's latency, few enough that
// their phases stay in registers (the increments come from memory).
constexpr int vectorsPerGroup = 8;

// The vectors of a tier: `lanes` doubles, the width its instruction set has (8 for AVX-512, 4 for
// AVX2, 2 for SSE2 and NEON), and as many floats. Spelt out for each width: GCC does not take a
// vector size that depends on a template parameter.
template <int lanes>
struct Vectors;

template <>
struct Vectors<2>
{
    using Doubles = double __attribute__ ((vector_size (16)));
    using Floats = float __attribute__ ((vector_size (8)));
};

template <>
struct Vectors<4>
{
    using Doubles = double __attribute__ ((vector_size (32)));
    using Floats = float __attribute__ ((vector_size (16)));
};

template <>
struct Vectors<8>
{
    using Doubles = double __attribute__ ((vector_size (64)));
    using Floats = float __attribute__ ((vector_size (32)));
};

// Lanes in one group: 64, 32 or 16 for vectors of 8, 4 or 2 doubles.
template <int lanes>
constexpr int groupSize = (vectorsPerGroup * lanes);

// The comparison gives a mask per lane and the ternary picks by it, so there is no branch. A
// single subtraction is enough while phases stay below 1 and increments do not exceed 1: 0.75 +
// 0.5 = 1.25 wraps to 0.25.
template <typename Doubles>
[[gnu::always_inline]] inline void advanceGroup (Doubles* phases, const Doubles* increments) noexcept
{
    for (int v = 0; v < vectorsPerGroup; ++v)
    {
        const auto next = phases[v] + increments[v];
        phases[v] = next >= 1.0 ? next - 1.0 : next; // as Phasor::advancePhase, lane by lane
    }
}

// `lanes` samples of `lanes` lanes (a vector per sample) become `lanes` lanes of `lanes` samples.
// __builtin_shufflevector: indices below the width pick from the first vector, the rest from the second.
[[gnu::always_inline]] inline void transpose (Vectors<2>::Floats* block) noexcept
{
    // Held back in a local because the next line still reads the old block[0].
    const auto first = __builtin_shufflevector (block[0], block[1], 0, 2);
    block[1] = __builtin_shufflevector (block[0], block[1], 1, 3);
    block[0] = first;
}

// Two passes. With samples a, b, c, d as rows, the first interleaves neighbours: t[0] = a0 b0 a1
// b1 and t[2] = c0 d0 c1 d1. The second joins pairs from rows two apart, so block[0] = a0 b0 c0
// d0, which is lane 0 over four samples.
[[gnu::always_inline]] inline void transpose (Vectors<4>::Floats* block) noexcept
{
    Vectors<4>::Floats t[4];

    for (int k = 0; k < 4; k += 2)
    {
        t[k] = __builtin_shufflevector (block[k], block[k + 1], 0, 4, 1, 5);
        t[k + 1] = __builtin_shufflevector (block[k], block[k + 1], 2, 6, 3, 7);
    }

    for (int k = 0; k < 2; ++k)
    {
        block[2 * k] = __builtin_shufflevector (t[k], t[k + 2], 0, 1, 4, 5);
        block[2 * k + 1] = __builtin_shufflevector (t[k], t[k + 2], 2, 3, 6, 7);
    }
}

// Three passes, the first two working within each half of four floats. Rows a to h give t[0] = a0
// b0 a1 b1 a4 b4 a5 b5, then u[0] = a0 b0 c0 d0 a4 b4 c4 d4. Only the last pass crosses the
// halves: it joins the low halves of u[0] and u[4] into lane 0 and their high halves into lane 4.
[[gnu::always_inline]] inline void transpose (Vectors<8>::Floats* block) noexcept
{
    Vectors<8>::Floats t[8], u[8];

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

// Expects count to be a multiple of groupSize<lanes>, since whole groups are loaded and stored.
// Lanes that are not wanted are stepped all the same; only their conversion and writing are
// skipped.
template <int lanes>
[[gnu::always_inline]] inline void runLanes (double* __restrict phases, const double* __restrict increments, float* __restrict columns,
                                             int count, int columnLength, int firstSample, int numSamples, const char* wanted) noexcept
{
    using Doubles = typename Vectors<lanes>::Doubles;
    using Floats = typename Vectors<lanes>::Floats;
    // The widths used here (2, 4 and 8) divide the run of 8, so no vector straddles two runs and
    // one flag decides for all its lanes.
    static_assert (PhaseLanes::wantedRun % lanes == 0 || lanes % PhaseLanes::wantedRun == 0);

    // Where a lane's value for a sample of this call goes. Lane 3 with columnLength 512,
    // firstSample 64 and sample 2 lands at 3 * 512 + 66 = 1602.
    const auto column = [&] (int lane, int sample) {
        return columns + static_cast<size_t> (lane) * static_cast<size_t> (columnLength) + static_cast<size_t> (firstSample + sample);
    };

    for (int first = 0; first < count; first += groupSize<lanes>)
    {
        Doubles groupPhases[vectorsPerGroup], groupIncrements[vectorsPerGroup];
        // Copied with memcpy because the arrays' storage need not have the alignment that the wide
        // vector types require.
        std::memcpy (groupPhases, phases + first, sizeof (groupPhases));
        std::memcpy (groupIncrements, increments + first, sizeof (groupIncrements));

        char groupWanted[vectorsPerGroup];
        auto anyWanted = false;

        for (int v = 0; v < vectorsPerGroup; ++v)
        {
            // With 4 lanes to a vector, first = 32 and v = 3, the vector starts at lane 44 and
            // takes flag 44 / 8 = 5.
            groupWanted[v] = wanted[(first + v * lanes) / PhaseLanes::wantedRun];
            anyWanted = anyWanted || groupWanted[v] != 0;
        }

        auto sample = 0;

        if (anyWanted)
        {
            // `lanes` samples at a time, turned into that many samples of each lane's column.
            for (; sample + lanes <= numSamples; sample += lanes)
            {
                Floats block[vectorsPerGroup][static_cast<size_t> (lanes)];

                for (int k = 0; k < lanes; ++k)
                {
                    advanceGroup (groupPhases, groupIncrements);

                    // Debian 12's and 13's clang-format space this builtin's call differently.
                    // clang-format off
                    for (int v = 0; v < vectorsPerGroup; ++v)
                        if (groupWanted[v] != 0)
                            block[v][k] = __builtin_convertvector(groupPhases[v], Floats);
                    // clang-format on
                }

                for (int v = 0; v < vectorsPerGroup; ++v)
                {
                    if (groupWanted[v] == 0)
                        continue;

                    // Before this, block[v][k] holds sample k of each lane; after it,
                    // block[v][lane] holds consecutive samples of one lane, which a single copy
                    // can put into its column.
                    transpose (block[v]);

                    for (int lane = 0; lane < lanes; ++lane)
                        std::memcpy (column (first + v * lanes + lane, sample), &block[v][lane], sizeof (Floats));
                }
            }

            // The samples left when numSamples is no multiple of the width: of 30 samples with 8
            // lanes, 24 went in blocks and 6 go here.
            for (; sample < numSamples; ++sample)
            {
                advanceGroup (groupPhases, groupIncrements);

                for (int v = 0; v < vectorsPerGroup; ++v)
                    if (groupWanted[v] != 0)
                        for (int lane = 0; lane < lanes; ++lane)
                            *column (first + v * lanes + lane, sample) = static_cast<float> (groupPhases[v][lane]);
            }
        }

        // Does all the stepping for a group with nothing wanted, so its phases keep time and are
        // right when it is wanted again. For other groups sample has already reached numSamples.
        for (; sample < numSamples; ++sample)
            advanceGroup (groupPhases, groupIncrements);

        std::memcpy (phases + first, groupPhases, sizeof (groupPhases));
    }
}

} // namespace

// Every call sets all phases and increments back to 0, so the increments have to be filled in
// again afterwards.
void PhaseLanes::resize (int count, EngineTier tier)
{
    // For 70 lanes the arrays hold 128, while steppedLanes becomes 96 with a group of 32 and 80
    // with a group of 16.
    const auto padded = static_cast<size_t> ((count + width - 1) / width * width);
    phases.assign (padded, 0.0);
    increments.assign (padded, 0.0);

    const auto group = pickForTier (tier, groupSize<8>, groupSize<4>, groupSize<2>);
    // Keeps steppedLanes within the padded size: the smaller groups divide 64 as well, so rounding
    // up to any of them cannot pass the next multiple of width.
    static_assert (width % groupSize<8> == 0);
    steppedLanes = (count + group - 1) / group * group;

    stepFunction = kernelForTier<stepLanes> (tier);
    // runLanes advances by its own group size, so steppedLanes has to be rounded to the group of
    // the same tier; with a smaller one the last group would reach past steppedLanes.
    runFunction = kernelForTier<runLanes<2>, runLanes<4>, runLanes<8>> (tier);
}

// rounded needs room for steppedLanes floats, which can exceed the count given to resize;
// paddedSize() floats are always enough.
void PhaseLanes::step (float* rounded) noexcept
{
    stepFunction (phases.data(), increments.data(), rounded, steppedLanes);
}

// firstSample + numSamples must not exceed columnLength, or a lane writes into the next lane's
// column. wanted is read up to steppedLanes / wantedRun entries, and paddedSize() / wantedRun
// covers that for every tier.
void PhaseLanes::run (float* columns, int columnLength, int firstSample, int numSamples, const std::vector<char>& wanted) noexcept
{
    runFunction (phases.data(), increments.data(), columns, steppedLanes, columnLength, firstSample, numSamples, wanted.data());
}
