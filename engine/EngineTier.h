#pragma once

#include <string>
#include <vector>

// The instruction sets the engine's vector kernels are compiled for, narrowest first. Every tier
// gives the same samples, bit for bit; a wider one only gives them sooner. Baseline is SSE2 on
// x86-64 and NEON on arm64, where it is the only tier.
enum class EngineTier
{
    baseline,
    avx2,
    avx512
};

// Which tiers this CPU runs, and which one new engines take.
class EngineTiers
{
public:
    static const char* getName (EngineTier tier) noexcept;
    static bool cpuRuns (EngineTier tier) noexcept;
    static std::vector<EngineTier> runnableOnThisCpu();
    static EngineTier widestOnThisCpu() noexcept;

    // The widest tier this CPU runs, or a lower one that QUENVALE_ENGINE_TIER names (for benchmarks
    // and tests). Read once, at the first engine's construction; a request this CPU cannot run, or
    // a name it does not know, is refused with one line on standard error.
    static EngineTier chosen();

    // What a request (null when there is none) comes to, and the line that refuses it, if any.
    struct Choice
    {
        EngineTier tier;
        std::string refusal;
    };

    static Choice choose (const char* request);
};
