/*
 * Reads a keyboard mapping in two stages: seven header fields in a fixed order, then one line for
 * each key of the repeating pattern. The header is parsed whole before its ranges are checked, and
 * its numbers are narrowed to int only after that. A failure at any point returns through refuse
 * with a line for the user, while success leaves the refusal empty. Whether the reference key is
 * mapped is not checked here but in CustomTuning::read.
 */
#include "KeyboardMapping.h"

#include "ScalaScale.h"
#include "ScalaText.h"

#include <optional>

namespace
{
// In the order the fields stand in the text. The index is also the field's place in wholes, and
// index 5, the frequency, is the one parsed as a decimal, so the three must change together.
const char* const fieldNames[] { "map size", "first key", "last key", "middle key", "reference key", "reference frequency", "octave degree" };

constexpr long highestDegree = ScalaScale::maxNotesPerOctave;

std::string lineLabel (const ScalaText& lines)
{
    return "The keyboard mapping's line " + std::to_string (lines.getLineNumber());
}
} // namespace

KeyboardMappingReading KeyboardMapping::read (std::string_view text)
{
    KeyboardMappingReading reading;
    // Clears the mapping first, so a refusal found halfway through the degrees doesn't hand out a
    // partly filled one.
    const auto refuse = [&reading] (std::string line) {
        reading.mapping = {};
        reading.refusal = std::move (line);
        return reading;
    };

    if (auto refusal = ScalaText::refusalOfText (text, "keyboard mapping"); ! refusal.empty())
        return refuse (refusal);

    ScalaText lines (text);
    long wholes[7] {};
    double referenceHz = 0.0;
    for (size_t field = 0; field < 7; ++field)
    {
        const auto line = lines.nextValueLine();
        if (! line.has_value())
            return refuse (std::string ("The file is not a keyboard mapping: it ends before its ") + fieldNames[field]);

        const auto word = ScalaText::firstWord (*line);
        const auto isFrequency = field == 5;
        // The parser that doesn't apply is replaced by a dummy 0, so one test below covers both
        // kinds of field. The frequency's slot in wholes therefore holds 0 and is not read.
        const auto whole = isFrequency ? std::optional<long> (0) : ScalaText::parseWhole (word);
        const auto decimal = isFrequency ? ScalaText::parseDecimal (word) : std::optional<double> (0.0);
        if (! whole.has_value() || ! decimal.has_value())
            return refuse (lineLabel (lines) + ", " + ScalaText::quoted (*line) + ", is not a " + fieldNames[field] + ": the file is not a keyboard mapping");

        wholes[field] = *whole;
        if (isFrequency)
            referenceHz = *decimal;
    }

    auto& mapping = reading.mapping;
    const auto mapSize = wholes[0], firstKey = wholes[1], lastKey = wholes[2], middleKey = wholes[3], referenceKey = wholes[4];
    const auto octaveDegree = wholes[6];
    // Checked while still long, so a number too big for int is refused instead of being cut to one
    // that fits.
    for (const auto key : { firstKey, lastKey, middleKey, referenceKey })
        if (key < 0 || key > highestKey)
            return refuse ("The keyboard mapping names key " + std::to_string (key) + "; keys are 0 to " + std::to_string (highestKey));
    if (firstKey > lastKey)
        return refuse ("The keyboard mapping's first key, " + std::to_string (firstKey) + ", lies above its last, " + std::to_string (lastKey));
    // A size of 0 is allowed: no degree lines are read, and CustomTuning::centsOfKey steps one
    // degree per key.
    if (mapSize < 0 || mapSize > highestKey + 1)
        return refuse ("The keyboard mapping's map size, " + std::to_string (mapSize) + ", is not 0 to " + std::to_string (highestKey + 1));
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (! (referenceHz >= lowestReferenceHz && referenceHz <= highestReferenceHz))
        return refuse ("The keyboard mapping's reference frequency is not between 1 and 20000 Hz");
    if (octaveDegree < 0 || octaveDegree > highestDegree)
        return refuse ("The keyboard mapping's octave degree, " + std::to_string (octaveDegree) + ", is not 0 to " + std::to_string (highestDegree));

    mapping.mapSize = static_cast<int> (mapSize);
    mapping.firstKey = static_cast<int> (firstKey);
    mapping.lastKey = static_cast<int> (lastKey);
    mapping.middleKey = static_cast<int> (middleKey);
    mapping.referenceKey = static_cast<int> (referenceKey);
    mapping.referenceHz = referenceHz;
    mapping.octaveDegree = static_cast<int> (octaveDegree);

    // Keys at the pattern's end may be left out: they are unmapped.
    mapping.degreeOfKey.assign (static_cast<size_t> (mapSize), unmappedKey);
    // The map size sets how many lines are read at most, and lines beyond it are ignored. With a
    // size of 12 and only 10 lines, the last two keys keep unmappedKey.
    for (auto& degree : mapping.degreeOfKey)
    {
        const auto line = lines.nextValueLine();
        if (! line.has_value())
            break;

        const auto word = ScalaText::firstWord (*line);
        // Skipping the assignment leaves the key at the unmappedKey it was filled with, while the
        // line still uses up its place in the pattern.
        if (word == "x" || word == "X")
            continue;

        const auto value = ScalaText::parseWhole (word);
        if (! value.has_value() || *value < 0 || *value > highestDegree)
            return refuse (lineLabel (lines) + ", " + ScalaText::quoted (*line) + ", is neither a degree from 0 to " + std::to_string (highestDegree) + " nor \"x\"");
        degree = static_cast<int> (*value);
    }

    return reading;
}
