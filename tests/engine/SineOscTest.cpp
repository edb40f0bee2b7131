#include "engine/SineOsc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
float referenceSine (float phase)
{
    return static_cast<float> (std::sin (static_cast<double> (phase) * 6.28318));
}
} // namespace

TEST (SineOscTest, FirstSampleIsOneStepIntoTheCycle)
{
    SineOsc oscillator (44100.0f, 440.0f);
    EXPECT_EQ (oscillator.getNextSample(), referenceSine (440.0f / 44100.0f));
}

TEST (SineOscTest, FollowsTheRoundedSineOfItsPhaseForManyCycles)
{
    struct Case
    {
        float sampleRate, frequency;
    };

    for (const auto c : { Case { 44100.0f, 440.0f }, Case { 48000.0f, 80.0f }, Case { 96000.0f, 2000.0f }, Case { 48000.0f, 0.01f } })
    {
        SineOsc oscillator (c.sampleRate, c.frequency);
        float phase = 0.0f;

        for (int i = 0; i < 100000; ++i)
        {
            phase += c.frequency / c.sampleRate;
            if (phase >= 1.0f)
                phase -= 1.0f;

            ASSERT_EQ (oscillator.getNextSample(), referenceSine (phase)) << c.frequency << " Hz, sample " << i;
            ASSERT_GE (oscillator.phase, 0.0f);
            ASSERT_LT (oscillator.phase, 1.0f);
        }
    }
}

TEST (SineOscTest, PeaksHoldExactlyOneForARunOfSamples)
{
    // The voices' redraws rely on the rounded output reaching exactly +-1.
    SineOsc oscillator (44100.0f, 0.01f);
    int samplesAtPlusOne = 0, samplesAtMinusOne = 0;

    for (int i = 0; i < 44100 * 100; ++i)
    {
        const auto sample = oscillator.getNextSample();
        samplesAtPlusOne += sample == 1.0f ? 1 : 0;
        samplesAtMinusOne += sample == -1.0f ? 1 : 0;
    }

    EXPECT_GT (samplesAtPlusOne, 100);
    EXPECT_GT (samplesAtMinusOne, 100);
}

TEST (SineOscTest, FrequencyChangesJumpAndSampleRateChangesKeepThePhase)
{
    SineOsc oscillator (48000.0f, 100.0f);
    oscillator.getNextSample();

    oscillator.setFrequency (300.0f);
    EXPECT_EQ (oscillator.frequency.getCurrentValue(), 300.0f);
    EXPECT_FALSE (oscillator.frequency.isSmoothing());

    const auto phaseBefore = oscillator.phase;
    oscillator.setSampleRate (96000.0f);
    EXPECT_EQ (oscillator.phase, phaseBefore);
    EXPECT_EQ (oscillator.frequency.getCurrentValue(), 300.0f);
    EXPECT_EQ (oscillator.getNextSample(), referenceSine (phaseBefore + 300.0f / 96000.0f));
}

TEST (SineOscTest, PlainPhasorReturnsItsRisingRamp)
{
    Phasor phasor (100.0f, 25.0f);
    EXPECT_FLOAT_EQ (phasor.getNextSample(), 0.25f);
    EXPECT_FLOAT_EQ (phasor.getNextSample(), 0.5f);
    EXPECT_FLOAT_EQ (phasor.getNextSample(), 0.75f);
    EXPECT_FLOAT_EQ (phasor.getNextSample(), 0.0f);
}
