#pragma once

#include "EngineTier.h"

// Where SineOsc::roundedSine is exactly +1 or -1: one run of float phases around each peak, found
// once by stepping outwards from the peaks. The block path finds the faders' extremes, which draw
// random numbers, from their phases alone, before any sine is taken.
class SinePlateaus
{
public:
    // For each phase, +1 or -1 where its rounded sine is at that extreme, else 0; true if any is.
    // Fastest for whole groups of PhaseLanes::width phases.
    static bool findExtremes (EngineTier tier, const float* phases, signed char* extremes, int count) noexcept;

    // How many steps, at most limit, every phase can take before any might reach an extreme: a
    // safe underestimate (phases step in double, by constant increments, with Phasor's wrap).
    static int stepsBeforeExtremes (const double* phases, const double* increments, int count, int limit) noexcept;

    static const SinePlateaus& get() noexcept;

    float topStart = 0.0f, topEnd = 0.0f, bottomStart = 0.0f, bottomEnd = 0.0f;
};
