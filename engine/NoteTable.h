#pragma once

#include "ScalaScale.h"

#include <array>
#include <vector>

// The notes a scale plays over the frequency span, ascending, with the nearest note beyond each
// end. Its size is fixed, so copying it or handing it to the audio thread never allocates. An
// empty table moves no frequency: the drone's own draw.
class NoteTable
{
public:
    // The widest span a table is built over; the frequency parameters span less than five.
    static constexpr int maxSpanOctaves = 5;
    // A scale plays at most maxNotesPerOctave notes an octave, and up to one period more of them
    // where its degrees straddle the span's ends; one more lies beyond each end.
    static constexpr int capacity = ScalaScale::maxNotesPerOctave * (maxSpanOctaves + 1) + 2;

    // The candidates in any order, each finite and above 0, or not kept. Built off the audio thread.
    static NoteTable fromFrequencies (std::vector<double> candidatesHz, double lowestHz, double highestHz);

    // The note nearest in cents to the drawn frequency among those within the range (its ends in
    // either order); where the range holds none, the note nearest to the range outside it. Ties go
    // to the lower note. O(log n); for the audio thread.
    float nearest (float drawnHz, float rangeMinHz, float rangeMaxHz) const noexcept;

    bool isEmpty() const noexcept { return numNotes == 0; }
    int size() const noexcept { return numNotes; }
    const float* begin() const noexcept { return notes.data(); }
    const float* end() const noexcept { return notes.data() + numNotes; }

private:
    std::array<float, capacity> notes {}; // Hz, ascending, no two alike
    int numNotes = 0;
};
