/*
 * Checks the text of the progress line and when it is drawn. Times are passed in as plain numbers
 * and output goes to a string stream, so the tests need neither a real clock nor a terminal.
 */
#include "tools/RenderProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace
{
// Counts carriage returns, one for each redraw. `finish` writes one too, so count before calling
// it.
int countRedraws (const std::string& output)
{
    return static_cast<int> (std::count (output.begin(), output.end(), '\r'));
}
} // namespace

TEST (RenderProgress, LineShowsPercentElapsedSpeedAndTimeLeft)
{
    struct Case
    {
        double fraction, elapsed, speed, left;
        const char* expected;
    };

    // Percent and elapsed time round down, time left rounds up: 0.999 gives 99%, 12.7 s gives
    // 0:12, 16.2 s gives 0:17.
    const Case cases[] = {
        { 0.0, 0.0, 0.0, 0.0, "  0%  0:00 elapsed, 0.0x real time, 0:00 left" },
        { 0.425, 12.7, 37.54, 16.2, " 42%  0:12 elapsed, 37.5x real time, 0:17 left" },
        { 0.999, 3725.0, 1.0, 0.4, " 99%  1:02:05 elapsed, 1.0x real time, 0:01 left" },
        { 1.0, 59.9, 120.0, 0.0, "100%  0:59 elapsed, 120.0x real time, 0:00 left" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (RenderProgress::formatLine (c.fraction, c.elapsed, c.speed, c.left), c.expected);
}

TEST (RenderProgress, RedrawsAtMostTenTimesASecondAndClearsItsLine)
{
    std::ostringstream terminal;
    const auto sampleRate = 48000.0;
    const juce::int64 totalFrames = 48000 * 600;
    RenderProgress progress (terminal, sampleRate, 100.0);

    // Two seconds of blocks every millisecond, at 50 times real time.
    for (int ms = 1; ms <= 2000; ++ms)
        progress.update (ms * 2400, totalFrames, 100.0 + ms / 1000.0);

    const auto output = terminal.str();
    EXPECT_GE (countRedraws (output), 19);
    EXPECT_LE (countRedraws (output), 20);
    EXPECT_NE (output.find ("50.0x real time"), std::string::npos) << output;
    // At 1.2 s, 60 of the 600 seconds are rendered: 10%.
    EXPECT_NE (output.find (" 10%  0:01 elapsed"), std::string::npos) << output;
    EXPECT_EQ (output.find ('\n'), std::string::npos) << "one line, redrawn in place";

    progress.finish();
    const auto cleared = terminal.str().substr (output.size());
    EXPECT_EQ (cleared, "\r\033[K");
}

TEST (RenderProgress, QuickRenderShowsNothing)
{
    std::ostringstream terminal;
    // The ten blocks end after 0.05 s, before a first redraw is due, so `finish` has no line to
    // clear.
    RenderProgress progress (terminal, 48000.0, 0.0);

    for (int block = 1; block <= 10; ++block)
        progress.update (block * 4096, 40960, block * 0.005);

    progress.finish();
    EXPECT_TRUE (terminal.str().empty()) << terminal.str();
}
