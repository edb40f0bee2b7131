#pragma once

#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>

// The parameter tree needs the framework and its message manager; no display is opened.
class JuceTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

// A processor with a seeded engine, so every failure repeats.
class ProcessorTest : public JuceTest
{
protected:
    static constexpr juce::int64 seed = 1234;

    ProcessorTest() { processor.faderPairs.random.setSeed (seed); }

    void prepare (double sampleRate = 48000.0, int blockSize = 512)
    {
        processor.prepareToPlay (sampleRate, blockSize);
    }

    juce::AudioBuffer<float> render (int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return buffer;
    }

    void setParameter (const juce::Identifier& id, float valueInItsUnits)
    {
        auto* parameter = processor.apvts.getParameter (id.toString());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (valueInItsUnits));
    }

    float getParameter (const juce::Identifier& id) const
    {
        return processor.apvts.getRawParameterValue (id.toString())->load();
    }

    QuenvaleAudioProcessor processor;
};

// True for NaN, infinities and subnormals: none of them may ever leave the engine.
inline bool isBadSample (float sample)
{
    return ! std::isfinite (sample) || std::fpclassify (sample) == FP_SUBNORMAL;
}
