#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The peak and RMS level of everything a render produced, across all channels and blocks.
class LevelMeter
{
public:
    void add (const juce::AudioBuffer<float>& buffer);

    float getPeak() const { return peak; } // linear, full scale is 1
    double getRms() const; // linear, over every sample of every channel

    // "-1.0 dBFS"; silence reads "-inf dBFS".
    static juce::String toDecibelsText (double linearLevel);

private:
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 numSamples = 0;
};
