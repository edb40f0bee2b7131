/*
 * Steps one phase per sample by frequency over sample rate and passes it, rounded to float, to a
 * shaping function that subclasses can replace.
 */
#include "Phasor.h"

Phasor::Phasor (float sampleRateHz, float frequencyHz)
    : sampleRate (sampleRateHz)
{
    frequency.reset (sampleRate, glideTime);
    frequency.setCurrentAndTargetValue (frequencyHz);
}

float Phasor::getNextSample() noexcept
{
    // Advances before shaping, so the first sample is already one step past the starting phase.
    phase = advancePhase (phase, getPhaseIncrement (frequency.getNextValue()));
    return process (static_cast<float> (phase));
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
