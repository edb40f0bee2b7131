#pragma once

#include <vector>

// Many phase accumulators side by side, stepped together: one sample of all of them per call,
// in lanes the CPU's widest vectors take at once. Each step is Phasor::advancePhase exactly.
class PhaseLanes
{
public:
    // Lanes are padded to whole groups of this many, so the vectorised loops never end in a
    // scalar tail.
    static constexpr int width = 32;

    // Also picks the step's version for this CPU.
    void resize (int count);
    int paddedSize() const noexcept { return static_cast<int> (phases.size()); }

    // Advances every phase by its increment, with the wrap, and writes each rounded to float.
    void step (float* rounded) noexcept;

    // Padding lanes stay at phase 0 with no increment.
    std::vector<double> phases, increments;

private:
    void (*stepFunction) (double*, const double*, float*, int) noexcept = nullptr;
};
