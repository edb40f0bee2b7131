#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A phase accumulator from 0 to 1 with a smoothed frequency; subclasses shape the phase into a waveform.
class Phasor
{
public:
    Phasor() = default;
    Phasor (float sampleRateHz, float frequencyHz);
    virtual ~Phasor() = default;

    Phasor (const Phasor&) = default;
    Phasor& operator= (const Phasor&) = default;

    float getNextSample() noexcept;
    virtual float process (float phaseToShape) const noexcept;

    void setFrequency (float frequencyHz) noexcept;
    void setSampleRate (float sampleRateHz) noexcept;

    float sampleRate = 44100.0f; // Hz
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> frequency; // Hz
    float phase = 0.0f;
    float glideTime = 2.0f; // seconds
};
