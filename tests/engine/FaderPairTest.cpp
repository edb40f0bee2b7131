/*
 * Checks a single voice of the engine: its fades, its redraws at the fader's extremes, and how it
 * is switched off and on. The fixture prepares an engine with one voice from a fixed seed, and the
 * tests read and set that voice's fields directly. Many tests copy the random source before a step
 * and let countDraws step the copy until it meets the engine's, which shows how many numbers the
 * step drew. Most first render a whole fade, or part of one, to bring the voice into the state
 * they need.
 */
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
constexpr float sampleRate = 44100.0f;
constexpr int fadeSamples = 8820; // floor (0.2 s x 44.1 kHz)

// One engine holding a single voice, so every random draw belongs to that voice.
class FaderPairTest : public ::testing::Test
{
protected:
    FaderPairTest()
    {
        engine.random.setSeed (42);
        engine.setStereoWidth (1.0f);
        // Preparing draws the voice's pans, so the seed and the width must be set before it.
        engine.prepare (1, sampleRate, 1);
    }

    FaderPairs::FaderPair& voice() { return engine.pairs[0]; }

    // Puts the fader one step before the given phase, so the next sample lands on it.
    void placeFaderJustBefore (float phase)
    {
        // Frequency divided by sample rate is how far the phase moves in one sample.
        voice().fader.phase = phase - voice().fader.frequency.getCurrentValue() / sampleRate;
    }

    FaderPairs engine;
};
} // namespace

TEST_F (FaderPairTest, PreparedVoiceFadesInOverTheFadeTime)
{
    ASSERT_EQ (voice().oscillators.size(), 2u);
    ASSERT_EQ (voice().pans.size(), 2u);
    EXPECT_TRUE (voice().isPrepared());

    engine.getNextStereoSample();
    EXPECT_FLOAT_EQ (voice().fadeGain.getCurrentValue(), 1.0f / fadeSamples);

    // With the sample above this makes 8819 of 8820 steps, so the gain is still just below 1; the
    // one sample after it must end the fade exactly.
    renderSamples (engine, fadeSamples - 2);
    EXPECT_LT (voice().fadeGain.getCurrentValue(), 1.0f);
    renderSamples (engine, 1);
    EXPECT_EQ (voice().fadeGain.getCurrentValue(), 1.0f);
}

TEST_F (FaderPairTest, NewVoiceHasItsPansDrawnFromTheFirstSample)
{
    for (auto pan : voice().pans)
    {
        // 0.5 is the pan of a voice that has not been prepared, so any other value shows that a
        // draw took place.
        EXPECT_NE (pan, 0.5f);
        EXPECT_GE (pan, 0.0f);
        EXPECT_LT (pan, 1.0f);
    }

    // Width 1 spreads the two oscillators, so the very first samples already differ between channels.
    float largestSideDifference = 0.0f;
    for (int i = 0; i < 10; ++i)
    {
        const auto sample = engine.getNextStereoSample();
        largestSideDifference = std::max (largestSideDifference, std::abs (sample.left - sample.right));
    }

    EXPECT_GT (largestSideDifference, 0.0f);
}

