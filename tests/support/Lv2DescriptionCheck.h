#pragma once

#include <juce_core/juce_core.h>

// Reads an installed LV2 plug-in's description as hosts do (through lilv, from $LV2_PATH) and checks
// what they show and rely on: its name, class and author, two audio outputs and no audio input (an
// input makes hosts treat it as an effect), one preset named "Default" (a nameless preset shows as a
// blank entry), and each of the given parameters writable by the host, no more. Prints one line per
// finding and returns whether every check passed.
bool checkLv2Description (const juce::String& pluginUri, const juce::StringArray& parameterIds);
