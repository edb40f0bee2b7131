#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// The one line a long render shows on a terminal while it works: how far it is, how long it has
// taken, how fast it goes and how long it still needs. Redrawn in place at most ten times a second,
// so a fast render does not spend its time on the terminal.
class RenderProgress
{
public:
    static constexpr double redrawIntervalSeconds = 0.1;

    // Times are seconds on a steady clock; sampleRate turns frames into seconds of audio.
    RenderProgress (std::ostream& terminal, double sampleRate, double startSeconds);

    // framesDone of totalFrames, counted over every pass of the render.
    void update (juce::int64 framesDone, juce::int64 totalFrames, double nowSeconds);

    // Clears the line, so whatever follows starts on a clean one.
    void finish();

    // speed is seconds of audio per second of rendering.
    static juce::String formatLine (double fractionDone, double elapsedSeconds, double speed, double secondsLeft);

    // "0:07", "12:34", "1:02:03"
    static juce::String formatDuration (double seconds);

private:
    std::ostream& terminal;
    double sampleRate;
    double startSeconds;
    double lastDrawSeconds;
    bool lineShown = false;
};