TEST_F (FaderPairTest, FaderExtremesRetuneAndRepanOnlyTheSilentOscillator)
{
    struct Case
    {
        float faderPhase;
        float expectedFader;
        size_t silentOscillator;
    };

    // At phase 0.25 the fader's sine is 1 and oscillator 1 is silent; at 0.75 it is -1 and
    // oscillator 0 is silent.
    for (const auto c : { Case { 0.25f, 1.0f, 1 }, Case { 0.75f, -1.0f, 0 } })
    {
        renderSamples (engine, fadeSamples); // settle the gains
        placeFaderJustBefore (c.faderPhase);

        const auto soundingOscillator = 1 - c.silentOscillator;
        const auto frequencies = std::array { voice().oscillators[0].frequency.getCurrentValue(), voice().oscillators[1].frequency.getCurrentValue() };
        const auto pans = voice().pans;
        const auto randomBefore = engine.random;

        voice().getNextStereoSample();

        ASSERT_EQ (voice().fader.process (static_cast<float> (voice().fader.phase)), c.expectedFader);
        // One draw for the frequency and one for the pan.
        EXPECT_EQ (countDraws (randomBefore, engine.random), 2);
        EXPECT_NE (voice().oscillators[c.silentOscillator].frequency.getCurrentValue(), frequencies[c.silentOscillator]);
        EXPECT_NE (voice().pans[c.silentOscillator], pans[c.silentOscillator]);
        EXPECT_EQ (voice().oscillators[soundingOscillator].frequency.getCurrentValue(), frequencies[soundingOscillator]);
        EXPECT_EQ (voice().pans[soundingOscillator], pans[soundingOscillator]);

        // The retuned oscillator is the one whose gain is zero at this moment.
        const auto half = engine.halfVoiceGain.getCurrentValue();
        // The two gains are half plus and half minus the crossfade offset. At a fader of 1 the
        // offset equals half, so oscillator 1 gets zero; at -1 it is minus half, and oscillator 0
        // does.
        const auto silentGain = c.silentOscillator == 0 ? half + voice().crossfadeOffset : half - voice().crossfadeOffset;
        EXPECT_FLOAT_EQ (silentGain, 0.0f);
    }
}

TEST_F (FaderPairTest, DrawnFrequenciesStayInsideTheRangeInEitherOrder)
{
    // The second pair has its minimum above its maximum, and the third leaves a single possible
    // frequency.
    for (const auto& [low, high] : { std::pair { 120.0f, 1200.0f }, std::pair { 1000.0f, 200.0f }, std::pair { 80.0f, 80.0f } })
    {
        engine.setMinFrequency (low);
        engine.setMaxFrequency (high);

        for (int i = 0; i < 2000; ++i)
        {
            voice().randomise();

            for (const auto& oscillator : voice().oscillators)
            {
                const auto frequency = oscillator.frequency.getCurrentValue();
                ASSERT_GE (frequency, std::min (low, high));
                ASSERT_LE (frequency, std::max (low, high));
            }
        }
    }
}

TEST_F (FaderPairTest, ZeroWidthCentresEveryRedrawnPan)
{
    engine.setStereoWidth (0.0f);
    // Redrawn by hand, because the fader would take far too long to reach both extremes.
    voice().redrawPan (0);
    voice().redrawPan (1);

    EXPECT_EQ (voice().pans[0], 0.5f);
    EXPECT_EQ (voice().pans[1], 0.5f);

    for (int i = 0; i < 1000; ++i)
    {
        const auto sample = voice().getNextStereoSample();
        ASSERT_EQ (sample.left, sample.right);
    }
}

TEST_F (FaderPairTest, RateRescalesTheFaderAtOnceAndKeepsItsPhase)
{
    renderSamples (engine, 100);
    const auto phase = voice().fader.phase;
    const auto factor = voice().speedFactor;

    // With a speed factor of 0.5 this is 0.005 Hz, and at rate 1 below it becomes 0.01 + 2.495 =
    // 2.505 Hz.
    EXPECT_FLOAT_EQ (voice().fader.frequency.getCurrentValue(), 0.01f * (1.0f - factor));

    engine.setRate (1.0f);
    EXPECT_FLOAT_EQ (voice().fader.frequency.getCurrentValue(), 0.01f + 4.99f * factor);
    EXPECT_FALSE (voice().fader.frequency.isSmoothing());
    // A phase that jumped would make the crossfade between the oscillators jump too.
    EXPECT_EQ (voice().fader.phase, phase);
}

