/*
 * Computes a linear gain from a frame's distance to either end of the render and multiplies
 * buffers by it, block by block.
 */
#include "FadeEnvelope.h"

FadeEnvelope::FadeEnvelope (juce::int64 total, juce::int64 fadeIn, juce::int64 fadeOut)
    : totalFrames (total), fadeInFrames (fadeIn), fadeOutFrames (fadeOut)
{
}

float FadeEnvelope::getGain (juce::int64 frame) const noexcept
{
    auto gain = 1.0;

    // Without a fade-in no frame from 0 up gets here, so nothing is divided by 0.
    if (frame < fadeInFrames)
        gain = static_cast<double> (frame) / static_cast<double> (fadeInFrames);

    const auto framesAfter = totalFrames - 1 - frame;

    // A fade-out of 4 frames ends with 0.75, 0.5, 0.25, 0. Where both fades overlap, the smaller
    // gain wins.
    if (framesAfter < fadeOutFrames)
        gain = juce::jmin (gain, static_cast<double> (framesAfter) / static_cast<double> (fadeOutFrames));

    return static_cast<float> (gain);
}

void FadeEnvelope::apply (juce::AudioBuffer<float>& buffer, juce::int64 firstFrame) const noexcept
{
    const auto lastFrame = firstFrame + buffer.getNumSamples() - 1;

    // Most blocks of a long render lie between the fades.
    if (firstFrame >= fadeInFrames && totalFrames - 1 - lastFrame >= fadeOutFrames)
        return;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto gain = getGain (firstFrame + i);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.setSample (channel, i, gain * buffer.getSample (channel, i));
    }
}
