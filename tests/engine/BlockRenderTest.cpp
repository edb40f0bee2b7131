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

template <typename Smoother>
bool sameRamp (const Smoother& a, const Smoother& b)
{
    return sameBits (a.getCurrentValue(), b.getCurrentValue()) && sameBits (a.getTargetValue(), b.getTargetValue())
           && a.isSmoothing() == b.isSmoothing();
}

// Empty when both engines hold the same state, else what differs first.
std::string firstDifference (const FaderPairs& a, const FaderPairs& b)
{
    if (a.random.getSeed() != b.random.getSeed())
        return "random source";

    if (! sameBits (a.lastOutput.left, b.lastOutput.left) || ! sameBits (a.lastOutput.right, b.lastOutput.right))
        return "engine output";

    if (! sameRamp (a.loudness, b.loudness) || ! sameBits (a.voiceGain, b.voiceGain) || ! sameRamp (a.halfVoiceGain, b.halfVoiceGain)
        || ! sameBits (a.outputLevel, b.outputLevel) || ! sameBits (a.smoothedVoiceCount, b.smoothedVoiceCount))
        return "engine gains";

    for (size_t v = 0; v < a.pairs.size(); ++v)
    {
        const auto& x = a.pairs[v];
        const auto& y = b.pairs[v];
        std::ostringstream voice;
        voice << "voice " << v << ": ";

        if (! sameBits (x.fader.phase, y.fader.phase) || ! sameRamp (x.fader.frequency, y.fader.frequency))
            return voice.str() + "fader";

        for (size_t o = 0; o < 2; ++o)
            if (! sameBits (x.oscillators[o].phase, y.oscillators[o].phase)
                || ! sameRamp (x.oscillators[o].frequency, y.oscillators[o].frequency) || ! sameBits (x.pans[o], y.pans[o]))
                return voice.str() + "oscillator " + std::to_string (o);

        if (! sameRamp (x.fadeGain, y.fadeGain) || x.switchedOff != y.switchedOff || x.restartPending != y.restartPending)
            return voice.str() + "switching";

        if (! sameBits (x.speedFactor, y.speedFactor) || ! sameBits (x.crossfadeOffset, y.crossfadeOffset)
            || ! sameBits (x.lastOutput.left, y.lastOutput.left) || ! sameBits (x.lastOutput.right, y.lastOutput.right))
            return voice.str() + "output";
    }

    return {};
}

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
        const auto difference = firstDifference (reference, blocks);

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
