#pragma once

#include <juce_data_structures/juce_data_structures.h>

// A settings file that cannot be read is kept for the user, never overwritten: it is moved aside
// before the app opens its settings, so the app starts on its defaults with a fresh file.
class DamagedSettingsFile
{
public:
    // Moves the file to "<name>.damaged-<time>" beside it if it exists and cannot be read. Returns
    // where it went, or File() if it was fine (or absent). If it cannot be moved, the returned
    // file is the settings file itself, which must then not be saved over.
    static juce::File moveAsideIfUnreadable (const juce::File& settingsFile, juce::PropertiesFile::Options options);

    // What to tell the user about a file moved aside (or left in place) by moveAsideIfUnreadable.
    static juce::String describe (const juce::File& settingsFile, const juce::File& keptAs);
};
