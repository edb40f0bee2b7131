// What every parameter change does to the level: no swell, no dip, no click; and one level for
// each voice count, whether it was prepared, turned to or restored.
#include "ClickMeter.h"
#include "TestHelpers.h"
#include "engine/LevelTrace.h"
#include "plugin/ParameterIDs.h"

#include <iostream>

namespace
{
// The click meter, the level trace and every prepareToPlay take this one rate. The meter derives
// its allowed step from it, so a processor running at another rate would be judged against the
// wrong slope.
constexpr double sampleRate = 48000.0;

// Converts to the 0 to 1 scale that setValueNotifyingHost expects, so callers can write 440 for a
// frequency. The id must belong to a parameter of the processor, because the pointer is used
// unchecked.
void setParameterOf (QuenvaleAudioProcessor& processor, const juce::Identifier& id, float valueInItsUnits)
{
    auto* parameter = processor.apvts.getParameter (id.toString());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (valueInItsUnits));
}

using Settings = std::vector<std::pair<juce::Identifier, float>>;

// A processor as a stereo source for LevelTrace, listening for clicks as it renders.
struct ListenedProcessor
{
    // Seeding the generator makes a run repeatable: a failure reported for seed 3 comes from 2003
    // here.
    explicit ListenedProcessor (juce::int64 seed)
    {
        processor.faderPairs.random.setSeed (seed);
    }

    void render (float* left, float* right, int numSamples)
    {
        buffer.setSize (2, numSamples, false, false, true);
        processor.processBlock (buffer, midi);
        // The result can be dropped because the meter keeps its first failure, which the test
        // reads after rendering. A block is judged only once two more have followed it, so the
        // first verdict comes with the fifth call.
        clicks.push (buffer, numSamples);
        std::copy_n (buffer.getReadPointer (0), numSamples, left);
        std::copy_n (buffer.getReadPointer (1), numSamples, right);
    }

    QuenvaleAudioProcessor processor;
    // 2000 Hz is the highest range limit in the case table. At 48 kHz it allows a step of 1.5 * 2
    // pi * 2000 / 48000, about 0.39 of the surrounding peak; a case with a higher range needs a
    // higher figure here.
    ClickMeter clicks { sampleRate, 2000.0f };
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;
};

// Eight voices at rate 1, pitches from LevelTrace's range: faders that move, and enough voices
// for the level to be heard through the beats.
const Settings baseSettings {
    { ParameterIDs::numVoices, 8.0f },
    { ParameterIDs::rate, 1.0f },
    { ParameterIDs::stereoWidth, 0.5f },
    { ParameterIDs::freqRangeMin, LevelTrace::lowestFrequency },
    { ParameterIDs::freqRangeMax, LevelTrace::highestFrequency },
};

// `from` is laid over baseSettings before preparation and `to` is applied between rendered
// stretches. An empty `from` starts from the base settings alone.
struct ParameterCase
{
    const char* name;
    Settings from, to;
};
} // namespace

class ParameterLevelTest : public JuceTest
{
};

