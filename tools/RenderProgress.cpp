/*
 * Keeps one status line on a terminal, redrawn in place with the share done, speed and time left.
 * The caller passes in the clock readings, all from the same clock as the start time, calls update
 * after each block and finish before printing anything else.
 */
#include "RenderProgress.h"

#include <cmath>

namespace
{
// Back to the start of the line, and erase what an earlier, longer line left behind.
constexpr const char* returnToLineStart = "\r";
constexpr const char* eraseToLineEnd = "\033[K";
} // namespace

RenderProgress::RenderProgress (std::ostream& terminalToUse, double sampleRateToUse, double startSecondsToUse)
    : terminal (terminalToUse), sampleRate (sampleRateToUse), startSeconds (startSecondsToUse), lastDrawSeconds (startSecondsToUse)
{
}

void RenderProgress::update (juce::int64 framesDone, juce::int64 totalFrames, double nowSeconds)
{
    // An endless stream reports a total of 0 and so draws nothing. The last draw time begins at
    // the start time, so the first line also waits a full interval.
    if (nowSeconds - lastDrawSeconds < redrawIntervalSeconds || totalFrames <= 0)
        return;

    lastDrawSeconds = nowSeconds;

    const auto elapsed = nowSeconds - startSeconds;
    // With 480000 of 1440000 frames done after 5 s, this is 96000 frames a second: 10 s left, and
    // 2.0x at 48000 Hz.
    const auto framesPerSecond = static_cast<double> (framesDone) / elapsed;
    const auto secondsLeft = framesPerSecond > 0.0 ? static_cast<double> (totalFrames - framesDone) / framesPerSecond : 0.0;

    terminal << returnToLineStart
             << formatLine (static_cast<double> (framesDone) / static_cast<double> (totalFrames), elapsed, framesPerSecond / sampleRate, secondsLeft)
             << eraseToLineEnd << std::flush;
    lineShown = true;
}

void RenderProgress::finish()
{
    // Writes nothing if no line was drawn, and a second call has no effect.
    if (lineShown)
        terminal << returnToLineStart << eraseToLineEnd << std::flush;

    lineShown = false;
}

juce::String RenderProgress::formatLine (double fractionDone, double elapsedSeconds, double speed, double secondsLeft)
{
    // Rounded down, so 99.9% shows as 99 and 100 means done.
    const auto percent = static_cast<int> (std::floor (juce::jlimit (0.0, 1.0, fractionDone) * 100.0));

    return juce::String (percent).paddedLeft (' ', 3) + "%  " + formatDuration (elapsedSeconds) + " elapsed, "
           + juce::String (speed, 1) + "x real time, " + formatDuration (std::ceil (secondsLeft)) + " left";
}

juce::String RenderProgress::formatDuration (double seconds)
{
    // Negative input counts as 0. For example, 125 gives "2:05" and 3725 gives "1:02:05".
    const auto total = static_cast<juce::int64> (std::floor (juce::jmax (0.0, seconds)));
    const auto hours = total / 3600;
    const auto minutes = (total / 60) % 60;
    const auto twoDigits = [] (juce::int64 value) { return juce::String (value).paddedLeft ('0', 2); };

    if (hours > 0)
        return juce::String (hours) + ":" + twoDigits (minutes) + ":" + twoDigits (total % 60);

    return juce::String (minutes) + ":" + twoDigits (total % 60);
}
