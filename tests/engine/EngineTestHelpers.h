#pragma once

#include "engine/FaderPairs.h"

#include <gtest/gtest.h>

#include <ostream>

// Tests of the block path run once for every tier this CPU runs, named by the tier. Every test file
// that prints a tier includes this, so that all of them print it alike.
inline void PrintTo (EngineTier tier, std::ostream* stream)
{
    *stream << EngineTiers::getName (tier);
}

#define QUENVALE_FOR_EVERY_TIER(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P (EveryTier, suite, ::testing::ValuesIn (EngineTiers::runnableOnThisCpu()), \
                              [] (const ::testing::TestParamInfo<EngineTier>& tierInfo) { return EngineTiers::getName (tierInfo.param); })

// How many nextFloat draws lead from one state of a random source to another (-1: more than 20).
inline int countDraws (juce::Random before, const juce::Random& after)
{
    for (int draws = 0; draws <= 20; ++draws)
    {
        if (before.getSeed() == after.getSeed())
            return draws;

        before.nextFloat();
    }

    return -1;
}

inline void renderSamples (FaderPairs& engine, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        engine.getNextStereoSample();
}
