/*
 * Lists candidate frequencies for a scale on a root and lets NoteTable::fromFrequencies sort them
 * and trim them to the span. The harmonic series makes its own list. The equal-tempered kinds are
 * first put in the form of a loaded tuning, so they take the same path as a custom one. "Free"
 * gives an empty table.
 */
#include "ScaleNotes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
// Degree 0 is implied and not listed; the closing 1200 is the period that ScalaScale expects last.
// { 2, 4, 7, 9 } becomes 200, 400, 700, 900, 1200: five degrees.
ScalaScale equalTempered (std::initializer_list<int> semitonesAboveRoot)
{
    ScalaScale scale;
    for (const auto semitone : semitonesAboveRoot)
        scale.degreeCents.push_back (100.0 * semitone);
    scale.degreeCents.push_back (1200.0);
    return scale;
}

ScalaScale equalTempered (ScaleKind kind)
{
    switch (kind)
    {
        case ScaleKind::major: return equalTempered ({ 2, 4, 5, 7, 9, 11 });
        case ScaleKind::minor: return equalTempered ({ 2, 3, 5, 7, 8, 10 });
        case ScaleKind::dorian: return equalTempered ({ 2, 3, 5, 7, 9, 10 });
        case ScaleKind::mixolydian: return equalTempered ({ 2, 4, 5, 7, 9, 10 });
        case ScaleKind::majorPentatonic: return equalTempered ({ 2, 4, 7, 9 });
        case ScaleKind::minorPentatonic: return equalTempered ({ 3, 5, 7, 10 });
        case ScaleKind::wholeTone: return equalTempered ({ 2, 4, 6, 8, 10 });
        // build handles free, harmonicSeries and custom before it gets here, so of these four only
        // chromatic arrives from there. They are listed rather than left to a default, so that a
        // compiler can warn when a new kind is missing.
        case ScaleKind::chromatic:
        case ScaleKind::free:
        case ScaleKind::harmonicSeries:
        case ScaleKind::custom:
            break;
    }
    return ScalaScale::twelveToneEqual();
}

// The fundamental must be above 0. With 55 Hz and a top of 1100 Hz, the ratio is exactly 20 and
// the extra one adds 1155 Hz; without it the list would end on the top itself.
std::vector<double> harmonics (double fundamentalHz, double highestHz)
{
    std::vector<double> pitches;
    // One harmonic beyond the top, so the table has its nearest note above the span.
    const auto count = static_cast<int> (std::ceil (highestHz / fundamentalHz)) + 1;
    for (int n = 1; n <= count; ++n)
        pitches.push_back (n * fundamentalHz);
    return pitches;
}
} // namespace

const char* ScaleNotes::getName (ScaleKind kind) noexcept
{
    switch (kind)
    {
        case ScaleKind::free: return "Free";
        case ScaleKind::chromatic: return "Chromatic";
        case ScaleKind::major: return "Major";
        case ScaleKind::minor: return "Minor";
        case ScaleKind::dorian: return "Dorian";
        case ScaleKind::mixolydian: return "Mixolydian";
        case ScaleKind::majorPentatonic: return "Major Pentatonic";
        case ScaleKind::minorPentatonic: return "Minor Pentatonic";
        case ScaleKind::wholeTone: return "Whole Tone";
        case ScaleKind::harmonicSeries: return "Harmonic Series";
        case ScaleKind::custom: return "Custom";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "";
}

const char* ScaleNotes::getRootName (int root) noexcept
{
    static const char* const names[numRoots] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Roots out of range take the nearest end: -1 gives "C" and 12 gives "B".
    return names[std::clamp (root, 0, numRoots - 1)];
}

double ScaleNotes::rootHz (int root, int octave) noexcept
{
    // 4 * 12 + 9 = 57. Root 9 in octave 4 gives exponent 0 and 440 Hz; root 0 in octave 4 gives -9
    // / 12, about 261.63 Hz. The divisor 12.0 keeps the fraction.
    constexpr int a4 = 4 * numRoots + defaultRoot; // in semitones from C0
    return 440.0 * std::exp2 ((octave * numRoots + root - a4) / 12.0);
}

NoteTable ScaleNotes::build (ScaleKind kind, int root, const CustomTuning& custom, double lowestHz, double highestHz)
{
    // Clamped before use, as getRootName does, so the notes match the name shown for the same
    // root.
    root = std::clamp (root, 0, numRoots - 1);
    switch (kind)
    {
        case ScaleKind::free: return {};
        case ScaleKind::harmonicSeries: return NoteTable::fromFrequencies (harmonics (rootHz (root, 1), highestHz), lowestHz, highestHz);
        case ScaleKind::custom: return NoteTable::fromFrequencies (custom.frequencies (rootHz (root, 4), lowestHz, highestHz), lowestHz, highestHz);
        case ScaleKind::chromatic:
        case ScaleKind::major:
        case ScaleKind::minor:
        case ScaleKind::dorian:
        case ScaleKind::mixolydian:
        case ScaleKind::majorPentatonic:
        case ScaleKind::minorPentatonic:
        case ScaleKind::wholeTone:
            break;
    }
    // The second member stays empty, so degree 0 falls on the root of octave 4.
    const CustomTuning equal { equalTempered (kind), std::nullopt };
    return NoteTable::fromFrequencies (equal.frequencies (rootHz (root, 4), lowestHz, highestHz), lowestHz, highestHz);
}
