#pragma once

#include <vector>

// Many phase accumulators side by side, stepped together, in lanes the CPU's widest vectors take
// at once. Each step is Phasor::advancePhase exactly.
class PhaseLanes
{
public:
    // Lanes are padded to whole groups of this many, so the vectorised loops never end in a
    // scalar tail; a group's phases stay in registers while run steps it.
    static constexpr int width = 64;

    // Also picks the step's versions for this CPU.
    void resize (int count);
    int paddedSize() const noexcept { return static_cast<int> (phases.size()); }

    // Advances every phase by its increment, with the wrap, and writes each rounded to float.
    void step (float* rounded) noexcept;

    // numSamples steps at once, writing the rounded phases row by row (paddedSize() floats a row):
    // the last row whole, the others only for the lanes whose run of rowLanes has rowsWanted set.
    static constexpr int rowLanes = 8;
    void run (float* rows, int numSamples, const std::vector<char>& rowsWanted) noexcept;

    // Padding lanes stay at phase 0 with no increment.
    std::vector<double> phases, increments;

private:
    void (*stepFunction) (double*, const double*, float*, int) noexcept = nullptr;
    void (*runFunction) (double*, const double*, float*, int, int, const char*) noexcept = nullptr;
};
