/*
 * Builds note tables ahead of time and picks one by scale and root. The built-in scales stay fixed
 * after construction; custom tables rotate through three slots. The writer, the reader and
 * sharedIndex each hold a different slot number, so neither side waits for the other.
 */
#include "NoteTableBank.h"

#include <juce_core/juce_core.h>

namespace
{
constexpr int firstBuiltInKind = static_cast<int> (ScaleKind::chromatic);
constexpr int lastBuiltInKind = static_cast<int> (ScaleKind::harmonicSeries);
} // namespace

NoteTableBank::NoteTableBank (double lowest, double highest)
    : lowestHz (lowest), highestHz (highest), builtIn (lastBuiltInKind - firstBuiltInKind + 1), customSlots (3)
{
    const CustomTuning none;

    for (auto kind = firstBuiltInKind; kind <= lastBuiltInKind; ++kind)
        build (builtIn[static_cast<size_t> (kind - firstBuiltInKind)], static_cast<ScaleKind> (kind), none);

    // Only the reader's slot needs tables now: setCustomTuning fills a slot before handing it
    // over.
    build (customSlots[static_cast<size_t> (readIndex)], ScaleKind::custom, none);
}

// In place: the tables of one scale on every root are some 150 KB, too much for a thread's stack.
void NoteTableBank::build (RootTables& tables, ScaleKind kind, const CustomTuning& tuning) const
{
    for (int root = 0; root < ScaleNotes::numRoots; ++root)
        tables[static_cast<size_t> (root)] = ScaleNotes::build (kind, root, tuning, lowestHz, highestHz);
}

void NoteTableBank::setCustomTuning (const CustomTuning& tuning)
{
    build (customSlots[static_cast<size_t> (writeIndex)], ScaleKind::custom, tuning);
    // On the first call slot 0 was filled: 0 | 4 = 4 goes in and 2 comes out as the next slot to
    // write. The reader then takes slot 0 and leaves 1.
    writeIndex = sharedIndex.exchange (writeIndex | freshBit, std::memory_order_acq_rel) & indexMask;
}

void NoteTableBank::takeNewestCustomTables() noexcept
{
    // Without the fresh bit, a second call would swap the older slot back in.
    if ((sharedIndex.load (std::memory_order_relaxed) & freshBit) != 0)
        readIndex = sharedIndex.exchange (readIndex, std::memory_order_acq_rel) & indexMask;
}

const NoteTable* NoteTableBank::get (int kindIndex, int root) const noexcept
{
    const auto rootIndex = static_cast<size_t> (juce::jlimit (0, ScaleNotes::numRoots - 1, root));

    if (kindIndex == static_cast<int> (ScaleKind::custom))
        return &customSlots[static_cast<size_t> (readIndex)][rootIndex];

    if (kindIndex < firstBuiltInKind || kindIndex > lastBuiltInKind)
        return nullptr;

    return &builtIn[static_cast<size_t> (kindIndex - firstBuiltInKind)][rootIndex];
}
