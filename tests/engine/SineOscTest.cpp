#include "engine/SineOsc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// The ideal sine at a phase given in cycles; the oscillator may differ by its float rounding and
// its slightly short cycle.
double idealSine (double cycles)
{
    return std::sin (twoPi * (cycles - std::floor (cycles)));
}

// Measures the frequency of a signal from its rising zero crossings.
double zeroCrossingFrequency (SineOsc& oscillator, double sampleRate, int numSamples)
{
    auto previous = oscillator.getNextSample();
    int firstCrossing = -1, lastCrossing = -1, crossings = 0;

    for (int i = 1; i < numSamples; ++i)
    {
        const auto sample = oscillator.getNextSample();

        if (previous < 0.0f && sample >= 0.0f)
        {
            if (firstCrossing < 0)
                firstCrossing = i;
            else
                ++crossings;

            lastCrossing = i;
        }

        previous = sample;
    }

    return crossings * sampleRate / (lastCrossing - firstCrossing);
}
} // namespace

TEST (SineOscTest, FollowsTheIdealSineOfItsFrequency)
{
    struct Case
    {
        float sampleRate, frequency;
    };

    for (const auto c : { Case { 44100.0f, 440.0f }, Case { 48000.0f, 80.0f }, Case { 96000.0f, 2000.0f }, Case { 48000.0f, 0.01f } })
    {
        SineOsc oscillator (c.sampleRate, c.frequency);

        for (int i = 1; i <= 100000; ++i)
        {
            const auto expected = idealSine (static_cast<double> (c.frequency) * i / c.sampleRate);
            ASSERT_NEAR (oscillator.getNextSample(), expected, 1.0e-5) << c.frequency << " Hz, sample " << i;
        }
    }
}

TEST (SineOscTest, SoundsAtItsFrequency)
{
    for (const auto frequency : { 80.0f, 440.0f, 1234.5f, 2000.0f })
    {
        SineOsc oscillator (48000.0f, frequency);
        EXPECT_NEAR (zeroCrossingFrequency (oscillator, 48000.0, 48000 * 10), frequency, frequency * 1.0e-4) << frequency << " Hz";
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

// A phase kept in float stops once its step falls below half its resolution: at 48 kHz a fader
// slower than about 0.0015 Hz froze within minutes. The slowest fader of all (Rate 0, the largest
// speed factor) must still be moving after an hour.
TEST (SineOscTest, SlowFadersKeepMovingForAnHour)
{
    constexpr float sampleRate = 48000.0f;
    constexpr int samplesPerHour = 48000 * 3600;
    const auto slowestFader = 0.01f * (1.0f - std::nextafter (1.0f, 0.0f));

    for (const auto frequency : { slowestFader, 0.0005f, 0.001f, 0.01f })
    {
        Phasor phasor (sampleRate, frequency);
        phasor.phase = 0.7;

        for (int i = 0; i < samplesPerHour; ++i)
            phasor.getNextSample();

        const auto cycles = 0.7 + static_cast<double> (frequency) * 3600.0;
        EXPECT_NEAR (phasor.phase, cycles - std::floor (cycles), 1.0e-6 * (1.0 + frequency * 3600.0)) << frequency << " Hz";
    }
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
    EXPECT_NEAR (oscillator.getNextSample(), idealSine (phaseBefore + 300.0 / 96000.0), 1.0e-5);
}

TEST (SineOscTest, PlainPhasorReturnsItsRisingRamp)
{
    Phasor phasor (100.0f, 25.0f);
    EXPECT_FLOAT_EQ (phasor.getNextSample(), 0.25f);
    EXPECT_FLOAT_EQ (phasor.getNextSample(), 0.5f);
    EXPECT_FLOAT_EQ (phasor.getNextSample(), 0.75f);
    EXPECT_FLOAT_EQ (phasor.getNextSample(), 0.0f);
}
