#pragma once

#include "StereoSample.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The drone engine: a fixed bank of cross-fading voices and everything they share (random source,
// frequency range, stereo width, fader speeds, per-voice gain and level compensation).
// Single-threaded: whoever owns it makes every call from one thread at a time.
class FaderPairs
{
public:
    class FaderPair;

    FaderPairs();
    ~FaderPairs();

    void prepare (int numActive, float newSampleRate, int maxPairs);
    StereoSample getNextStereoSample() noexcept;

    void setNumPairs (int count) noexcept;
    void setRate (float value) noexcept;
    void setStereoWidth (float value) noexcept;
    void setMinFrequency (float value) noexcept;
    void setMaxFrequency (float value) noexcept;

    void setVoiceGain (float gain) noexcept;
    void updateOutputLevel() noexcept;

    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    std::vector<FaderPair> pairs;
    float sampleRate = 0.0f; // Hz
    int numActivePairs = 0;
    Smoother outputLevel;
    StereoSample lastOutput;
    bool allPairsPrepared = false;
    float fadeTime = 0.2f; // seconds
    juce::Random random;
    float faderRate = 0.0f;
    float minFaderFrequency = 0.01f; // Hz
    float maxFaderFrequency = 5.0f; // Hz
    float minFrequency = 120.0f; // Hz
    float maxFrequency = 1200.0f; // Hz
    float panWidth = 0.0f;
    Smoother voiceGain;
    Smoother halfVoiceGain;
    float smoothedVoiceCount = 1.0f;

private:
    // Voices keep a pointer to their engine, so it must never be copied or moved.
    JUCE_DECLARE_NON_COPYABLE (FaderPairs)
};

#include "FaderPair.h"
