#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

// Listens for clicks in a stereo stream fed block by block. A band-limited signal cannot move
// faster than 2 pi f_max times its peak per second (Bernstein); the peak is taken over the blocks
// around each sample, with room for the ramps. Blocks are judged once the blocks after them are in.
class ClickMeter
{
public:
    ClickMeter (double sampleRate, float highestFrequency)
        : slopePerPeak (2.0f * juce::MathConstants<float>::pi * highestFrequency / static_cast<float> (sampleRate))
    {
    }

    // The first two channels of the first numSamples samples. False at the first click, whose
    // place `failure` then describes.
    bool push (const juce::AudioBuffer<float>& block, int numSamples)
    {
        auto& slot = window[static_cast<size_t> (numBlocks % windowBlocks)];
        slot.setSize (2, numSamples, false, false, true);
        slot.copyFrom (0, 0, block, 0, 0, numSamples);
        slot.copyFrom (1, 0, block, 1, 0, numSamples);

        if (++numBlocks < windowBlocks)
            return true;

        float windowPeak = 0.0f;
        for (const auto& b : window)
            windowPeak = std::max (windowPeak, b.getMagnitude (0, b.getNumSamples()));

        const auto centreBlock = numBlocks - 1 - neighbourBlocks;
        const auto& centre = window[static_cast<size_t> (centreBlock % windowBlocks)];
        const auto allowedStep = 1.5f * slopePerPeak * windowPeak + 1.0e-5f;

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < centre.getNumSamples(); ++i)
            {
                const auto sample = centre.getSample (channel, i);
                const auto step = std::abs (sample - previous[channel]);
                previous[channel] = sample;
                worstStepRatio = std::max (worstStepRatio, step / allowedStep);

                if (step > allowedStep && ! failure)
                    failure = "click in block " + std::to_string (centreBlock) + ", channel " + std::to_string (channel) + ", sample "
                              + std::to_string (i) + ": a step of " + std::to_string (step) + ", at most " + std::to_string (allowedStep);
            }
        }

        return ! failure;
    }

    float worstStepRatio = 0.0f; // the largest step heard, as a share of the one allowed
    std::optional<std::string> failure;

private:
    static constexpr int neighbourBlocks = 2;
    static constexpr int windowBlocks = 2 * neighbourBlocks + 1;

    float slopePerPeak;
    std::array<juce::AudioBuffer<float>, windowBlocks> window;
    long long numBlocks = 0;
    float previous[2] = { 0.0f, 0.0f };
};
