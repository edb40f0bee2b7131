// Checks each tier's sines against the scalar sine for every float phase from 0 to 1 (1.0 included,
// where a double phase just below 1 rounds to). Another libm or CPU could round differently; the
// block path is exact only where this passes. About half a minute a tier.
#include "EngineTestHelpers.h"

#include "engine/SinePlateaus.h"
#include "engine/SineOsc.h"
#include "engine/VectorSine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace
{
class VectorSineExhaustive : public ::testing::TestWithParam<EngineTier>
{
};
} // namespace

TEST_P (VectorSineExhaustive, EveryFloatPhaseGivesTheScalarSineAndItsPlateau)
{
    const auto tier = GetParam();
    const VectorSine vectorSine (tier);
    constexpr std::uint32_t oneBits = 0x3f800000; // 1.0f; every float from +0 up to it, in order
    constexpr int batchSize = 4096;
    std::array<float, batchSize> phases {}, sines {};
    std::array<signed char, batchSize> extremes {};
    std::uint32_t mismatches = 0, plateauMismatches = 0, plateauPhases = 0;

    for (std::uint32_t first = 0; first <= oneBits; first += batchSize)
    {
        const auto count = static_cast<int> (std::min<std::uint32_t> (batchSize, oneBits + 1 - first));

        for (int i = 0; i < count; ++i)
        {
            const auto bits = first + static_cast<std::uint32_t> (i);
            std::memcpy (&phases[static_cast<size_t> (i)], &bits, sizeof (float));
        }

        vectorSine.process (phases.data(), sines.data(), count);
        SinePlateaus::findExtremes (tier, phases.data(), extremes.data(), count);

        for (size_t i = 0; i < static_cast<size_t> (count); ++i)
        {
            const auto expected = SineOsc::roundedSine (phases[i]);
            const auto extreme = expected >= 1.0f ? 1 : (expected <= -1.0f ? -1 : 0);
            mismatches += sines[i] != expected ? 1u : 0u;
            plateauMismatches += extremes[i] != extreme ? 1u : 0u;
            plateauPhases += extreme != 0 ? 1u : 0u;
        }
    }

    EXPECT_EQ (mismatches, 0u) << "with the " << vectorSine.getName() << " sines";
    EXPECT_EQ (plateauMismatches, 0u);
    EXPECT_GT (plateauPhases, 1000u) << "the peaks hold +-1 over a run of phases";
}

QUENVALE_FOR_EVERY_TIER (VectorSineExhaustive);
