/*
 * Turns the text of a scale, and of a keyboard mapping if there is one, into a tuning, and a
 * tuning into the pitches it plays. Reading stops at the first refusal and leaves the result's
 * tuning at its default, so callers look at the refusal first. Both halves meet in centsOfKey:
 * reading uses it to make sure that the reference key is mapped, and frequencies relies on that
 * when it measures the other keys against it.
 */
#include "CustomTuning.h"

#include <algorithm>
#include <cmath>

CustomTuningReading CustomTuning::read (std::string_view scaleText, std::string_view mappingText)
{
    CustomTuningReading reading;
    auto scaleReading = ScalaScale::read (scaleText);
    if (! scaleReading.refusal.empty())
    {
        reading.refusal = std::move (scaleReading.refusal);
        return reading;
    }

    CustomTuning tuning;
    tuning.scale = std::move (scaleReading.scale);
    if (! mappingText.empty())
    {
        auto mappingReading = KeyboardMapping::read (mappingText);
        if (! mappingReading.refusal.empty())
        {
            reading.refusal = std::move (mappingReading.refusal);
            return reading;
        }
        tuning.mapping = std::move (mappingReading.mapping);

        const auto& mapping = *tuning.mapping;
        // Only being mapped counts here: the reference key may lie outside firstKey to lastKey and
        // still set the pitch of the keys inside.
        if (! tuning.centsOfKey (mapping.referenceKey).has_value())
        {
            reading.refusal = "The keyboard mapping leaves its reference key, " + std::to_string (mapping.referenceKey) + ", unmapped";
            return reading;
        }

        auto anyKeyPlays = false;
        for (int key = mapping.firstKey; key <= mapping.lastKey; ++key)
            anyKeyPlays = anyKeyPlays || tuning.centsOfKey (key).has_value();
        if (! anyKeyPlays)
        {
            reading.refusal = "The keyboard mapping leaves every key from " + std::to_string (mapping.firstKey) + " to " + std::to_string (mapping.lastKey) + " unmapped";
            return reading;
        }
    }

    reading.tuning = std::move (tuning);
    return reading;
}

// Needs a mapping, which it dereferences unchecked. The cents count from the middle key, and an
// unmapped key gives no value. With a map size of 0, neighbouring keys are neighbouring degrees.
std::optional<double> CustomTuning::centsOfKey (int key) const noexcept
{
    const auto& keys = *mapping;
    const auto fromMiddle = key - keys.middleKey;
    if (keys.mapSize == 0)
        return scale.centsOfDegree (fromMiddle);

    // Rounding down keeps the index within the pattern for keys below the middle one: with 12 keys
    // and middle key 60, key 59 is -1 from the middle, so pattern -1 and index -1 + 12 = 11.
    const auto patterns = ScalaScale::floorDivide (fromMiddle, keys.mapSize);
    const auto degree = keys.degreeOfKey[static_cast<size_t> (fromMiddle - patterns * keys.mapSize)];
    if (degree == KeyboardMapping::unmappedKey)
        return std::nullopt;
    // An octave degree of 0 stands for the scale's own period; taken as a degree it would put
    // every pattern at the same pitch.
    const auto patternCents = keys.octaveDegree == 0 ? scale.getPeriodCents() : scale.centsOfDegree (keys.octaveDegree);
    return patterns * patternCents + scale.centsOfDegree (degree);
}

// With a mapping the three arguments go unused: its reference frequency and key range decide.
// Without one, all three must be above 0 for the logarithms.
std::vector<double> CustomTuning::frequencies (double rootHz, double lowestHz, double highestHz) const
{
    std::vector<double> pitches;
    if (mapping.has_value())
    {
        // The reference key is mapped: reading refuses a mapping that leaves it out.
        const auto referenceCents = *centsOfKey (mapping->referenceKey);
        for (int key = mapping->firstKey; key <= mapping->lastKey; ++key)
            if (const auto cents = centsOfKey (key); cents.has_value())
                pitches.push_back (mapping->referenceHz * std::exp2 ((*cents - referenceCents) / 1200.0));
        return pitches;
    }

    // Degrees may lie beyond the period and in any order, so enough periods are taken on either
    // side that the nearest pitch beyond each end is among them.
    const auto period = scale.getPeriodCents();
    const auto highestDegree = *std::max_element (scale.degreeCents.begin(), scale.degreeCents.end());
    // For a highest degree of 1900 cents and a period of 1200, ceil (1.58) + 1 gives 3 spare
    // periods. With a root of 440 Hz and a lowest pitch of 110 Hz, two octaves down, the first
    // period is then -2 - 3 = -5.
    const auto spare = static_cast<int> (std::ceil (highestDegree / period)) + 1;
    const auto firstPeriod = static_cast<int> (std::floor (1200.0 * std::log2 (lowestHz / rootHz) / period)) - spare;
    const auto lastPeriod = static_cast<int> (std::ceil (1200.0 * std::log2 (highestHz / rootHz) / period)) + spare;
    for (int p = firstPeriod; p <= lastPeriod; ++p)
        for (int degree = 0; degree < scale.getNumDegrees(); ++degree)
            pitches.push_back (rootHz * std::exp2 ((p * period + scale.centsOfDegree (degree)) / 1200.0));
    return pitches;
}
