#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

// What quenvale-render is asked to do, read from its command line. The processor's own parameters
// are options too (--gain 0.5), checked against their ranges.
struct RenderOptions
{
    struct ParameterValue
    {
        juce::String parameterID;
        float value = 0.0f; // in the parameter's own units
    };

    juce::File outputFile;
    bool toStandardOutput = false; // --output -: a WAV stream, for a pipe
    bool endless = false; // a stream that runs until it is stopped or its reader goes
    double lengthSeconds = 60.0;
    int sampleRate = 48000; // Hz
    int bitDepth = 24; // 16 or 24 integer, 32 float
    double fadeInSeconds = 0.0;
    double fadeOutSeconds = 0.0;
    std::optional<juce::int64> seed;
    std::optional<double> peakDecibels; // dBFS; scales the whole render so its highest sample sits there
    std::vector<ParameterValue> parameterValues; // in the order given
    // --scala and --kbm: the texts of a Scala tuning, checked to be one, for the custom scale.
    std::optional<juce::String> scaleText;
    std::optional<juce::String> keyboardMappingText;
    bool showHelp = false;

    // An endless stream's frames never run out.
    juce::int64 getNumFrames() const;
    juce::int64 getFadeInFrames() const;
    juce::int64 getFadeOutFrames() const;

    // Fills options from the arguments (without the program name); on failure the result holds
    // one line saying what is wrong.
    static juce::Result parse (const juce::StringArray& arguments, const juce::AudioProcessor& processor, RenderOptions& options);

    static juce::String getHelpText (const juce::AudioProcessor& processor);
};