TEST_F (FaderPairTest, SwitchingWalksThroughTheFiveStates)
{
    // The flags alone do not tell a voice that is fading out from one that is already silent; the
    // fade gain does.
    struct State
    {
        bool switchedOff, restartPending;
    };

    const auto expectState = [this] (State expected, const char* step) {
        EXPECT_EQ (voice().switchedOff, expected.switchedOff) << step;
        EXPECT_EQ (voice().restartPending, expected.restartPending) << step;
    };

    renderSamples (engine, fadeSamples);
    expectState ({ false, false }, "on");

    voice().turnOff();
    // 100 of the fade's 8820 samples leave the gain near 0.99, so the voice is still sounding when
    // it is turned on again.
    renderSamples (engine, 100);
    expectState ({ true, false }, "fading out");
    EXPECT_GT (voice().fadeGain.getCurrentValue(), 0.0f);

    voice().turnOn();
    // Turning on during a fade-out only notes the wish: the voice stays switched off until the
    // fade has ended.
    expectState ({ true, true }, "restart pending");
    voice().turnOff();
    expectState ({ true, false }, "turned off again");
    voice().turnOn();

    // The fade is never reversed: it runs all the way down before the restart.
    float previousGain = voice().fadeGain.getCurrentValue();
    while (voice().fadeGain.getCurrentValue() > 0.0f)
    {
        voice().getNextStereoSample();
        ASSERT_LE (voice().fadeGain.getCurrentValue(), previousGain);
        previousGain = voice().fadeGain.getCurrentValue();
    }

    // The sample that reaches zero does not restart the voice; the next one does.
    expectState ({ true, true }, "faded to zero, restart due");

    const auto randomBefore = engine.random;
    voice().getNextStereoSample();
    expectState ({ false, false }, "restarted");
    EXPECT_EQ (countDraws (randomBefore, engine.random), 3);
    // The restarting sample already takes the first step of the new fade-in.
    EXPECT_GT (voice().fadeGain.getCurrentValue(), 0.0f);
    EXPECT_EQ (voice().fadeGain.getTargetValue(), 1.0f);
}

TEST_F (FaderPairTest, SilentVoiceRestartsAtOnceWithThreeDrawsAndKeepsItsPans)
{
    voice().turnOff();
    renderSamples (engine, fadeSamples + 1);
    ASSERT_EQ (voice().fadeGain.getCurrentValue(), 0.0f);

    // Turning off a voice that is already silent must change nothing.
    voice().turnOff();
    EXPECT_TRUE (voice().switchedOff);
    EXPECT_EQ (voice().fadeGain.getTargetValue(), 0.0f);

    const auto pans = voice().pans;
    const auto randomBefore = engine.random;
    // With nothing left to fade, the restart happens inside turnOn, without waiting for a sample.
    voice().turnOn();

    EXPECT_EQ (countDraws (randomBefore, engine.random), 3);
    EXPECT_FALSE (voice().switchedOff);
    EXPECT_EQ (voice().fadeGain.getTargetValue(), 1.0f);
    EXPECT_EQ (voice().pans, pans);
}

TEST_F (FaderPairTest, AddOscillatorsNeverGrowsAVoiceBeyondTwo)
{
    const auto randomBefore = engine.random;
    voice().addOscillators (sampleRate);

    EXPECT_EQ (voice().oscillators.size(), 2u);
    // No draws, so a repeated call cannot shift the random numbers that later redraws get.
    EXPECT_EQ (countDraws (randomBefore, engine.random), 0);
}

TEST (FaderPairUnpreparedTest, RendersNothingAndIgnoresRedraws)
{
    FaderPairs engine;
    FaderPairs::FaderPair voice (engine);

    EXPECT_FALSE (voice.isPrepared());
    // Redraws must leave an unprepared voice alone, so both pans are still 0.5 at the end.
    voice.redrawPan (0);
    voice.redrawFrequency (1);

    const auto sample = voice.getNextStereoSample();
    EXPECT_EQ (sample.left, 0.5f);
    EXPECT_EQ (sample.right, 0.5f);
    EXPECT_EQ (voice.pans, (std::vector { 0.5f, 0.5f }));
}
