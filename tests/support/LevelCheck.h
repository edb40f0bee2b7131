#pragma once

#include <juce_core/juce_core.h>

// Listens to a stereo WAV recording of the app as a person would, in 10 ms windows: sound from its
// first 100 ms on (a recorder may start a buffer or two early), no gap in either channel where the
// drone should sound, and no clipping. checkRecording hears the whole recording at once, so a
// dropout of a few milliseconds passes it. Prints one line per finding and returns whether every
// check passed.
bool checkLevels (const juce::File& file);
