#pragma once

#include "ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class QuenvaleAudioProcessor;

// Everything about one parameter, declared once. The processor builds its layout, its listeners and
// the hand-over to the audio thread from these rows; the editor and quenvale-render read them too.
struct ParameterDefinition
{
    enum class Type
    {
        continuous,
        whole,
        toggle
    };

    const juce::Identifier& id;
    const char* name;
    Type type;
    float minimum, maximum, interval, defaultValue; // in the parameter's own units; a toggle is 0 or 1
    const char* label;

    // How a value shows as text; null for the framework's own.
    juce::String (*valueToText) (float value);

    // Audio thread: hands a new value, in the parameter's own units, to the sound. Null for a
    // parameter that only steers the editor.
    void (*reachSound) (QuenvaleAudioProcessor& processor, float value);

    // When every value is applied at once, this one goes after the others because it reads them
    // (voices switched on by the count draw from the newest range and width).
    bool appliedLast;

    std::unique_ptr<juce::RangedAudioParameter> createParameter() const;
};

namespace Parameters
{
inline constexpr size_t count = 8;

// In the processor's order, which hosts see as the parameters' indices.
extern const std::array<ParameterDefinition, count> all;

const ParameterDefinition& get (const juce::Identifier& id);
} // namespace Parameters
