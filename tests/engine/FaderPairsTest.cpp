#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float sampleRate = 44100.0f;

// Root mean square of each channel and of their difference over numSamples.
struct Loudness
{
    double left = 0.0, right = 0.0, difference = 0.0, sum = 0.0;
};

Loudness measure (FaderPairs& engine, int numSamples)
{
    std::vector<float> left (static_cast<size_t> (numSamples)), right (left.size());
    engine.render (left.data(), right.data(), numSamples);
    Loudness squares;

    for (size_t i = 0; i < left.size(); ++i)
    {
        squares.left += left[i] * left[i];
        squares.right += right[i] * right[i];
        squares.difference += (left[i] - right[i]) * (left[i] - right[i]);
        squares.sum += (left[i] + right[i]) * (left[i] + right[i]);
    }

    const auto n = static_cast<double> (numSamples);
    return { std::sqrt (squares.left / n), std::sqrt (squares.right / n), std::sqrt (squares.difference / n), std::sqrt (squares.sum / n) };
}

// Steps a ramp and returns after how many samples it first reached its target.
template <typename Smoother>
int samplesToTarget (Smoother smoother)
{
    int steps = 0;

    while (smoother.isSmoothing() && steps < 1000000)
    {
        smoother.getNextValue();
        ++steps;
    }

    return steps;
}

std::vector<bool> switchedOffFlags (const FaderPairs& engine)
{
    std::vector<bool> flags;

    for (const auto& pair : engine.pairs)
        flags.push_back (pair.switchedOff);

    return flags;
}

class FaderPairsTest : public ::testing::Test
{
protected:
    FaderPairsTest() { engine.random.setSeed (7); }

    FaderPairs engine;
};
} // namespace

TEST_F (FaderPairsTest, BeforePreparationItIsSilentAndForgetsCounts)
{
    const auto sample = engine.getNextStereoSample();
    EXPECT_EQ (sample.left, 0.0f);
    EXPECT_EQ (sample.right, 0.0f);

    engine.setNumPairs (5);
    engine.prepare (3, sampleRate, 50);

    EXPECT_EQ (engine.numActivePairs, 3);
    auto expected = std::vector<bool> (50, true);
    expected[0] = expected[1] = expected[2] = false;
    EXPECT_EQ (switchedOffFlags (engine), expected);
}

TEST_F (FaderPairsTest, FirstPreparationBuildsTheBankAndRampsUpFromSilence)
{
    engine.prepare (3, sampleRate, 50);

    ASSERT_EQ (engine.pairs.size(), 50u);
    EXPECT_FLOAT_EQ (engine.outputLevel, 0.3f + 0.2f * 2.0f / 7.0f);
    EXPECT_EQ (engine.loudness.getCurrentValue(), 0.0f);
    EXPECT_EQ (samplesToTarget (engine.loudness), 8820);

    renderSamples (engine, 8821); // the gain follows the fades a sample later
    EXPECT_EQ (engine.voiceGain, 0.5f / 3.0f);
    EXPECT_EQ (engine.halfVoiceGain.getCurrentValue(), 0.25f / 3.0f);

    for (const auto& pair : engine.pairs)
        EXPECT_EQ (pair.owner, &engine);
}

// The level and gain each count gets are heard in LoudnessFollowsTheLevelForEachVoiceCount and
// LevelTransitionTest; here, which voices a count switches on, and counts outside the bank.
TEST_F (FaderPairsTest, CountChangesSwitchTheLowestVoicesAndClamp)
{
    struct Case
    {
        int count, expectedActive;
    };

    // Applied in order, each starting where the one before left off.
    const Case cases[] = { { 4, 4 }, { 1, 1 }, { 30, 30 }, { 60, 50 }, { 0, 0 }, { 2, 2 }, { -4, 0 } };

    engine.prepare (3, sampleRate, 50);

    for (const auto& c : cases)
    {
        engine.setNumPairs (c.count);
        EXPECT_EQ (engine.numActivePairs, c.expectedActive) << "count " << c.count;

        for (int i = 0; i < 50; ++i)
            EXPECT_EQ (engine.pairs[static_cast<size_t> (i)].switchedOff, i >= c.expectedActive) << "count " << c.count << ", voice " << i;

        renderSamples (engine, 9000); // let every fade finish
    }
}

