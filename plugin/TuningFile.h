#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The text of a tuning file (.scl or .kbm) as far as a tuning can go, for the window's loader and
// the renderer alike: a longer file is cut one byte past the limit, so the tuning's own check
// refuses it without the whole file being read. Nothing where the file cannot be read.
std::optional<juce::String> readTuningFile (const juce::File& file);
