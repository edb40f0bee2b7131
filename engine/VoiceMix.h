#pragma once

#include "EngineTier.h"

// One voice's samples of a chunk, added to the engine's sums in the vectors of its tier: each
// sample exactly FaderPair::mix, added as the per-sample path adds it.
class VoiceMix
{
public:
    struct Voice
    {
        const float* faderSines;
        const float* halfGains;
        const float* oscillatorSines[2];
        const float* pans[2]; // per sample, or both null while steadyPans hold
        const float* gains; // per sample, or null while steadyGain holds
        float steadyPans[2];
        float steadyGain;
        int numSamples;
    };

    static void addTo (EngineTier tier, const Voice& voice, float* left, float* right) noexcept;
};
