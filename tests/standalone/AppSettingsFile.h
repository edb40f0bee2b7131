#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The standalone app's settings file as the checks write and read it.
struct AppSettingsOptions
{
    bool dark = false;
    bool defaultWidth = false; // else a stereo width of 1, which a restore must bring back
    int numVoices = 0; // 0: the default
};

// Writes a settings file for JACK's "system" device at 48 kHz and a state with those options; a
// message on failure.
juce::Result writeAppSettings (const juce::File& file, const AppSettingsOptions& options);

// What the file holds: the window position ("windowX", "windowY") and every parameter of the saved
// state by its ID, as the parameter's text; nothing if the file cannot be read or holds no state.
std::optional<juce::StringPairArray> readAppSettings (const juce::File& file);
