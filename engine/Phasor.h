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

    // The step for one sample at the given frequency, and one step of the phase with its wrap; the
    // block path steps phases with these too, so both paths round alike.
    double getPhaseIncrement (float frequencyHz) const noexcept { return static_cast<double> (frequencyHz) / static_cast<double> (sampleRate); }
    static double advancePhase (double currentPhase, double increment) noexcept
    {
        const auto next = currentPhase + increment;
        return next >= 1.0 ? next - 1.0 : next;
    }

    void setFrequency (float frequencyHz) noexcept;
    void setSampleRate (float sampleRateHz) noexcept;

    float sampleRate = 44100.0f; // Hz
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> frequency; // Hz
    // In double: a slow fader's step is far below a float phase's resolution, and a float phase
    // would stop advancing. The waveform is shaped from the phase rounded to float.
    double phase = 0.0;
    float glideTime = 2.0f; // seconds; the smoother's length, never heard: every frequency change snaps (setFrequency)
};
