/*
 * Gathers peak and sum of squares block by block, so levels can be read at any point without
 * keeping the audio.
 */
#include "LevelMeter.h"

#include <cmath>

void LevelMeter::add (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            peak = juce::jmax (peak, std::abs (samples[i]));
            // The cast makes the product a double, so small squares keep their precision.
            sumOfSquares += static_cast<double> (samples[i]) * samples[i];
        }
    }

    numSamples += static_cast<juce::int64> (buffer.getNumChannels()) * buffer.getNumSamples();
}

double LevelMeter::getRms() const
{
    // Before any samples arrive this gives 0, which toDecibelsText shows as "-inf dBFS".
    return numSamples > 0 ? std::sqrt (sumOfSquares / static_cast<double> (numSamples)) : 0.0;
}

juce::String LevelMeter::toDecibelsText (double linearLevel)
{
    if (linearLevel <= 0.0)
        return "-inf dBFS";

    // A level of 0.5 gives -6.02, shown as "-6.0 dBFS".
    return juce::String (20.0 * std::log10 (linearLevel), 1) + " dBFS";
}