TEST_F (ParameterLevelTest, EveryParameterChangesTheLevelWithoutSwellDipOrClick)
{
    using namespace ParameterIDs;

    const ParameterCase cases[] = {
        { "gain 1 -> 0.2", { { gain, 1.0f } }, { { gain, 0.2f } } },
        { "gain 0.2 -> 1", { { gain, 0.2f } }, { { gain, 1.0f } } },
        { "gain 1 -> 0", { { gain, 1.0f } }, { { gain, 0.0f } } },
        { "gain 0 -> 1", { { gain, 0.0f } }, { { gain, 1.0f } } },
        { "rate 1 -> 0", {}, { { rate, 0.0f } } },
        { "rate 0 -> 1", { { rate, 0.0f } }, { { rate, 1.0f } } },
        { "range moved up", {}, { { freqRangeMin, 1500.0f }, { freqRangeMax, 2000.0f } } },
        { "range collapsed", {}, { { freqRangeMin, 440.0f }, { freqRangeMax, 440.0f } } },
        { "range at its low end", {}, { { freqRangeMin, 80.0f }, { freqRangeMax, 80.0f } } },
        { "range at its high end, reversed", {}, { { freqRangeMin, 2000.0f }, { freqRangeMax, 300.0f } } },
        { "width 0 -> 1", { { stereoWidth, 0.0f } }, { { stereoWidth, 1.0f } } },
        { "width 1 -> 0", { { stereoWidth, 1.0f } }, { { stereoWidth, 0.0f } } },
        { "lock range off", {}, { { lockRange, 0.0f } } },
        { "dark mode on", {}, { { darkMode, 1.0f } } },
        { "scale Free -> Minor Pentatonic", {}, { { scale, 7.0f } } },
        { "scale Major -> Harmonic Series on D", { { scale, 2.0f } }, { { scale, 9.0f }, { rootNote, 2.0f } } },
        { "voices 8 -> 45 and gain 1 -> 0.5 together", {}, { { numVoices, 45.0f }, { gain, 0.5f } } },
    };

    for (const auto& c : cases)
    {
        // One trace serves all seeds of a case, so the excursion is read once, after the loop.
        LevelTrace trace (sampleRate, 0.0);
        float worstStepRatio = 0.0f;

        for (int seed = 0; seed < LevelTrace::numSeeds; ++seed)
        {
            ListenedProcessor source (2000 + seed);

            // The order matters: the case's own values must come last to override the base. For
            // "rate 0 -> 1", rate is first set to 1, then to 0.
            for (const auto& settings : { baseSettings, c.from })
                for (const auto& [id, value] : settings)
                    setParameterOf (source.processor, id, value);

            source.processor.prepareToPlay (sampleRate, 512);
            trace.skipStart (source);
            trace.renderUntil (source, 0.0);

            // The processor is not prepared again, so the change reaches it in mid-stream and the
            // meter compares samples across it.
            for (const auto& [id, value] : c.to)
                setParameterOf (source.processor, id, value);

            trace.renderToEnd (source);
            // The message dereferences `failure` only when the assertion fails, and then it holds
            // a value. A click ends the whole test, while the level checks below let the remaining
            // cases run.
            ASSERT_FALSE (source.clicks.failure) << c.name << ", seed " << seed << ": " << *source.clicks.failure;
            worstStepRatio = std::max (worstStepRatio, source.clicks.worstStepRatio);
        }

        const auto excursion = trace.excursion();
        std::cout << c.name << ": " << excursion.describe() << ", largest step " << worstStepRatio << " of the allowed\n";
        EXPECT_LE (excursion.aboveDb, LevelExcursion::toleranceDb) << c.name << ": " << excursion.describe();
        EXPECT_LE (excursion.belowDb, LevelExcursion::toleranceDb) << c.name << ": " << excursion.describe();
    }
}

// A session saved after the knob moved must come back as loud as it was; every count has the
// voice gain and level its first preparation gives it, however it was reached.
TEST_F (ParameterLevelTest, OneLevelPerVoiceCountAfterKnobTurnsAndRestores)
{
    // Renders half a second in one block and discards the sound, giving the processor time to take
    // up a new count before its state is read or saved.
    const auto settle = [] (QuenvaleAudioProcessor& processor) {
        juce::AudioBuffer<float> buffer (2, 24000);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    };

    for (const auto count : { 1.0f, 3.0f, 20.0f, 50.0f })
    {
        QuenvaleAudioProcessor prepared;
        setParameterOf (prepared, ParameterIDs::numVoices, count);
        prepared.prepareToPlay (sampleRate, 512);
        settle (prepared);

        QuenvaleAudioProcessor turned;
        turned.prepareToPlay (sampleRate, 512);

        // Visits a neighbour and both extremes before returning: 3 goes through 4, 50, 1 and 3.
        // For 50 the first step would be 51, which jmin holds at 50.
        for (const auto step : { count + 1.0f, 50.0f, 1.0f, count })
        {
            setParameterOf (turned, ParameterIDs::numVoices, juce::jmin (step, 50.0f));
            settle (turned);
        }

        juce::MemoryBlock saved;
        turned.getStateInformation (saved);

        QuenvaleAudioProcessor reloaded;
        // Here the state arrives before preparation; restoredWhilePlaying gets the same state
        // after it has already rendered.
        reloaded.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        reloaded.prepareToPlay (sampleRate, 512);
        settle (reloaded);

        QuenvaleAudioProcessor restoredWhilePlaying;
        // Seven is none of the tested counts, so the restore always has to change the number of
        // voices.
        setParameterOf (restoredWhilePlaying, ParameterIDs::numVoices, 7.0f);
        restoredWhilePlaying.prepareToPlay (sampleRate, 512);
        settle (restoredWhilePlaying);
        restoredWhilePlaying.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        settle (restoredWhilePlaying);

        for (const auto* other : { &turned, &reloaded, &restoredWhilePlaying })
        {
            EXPECT_EQ (other->faderPairs.numActivePairs, static_cast<int> (count));
            // Equality is exact, with no tolerance: a gain that merely comes close to the freshly
            // prepared one fails.
            EXPECT_EQ (other->faderPairs.voiceGain, prepared.faderPairs.voiceGain) << count << " voices";
            EXPECT_EQ (other->faderPairs.outputLevel, prepared.faderPairs.outputLevel) << count << " voices";
        }
    }
}
