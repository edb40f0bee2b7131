/*
 * Holds the table that defines the plug-in's parameters and turns its rows into framework
 * parameters. A factory sets a row's type, each chained call returns an altered copy, and
 * createParameter later picks the JUCE class by that type. The processor hands values to a row's
 * reachSound, going through the unmarked rows in table order and then those marked appliedLast. A
 * row's position is also the index that queued setting changes carry, so it must match the
 * processor's listeners.
 */
#include "ParameterTable.h"

#include "PluginProcessor.h"

#include "../engine/ScaleNotes.h"

#include <algorithm>

namespace
{
// The processor reads these bounds back from the two range rows to set the span of its note
// tables, so changing them changes which notes the tables cover.
constexpr float lowestFrequency = 80.0f; // Hz, bottom of both range parameters
constexpr float highestFrequency = 2000.0f; // Hz, top of both range parameters

float toUnit (float value)
{
    return juce::jlimit (0.0f, 1.0f, value);
}

using Row = ParameterDefinition;
} // namespace

// clang-format off
const std::array<ParameterDefinition, Parameters::count> Parameters::all { {
    Row::continuous (ParameterIDs::gain, "Gain")
        .withRange (0.0f, 1.0f).withInterval (0.01f).withDefault (1.0f)
        .withReachSound ([] (QuenvaleAudioProcessor& p, float v) { p.smoothedGain.setTargetValue (toUnit (v) * p.maxGain); }),

    Row::continuous (ParameterIDs::rate, "Rate")
        .withRange (0.0f, 1.0f).withInterval (0.01f).withDefault (0.0f)
        .withReachSound ([] (QuenvaleAudioProcessor& p, float v) { p.faderPairs.setRate (toUnit (v)); }),

    Row::whole (ParameterIDs::numVoices, "Num Voices")
        .withRange (1.0f, QuenvaleAudioProcessor::maxVoices).withDefault (3.0f)
        .withLabel ("Num Voices")
        // Shown as the number of sine oscillators: two per voice.
        .withValueToText ([] (float v) { return juce::String (2 * static_cast<int> (v)); })
        .withReachSound ([] (QuenvaleAudioProcessor& p, float v) { p.faderPairs.setNumPairs (static_cast<int> (v)); })
        .withAppliedLast(),

    Row::toggle (ParameterIDs::lockRange, "Lock")
        .withDefault (1.0f).withLabel ("Lock Frequency Range"),

    Row::toggle (ParameterIDs::darkMode, "Dark Mode")
        .withDefault (0.0f).withLabel ("Dark Mode"),

    Row::continuous (ParameterIDs::stereoWidth, "Stereo Width")
        .withRange (0.0f, 1.0f).withInterval (0.01f).withDefault (0.5f)
        .withReachSound ([] (QuenvaleAudioProcessor& p, float v) { p.faderPairs.setStereoWidth (toUnit (v)); }),

    Row::continuous (ParameterIDs::freqRangeMin, "Frequency Range Min Value")
        .withRange (lowestFrequency, highestFrequency).withInterval (0.01f).withDefault (120.0f)
        .withReachSound ([] (QuenvaleAudioProcessor& p, float v) { p.faderPairs.setMinFrequency (v); }),

    Row::continuous (ParameterIDs::freqRangeMax, "Frequency Range Max Value")
        .withRange (lowestFrequency, highestFrequency).withInterval (0.01f).withDefault (1200.0f)
        .withReachSound ([] (QuenvaleAudioProcessor& p, float v) { p.faderPairs.setMaxFrequency (v); }),

    Row::choice (ParameterIDs::scale, "Scale", ScaleNotes::numKinds, [] (int i) { return ScaleNotes::getName (static_cast<ScaleKind> (i)); })
        .withDefault (static_cast<float> (ScaleKind::free))
        .withReachSound ([] (QuenvaleAudioProcessor& p, float v) { p.playInScale (static_cast<int> (v)); }),

    Row::choice (ParameterIDs::rootNote, "Root Note", ScaleNotes::numRoots, ScaleNotes::getRootName)
        .withDefault (static_cast<float> (ScaleNotes::defaultRoot))
        .withReachSound ([] (QuenvaleAudioProcessor& p, float v) { p.playOnRoot (static_cast<int> (v)); }),
} };
// clang-format on

