#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Listens to a stereo WAV recording of the app as a person would, in 10 ms windows: sound from its
// first 100 ms on (a recorder may start a buffer or two early), no gap in either channel where the
// drone should sound, and no clipping. checkRecording hears the whole recording at once, so a
// dropout of a few milliseconds passes it. Prints one line per finding and returns whether every
// check passed.
bool checkLevels (const juce::File& file);

// Listens to a long stereo WAV recording of the app, a second at a time, for every dropout after
// its first second: each run of 10 ms windows below -90 dBFS in either channel, and each run of
// exact zeros as long as the shortest period a sound server runs. Prints each with its time and
// length, then how many; returns whether there were none in a recording about that long, or, given
// the longest a dropout may last, whether none lasted longer.
bool checkGaps (const juce::File& file, double seconds, std::optional<double> longestAllowedMs = {});
