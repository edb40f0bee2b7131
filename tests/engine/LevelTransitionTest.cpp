// The level while the voice count changes: it must move from the old count's steady level to the
// new one's without a swell or a dip, and every count must have one steady level, however it was
// reached.
#include "EngineTestHelpers.h"
#include "LevelTrace.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
constexpr float sampleRate = 48000.0f;

struct CountChange
{
    double seconds; // after the first change
    int count;
};

struct TransitionCase
{
    const char* name;
    int from;
    std::vector<CountChange> changes;
    float rate;
};

// The level over many seeds around a series of count changes, from the engine alone.
LevelExcursion measureTransition (const TransitionCase& c)
{
    const auto lastChange = c.changes.back().seconds;
    LevelTrace trace (sampleRate, lastChange);

    for (int seed = 0; seed < LevelTrace::numSeeds; ++seed)
    {
        FaderPairs engine;
        engine.random.setSeed (1000 + seed);
        engine.setStereoWidth (1.0f);
        engine.setRate (c.rate);
        engine.setMinFrequency (LevelTrace::lowestFrequency);
        engine.setMaxFrequency (LevelTrace::highestFrequency);
        engine.prepare (c.from, sampleRate, 50);
        trace.skipStart (engine);

        for (const auto& change : c.changes)
        {
            trace.renderUntil (engine, change.seconds);
            engine.setNumPairs (change.count);
        }

        trace.renderToEnd (engine);
    }

    return trace.excursion();
}
} // namespace

// Every step the knob can make is covered by the extremes and a few steps between; several changes
// within one fade, and voices switched on again while they still fade out, restart after it.
TEST (LevelTransitionTest, VoiceCountChangesNeitherSwellNorDip)
{
    const TransitionCase cases[] = {
        { "1 -> 45", 1, { { 0.0, 45 } }, 0.5f },
        { "45 -> 1", 45, { { 0.0, 1 } }, 0.5f },
        { "3 -> 50", 3, { { 0.0, 50 } }, 0.5f },
        { "50 -> 3", 50, { { 0.0, 3 } }, 0.5f },
        { "1 -> 50", 1, { { 0.0, 50 } }, 1.0f },
        { "50 -> 1", 50, { { 0.0, 1 } }, 0.0f },
        { "1 -> 2", 1, { { 0.0, 2 } }, 0.5f },
        { "10 -> 30", 10, { { 0.0, 30 } }, 0.5f },
        { "30 -> 10", 30, { { 0.0, 10 } }, 0.5f },
        { "sweep 1 -> 50 in 0.1 s", 1, { { 0.0, 5 }, { 0.025, 15 }, { 0.05, 30 }, { 0.075, 40 }, { 0.1, 50 } }, 0.5f },
        { "sweep 50 -> 2 in 0.1 s", 50, { { 0.0, 40 }, { 0.05, 20 }, { 0.1, 2 } }, 0.5f },
        { "restart during the fade-out: 10 -> 3 -> 10", 10, { { 0.0, 3 }, { 0.03, 10 } }, 0.5f },
        { "restart during the fade-out: 50 -> 5 -> 50", 50, { { 0.0, 5 }, { 0.03, 50 } }, 1.0f },
        { "restart during the fade-out: 40 -> 20 -> 45", 40, { { 0.0, 20 }, { 0.1, 45 } }, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto excursion = measureTransition (c);
        std::cout << c.name << ": " << excursion.describe() << "\n";
        EXPECT_LE (excursion.aboveDb, LevelExcursion::toleranceDb) << c.name << ": " << excursion.describe();
        EXPECT_LE (excursion.belowDb, LevelExcursion::toleranceDb) << c.name << ": " << excursion.describe();
    }
}

// However a count was reached (prepared with it, turned to it along any path, through fades cut
// short and restarts, prepared again at another rate), its voices play at one gain and one level:
// the one the first preparation gives it.
TEST (LevelTransitionTest, EachCountHasOneLevelWhateverTheHistory)
{
    const std::vector<int> paths[] = { { 4, 3 }, { 50, 1, 2 }, { 1, 49, 3, 17 }, { 2, 50 } };

    for (const auto count : { 1, 3, 17, 50 })
    {
        FaderPairs prepared;
        prepared.prepare (count, sampleRate, 50);
        renderSamples (prepared, 12000);

        for (const auto& path : paths)
        {
            FaderPairs travelled;
            travelled.prepare (path.front(), sampleRate, 50);

            for (const auto step : path)
            {
                travelled.setNumPairs (step);
                renderSamples (travelled, 2000); // within the fade
            }

            travelled.setNumPairs (count);
            renderSamples (travelled, 2000);
            travelled.prepare (count, 44100.0f, 50);
            renderSamples (travelled, 20000);

            EXPECT_EQ (travelled.voiceGain, prepared.voiceGain) << count << " voices, by way of " << path.back();
            EXPECT_EQ (travelled.halfVoiceGain.getCurrentValue(), prepared.halfVoiceGain.getCurrentValue()) << count << " voices";
            EXPECT_EQ (travelled.outputLevel, prepared.outputLevel) << count << " voices";
        }
    }
}
