#include "NoteTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Whether the lower of two notes is at least as near in cents to the upper one: a/lower <= upper/b,
// the ratios cross-multiplied. Products of two floats are exact in double, so ties are exact too.
bool lowerIsNearer (float lowerHz, float aHz, float bHz, float upperHz) noexcept
{
    return static_cast<double> (aHz) * static_cast<double> (bHz) <= static_cast<double> (lowerHz) * static_cast<double> (upperHz);
}
} // namespace

NoteTable NoteTable::fromFrequencies (std::vector<double> candidatesHz, double lowestHz, double highestHz)
{
    const auto unusable = [] (double hz) { return ! (hz > 0.0 && hz <= static_cast<double> (std::numeric_limits<float>::max())); };
    candidatesHz.erase (std::remove_if (candidatesHz.begin(), candidatesHz.end(), unusable), candidatesHz.end());
    std::vector<float> sorted (candidatesHz.begin(), candidatesHz.end());
    std::sort (sorted.begin(), sorted.end());
    sorted.erase (std::unique (sorted.begin(), sorted.end()), sorted.end());

    const auto firstInSpan = std::lower_bound (sorted.begin(), sorted.end(), lowestHz, [] (float note, double hz) { return note < hz; });
    const auto pastSpan = std::upper_bound (sorted.begin(), sorted.end(), highestHz, [] (double hz, float note) { return hz < note; });
    const auto first = firstInSpan == sorted.begin() ? firstInSpan : firstInSpan - 1;
    const auto last = pastSpan == sorted.end() ? pastSpan : pastSpan + 1;

    // The limits on a scale's density keep it within the capacity for any span it is built for.
    NoteTable table;
    table.numNotes = static_cast<int> (std::min<std::ptrdiff_t> (last - first, capacity));
    std::copy (first, first + table.numNotes, table.notes.begin());
    return table;
}

float NoteTable::nearest (float drawnHz, float rangeMinHz, float rangeMaxHz) const noexcept
{
    if (numNotes == 0)
        return drawnHz;

    const auto [low, high] = std::minmax (rangeMinHz, rangeMaxHz);
    const auto* firstInRange = std::lower_bound (begin(), end(), low);
    const auto* pastRange = std::upper_bound (firstInRange, end(), high);

    if (firstInRange == pastRange)
    {
        if (firstInRange == begin())
            return *firstInRange;
        if (firstInRange == end())
            return *(end() - 1);
        const auto below = *(firstInRange - 1), above = *firstInRange;
        return lowerIsNearer (below, low, high, above) ? below : above;
    }

    const auto target = std::clamp (drawnHz, *firstInRange, *(pastRange - 1));
    const auto* above = std::lower_bound (firstInRange, pastRange, target);
    if (*above == target || above == firstInRange)
        return *above;
    const auto below = *(above - 1);
    return lowerIsNearer (below, target, target, *above) ? below : *above;
}
