#pragma once

#include "RenderOptions.h"
#include "plugin/PluginProcessor.h"

// Renders a freshly constructed processor into the options' WAV file, block by block, so memory
// stays the same whatever the length. The audio goes to a temporary file beside the target, which
// replaces the target only when complete; on failure it is removed and the target is untouched.
// The result's error is one line saying what went wrong.
juce::Result renderToFile (QuenvaleAudioProcessor& processor, const RenderOptions& options);
