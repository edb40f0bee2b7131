// The block path must give the per-sample path's samples bit for bit, draw the same random numbers
// and leave the voices in the same state, through every kind of change the engine receives.
#include "EngineTestHelpers.h"

#include "engine/ScaleNotes.h"
#include "engine/SinePlateaus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}
} // namespace

// Two engines' whole state, member by member. Each structured binding names every member of its
// class, so a member added to the engine, a voice or an oscillator does not compile until it is
// compared here too.
struct EngineState
{
    // Empty when both engines hold the same state, else the first member that differs.
    static std::string firstDifference (const FaderPairs& a, const FaderPairs& b)
    {
        EngineState state { &a, &b, {} };
        const auto& [pairsA, sampleRateA, numActiveA, outputLevelA, loudnessA, lastOutputA, allPreparedA, fadeTimeA, randomA, rateA,
                     minFaderA, maxFaderA, minFrequencyA, maxFrequencyA, noteTableA, panWidthA, voiceGainA, halfVoiceGainA, voiceCountA, scratchA] = a;
        const auto& [pairsB, sampleRateB, numActiveB, outputLevelB, loudnessB, lastOutputB, allPreparedB, fadeTimeB, randomB, rateB,
                     minFaderB, maxFaderB, minFrequencyB, maxFrequencyB, noteTableB, panWidthB, voiceGainB, halfVoiceGainB, voiceCountB, scratchB] = b;
        static_cast<void> (scratchA); // the block path's working memory, which the per-sample path has not
        static_cast<void> (scratchB);

        const auto same = state.compare ("random source", randomA, randomB) && state.compare ("engine output", lastOutputA, lastOutputB)
                          && state.compare ("loudness", loudnessA, loudnessB) && state.compare ("voiceGain", voiceGainA, voiceGainB)
                          && state.compare ("halfVoiceGain", halfVoiceGainA, halfVoiceGainB)
                          && state.compare ("smoothedVoiceCount", voiceCountA, voiceCountB) && state.compare ("outputLevel", outputLevelA, outputLevelB)
                          && state.compare ("numActivePairs", numActiveA, numActiveB) && state.compare ("allPairsPrepared", allPreparedA, allPreparedB)
                          && state.compare ("sampleRate", sampleRateA, sampleRateB) && state.compare ("fadeTime", fadeTimeA, fadeTimeB)
                          && state.compare ("faderRate", rateA, rateB) && state.compare ("minFaderFrequency", minFaderA, minFaderB)
                          && state.compare ("maxFaderFrequency", maxFaderA, maxFaderB) && state.compare ("minFrequency", minFrequencyA, minFrequencyB)
                          && state.compare ("maxFrequency", maxFrequencyA, maxFrequencyB) && state.compare ("noteTable", noteTableA, noteTableB)
                          && state.compare ("panWidth", panWidthA, panWidthB)
                          && state.compare ("voice", pairsA, pairsB);
        return same ? std::string {} : state.difference;
    }

    const FaderPairs* engineA;
    const FaderPairs* engineB;
    std::string difference;

    // Each compare is true when both hold the same, else false with the difference named; a
    // compound one puts its own name in front of its member's.
    bool differs (const std::string& name)
    {
        if (! name.empty())
            difference = difference.empty() ? name : name + " " + difference;

        return false;
    }

    bool compare (const char* name, float a, float b) { return sameBits (a, b) || differs (name); }
    bool compare (const char* name, double a, double b) { return sameBits (a, b) || differs (name); }
    bool compare (const char* name, int a, int b) { return a == b || differs (name); }
    bool compare (const char* name, bool a, bool b) { return a == b || differs (name); }
    bool compare (const char* name, const juce::Random& a, const juce::Random& b) { return a.getSeed() == b.getSeed() || differs (name); }
    bool compare (const char* name, const NoteTable* a, const NoteTable* b) { return a == b || differs (name); }

    bool compare (const char* name, const StereoSample& a, const StereoSample& b)
    {
        return (compare ("left", a.left, b.left) && compare ("right", a.right, b.right)) || differs (name);
    }

    bool compare (const char* name, const FaderPairs::Smoother& a, const FaderPairs::Smoother& b)
    {
        return (compare ("value", a.getCurrentValue(), b.getCurrentValue()) && compare ("target", a.getTargetValue(), b.getTargetValue())
                && compare ("ramping", a.isSmoothing(), b.isSmoothing()))
               || differs (name);
    }

    template <typename Element>
    bool compare (const char* name, const std::vector<Element>& a, const std::vector<Element>& b)
    {
        if (a.size() != b.size())
            return differs (std::string (name) + " count");

        for (size_t i = 0; i < a.size(); ++i)
            if (! compare ("", a[i], b[i]))
                return differs (std::string (name) + " " + std::to_string (i));

        return true;
    }