ParameterDefinition::ParameterDefinition (const juce::Identifier& parameterID, const char* parameterName, Type parameterType)
    : id (parameterID), name (parameterName), type (parameterType)
{
}

// The row keeps a reference to id, not a copy, so the identifier must outlive it, as the globals
// in ParameterIDs do.
ParameterDefinition ParameterDefinition::continuous (const juce::Identifier& id, const char* name)
{
    return { id, name, Type::continuous };
}

// The range and default are still stored as floats; createParameter cuts them to integers, so give
// whole numbers.
ParameterDefinition ParameterDefinition::whole (const juce::Identifier& id, const char* name)
{
    return { id, name, Type::whole };
}

// Any default other than zero means on.
ParameterDefinition ParameterDefinition::toggle (const juce::Identifier& id, const char* name)
{
    return { id, name, Type::toggle };
}

ParameterDefinition ParameterDefinition::choice (const juce::Identifier& id, const char* name, int numChoices, ChoiceName choiceName)
{
    ParameterDefinition row { id, name, Type::choice };
    // The last index, not the count: four choices give a maximum of 3, with the minimum left at 0.
    row.maximum = static_cast<float> (numChoices - 1);
    row.choiceName = choiceName;
    return row;
}

juce::StringArray ParameterDefinition::getChoiceNames() const
{
    juce::StringArray names;

    // The bound is inclusive because maximum is itself a valid index. A row without choiceName
    // gives an empty list.
    for (int i = 0; choiceName != nullptr && i <= static_cast<int> (maximum); ++i)
        names.add (choiceName (i));

    return names;
}

// Searches the rows in order for an equal identifier. The id must belong to a row, which the
// assertion checks in debug builds. The reference points into the table itself, so it stays valid
// while the program runs.
const ParameterDefinition& Parameters::get (const juce::Identifier& id)
{
    const auto row = std::find_if (all.begin(), all.end(), [&id] (const auto& definition) { return definition.id == id; });
    jassert (row != all.end());
    return *row;
}

std::unique_ptr<juce::RangedAudioParameter> ParameterDefinition::createParameter() const
{
    const juce::ParameterID parameterID { id.toString(), ParameterIDs::versionHint };

    // A toggle passes on only its default and label; a range, interval or valueToText set on its
    // row has no effect.
    if (type == Type::toggle)
        return std::make_unique<juce::AudioParameterBool> (parameterID, name, defaultValue != 0.0f,
                                                           juce::AudioParameterBoolAttributes().withLabel (label));

    if (type == Type::choice)
        return std::make_unique<juce::AudioParameterChoice> (parameterID, name, getChoiceNames(), static_cast<int> (defaultValue),
                                                             juce::AudioParameterChoiceAttributes().withLabel (label));

    if (type == Type::whole)
    {
        auto attributes = juce::AudioParameterIntAttributes().withLabel (label);

        // The function pointer is captured by value, so the parameter does not depend on this row
        // afterwards. The ignored second argument is the host's maximum text length. With the
        // voice count's function, a value of 3 shows as "6".
        if (valueToText != nullptr)
            attributes = attributes.withStringFromValueFunction ([toText = valueToText] (int value, int) { return toText (static_cast<float> (value)); });

        return std::make_unique<juce::AudioParameterInt> (parameterID, name, static_cast<int> (minimum), static_cast<int> (maximum),
                                                          static_cast<int> (defaultValue), attributes);
    }

    // Only continuous rows get this far, and only they use the interval: with a range from 0 and a
    // step of 0.01, a value of 0.504 snaps to 0.50.
    auto attributes = juce::AudioParameterFloatAttributes().withLabel (label);

    if (valueToText != nullptr)
        attributes = attributes.withStringFromValueFunction ([toText = valueToText] (float value, int) { return toText (value); });

    return std::make_unique<juce::AudioParameterFloat> (parameterID, name, juce::NormalisableRange<float> (minimum, maximum, interval),
                                                        defaultValue, attributes);
}
