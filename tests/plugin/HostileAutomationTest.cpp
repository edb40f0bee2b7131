/*
 * Plays the processor the way a rough host would and judges it by its output alone. One test moves
 * the parameters while blocks are rendered, passing each block to the click meter and then
 * checking its samples. The other prepares one processor again at several rates and compares the
 * pitch heard. Each test keeps a single processor throughout, so what earlier blocks and settings
 * left behind is part of what is tested.
 */
#include "ClickMeter.h"
#include "TestHelpers.h"
#include "plugin/ParameterIDs.h"

#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr float highestFrequency = 2000.0f; // Hz, the top of both frequency parameters

// Jumps every parameter to a random value, with the extremes that hurt most coming up often.
void jumpEveryParameter (QuenvaleAudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto r = random.nextFloat();
        // A draw of 0.1 gives the minimum and 0.9 the maximum; 0.5 leads to a second draw for a
        // value in between. About two jumps in five therefore land on an end of the range.
        parameter->setValueNotifyingHost (r < 0.2f ? 0.0f : r > 0.8f ? 1.0f
                                                                     : random.nextFloat());
    }
}

float measurePitch (QuenvaleAudioProcessor& processor, double rate)
{
    // The whole second goes through as one block, far longer than the 512 samples announced when
    // the rate changes.
    const auto numSamples = static_cast<int> (rate); // one second
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    int upwardCrossings = 0;
    // Over one second the number of crossings is the frequency in Hz, give or take one for where
    // the phase starts. A sample of exactly zero counts once: -0.1, 0, 0.1 is one crossing.
    for (int i = 1; i < numSamples; ++i)
        upwardCrossings += buffer.getSample (0, i - 1) < 0.0f && buffer.getSample (0, i) >= 0.0f ? 1 : 0;

    return static_cast<float> (upwardCrossings);
}
} // namespace

using HostileAutomationTest = ProcessorTest;

// Ten minutes of a host throwing every parameter around every few blocks: never a bad sample,
// never over full scale, and never a click.
TEST_F (HostileAutomationTest, TenMinutesOfRandomJumpsStayFiniteBoundedAndClickFree)
{
    prepare (sampleRate, blockSize);
    juce::Random random (2024);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    ClickMeter clicks (sampleRate, highestFrequency);

    float peak = 0.0f;
    // 28,800,000 samples in blocks of 256 make 112,500 blocks.
    const auto numBlocks = static_cast<int> (600.0 * sampleRate) / blockSize;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Four blocks last about 21 ms, less than the tenth of a second a gain ramp takes, so
        // ramps keep being turned around midway.
        if (block % 4 == 0)
            jumpEveryParameter (processor, random);

        processor.processBlock (buffer, midi);
        ASSERT_TRUE (clicks.push (buffer, blockSize)) << *clicks.failure;

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = buffer.getSample (channel, i);
                ASSERT_FALSE (isBadSample (sample)) << "block " << block;
                peak = std::max (peak, std::abs (sample));
            }
        }
    }

    // The lower bound matters as much as the upper: silence would pass all the checks above.
    EXPECT_LT (peak, 1.0f);
    EXPECT_GT (peak, 0.01f) << "it kept sounding";
    std::cout << "peak " << peak << ", largest step " << clicks.worstStepRatio << " of the allowed\n";
}

TEST_F (HostileAutomationTest, RepreparingAtAnotherRateKeepsThePitch)
{
    setParameter (ParameterIDs::numVoices, 1.0f);
    setParameter (ParameterIDs::stereoWidth, 0.0f);
    setParameter (ParameterIDs::freqRangeMin, 440.0f);
    setParameter (ParameterIDs::freqRangeMax, 440.0f);

    prepare (48000.0);
    measurePitch (processor, 48000.0); // let the fade-in finish
    EXPECT_NEAR (measurePitch (processor, 48000.0), 440.0f, 1.0f);

    for (const auto rate : { 96000.0, 44100.0, 192000.0 })
    {
        // Steps left over from 48000 Hz would sound at 880 Hz here at 96000 Hz, and at about 404
        // Hz at 44100 Hz.
        processor.prepareToPlay (rate, 512);
        EXPECT_NEAR (measurePitch (processor, rate), 440.0f, 1.0f) << rate << " Hz";
    }
}
