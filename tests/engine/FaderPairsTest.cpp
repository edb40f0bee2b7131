#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float sampleRate = 44100.0f;

float expectedLevel (int n)
{
    const auto count = static_cast<float> (n);
    return 0.3f + 0.2f * juce::jlimit (0.0f, 1.0f, (count - 1.0f) / 7.0f) + 0.5f * juce::jlimit (0.0f, 1.0f, (count - 10.0f) / 40.0f);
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
    EXPECT_FLOAT_EQ (engine.voiceGain.getTargetValue(), 0.5f / 3.0f);
    EXPECT_FLOAT_EQ (engine.halfVoiceGain.getTargetValue(), 0.25f / 3.0f);
    EXPECT_FLOAT_EQ (engine.outputLevel.getTargetValue(), 0.3f + 0.2f * 2.0f / 7.0f);

    EXPECT_EQ (engine.voiceGain.getCurrentValue(), 0.0f);
    EXPECT_EQ (samplesToTarget (engine.voiceGain), 8820);
    EXPECT_EQ (samplesToTarget (engine.halfVoiceGain), 8820);
    EXPECT_EQ (samplesToTarget (engine.outputLevel), 4410);

    for (const auto& pair : engine.pairs)
        EXPECT_EQ (pair.owner, &engine);
}

TEST_F (FaderPairsTest, CountChangesSetGainsLevelsAndClamp)
{
    struct Case
    {
        int count, expectedActive;
        float expectedVoiceGain;
    };

    // Applied in order, each starting where the one before left off.
    const Case cases[] = {
        { 3, 3, 0.5f / 3.0f }, // unchanged: the first preparation's gain stays
        { 4, 4, 0.25f },
        { 3, 3, 1.0f / 3.0f },
        { 1, 1, 1.0f },
        { 8, 8, 1.0f / 8.0f },
        { 10, 10, 0.1f },
        { 60, 50, 1.0f / 50.0f },
        { 0, 0, 0.0f },
        { 2, 2, 0.5f },
        { -4, 0, 0.0f },
    };

    engine.prepare (3, sampleRate, 50);

    for (const auto& c : cases)
    {
        engine.setNumPairs (c.count);

        EXPECT_EQ (engine.numActivePairs, c.expectedActive) << "count " << c.count;
        EXPECT_FLOAT_EQ (engine.voiceGain.getTargetValue(), c.expectedVoiceGain) << "count " << c.count;
        EXPECT_FLOAT_EQ (engine.halfVoiceGain.getTargetValue(), c.expectedVoiceGain * 0.5f) << "count " << c.count;

        EXPECT_FLOAT_EQ (engine.outputLevel.getTargetValue(), expectedLevel (c.expectedActive)) << "count " << c.count;

        for (int i = 0; i < 50; ++i)
            EXPECT_EQ (engine.pairs[static_cast<size_t> (i)].switchedOff, i >= c.expectedActive) << "count " << c.count << ", voice " << i;

        renderSamples (engine, 9000); // let every fade finish
    }

    EXPECT_FLOAT_EQ (expectedLevel (50), 1.0f);
    EXPECT_FLOAT_EQ (expectedLevel (9), 0.5f);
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
    EXPECT_FLOAT_EQ (engine.voiceGain.getCurrentValue(), 0.2f) << "ramps snap to their targets";
    EXPECT_FALSE (engine.outputLevel.isSmoothing());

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
}

TEST_F (FaderPairsTest, NonPositiveSampleRateChangesNothing)
{
    engine.prepare (3, 0.0f, 50);
    engine.prepare (3, -44100.0f, 50);

    EXPECT_TRUE (engine.pairs.empty());
    EXPECT_EQ (engine.sampleRate, 0.0f);
}

TEST_F (FaderPairsTest, RateClampsAndReachesEveryVoice)
{
    engine.prepare (3, sampleRate, 50);

    for (const auto& [value, expectedRate] : { std::pair { 2.0f, 1.0f }, std::pair { -1.0f, 0.0f }, std::pair { 0.5f, 0.5f } })
    {
        engine.setRate (value);
        EXPECT_EQ (engine.faderRate, expectedRate);

        for (const auto& pair : engine.pairs)
            EXPECT_FLOAT_EQ (pair.fader.frequency.getCurrentValue(), pair.faderFrequencyFor (pair.speedFactor));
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
