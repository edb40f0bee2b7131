#pragma once

// Many rounded sines at once, each exactly SineOsc::roundedSine of its phase: glibc's vector sines
// on CPUs with AVX-512 or AVX2, the scalar sine elsewhere. The choice is made once, at first use.
class VectorSine
{
public:
    static void process (const float* phases, float* sines, int count) noexcept;

    // "avx512", "avx2" or "scalar": the sines in use on this machine.
    static const char* getName() noexcept;

private:
    struct Kernel
    {
        const char* name;
        int width; // the kernel takes whole groups of this many phases
        void (*function) (const float* phases, float* sines, int count, double angleScale) noexcept;
    };

    static const Kernel& getKernel() noexcept;
};
