#pragma once

#include "engine/FaderPairs.h"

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
