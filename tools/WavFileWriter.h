#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

// Streams stereo audio into a WAV file: 16- or 24-bit integer PCM, or 32-bit float. The header is
// written once, up front, and nothing seeks back, so the destination may be a pipe.
class WavFileWriter
{
public:
    static constexpr int numChannels = 2;

    // Writes the header for numFrames frames, or for a stream of unknown length: sizes of 0xFFFFFFFF,
    // which sox, aplay and ffmpeg read as "until the end of the input". bitDepth is 16, 24 or 32 (float).
    WavFileWriter (juce::OutputStream& destination, int sampleRate, int bitDepth, std::optional<juce::int64> numFrames);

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