TEST_F (FaderPairsTest, NoVoicesGivesFiniteSilence)
{
    for (const auto startCount : { 0, 5 })
    {
        FaderPairs silentEngine;
        silentEngine.prepare (startCount, sampleRate, 50);
        silentEngine.setNumPairs (0);

        for (int i = 0; i < 20000; ++i)
        {
            const auto sample = silentEngine.getNextStereoSample();
            ASSERT_TRUE (std::isfinite (sample.left) && std::isfinite (sample.right));
            ASSERT_TRUE (std::isfinite (silentEngine.smoothedVoiceCount));
        }

        const auto settled = silentEngine.getNextStereoSample();
        EXPECT_EQ (settled.left, 0.0f);
        EXPECT_EQ (settled.right, 0.0f);
        EXPECT_EQ (silentEngine.smoothedVoiceCount, 0.0f) << "no voices, no dots";
    }
}

TEST_F (FaderPairsTest, LoweredVoicesFadeOutKeepRunningAndRestartWhenRaised)
{
    engine.prepare (10, sampleRate, 50);
    renderSamples (engine, 10000);

    engine.setNumPairs (4);
    renderSamples (engine, 8820);

    for (size_t i = 4; i < 10; ++i)
    {
        EXPECT_TRUE (engine.pairs[i].switchedOff);
        EXPECT_EQ (engine.pairs[i].fadeGain.getCurrentValue(), 0.0f);
    }

    const auto phase = engine.pairs[9].oscillators[0].phase;
    renderSamples (engine, 10);
    EXPECT_NE (engine.pairs[9].oscillators[0].phase, phase) << "switched-off voices keep running";

    const auto randomBefore = engine.random;
    engine.setNumPairs (6);
    EXPECT_EQ (countDraws (randomBefore, engine.random), 6) << "voices 4 and 5 restart with three draws each";
    EXPECT_FALSE (engine.pairs[4].switchedOff);
    EXPECT_FALSE (engine.pairs[5].switchedOff);
    EXPECT_TRUE (engine.pairs[6].switchedOff);
}

TEST_F (FaderPairsTest, RepreparationKeepsEveryVoiceAndDrawsNothing)
{
    engine.prepare (3, sampleRate, 50);
    renderSamples (engine, 2000);
    engine.setNumPairs (5);

    const auto voicesBefore = engine.pairs;
    const auto randomBefore = engine.random;

    engine.prepare (20, 96000.0f, 10);

    ASSERT_EQ (engine.pairs.size(), 50u);
    EXPECT_EQ (countDraws (randomBefore, engine.random), 0);
    EXPECT_EQ (engine.numActivePairs, 5);
    EXPECT_FALSE (engine.loudness.isSmoothing()) << "ramps snap to their targets";

    for (size_t i = 0; i < 50; ++i)
    {
        const auto& before = voicesBefore[i];
        const auto& after = engine.pairs[i];
        EXPECT_EQ (after.speedFactor, before.speedFactor);
        EXPECT_EQ (after.pans, before.pans);
        EXPECT_EQ (after.fader.phase, before.fader.phase);
        EXPECT_EQ (after.fader.sampleRate, 96000.0f);
        EXPECT_FALSE (after.fadeGain.isSmoothing());

        for (size_t o = 0; o < 2; ++o)
        {
            EXPECT_EQ (after.oscillators[o].frequency.getCurrentValue(), before.oscillators[o].frequency.getCurrentValue());
            EXPECT_EQ (after.oscillators[o].phase, before.oscillators[o].phase);
        }
    }

    renderSamples (engine, 1);
    EXPECT_EQ (engine.voiceGain, 0.1f) << "five voices' gain at once";
}

TEST_F (FaderPairsTest, NonPositiveSampleRateChangesNothing)
{
    engine.prepare (3, 0.0f, 50);
    engine.prepare (3, -44100.0f, 50);

    EXPECT_TRUE (engine.pairs.empty());
    EXPECT_EQ (engine.sampleRate, 0.0f);
}

