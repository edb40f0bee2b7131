#include "FaderPairs.h"

namespace
{
constexpr float outputLevelRampSeconds = 0.1f;
}

FaderPairs::FaderPairs() = default;
FaderPairs::~FaderPairs() = default;

void FaderPairs::prepare (int numActive, float newSampleRate, int maxPairs)
{
    if (! (newSampleRate > 0.0f))
        return;

    sampleRate = newSampleRate;
    outputLevel.reset (sampleRate, outputLevelRampSeconds);
    voiceGain.reset (sampleRate, fadeTime);
    halfVoiceGain.reset (sampleRate, fadeTime);

    if (! pairs.empty())
    {
        for (auto& pair : pairs)
            pair.setSampleRate (sampleRate);

        return;
    }

    const auto numPairs = juce::jmax (0, maxPairs);
    const auto active = juce::jlimit (0, numPairs, numActive);

    // A count of 0 would ask for a gain of 1/0: silence instead.
    setVoiceGain (active > 0 ? 0.5f / static_cast<float> (active) : 0.0f);

    pairs.reserve (static_cast<size_t> (numPairs));

    for (int i = 0; i < numPairs; ++i)
    {
        pairs.emplace_back (*this);
        pairs.back().prepare (sampleRate, i >= active);
    }

    numActivePairs = active;
    updateOutputLevel();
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

    voiceGain.getNextValue();
    halfVoiceGain.getNextValue();

    const auto currentVoiceGain = voiceGain.getCurrentValue();
    smoothedVoiceCount = currentVoiceGain > 0.0f ? 1.0f / currentVoiceGain : 0.0f;

    for (auto& pair : pairs)
    {
        const auto sample = pair.getNextStereoSample();
        lastOutput.left += sample.left;
        lastOutput.right += sample.right;
    }

    const auto level = outputLevel.getNextValue();
    lastOutput.left *= level;
    lastOutput.right *= level;
    return lastOutput;
}

void FaderPairs::setNumPairs (int count) noexcept
{
    if (pairs.empty() || count == numActivePairs)
        return;

    const auto numPairs = static_cast<int> (pairs.size());
    const auto active = juce::jlimit (0, numPairs, count);

    setVoiceGain (active > 0 ? 1.0f / static_cast<float> (active) : 0.0f);

    for (auto i = numActivePairs - 1; i >= active; --i)
        pairs[static_cast<size_t> (i)].turnOff();

    for (auto i = numActivePairs; i < active; ++i)
        pairs[static_cast<size_t> (i)].turnOn();

    numActivePairs = active;
    updateOutputLevel();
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

void FaderPairs::setVoiceGain (float gain) noexcept
{
    voiceGain.setTargetValue (gain);
    halfVoiceGain.setTargetValue (gain * 0.5f);
}

void FaderPairs::updateOutputLevel() noexcept
{
    // Louder with more voices, but by far less than the voice count.
    const auto n = static_cast<float> (numActivePairs);
    const auto level = 0.3f + 0.2f * juce::jlimit (0.0f, 1.0f, (n - 1.0f) / 7.0f)
                       + 0.5f * juce::jlimit (0.0f, 1.0f, (n - 10.0f) / 40.0f);
    outputLevel.setTargetValue (level);
}