    bool compare (const char* name, const SineOsc& a, const SineOsc& b)
    {
        const auto& [sampleRateA, frequencyA, phaseA, glideTimeA] = a;
        const auto& [sampleRateB, frequencyB, phaseB, glideTimeB] = b;
        return (compare ("phase", phaseA, phaseB) && compare ("frequency", frequencyA, frequencyB)
                && compare ("sampleRate", sampleRateA, sampleRateB) && compare ("glideTime", glideTimeA, glideTimeB))
               || differs (name);
    }

    bool compare (const char* name, const FaderPairs::FaderPair& a, const FaderPairs::FaderPair& b)
    {
        const auto& [ownerA, faderA, oscillatorsA, fadeA, offA, restartA, speedA, outputA, pansA, preparedA, offsetA] = a;
        const auto& [ownerB, faderB, oscillatorsB, fadeB, offB, restartB, speedB, outputB, pansB, preparedB, offsetB] = b;
        return (compare ("owner is its engine", ownerA == engineA && ownerB == engineB, true) && compare ("fader", faderA, faderB)
                && compare ("oscillator", oscillatorsA, oscillatorsB) && compare ("pan", pansA, pansB)
                && compare ("fadeGain", fadeA, fadeB) && compare ("switchedOff", offA, offB) && compare ("restartPending", restartA, restartB)
                && compare ("speedFactor", speedA, speedB) && compare ("crossfadeOffset", offsetA, offsetB)
                && compare ("output", outputA, outputB) && compare ("prepared", preparedA, preparedB))
               || differs (name);
    }
};

namespace
{
// Two engines from one seed: one rendered sample by sample, the other in blocks, in the tier tested.
class BlockRenderTest : public ::testing::TestWithParam<EngineTier>
{
protected:
    void SetUp() override
    {
        blocks.setTier (GetParam());
        ASSERT_EQ (blocks.getTier(), GetParam());
    }

    void prepareBoth (int numActive, float sampleRate)
    {
        forBoth ([&] (FaderPairs& engine) { engine.prepare (numActive, sampleRate, 50); });
    }

    void forBoth (const std::function<void (FaderPairs&)>& change)
    {
        change (reference);
        change (blocks);
    }

    // Renders one block both ways; false (with a failure) at the first difference.
    bool renderAndCompare (int blockSize)
    {
        left.resize (static_cast<size_t> (blockSize));
        right.resize (static_cast<size_t> (blockSize));
        blocks.render (left.data(), right.data(), blockSize);

        for (size_t i = 0; i < static_cast<size_t> (blockSize); ++i)
        {
            const auto expected = reference.getNextStereoSample();

            if (! sameBits (left[i], expected.left) || ! sameBits (right[i], expected.right))
            {
                ADD_FAILURE() << "sample " << samplesRendered + static_cast<long long> (i) << " of a block of " << blockSize
                              << ": " << left[i] << ", " << right[i] << " instead of " << expected.left << ", " << expected.right;
                return false;
            }
        }

        samplesRendered += blockSize;
        const auto difference = EngineState::firstDifference (reference, blocks);

        if (! difference.empty())
        {
            ADD_FAILURE() << "after sample " << samplesRendered << ": " << difference;
            return false;
        }

        return true;
    }

    // Rests a voice's fader on a plateau: it redraws on every sample for as long as the test runs.
    void restOnPlateau (size_t voice, bool top)
    {
        const auto& plateaus = SinePlateaus::get();
        forBoth ([&] (FaderPairs& engine) {
            auto& pair = engine.pairs[voice];
            pair.speedFactor = std::nextafter (1.0f, 0.0f);
            pair.updateFaderFrequency();
            pair.fader.phase = top ? plateaus.topStart : plateaus.bottomStart;
        });
    }

    FaderPairs reference, blocks;
    std::vector<float> left, right;
    long long samplesRendered = 0;
};
} // namespace

