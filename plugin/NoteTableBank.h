#pragma once

#include "../engine/ScaleNotes.h"

#include <array>
#include <atomic>
#include <vector>

// The note tables of every scale on every root, built off the audio thread, so that a change of
// scale or root on the audio thread only picks a table. A newly loaded custom tuning's tables reach
// the audio thread through a triple buffer, without locks or allocation there.
class NoteTableBank
{
public:
    // Tables span [lowestHz, highestHz]; the custom scale starts as 12-tone equal temperament.
    NoteTableBank (double lowestHz, double highestHz);

    // Not the audio thread, one caller at a time: builds a custom tuning's tables and hands them over.
    void setCustomTuning (const CustomTuning& tuning);

    // Audio thread: takes the newest custom tables handed over, if any. Tables got from the bank
    // before stay valid until this is called.
    void takeNewestCustomTables() noexcept;

    // Audio thread: the table of a scale on a root (indices as the parameters have them); null for
    // "Free".
    const NoteTable* get (int kindIndex, int root) const noexcept;

private:
    using RootTables = std::array<NoteTable, ScaleNotes::numRoots>;

    void build (RootTables& tables, ScaleKind kind, const CustomTuning& tuning) const;

    static constexpr int indexMask = 3;
    static constexpr int freshBit = 4;

    double lowestHz, highestHz;
    std::vector<RootTables> builtIn; // per kind from "Chromatic" to "Harmonic Series"
    std::vector<RootTables> customSlots; // three: one written, one handed over, one read
    int writeIndex = 0; // writing side only
    int readIndex = 1; // audio thread only
    std::atomic<int> sharedIndex { 2 };
};
