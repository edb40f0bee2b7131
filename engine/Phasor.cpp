#include "Phasor.h"

Phasor::Phasor (float sampleRateHz, float frequencyHz)
    : sampleRate (sampleRateHz)
{
    frequency.reset (sampleRate, glideTime);
    frequency.setCurrentAndTargetValue (frequencyHz);
}

float Phasor::getNextSample() noexcept
{
    const auto frequencyHz = frequency.getNextValue();
    phase += frequencyHz / sampleRate;

    if (phase >= 1.0f)
        phase -= 1.0f;

    return process (phase);
}

float Phasor::process (float phaseToShape) const noexcept
{
    return phaseToShape;
}

void Phasor::setFrequency (float frequencyHz) noexcept
{
    frequency.setCurrentAndTargetValue (frequencyHz);
}

void Phasor::setSampleRate (float sampleRateHz) noexcept
{
    sampleRate = sampleRateHz;
    frequency.reset (sampleRate, glideTime);
}
