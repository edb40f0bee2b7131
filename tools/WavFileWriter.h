#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Streams stereo audio into a WAV file: 16- or 24-bit integer PCM, or 32-bit float. The length is
// known before the first sample, so the header is written once, up front, and nothing seeks back.
class WavFileWriter
{
public:
    static constexpr int numChannels = 2;

    // Writes the header for numFrames frames; bitDepth is 16, 24 or 32 (float).
    WavFileWriter (juce::OutputStream& destination, int sampleRate, int bitDepth, juce::int64 numFrames);

    // Appends every sample of the buffer's first two channels; false when the stream refuses.
    bool write (const juce::AudioBuffer<float>& buffer);

    // The longest render whose data still fits the format's 32-bit chunk sizes.
    static juce::int64 getMaxFrames (int bitDepth);

private:
    juce::OutputStream& stream;
    int bitDepth;
    int bytesPerSample;
    std::vector<char> bytes;
};
