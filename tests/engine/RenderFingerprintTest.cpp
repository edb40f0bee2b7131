// The same seed gives the same drone on every machine: a digest of every sample bit of a few
// seconds, as an x86-64 build renders them, is the one an arm64 build must render too, on each
// path and tier. A change to the engine that changes its sound changes this digest on purpose only.
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr std::uint64_t expectedDigest = 0x726a5bfef20dbe04ull; // rendered by an x86-64 build

// Five seconds of 50 voices with fast faders, with voices switched off and on half-way, through
// `render` in blocks of 480; FNV-1a over the bits of every left and right sample.
std::uint64_t renderDigest (FaderPairs& engine, const std::function<void (float*, float*, int)>& render)
{
    engine.random.setSeed (20261217);
    engine.setStereoWidth (1.0f);
    engine.setRate (0.8f);
    engine.prepare (50, 48000.0f, 50);

    constexpr int blockSize = 480;
    std::vector<float> left (blockSize), right (blockSize);
    std::uint64_t digest = 0xcbf29ce484222325ull;

    for (int block = 0; block < 5 * 100; ++block)
    {
        if (block == 250)
            engine.setNumPairs (7);
        else if (block == 300)
            engine.setNumPairs (40);

        render (left.data(), right.data(), blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            for (const auto sample : { left[static_cast<size_t> (i)], right[static_cast<size_t> (i)] })
            {
                std::uint32_t bits = 0;
                std::memcpy (&bits, &sample, sizeof bits);
                digest = (digest ^ bits) * 0x100000001b3ull;
            }
        }
    }

    return digest;
}

class RenderFingerprint : public ::testing::TestWithParam<EngineTier>
{
};
} // namespace

TEST (RenderFingerprint, PerSamplePathRendersTheKnownDrone)
{
    FaderPairs engine;
    const auto digest = renderDigest (engine, [&] (float* left, float* right, int numSamples) {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto sample = engine.getNextStereoSample();
            left[i] = sample.left;
            right[i] = sample.right;
        }
    });

    EXPECT_EQ (digest, expectedDigest) << std::hex << "0x" << digest;
}

TEST_P (RenderFingerprint, BlockPathRendersTheKnownDrone)
{
    FaderPairs engine;
    engine.setTier (GetParam());
    const auto digest = renderDigest (engine, [&] (float* left, float* right, int numSamples) { engine.render (left, right, numSamples); });

    EXPECT_EQ (digest, expectedDigest) << std::hex << "0x" << digest;
}

QUENVALE_FOR_EVERY_TIER (RenderFingerprint);
