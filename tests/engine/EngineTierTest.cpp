// QUENVALE_ENGINE_TIER takes a lower tier than the CPU allows, for benchmarks and tests; anything
// else it names is refused with one line, and the engine runs the widest tier instead.
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

// Puts each request through EngineTiers::choose and checks both the tier taken and the refusal
// text. What is right depends on the CPU, so the table is filled in at run time.
TEST (EngineTiers, ARequestIsTakenOnlyWhenTheCpuRunsIt)
{
    const auto widest = EngineTiers::widestOnThisCpu();
    ASSERT_TRUE (EngineTiers::cpuRuns (EngineTier::baseline));
    ASSERT_TRUE (EngineTiers::cpuRuns (widest));

    struct Case
    {
        const char* request;
        EngineTier expected;
        const char* refusalMentions; // null: no refusal
    };

    const auto runnable = [] (EngineTier tier) { return EngineTiers::cpuRuns (tier); };
    // On a CPU that runs avx2 but not avx512, "avx2" is taken without a word, while "avx512" gives
    // the widest tier and a refusal with "cannot run". Names must match exactly: capitals or a
    // trailing space make "not a tier", even where the CPU has the tier meant.
    const Case cases[] {
        { nullptr, widest, nullptr },
        { "", widest, nullptr },
        { "baseline", EngineTier::baseline, nullptr },
        { "avx2", runnable (EngineTier::avx2) ? EngineTier::avx2 : widest, runnable (EngineTier::avx2) ? nullptr : "cannot run" },
        { "avx512", runnable (EngineTier::avx512) ? EngineTier::avx512 : widest, runnable (EngineTier::avx512) ? nullptr : "cannot run" },
        { "AVX2", widest, "not a tier" },
        { "sse4", widest, "not a tier" },
        { "avx2 ", widest, "not a tier" },
    };

    for (const auto& c : cases)
    {
        // The null case is split off first, because a std::string must not be built from a null
        // pointer.
        const auto label = c.request == nullptr ? std::string ("no request") : "\"" + std::string (c.request) + "\"";
        const auto choice = EngineTiers::choose (c.request);
        EXPECT_EQ (choice.tier, c.expected) << label;

        if (c.refusalMentions == nullptr)
        {
            EXPECT_EQ (choice.refusal, "") << label;
            // An accepted request has no refusal text to look into.
            continue;
        }

        EXPECT_NE (choice.refusal.find (c.refusalMentions), std::string::npos) << label << ": " << choice.refusal;
        EXPECT_NE (choice.refusal.find (EngineTiers::getName (widest)), std::string::npos) << "names the tier it runs instead";
        EXPECT_EQ (choice.refusal.find ('\n'), std::string::npos) << "one line";
    }
}
