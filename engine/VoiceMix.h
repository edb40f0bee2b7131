#pragma once

#include "EngineTier.h"

// One voice's samples of a chunk, added to the engine's sums in the vectors of its tier: each
// sample exactly FaderPair::mix, added as the per-sample path adds it.
class VoiceMix
{
public:
    struct Voice
    {
        const float* faderSines = nullptr;
        const float* halfGains = nullptr;
        const float* oscillatorSines[2] {};
        const float* pans[2] {}; // per sample, or both null while steadyPans hold
        const float* gains = nullptr; // per sample, or null while steadyGain holds
        float steadyPans[2] {};
        float steadyGain = 0.0f;
        int numSamples = 0;
    };

    static void addTo (EngineTier tier, const Voice& voice, float* left, float* right) noexcept;
};
