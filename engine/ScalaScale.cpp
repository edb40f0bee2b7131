/*
 * Reads a tuning text in order: the description, the number of notes, then one pitch per degree,
 * converted to cents. The first broken rule ends the read with a message and an emptied scale, so
 * a half-read one never gets out. An accepted scale has at least one degree and a period above 0,
 * which centsOfDegree and the density check need.
 */
#include "ScalaScale.h"

#include "ScalaText.h"

#include <cmath>
#include <optional>

namespace
{
// A pitch line's value: cents when it has a ".", else a ratio "a/b" or a whole number "a" (a/1).
std::optional<double> pitchInCents (std::string_view word) noexcept
{
    // The point alone decides: "701.955" is cents, "3/2" is 1200 * log2(1.5), about 701.955 cents,
    // and "2" is an octave of 1200.
    if (word.find ('.') != std::string_view::npos)
        return ScalaText::parseDecimal (word);

    const auto slash = word.find ('/');
    const auto numerator = ScalaText::parseWhole (word.substr (0, slash));
    const auto denominator = slash == std::string_view::npos ? std::optional<long> (1) : ScalaText::parseWhole (word.substr (slash + 1));
    if (! numerator.has_value() || ! denominator.has_value() || *numerator <= 0 || *denominator <= 0)
        return std::nullopt;
    return 1200.0 * std::log2 (static_cast<double> (*numerator) / static_cast<double> (*denominator));
}

std::string lineLabel (const ScalaText& lines)
{
    return "The tuning file's line " + std::to_string (lines.getLineNumber());
}

// Rounds to three decimals, then strips trailing zeros. The point in to_string's output stops the
// loop, so "100.000000" becomes "100." and then "100", keeping its own zeros.
std::string cents (double value)
{
    auto text = std::to_string (std::round (value * 1000.0) / 1000.0);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text + " cents";
}
} // namespace

// Needs at least one degree, as it divides by their number. In a twelve-degree scale with a period
// of 1200, degree -1 lies in period -1 at step 11: -1200 + 1100 = -100 cents. Step 0 is not
// stored, hence the special case and the step - 1.
double ScalaScale::centsOfDegree (int degree) const noexcept
{
    const auto numDegrees = getNumDegrees();
    const auto periods = floorDivide (degree, numDegrees);
    const auto step = degree - periods * numDegrees;
    return periods * getPeriodCents() + (step == 0 ? 0.0 : degreeCents[static_cast<size_t> (step - 1)]);
}

ScalaScaleReading ScalaScale::read (std::string_view text)
{
    ScalaScaleReading reading;
    const auto refuse = [&reading] (std::string line) {
        reading.scale = {};
        reading.refusal = std::move (line);
        return reading;
    };

    if (auto refusal = ScalaText::refusalOfText (text, "tuning file"); ! refusal.empty())
        return refuse (refusal);

    ScalaText lines (text);
    // Taken with nextLine because the description may be blank; nextValueLine would skip it and
    // take the count for the description.
    const auto description = lines.nextLine();
    const auto countLine = lines.nextValueLine();
    if (! description.has_value() || ! countLine.has_value())
        return refuse ("The file is not a Scala tuning: it ends before its number of notes");

    const auto count = ScalaText::parseWhole (ScalaText::firstWord (*countLine));
    if (! count.has_value())
        return refuse (lineLabel (lines) + ", " + ScalaText::quoted (*countLine) + ", is not a number of notes: the file is not a Scala tuning");
    if (*count <= 0)
        return refuse ("The tuning has no degrees");
    if (*count > maxNotesPerOctave)
        return refuse ("The tuning has " + std::to_string (*count) + " degrees; at most " + std::to_string (maxNotesPerOctave) + " are played");

    reading.scale.description = std::string (*description);
    for (long degree = 1; degree <= *count; ++degree)
    {
        const auto line = lines.nextValueLine();
        if (! line.has_value())
            return refuse ("The tuning lists " + std::to_string (*count) + " degrees but holds only " + std::to_string (degree - 1));

        const auto pitch = pitchInCents (ScalaText::firstWord (*line));
        if (! pitch.has_value())
            return refuse (lineLabel (lines) + ", " + ScalaText::quoted (*line) + ", is not a pitch: cents have a \".\", ratios are whole numbers above 0 as \"a/b\"");
        if (*pitch <= 0.0)
            return refuse (lineLabel (lines) + ", " + ScalaText::quoted (*line) + ", is " + cents (*pitch) + ": every degree lies above degree 0");
        if (*pitch > maxDegreeCents)
            return refuse (lineLabel (lines) + ", " + ScalaText::quoted (*line) + ", is over ten octaves above degree 0");

        reading.scale.degreeCents.push_back (*pitch);
    }

    // A short period repeats more often within an octave: 300 degrees over 600 cents make 600
    // notes an octave and are refused, though 300 passed the count check.
    const auto notesPerOctave = reading.scale.getNumDegrees() * 1200.0 / reading.scale.getPeriodCents();
    if (notesPerOctave > maxNotesPerOctave)
        return refuse ("The tuning plays " + std::to_string (std::lround (notesPerOctave)) + " notes an octave; at most " + std::to_string (maxNotesPerOctave) + " are played");

    return reading;
}

ScalaScale ScalaScale::twelveToneEqual()
{
    ScalaScale scale;
    scale.description = "12-tone equal temperament";
    for (int semitone = 1; semitone <= 12; ++semitone)
        scale.degreeCents.push_back (100.0 * semitone);
    return scale;
}
