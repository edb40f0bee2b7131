#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ScalaScaleReading;

// A scale read from Scala's tuning text (.scl): the pitches of its degrees above degree 0, in
// cents; the last is the period that the scale repeats at. Read off the audio thread.
class ScalaScale
{
public:
    std::string description;
    std::vector<double> degreeCents; // degrees 1 to n; degreeCents.back() is the period

    int getNumDegrees() const noexcept { return static_cast<int> (degreeCents.size()); }
    double getPeriodCents() const noexcept { return degreeCents.back(); }

    // Degree d of the scale, counted from degree 0 and repeating at the period, for any d.
    double centsOfDegree (int degree) const noexcept;

    // Division rounded down, for degrees and keys below degree 0: how many whole periods (or
    // mapping patterns) of the divisor's length lie between them and degree 0.
    static int floorDivide (int value, int divisor) noexcept
    {
        return value >= 0 ? value / divisor : -((divisor - 1 - value) / divisor);
    }

    // Texts longer than this are not tunings a person wrote.
    static constexpr size_t maxTextBytes = 64 * 1024;
    // The densest scale kept: more degrees, or a period so short that its octave holds more notes
    // than this, would fill the note table with pitches no one can tell apart.
    static constexpr int maxNotesPerOctave = 512;
    static constexpr double maxDegreeCents = 12000.0; // ten octaves

    // The scale, or the one line that says why the text is not one (the scale is then empty).
    static ScalaScaleReading read (std::string_view text);

    // Equal temperament of twelve notes to the octave: the tuning in use before any is loaded.
    static ScalaScale twelveToneEqual();
};

struct ScalaScaleReading
{
    ScalaScale scale;
    std::string refusal;
};
