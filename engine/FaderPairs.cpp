#include "FaderPairs.h"

#include <algorithm>
#include <cmath>

FaderPairs::FaderPairs()
    : blockRenderer (*this)
{
}

FaderPairs::~FaderPairs() = default;

void FaderPairs::prepare (int numActive, float newSampleRate, int maxPairs)
{
    if (! (newSampleRate > 0.0f))
        return;

    sampleRate = newSampleRate;
    loudness.reset (sampleRate, fadeTime);

    if (! pairs.empty())
    {
        for (auto& pair : pairs)
            pair.setSampleRate (sampleRate);

        return;
    }

    const auto numPairs = juce::jmax (0, maxPairs);
    const auto active = juce::jlimit (0, numPairs, numActive);

    pairs.reserve (static_cast<size_t> (numPairs));

    blockRenderer.prepare (numPairs);

    for (int i = 0; i < numPairs; ++i)
    {
        pairs.emplace_back (*this);
        pairs.back().prepare (sampleRate, i >= active);
    }

    // The loudness rises from silence while the voices fade in.
    numActivePairs = active;
    updateLevels();
}

void FaderPairs::setTier (EngineTier newTier)
{
    blockRenderer.setTier (newTier);
}

StereoSample FaderPairs::getNextStereoSample() noexcept
{
    lastOutput = {};

    if (! allPairsPrepared)
    {
        for (const auto& pair : pairs)
            if (! pair.isPrepared())
                return lastOutput;

        allPairsPrepared = true;
    }

    const auto currentLoudness = loudness.getNextValue();
    setVoiceGain (voiceGainFor (currentLoudness, ! loudness.isSmoothing(), soundingVoices()));

    for (auto& pair : pairs)
    {
        const auto sample = pair.getNextStereoSample();
        lastOutput.left += sample.left;
        lastOutput.right += sample.right;
    }

    lastOutput.left *= outputLevel;
    lastOutput.right *= outputLevel;
    return lastOutput;
}

void FaderPairs::render (float* left, float* right, int numSamples) noexcept
{
    blockRenderer.render (left, right, numSamples);
}

void FaderPairs::setNumPairs (int count) noexcept
{
    if (pairs.empty() || count == numActivePairs)
        return;

    const auto numPairs = static_cast<int> (pairs.size());
    const auto active = juce::jlimit (0, numPairs, count);

    for (auto i = numActivePairs - 1; i >= active; --i)
        pairs[static_cast<size_t> (i)].turnOff();

    for (auto i = numActivePairs; i < active; ++i)
        pairs[static_cast<size_t> (i)].turnOn();

    numActivePairs = active;
    updateLevels();
}

void FaderPairs::setRate (float value) noexcept
{
    faderRate = juce::jlimit (0.0f, 1.0f, value);

    for (auto& pair : pairs)
        pair.updateFaderFrequency();
}

void FaderPairs::setStereoWidth (float value) noexcept
{
    panWidth = juce::jlimit (0.0f, 1.0f, value);
}

void FaderPairs::setMinFrequency (float value) noexcept
{
    minFrequency = value;
}

void FaderPairs::setMaxFrequency (float value) noexcept
{
    maxFrequency = value;
}

float FaderPairs::levelFor (int count) noexcept
{
    // Louder with more voices, but by far less than the voice count.
    const auto n = static_cast<float> (count);
    return 0.3f + 0.2f * juce::jlimit (0.0f, 1.0f, (n - 1.0f) / 7.0f) + 0.5f * juce::jlimit (0.0f, 1.0f, (n - 10.0f) / 40.0f);
}

float FaderPairs::gainFor (int count) noexcept
{
    // A count of 0 would ask for a gain of 1/0: silence instead.
    return count > 0 ? 0.5f / static_cast<float> (count) : 0.0f;
}

void FaderPairs::updateLevels() noexcept
{
    // Settled, count voices at gainFor (count) under outputLevel; no voices, silence.
    outputLevel = levelFor (numActivePairs);
    const auto amplitude = outputLevel * gainFor (numActivePairs);
    loudness.setTargetValue (amplitude * amplitude * static_cast<float> (numActivePairs));
}

float FaderPairs::soundingVoices() const noexcept
{
    // Their squared fades: uncorrelated voices add up by power.
    auto sum = 0.0f;

    for (const auto& pair : pairs)
    {
        const auto gain = pair.fadeGain.getCurrentValue();
        sum += gain * gain;
    }

    return sum;
}

float FaderPairs::voiceGainFor (float currentLoudness, bool loudnessSettled, float soundingNow) const noexcept
{
    // Settled, the count's own gain, exactly the one the first preparation gives.
    if (loudnessSettled && soundingNow == static_cast<float> (numActivePairs))
        return gainFor (numActivePairs);

    // While voices fade in and out, the gain that keeps the sum at this sample's loudness. Less than
    // one voice's worth is a voice fading from or to silence, which keeps one voice's gain.
    return std::sqrt (currentLoudness / std::max (soundingNow, 1.0f)) / outputLevel;
}

void FaderPairs::setVoiceGain (float gain) noexcept
{
    voiceGain = gain;
    halfVoiceGain.setCurrentAndTargetValue (gain * 0.5f);
    smoothedVoiceCount = gain > 0.0f ? 1.0f / gain : 0.0f;
}
