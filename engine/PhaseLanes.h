#pragma once

#include "EngineTier.h"

#include <vector>

// Many phase accumulators side by side, stepped together in the vectors of the engine's tier.
// Each step is Phasor::advancePhase exactly.
class PhaseLanes
{
public:
    // Lanes are padded to whole groups of this many, the widest tier's group, so the vectorised
    // loops never end in a scalar tail; a group's phases stay in registers while run steps it.
    static constexpr int width = 64;

    // Also picks the step's versions for the tier.
    void resize (int count, EngineTier tier);
    int paddedSize() const noexcept { return static_cast<int> (phases.size()); }

    // Advances every phase by its increment, with the wrap, and writes each rounded to float.
    void step (float* rounded) noexcept;

    // numSamples steps at once. Each lane in a run of wantedRun lanes whose `wanted` is set gets its
    // rounded phases in its own column (lane x columnLength floats on), from firstSample on.
    static constexpr int wantedRun = 8;
    void run (float* columns, int columnLength, int firstSample, int numSamples, const std::vector<char>& wanted) noexcept;

    // Padding lanes stay at phase 0 with no increment.
    std::vector<double> phases, increments;

private:
    int steppedLanes = 0; // the lanes in use, up to a whole group of the tier's
    void (*stepFunction) (double*, const double*, float*, int) noexcept = nullptr;
    void (*runFunction) (double*, const double*, float*, int, int, int, int, const char*) noexcept = nullptr;
};
