/*
 * Feeds the meter two blocks of known samples and compares its peak and RMS with values worked out
 * by hand, then checks how levels are printed as decibels.
 */
#include "tools/LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (LevelMeter, PeakAndRmsCoverEveryChannelAndBlock)
{
    LevelMeter meter;
    EXPECT_EQ (meter.getPeak(), 0.0f);
    EXPECT_EQ (meter.getRms(), 0.0);

    // A quiet block, then a louder one whose peak is negative and on the right channel only.
    juce::AudioBuffer<float> quiet (2, 100);
    for (int i = 0; i < 100; ++i)
    {
        quiet.setSample (0, i, 0.25f);
        quiet.setSample (1, i, -0.25f);
    }

    juce::AudioBuffer<float> loud (2, 300);
    loud.clear();
    for (int i = 0; i < 300; ++i)
        loud.setSample (1, i, i == 123 ? -0.9f : 0.5f);

    meter.add (quiet);
    meter.add (loud);

    // Both quiet channels give 200 squares of 0.25; the loud right one gives 299 of 0.5 and one of
    // 0.9. The silent left channel adds nothing here, but its 300 samples count in the 800.
    const auto sumOfSquares = 200 * 0.0625 + 299 * 0.25 + 0.81;
    EXPECT_FLOAT_EQ (meter.getPeak(), 0.9f);
    EXPECT_NEAR (meter.getRms(), std::sqrt (sumOfSquares / 800.0), 1.0e-7);
}

TEST (LevelMeter, DecibelsText)
{
    // 0.5 is -6.02 dB, so it also shows the rounding to one decimal.
    const std::pair<double, const char*> cases[] = {
        { 1.0, "0.0 dBFS" },
        { 0.5, "-6.0 dBFS" },
        { 0.891251, "-1.0 dBFS" },
        { 0.001, "-60.0 dBFS" },
        { 0.0, "-inf dBFS" },
    };

    for (const auto& [level, text] : cases)
        EXPECT_EQ (LevelMeter::toDecibelsText (level), text) << level;
}
