#include "LevelCheck.h"

#include "CheckReport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>

namespace
{
constexpr double windowSeconds = 0.01; // a lost period of the servers' 1024 samples at 48 kHz holds one whole
constexpr float gapLevelDb = -70.0f; // dBFS; the drone's quietest windows are some 20 dB above it
constexpr float fullScale = 1.0f;
constexpr double recorderStartSeconds = 0.1; // most a recorder's first buffers may miss of the sound

// The first sample where either channel is not digital silence.
int findFirstSound (const juce::AudioBuffer<float>& audio)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (audio.getSample (0, i) != 0.0f || audio.getSample (1, i) != 0.0f)
            return i;

    return audio.getNumSamples();
}

} // namespace

bool checkLevels (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    CheckReport report;

    if (! report.check (reader != nullptr && reader->numChannels == 2 && static_cast<double> (reader->lengthInSamples) >= reader->sampleRate,
                        file.getFullPathName() + " is a stereo WAV file of a second or more"))
        return false;

    juce::AudioBuffer<float> audio (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    const auto windowSize = juce::roundToInt (windowSeconds * reader->sampleRate);
    const auto toDb = [] (float level) { return juce::String (juce::Decibels::gainToDecibels (level), 1) + " dBFS"; };

    // A recorder's stream may run a buffer or two before the sound reaches it: silence a person
    // would not hear as a gap, only as the recording's start.
    const auto firstSound = findFirstSound (audio);
    if (! report.check (firstSound < recorderStartSeconds * reader->sampleRate,
                        "sound from " + juce::String (1000.0 * firstSound / reader->sampleRate, 1) + " ms into the recording on"))
        return false;

    for (int channel = 0; channel < 2; ++channel)
    {
        auto quietest = std::numeric_limits<float>::max();
        auto quietestAt = firstSound;

        for (int start = firstSound; start + windowSize <= audio.getNumSamples(); start += windowSize)
        {
            const auto rms = audio.getRMSLevel (channel, start, windowSize);

            if (rms < quietest)
            {
                quietest = rms;
                quietestAt = start;
            }
        }

        report.check (quietest > juce::Decibels::decibelsToGain (gapLevelDb),
                      "channel " + juce::String (channel) + " has no gap: its quietest " + juce::String (juce::roundToInt (windowSeconds * 1000)) + " ms at "
                          + juce::String (quietestAt / reader->sampleRate, 2) + " s read " + toDb (quietest) + ", a gap below " + juce::String (gapLevelDb, 1) + " dBFS");

        const auto peak = audio.getMagnitude (channel, 0, audio.getNumSamples());
        report.check (peak < fullScale, "channel " + juce::String (channel) + " is not clipped: peak " + toDb (peak));
    }

    return report.passed();
}
