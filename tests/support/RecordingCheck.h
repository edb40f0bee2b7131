#pragma once

#include <juce_core/juce_core.h>

// Checks a stereo WAV recording of the drone at default range: about the expected length, both
// channels sounding and different, every spectral peak inside 120 to 1200 Hz. Prints one line
// per finding and returns whether every check passed.
bool checkRecording (const juce::File& file, double expectedSeconds);
