#pragma once

#include "EngineTier.h"

// Many rounded sines at once, each exactly SineOsc::roundedSine of its phase: glibc's vector sines
// in the tier's width (8, 4 or 2) on x86-64, the scalar sine elsewhere.
class VectorSine
{
public:
    explicit VectorSine (EngineTier tier) noexcept;

    void process (const float* phases, float* sines, int count) const noexcept;

    // The sines in use, such as "libmvec, 4 wide" or "scalar".
    const char* getName() const noexcept { return kernel->name; }

    struct Kernel
    {
        const char* name;
        int width; // the kernel takes whole groups of this many phases
        void (*function) (const float* phases, float* sines, int count, double angleScale) noexcept;
    };

private:
    const Kernel* kernel;
};