TEST_P (BlockRenderTest, TenMinutesOfEveryChangeGiveTheSameSamples)
{
    forBoth ([] (FaderPairs& engine) {
        engine.random.setSeed (20261216);
        engine.setStereoWidth (1.0f);
    });
    prepareBoth (50, 48000.0f);
    restOnPlateau (3, true);
    restOnPlateau (41, false);

    const auto pentatonic = ScaleNotes::build (ScaleKind::minorPentatonic, 2, {}, 80.0, 2000.0);
    const auto harmonics = ScaleNotes::build (ScaleKind::harmonicSeries, 9, {}, 80.0, 2000.0);

    // Applied one after another at block starts, a few seconds apart.
    const std::vector<std::function<void (FaderPairs&)>> changes {
        [&] (FaderPairs& e) { e.setNoteTable (&pentatonic); },
        [] (FaderPairs& e) { e.setRate (1.0f); },
        [] (FaderPairs& e) { e.setNumPairs (3); },
        [] (FaderPairs& e) { e.setNumPairs (50); },
        [] (FaderPairs& e) { e.setRate (0.3f); },
        [] (FaderPairs& e) { e.setNumPairs (10); },
        [] (FaderPairs& e) { e.setNumPairs (20); }, // voices 10 to 19 still fading out: restarts pending
        [] (FaderPairs& e) { e.setMinFrequency (300.0f); },
        [] (FaderPairs& e) { e.setMaxFrequency (90.0f); },
        [] (FaderPairs& e) { e.setStereoWidth (0.4f); },
        [&] (FaderPairs& e) { e.setNoteTable (&harmonics); },
        [] (FaderPairs& e) { e.prepare (20, 44100.0f, 50); },
        [] (FaderPairs& e) { e.setNumPairs (0); },
        [] (FaderPairs& e) { e.setNumPairs (1); },
        [] (FaderPairs& e) { e.setRate (0.0f); },
        [] (FaderPairs& e) { e.setNumPairs (50); },
        [] (FaderPairs& e) { e.setNumPairs (2); },
        [] (FaderPairs& e) { e.setNumPairs (35); },
        [] (FaderPairs& e) { e.setMinFrequency (120.0f); },
        [] (FaderPairs& e) { e.setMaxFrequency (1200.0f); },
        [] (FaderPairs& e) { e.setNoteTable (nullptr); },
        [] (FaderPairs& e) { e.prepare (35, 48000.0f, 50); },
    };

    const int blockSizes[] = { 1, 17, 512, 4096, 333, 2048 };
    constexpr long long tenMinutes = 48000LL * 600;
    size_t nextChange = 0;
    int blocksSinceChange = 0;

    for (size_t block = 0; samplesRendered < tenMinutes; ++block)
    {
        // Changes come in bursts of two blocks apart (a restart inside a fade-out), then rest.
        if (++blocksSinceChange >= (nextChange % 2 == 0 ? 60 : 2))
        {
            forBoth (changes[nextChange % changes.size()]);
            ++nextChange;
            blocksSinceChange = 0;
        }

        ASSERT_TRUE (renderAndCompare (blockSizes[block % std::size (blockSizes)])) << "after change " << nextChange;
    }

    EXPECT_GT (nextChange, 2 * changes.size());
}

TEST_P (BlockRenderTest, EveryBlockSizeMatchesFromTheFirstSample)
{
    forBoth ([] (FaderPairs& engine) { engine.random.setSeed (5); });
    prepareBoth (7, 96000.0f);

    for (const auto blockSize : { 1, 17, 512, 4096 })
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE (renderAndCompare (blockSize)) << "blocks of " << blockSize;
}

TEST_P (BlockRenderTest, UnpreparedEngineRendersSilence)
{
    std::vector<float> l (64, 1.0f), r (64, 1.0f);
    blocks.render (l.data(), r.data(), 64);

    for (size_t i = 0; i < 64; ++i)
        ASSERT_TRUE (l[i] == 0.0f && r[i] == 0.0f);
}

QUENVALE_FOR_EVERY_TIER (BlockRenderTest);

// The block path steps past every sample this says is safe without looking for extremes: one missed
// would skip a redraw. It must also not be so cautious that every chunk steps sample by sample.
TEST (StepsBeforeExtremes, NeverStepsOntoAPeakAndStopsJustBeforeOne)
{
    const auto& plateaus = SinePlateaus::get();
    const auto topStart = static_cast<double> (plateaus.topStart);
    const auto bottomStart = static_cast<double> (plateaus.bottomStart);
    const auto bottomEnd = static_cast<double> (plateaus.bottomEnd);
    constexpr int limit = 200000;

    // On a peak, and from far enough before or after one that the answer is not just "none".
    for (const auto start : { 0.0, 0.1, topStart - 1.0e-4, topStart, 0.5, bottomStart - 2.0e-5, bottomEnd + 1.0e-5, 0.9999 })
    {
        for (const auto increment : { 5.0 / 44100.0, 1.0e-3, 1.0 / 48000.0, 0.01 / 48000.0, 0.0 })
        {
            const auto steps = SinePlateaus::stepsBeforeExtremes (&start, &increment, 1, limit);
            auto phase = start;
            auto firstExtreme = limit + 1;

            for (int i = 1; i <= limit; ++i)
            {
                phase = Phasor::advancePhase (phase, increment);

                if (std::abs (SineOsc::roundedSine (static_cast<float> (phase))) == 1.0f)
                {
                    firstExtreme = i;
                    break;
                }
            }

            ASSERT_LT (steps, firstExtreme) << "from " << start << " by " << increment;

            // A step shorter than a peak's run always lands on it: then the answer is close.
            if (increment > 0.0 && increment < 5.0e-5)
            {
                EXPECT_GE (steps, std::min (limit, firstExtreme - 2 - static_cast<int> (4.0e-6 / increment)))
                    << "from " << start << " by " << increment;
            }
        }
    }
}
