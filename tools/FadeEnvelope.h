#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Linear fades at both ends of a render of known length: silent on the first frame of a fade-in
// and on the last frame of a fade-out.
class FadeEnvelope
{
public:
    FadeEnvelope (juce::int64 totalFrames, juce::int64 fadeInFrames, juce::int64 fadeOutFrames);

    float getGain (juce::int64 frame) const noexcept;

    // Scales every channel of the buffer, whose first sample is the given frame of the render.
    void apply (juce::AudioBuffer<float>& buffer, juce::int64 firstFrame) const noexcept;

private:
    juce::int64 totalFrames;
    juce::int64 fadeInFrames;
    juce::int64 fadeOutFrames;
};
