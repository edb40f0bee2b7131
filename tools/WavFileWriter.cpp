#include "WavFileWriter.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr int pcmFormat = 1;
constexpr int floatFormat = 3;

bool isFloat (int bitDepth)
{
    return bitDepth == 32;
}

// RIFF, fmt and data chunk headers; float files also carry cbSize and a fact chunk.
juce::int64 getHeaderSize (int bitDepth)
{
    return isFloat (bitDepth) ? 58 : 44;
}

// The sample's bits as the file stores them, least significant byte first.
juce::uint32 toFileBits (float sample, int bitDepth)
{
    if (isFloat (bitDepth))
    {
        juce::uint32 bits;
        std::memcpy (&bits, &sample, sizeof (bits));
        return bits;
    }

    // -1 maps to the lowest integer, as most readers scale back; +1 clips one step below 2^(bits-1).
    const auto fullScale = static_cast<double> (1 << (bitDepth - 1));
    const auto value = juce::jlimit (-fullScale, fullScale - 1.0, std::round (static_cast<double> (sample) * fullScale));
    return static_cast<juce::uint32> (static_cast<juce::int32> (value));
}
} // namespace

WavFileWriter::WavFileWriter (juce::OutputStream& destination, int sampleRate, int bitDepthToUse, std::optional<juce::int64> numFrames)
    : stream (destination), bitDepth (bitDepthToUse), bytesPerSample (bitDepthToUse / 8)
{
    jassert (bitDepth == 16 || bitDepth == 24 || isFloat (bitDepth));
    jassert (! numFrames || *numFrames <= getMaxFrames (bitDepth));

    // All bits set: the only size that sox, aplay and ffmpeg all read to the end of the stream (sox
    // stops after 4 GiB; 0 would be read as empty, and sox's own 0x7ffff000 ends aplay and ffmpeg
    // after 2 GiB).
    constexpr auto unknownSize = -1;
    const auto blockAlign = numChannels * bytesPerSample;
    const auto dataSize = numFrames ? static_cast<int> (*numFrames * blockAlign) : unknownSize;

    stream.write ("RIFF", 4);
    stream.writeInt (numFrames ? static_cast<int> (getHeaderSize (bitDepth) - 8) + dataSize : unknownSize);
    stream.write ("WAVE", 4);

    stream.write ("fmt ", 4);
    stream.writeInt (isFloat (bitDepth) ? 18 : 16);
    stream.writeShort (static_cast<short> (isFloat (bitDepth) ? floatFormat : pcmFormat));
    stream.writeShort (static_cast<short> (numChannels));
    stream.writeInt (sampleRate);
    stream.writeInt (sampleRate * blockAlign);
    stream.writeShort (static_cast<short> (blockAlign));
    stream.writeShort (static_cast<short> (bitDepth));

    if (isFloat (bitDepth))
    {
        stream.writeShort (0);
        stream.write ("fact", 4);
        stream.writeInt (4);
        stream.writeInt (numFrames ? static_cast<int> (*numFrames) : unknownSize);
    }

    stream.write ("data", 4);
    stream.writeInt (dataSize);
}

bool WavFileWriter::write (const juce::AudioBuffer<float>& buffer)
{
    jassert (buffer.getNumChannels() >= numChannels);

    const auto numSamples = static_cast<size_t> (buffer.getNumSamples());
    bytes.resize (numSamples * numChannels * static_cast<size_t> (bytesPerSample));

    auto* out = bytes.data();

    for (size_t i = 0; i < numSamples; ++i)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto bits = toFileBits (buffer.getSample (channel, static_cast<int> (i)), bitDepth);

            for (int b = 0; b < bytesPerSample; ++b, bits >>= 8)
                *out++ = static_cast<char> (bits & 0xff);
        }
    }

    return stream.write (bytes.data(), bytes.size());
}

juce::int64 WavFileWriter::getMaxFrames (int bitDepth)
{
    // Some readers take the sizes as signed, so stay below 2 GiB.
    const auto maxDataSize = std::numeric_limits<juce::int32>::max() - getHeaderSize (bitDepth);
    return maxDataSize / (numChannels * bitDepth / 8);
}
