#pragma once

#include "CustomTuning.h"
#include "NoteTable.h"

// The scales the drone can play in, and the table of each one's notes on a root.
enum class ScaleKind
{
    free,
    chromatic,
    major,
    minor,
    dorian,
    mixolydian,
    majorPentatonic,
    minorPentatonic,
    wholeTone,
    harmonicSeries,
    custom
};

class ScaleNotes
{
public:
    static constexpr int numKinds = 11;
    static constexpr int numRoots = 12; // C to B
    static constexpr int defaultRoot = 9; // A

    static const char* getName (ScaleKind kind) noexcept;
    static const char* getRootName (int root) noexcept;

    // The root's equal-tempered frequency in a given octave, A4 being 440 Hz.
    static double rootHz (int root, int octave) noexcept;

    // The notes of a scale on a root over [lowestHz, highestHz], a span of at most
    // NoteTable::maxSpanOctaves: equal-tempered scales in every octave, the harmonic series on the
    // root of octave 1, a custom tuning with degree 0 on the root of octave 4 unless its keyboard
    // mapping places it. "Free" has no notes. Built off the audio thread.
    static NoteTable build (ScaleKind kind, int root, const CustomTuning& custom, double lowestHz, double highestHz);
};
