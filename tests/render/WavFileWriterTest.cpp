#include "tools/WavFileWriter.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct FormatCase
{
    int bitDepth;
    float tolerance; // one step of the format (rounding, and clipping at +1), or exact for float
    juce::int64 headerSize;
};

const FormatCase formatCases[] = {
    { 16, 1.0f / 32768.0f, 44 },
    { 24, 1.0f / 8388608.0f, 44 },
    { 32, 0.0f, 58 },
};

// Both channels, different signals, reaching full scale; the last frames go beyond it.
juce::AudioBuffer<float> makeTestSignal (int numFrames)
{
    juce::AudioBuffer<float> buffer (2, numFrames);

    for (int i = 0; i < numFrames; ++i)
    {
        buffer.setSample (0, i, std::sin (0.05f * static_cast<float> (i)));
        buffer.setSample (1, i, static_cast<float> (2 * i - numFrames) / static_cast<float> (numFrames));
    }

    buffer.setSample (0, numFrames - 2, 1.5f);
    buffer.setSample (1, numFrames - 1, -1.5f);
    return buffer;
}
} // namespace

// JUCE's own WAV reader, written by other people, must read back what we wrote.
TEST (WavFileWriter, JuceReadsBackFormatAndSamples)
{
    constexpr int numFrames = 1000;
    constexpr int sampleRate = 44100;
    auto signal = makeTestSignal (numFrames);

    for (const auto& c : formatCases)
    {
        SCOPED_TRACE (c.bitDepth);
        juce::MemoryBlock file;

        {
            juce::MemoryOutputStream stream (file, false);
            WavFileWriter writer (stream, sampleRate, c.bitDepth, numFrames);

            // In uneven blocks, as the renderer's last block is.
            const juce::AudioBuffer<float> first (signal.getArrayOfWritePointers(), 2, 0, 600);
            const juce::AudioBuffer<float> rest (signal.getArrayOfWritePointers(), 2, 600, numFrames - 600);
            ASSERT_TRUE (writer.write (first));
            ASSERT_TRUE (writer.write (rest));
        }

        EXPECT_EQ (static_cast<juce::int64> (file.getSize()), c.headerSize + numFrames * 2 * c.bitDepth / 8);

        std::unique_ptr<juce::AudioFormatReader> reader (
            juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (file, false), true));
        ASSERT_NE (reader, nullptr);

        EXPECT_EQ (reader->sampleRate, sampleRate);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, static_cast<unsigned int> (c.bitDepth));
        EXPECT_EQ (reader->usesFloatingPointData, c.bitDepth == 32);
        EXPECT_EQ (reader->lengthInSamples, numFrames);

        juce::AudioBuffer<float> readBack (2, numFrames);
        ASSERT_TRUE (reader->read (&readBack, 0, numFrames, 0, true, true));

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < numFrames; ++i)
            {
                // Integer formats clip beyond full scale; float keeps every value.
                const auto written = signal.getSample (channel, i);
                const auto expected = c.bitDepth == 32 ? written : juce::jlimit (-1.0f, 1.0f, written);
                ASSERT_NEAR (readBack.getSample (channel, i), expected, c.tolerance + 1.0e-7f)
                    << "channel " << channel << ", frame " << i;
            }
        }
    }
}

TEST (WavFileWriter, LongestFileStaysBelowTwoGibibytes)
{
    for (const auto& c : formatCases)
    {
        const auto bytesPerFrame = 2 * c.bitDepth / 8;
        const auto largestSize = c.headerSize + WavFileWriter::getMaxFrames (c.bitDepth) * bytesPerFrame;

        EXPECT_LE (largestSize, std::numeric_limits<juce::int32>::max()) << c.bitDepth;
        EXPECT_GT (largestSize + bytesPerFrame, std::numeric_limits<juce::int32>::max()) << c.bitDepth;
    }
}

// A stream of unknown length: every size in the header has all bits set, which is what sox, aplay
// and ffmpeg read as "to the end of the input"; JUCE's reader still finds the format.
TEST (WavFileWriter, UnknownLengthMarksEverySize)
{
    for (const auto& c : formatCases)
    {
        SCOPED_TRACE (c.bitDepth);
        juce::MemoryBlock file;

        {
            juce::MemoryOutputStream stream (file, false);
            WavFileWriter writer (stream, 48000, c.bitDepth, std::nullopt);
            ASSERT_TRUE (writer.write (makeTestSignal (100)));
        }

        ASSERT_EQ (static_cast<juce::int64> (file.getSize()), c.headerSize + 100 * 2 * c.bitDepth / 8);

        // RIFF size, data size, and a float file's fact count.
        std::vector<size_t> sizeOffsets { 4, static_cast<size_t> (c.headerSize - 4) };

        if (c.bitDepth == 32)
            sizeOffsets.push_back (46);

        for (const auto offset : sizeOffsets)
            EXPECT_EQ (juce::ByteOrder::littleEndianInt (file.begin() + offset), 0xffffffffu) << "at byte " << offset;

        std::unique_ptr<juce::AudioFormatReader> reader (
            juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (file, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, static_cast<unsigned int> (c.bitDepth));
    }
}
