/*
 * Settles which vector kernels the engine runs with. The queries test allTiers against cpuRuns,
 * and choose uses both to turn a request into a tier plus an optional refusal. Callers normally go
 * through chosen, which does this once and keeps the answer.
 */
#include "EngineTier.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
// Must stay narrowest first: widestOnThisCpu keeps the last match. A tier left out here is never
// offered, nor recognised by choose.
constexpr EngineTier allTiers[] { EngineTier::baseline, EngineTier::avx2, EngineTier::avx512 };
}

const char* EngineTiers::getName (EngineTier tier) noexcept
{
    switch (tier)
    {
        case EngineTier::avx512:
            return "avx512";
        case EngineTier::avx2:
            return "avx2";
        case EngineTier::baseline:
            break;
    }

    return "baseline";
}

bool EngineTiers::cpuRuns (EngineTier tier) noexcept
{
#if defined(__x86_64__)
    // The AVX2 tier also takes fused multiply-adds, which glibc's AVX2 vector sines use.
    switch (tier)
    {
        case EngineTier::avx512:
            return __builtin_cpu_supports ("avx512f");
        case EngineTier::avx2:
            return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        case EngineTier::baseline:
            break;
    }

    return true;
#else
    return tier == EngineTier::baseline;
#endif
}

std::vector<EngineTier> EngineTiers::runnableOnThisCpu()
{
    std::vector<EngineTier> tiers;

    for (const auto tier : allTiers)
        if (cpuRuns (tier))
            tiers.push_back (tier);

    return tiers;
}

EngineTier EngineTiers::widestOnThisCpu() noexcept
{
    auto widest = EngineTier::baseline;

    for (const auto tier : allTiers)
        if (cpuRuns (tier))
            widest = tier;

    return widest;
}

EngineTier EngineTiers::chosen()
{
    // A static local is initialised once, even with several threads calling, so a refusal prints
    // once and later changes to the variable have no effect.
    static const EngineTier tier = [] {
        const auto choice = choose (std::getenv ("QUENVALE_ENGINE_TIER"));

        if (! choice.refusal.empty())
            std::cerr << choice.refusal << '\n';

        return choice.tier;
    }();

    return tier;
}

EngineTiers::Choice EngineTiers::choose (const char* request)
{
    const auto widest = widestOnThisCpu();

    // Unset and empty both count as no request, so neither is refused.
    if (request == nullptr || *request == '\0')
        return { widest, {} };

    for (const auto tier : allTiers)
    {
        // The match is exact and case-sensitive: "AVX2" falls through to the "not a tier" refusal.
        if (std::strcmp (request, getName (tier)) != 0)
            continue;

        if (cpuRuns (tier))
            return { tier, {} };

        return { widest, std::string ("QUENVALE_ENGINE_TIER=") + request + ": this CPU cannot run that tier; the engine runs "
                             + getName (widest) + " instead" };
    }

    return { widest, std::string ("QUENVALE_ENGINE_TIER=") + request + ": not a tier (baseline, avx2 or avx512); the engine runs "
                         + getName (widest) + " instead" };
}
