#pragma once

#include <juce_core/juce_core.h>

// The one place where parameter IDs are spelled; everything else names parameters through these.
namespace ParameterIDs
{
inline const juce::Identifier gain { "gain" };
inline const juce::Identifier numVoices { "numVoices" };
inline const juce::Identifier rate { "rate" };
inline const juce::Identifier lockRange { "lockRange" };
inline const juce::Identifier stereoWidth { "stereoWidth" };
inline const juce::Identifier freqRangeMin { "freqRangeMin" };
inline const juce::Identifier freqRangeMax { "freqRangeMax" };
inline const juce::Identifier darkMode { "darkMode" };
inline const juce::Identifier scale { "scale" };
inline const juce::Identifier rootNote { "rootNote" };

// Bump a parameter's version hint only when its meaning changes, so hosts keep their automation.
constexpr int versionHint = 0;
} // namespace ParameterIDs
