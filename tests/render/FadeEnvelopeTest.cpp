/*
 * Checks the fade curve twice: a table of single frames pins the gain itself, then whole buffers
 * pin that applying the fades in blocks gives each frame that same gain. The second test takes its
 * expected values from getGain, so it is only as good as the table.
 */
#include "tools/FadeEnvelope.h"

#include <gtest/gtest.h>

namespace
{
struct GainCase
{
    juce::int64 total, fadeIn, fadeOut, frame;
    // A fade in gives frame / fadeIn, so frame 5 of 10 is 0.5; a fade out gives (total - 1 -
    // frame) / fadeOut, so frame 94 of 100 is 5 / 10.
    float expectedGain;
};

// 100 frames throughout.
const GainCase gainCases[] = {
    { 100, 0, 0, 0, 1.0f },
    { 100, 0, 0, 99, 1.0f },
    { 100, 10, 0, 0, 0.0f },
    { 100, 10, 0, 5, 0.5f },
    { 100, 10, 0, 10, 1.0f },
    { 100, 0, 10, 99, 0.0f },
    { 100, 0, 10, 94, 0.5f },
    { 100, 0, 10, 89, 1.0f },
    { 100, 10, 10, 50, 1.0f },
    // Fades that meet: the lower of the two wins.
    { 100, 50, 50, 49, 0.98f },
    { 100, 50, 50, 50, 0.98f },
};
} // namespace

TEST (FadeEnvelope, GainFollowsBothFades)
{
    for (const auto& c : gainCases)
    {
        const FadeEnvelope fades (c.total, c.fadeIn, c.fadeOut);
        EXPECT_NEAR (fades.getGain (c.frame), c.expectedGain, 1.0e-6f)
            << "fades " << c.fadeIn << "/" << c.fadeOut << " of " << c.total << ", frame " << c.frame;
    }
}

TEST (FadeEnvelope, BlocksOfAnySizeGetTheGainOfTheirFrames)
{
    constexpr juce::int64 total = 1000;
    const FadeEnvelope fades (total, 300, 200);

    for (const auto blockSize : { 1, 7, 64, 1000 })
    {
        for (juce::int64 first = 0; first < total; first += blockSize)
        {
            // The last block is cut to what is left: with blocks of 7, the 1000 frames end in one
            // of 6.
            const auto numSamples = static_cast<int> (juce::jmin<juce::int64> (blockSize, total - first));
            juce::AudioBuffer<float> block (2, numSamples);
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.5f, numSamples);

            fades.apply (block, first);

            for (int i = 0; i < numSamples; ++i)
                for (int channel = 0; channel < 2; ++channel)
                    ASSERT_FLOAT_EQ (block.getSample (channel, i), 0.5f * fades.getGain (first + i))
                        << "block size " << blockSize << ", frame " << first + i;
        }
    }
}