// Rate is heard as the speed of the cross-fades: the fader swings the sound from one oscillator to
// the other and back once per period, so the offset changes sign twice per period.
TEST_F (FaderPairsTest, RateSetsTheCrossFadePeriodAndClamps)
{
    struct Case
    {
        float rate, speedFactor, expectedHz;
    };

    // 0.01 Hz at speed factor 0 and Rate 1, 5 Hz at factor 1: the speed range spans these two.
    const Case cases[] = {
        { 1.0f, 0.5f, 2.505f },
        { 2.0f, 0.5f, 2.505f },
        { 1.0f, 0.9f, 4.501f },
        { 0.2f, 0.5f, 0.505f },
        { 0.5f, 0.2f, 0.506f },
    };

    engine.prepare (1, 48000.0f, 1);
    auto& voice = engine.pairs[0];

    for (const auto& c : cases)
    {
        voice.speedFactor = c.speedFactor;
        engine.setRate (c.rate);

        constexpr int seconds = 20;
        int signChanges = 0;
        auto previous = voice.crossfadeOffset;

        for (int i = 0; i < 48000 * seconds; ++i)
        {
            engine.getNextStereoSample();
            signChanges += (previous < 0.0f) != (voice.crossfadeOffset < 0.0f) ? 1 : 0;
            previous = voice.crossfadeOffset;
        }

        EXPECT_NEAR (signChanges / 2.0 / seconds, c.expectedHz, 0.06) << "rate " << c.rate << ", speed factor " << c.speedFactor;
    }

    engine.setRate (-1.0f);
    EXPECT_EQ (engine.faderRate, 0.0f);
    EXPECT_NEAR (voice.fader.frequency.getCurrentValue(), 0.01f * (1.0f - voice.speedFactor), 1.0e-9f);
}

// Every oscillator is a sine of RMS 1/sqrt 2 at gain h (1 +- fader), h = 1 / (4 n); over many voices
// the fader's square averages 1/2, so n uncorrelated voices sum to an RMS of level x sqrt (3 / (32 n)),
// and a centred linear pan sends half of that to each channel.
TEST_F (FaderPairsTest, LoudnessFollowsTheLevelForEachVoiceCount)
{
    struct Case
    {
        int count;
        double level;
    };

    engine.prepare (1, 48000.0f, 50);
    engine.setRate (1.0f);

    for (const auto& c : { Case { 50, 1.0 }, Case { 30, 0.75 }, Case { 8, 0.5 }, Case { 20, 0.625 } })
    {
        engine.setNumPairs (c.count);
        measure (engine, 48000); // the fades and ramps settle

        const auto loudness = measure (engine, 48000 * 10);
        const auto expected = 0.5 * c.level * std::sqrt (3.0 / (32.0 * c.count));
        EXPECT_NEAR (loudness.left, expected, 0.1 * expected) << c.count << " voices";
        EXPECT_EQ (loudness.left, loudness.right) << "width 0 puts every oscillator in the centre";
    }
}

// With linear pans spread evenly over the width w, the side signal (L - R) of many oscillators has
// w / sqrt 3 times the RMS of the mid signal (L + R).
TEST_F (FaderPairsTest, WidthSpreadsTheChannelsApart)
{
    for (const auto width : { 0.0f, 0.5f, 1.0f })
    {
        // Set before preparation, so every voice's pans are drawn at this width from the start.
        FaderPairs spread;
        spread.random.setSeed (11);
        spread.setStereoWidth (width);
        spread.prepare (50, 48000.0f, 50);
        spread.setRate (1.0f);
        measure (spread, 48000); // the fades and ramps settle

        const auto loudness = measure (spread, 48000 * 10);
        const auto expectedRatio = width / std::sqrt (3.0);
        EXPECT_NEAR (loudness.difference / loudness.sum, expectedRatio, 0.25 * expectedRatio + 1.0e-9) << "width " << width;
    }
}

TEST_F (FaderPairsTest, RangeAndWidthChangesLeaveSoundingOscillatorsAlone)
{
    engine.prepare (3, sampleRate, 50);
    const auto voicesBefore = engine.pairs;

    engine.setStereoWidth (1.0f);
    engine.setMinFrequency (1500.0f);
    engine.setMaxFrequency (1900.0f);

    for (size_t i = 0; i < 50; ++i)
    {
        EXPECT_EQ (engine.pairs[i].pans, voicesBefore[i].pans);
        EXPECT_EQ (engine.pairs[i].oscillators[0].frequency.getCurrentValue(), voicesBefore[i].oscillators[0].frequency.getCurrentValue());
    }

    EXPECT_EQ (engine.panWidth, 1.0f);
    engine.setStereoWidth (3.0f);
    EXPECT_EQ (engine.panWidth, 1.0f);
}

TEST_F (FaderPairsTest, ACopyOfTheVoicesIsIndependentOfTheEngine)
{
    engine.prepare (3, sampleRate, 50);
    const auto copy = engine.pairs;

    renderSamples (engine, 1000);
    engine.setNumPairs (1);

    EXPECT_EQ (copy.size(), 50u);
    EXPECT_FALSE (copy[2].switchedOff);
    EXPECT_NE (copy[0].oscillators[0].phase, engine.pairs[0].oscillators[0].phase);
}
