#pragma once

#include "ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class QuenvaleAudioProcessor;

// Everything about one parameter, declared once. The processor builds its layout, its listeners and
// the hand-over to the audio thread from these rows; the editor and quenvale-render read them too.
// A row starts from its type and names each field it sets: what it leaves out keeps the value below.
struct ParameterDefinition
{
    enum class Type
    {
        continuous,
        whole,
        toggle,
        choice
    };

    using ValueToText = juce::String (*) (float value);
    using ReachSound = void (*) (QuenvaleAudioProcessor& processor, float value);
    using ChoiceName = const char* (*) (int index);

    static ParameterDefinition continuous (const juce::Identifier& id, const char* name);
    static ParameterDefinition whole (const juce::Identifier& id, const char* name);
    static ParameterDefinition toggle (const juce::Identifier& id, const char* name);
    // Its values are the indices 0 to numChoices - 1, each shown by its name.
    static ParameterDefinition choice (const juce::Identifier& id, const char* name, int numChoices, ChoiceName choiceName);

    ParameterDefinition withRange (float newMinimum, float newMaximum) const { return with (&ParameterDefinition::minimum, newMinimum).with (&ParameterDefinition::maximum, newMaximum); }
    ParameterDefinition withInterval (float newInterval) const { return with (&ParameterDefinition::interval, newInterval); }
    ParameterDefinition withDefault (float newDefaultValue) const { return with (&ParameterDefinition::defaultValue, newDefaultValue); }
    ParameterDefinition withLabel (const char* newLabel) const { return with (&ParameterDefinition::label, newLabel); }
    ParameterDefinition withValueToText (ValueToText newValueToText) const { return with (&ParameterDefinition::valueToText, newValueToText); }
    ParameterDefinition withReachSound (ReachSound newReachSound) const { return with (&ParameterDefinition::reachSound, newReachSound); }
    ParameterDefinition withAppliedLast() const { return with (&ParameterDefinition::appliedLast, true); }

    std::unique_ptr<juce::RangedAudioParameter> createParameter() const;

    const juce::Identifier& id;
    const char* name;
    Type type;

    // In the parameter's own units. A toggle keeps the range 0 to 1.
    float minimum = 0.0f, maximum = 1.0f;
    float interval = 0.0f; // step of a continuous parameter; 0 for none
    float defaultValue = 0.0f;

    const char* label = "";

    // How a value shows as text; null for the framework's own.
    ValueToText valueToText = nullptr;

    // A choice's name for each index; null for other types.
    ChoiceName choiceName = nullptr;

    juce::StringArray getChoiceNames() const;

    // Audio thread: hands a new value, in the parameter's own units, to the sound. Null for a
    // parameter that only steers the editor.
    ReachSound reachSound = nullptr;

    // When every value is applied at once, this one goes after the others because it reads them
    // (voices switched on by the count draw from the newest range and width).
    bool appliedLast = false;

private:
    ParameterDefinition (const juce::Identifier& parameterID, const char* parameterName, Type parameterType);

    template <typename Field>
    using Member = Field ParameterDefinition::*;

    // A copy with one field changed.
    template <typename Field>
    ParameterDefinition with (Member<Field> field, Field value) const
    {
        auto row = *this;
        row.*field = value;
        return row;
    }
};

namespace Parameters
{
inline constexpr size_t count = 10;

// In the processor's order, which hosts see as the parameters' indices.
extern const std::array<ParameterDefinition, count> all;

const ParameterDefinition& get (const juce::Identifier& id);
} // namespace Parameters
