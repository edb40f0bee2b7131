/*
 * Holds the parameter rows and turns each into a framework parameter. The processor adds them to
 * its layout in row order and queues changes by row index, so a row's position matters. The
 * lambdas pass values on to the gain smoother or the fader pairs; where that entry is null, the
 * processor registers no listener and applies nothing.
 */
#include "ParameterTable.h"

#include "PluginProcessor.h"

#include <algorithm>

namespace
{
constexpr float lowestFrequency = 80.0f; // Hz, bottom of both range parameters
constexpr float highestFrequency = 2000.0f; // Hz, top of both range parameters

// Bounds gain, rate and width before they reach the sound: 1.2 becomes 1 and -0.1 becomes 0.
float toUnit (float value)
{
    return juce::jlimit (0.0f, 1.0f, value);
}

using Type = ParameterDefinition::Type;
} // namespace

// clang-format off
const std::array<ParameterDefinition, Parameters::count> Parameters::all { {
    // id, name, type, minimum, maximum, interval, default, label, value to text, hand-over to the sound, applied last
    { ParameterIDs::gain, "Gain", Type::continuous, 0.0f, 1.0f, 0.01f, 1.0f, "", nullptr,
      [] (QuenvaleAudioProcessor& p, float v) { p.smoothedGain.setTargetValue (toUnit (v) * p.maxGain); }, false },
    { ParameterIDs::rate, "Rate", Type::continuous, 0.0f, 1.0f, 0.01f, 0.0f, "", nullptr,
      [] (QuenvaleAudioProcessor& p, float v) { p.faderPairs.setRate (toUnit (v)); }, false },
    // Shown as the number of sine oscillators: two per voice.
    { ParameterIDs::numVoices, "Num Voices", Type::whole, 1.0f, QuenvaleAudioProcessor::maxVoices, 1.0f, 3.0f, "Num Voices",
      [] (float v) { return juce::String (2 * static_cast<int> (v)); },
      [] (QuenvaleAudioProcessor& p, float v) { p.faderPairs.setNumPairs (static_cast<int> (v)); }, true },
    { ParameterIDs::lockRange, "Lock", Type::toggle, 0.0f, 1.0f, 1.0f, 1.0f, "Lock Frequency Range", nullptr, nullptr, false },
    { ParameterIDs::darkMode, "Dark Mode", Type::toggle, 0.0f, 1.0f, 1.0f, 0.0f, "Dark Mode", nullptr, nullptr, false },
    { ParameterIDs::stereoWidth, "Stereo Width", Type::continuous, 0.0f, 1.0f, 0.01f, 0.5f, "", nullptr,
      [] (QuenvaleAudioProcessor& p, float v) { p.faderPairs.setStereoWidth (toUnit (v)); }, false },
    { ParameterIDs::freqRangeMin, "Frequency Range Min Value", Type::continuous, lowestFrequency, highestFrequency, 0.01f, 120.0f, "", nullptr,
      [] (QuenvaleAudioProcessor& p, float v) { p.faderPairs.setMinFrequency (v); }, false },
    { ParameterIDs::freqRangeMax, "Frequency Range Max Value", Type::continuous, lowestFrequency, highestFrequency, 0.01f, 1200.0f, "", nullptr,
      [] (QuenvaleAudioProcessor& p, float v) { p.faderPairs.setMaxFrequency (v); }, false },
} };
// clang-format on

const ParameterDefinition& Parameters::get (const juce::Identifier& id)
{
    const auto row = std::find_if (all.begin(), all.end(), [&id] (const auto& definition) { return definition.id == id; });
    // The id must belong to a row: the assertion checks this in debug builds only, and the row is
    // dereferenced either way.
    jassert (row != all.end());
    return *row;
}

std::unique_ptr<juce::RangedAudioParameter> ParameterDefinition::createParameter() const
{
    const juce::ParameterID parameterID { id.toString(), ParameterIDs::versionHint };

    // Any non-zero default means on, so lockRange starts on and darkMode off. The row's range,
    // interval and valueToText play no part for a toggle.
    if (type == Type::toggle)
        return std::make_unique<juce::AudioParameterBool> (parameterID, name, defaultValue != 0.0f,
                                                           juce::AudioParameterBoolAttributes().withLabel (label));

    if (type == Type::whole)
    {
        auto attributes = juce::AudioParameterIntAttributes().withLabel (label);

        // The framework passes an int and a maximum length, while the row's function takes a
        // float, so this adapts one to the other and ignores the length. For numVoices, 3 shows as
        // "6". The function pointer is captured by copy, so the lambda holds no reference to this
        // row.
        if (valueToText != nullptr)
            attributes = attributes.withStringFromValueFunction ([toText = valueToText] (int value, int) { return toText (static_cast<float> (value)); });

        // An integer parameter moves in steps of one, so the row's interval is not passed on.
        return std::make_unique<juce::AudioParameterInt> (parameterID, name, static_cast<int> (minimum), static_cast<int> (maximum),
                                                          static_cast<int> (defaultValue), attributes);
    }

    auto attributes = juce::AudioParameterFloatAttributes().withLabel (label);

    if (valueToText != nullptr)
        attributes = attributes.withStringFromValueFunction ([toText = valueToText] (float value, int) { return toText (value); });

    // The interval makes values snap to a grid counted from the minimum: with a step of 0.01 from
    // 0, 0.504 becomes 0.5.
    return std::make_unique<juce::AudioParameterFloat> (parameterID, name, juce::NormalisableRange<float> (minimum, maximum, interval),
                                                        defaultValue, attributes);
}
