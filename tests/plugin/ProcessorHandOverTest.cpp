/*
 * Follows values across the border between the parameters and the running engine, in both
 * directions. Parameter changes wait until a block is rendered and are then applied to faderPairs
 * in the order they were made, which is why the tests set values, render a single sample and look
 * at the engine. The other way, the voices are copied for display, after preparation and then
 * after each block while a viewer is registered. A closing test uses the parameter listener alone,
 * without the engine.
 */
#include "TestHelpers.h"
#include "plugin/ParameterIDs.h"

namespace
{
using ProcessorHandOverTest = ProcessorTest;
} // namespace

TEST_F (ProcessorHandOverTest, ListenedParametersReachTheEngineAtTheNextBlock)
{
    // Pairs a parameter change with the engine field it must end up in; engineValue reads that
    // field so that one loop can serve them all.
    struct Case
    {
        juce::Identifier id;
        float value;
        std::function<float (const FaderPairs&)> engineValue;
        float expected;
    };

    const Case cases[] = {
        { ParameterIDs::rate, 0.6f, [] (const FaderPairs& e) { return e.faderRate; }, 0.6f },
        { ParameterIDs::stereoWidth, 0.9f, [] (const FaderPairs& e) { return e.panWidth; }, 0.9f },
        { ParameterIDs::numVoices, 5.0f, [] (const FaderPairs& e) { return static_cast<float> (e.numActivePairs); }, 5.0f },
        // A minimum above the maximum is handed over unchanged.
        { ParameterIDs::freqRangeMin, 1500.0f, [] (const FaderPairs& e) { return e.minFrequency; }, 1500.0f },
        { ParameterIDs::freqRangeMax, 200.0f, [] (const FaderPairs& e) { return e.maxFrequency; }, 200.0f },
    };

    // The engine is already running when the changes are made, so they have to arrive through a
    // block and not through preparation.
    prepare();
    render (64);

    for (const auto& c : cases)
    {
        setParameter (c.id, c.value);
        // One sample is enough: the fields must hold the full new value at once, not one still
        // gliding towards it.
        render (1);
        EXPECT_FLOAT_EQ (c.engineValue (processor.faderPairs), c.expected) << c.id.toString();
    }
}

TEST_F (ProcessorHandOverTest, ChangesArriveInTheOrderTheyWereMade)
{
    prepare();
    render (64);

    // The new voices must draw from the range that was set before the count went up.
    setParameter (ParameterIDs::freqRangeMin, 1900.0f);
    setParameter (ParameterIDs::freqRangeMax, 2000.0f);
    setParameter (ParameterIDs::numVoices, 10.0f);
    // Both counts are applied in turn, so the later and smaller one decides, and the tenth voice
    // ends switched off.
    setParameter (ParameterIDs::numVoices, 8.0f);
    render (1);

    EXPECT_EQ (processor.faderPairs.numActivePairs, 8);
    EXPECT_TRUE (processor.faderPairs.pairs[9].switchedOff);

    // Three voices play by default, so indices 3 to 7 are the ones that came on after the range
    // had moved.
    for (size_t i = 3; i < 8; ++i)
        for (const auto& oscillator : processor.faderPairs.pairs[i].oscillators)
            EXPECT_GE (oscillator.frequency.getCurrentValue(), 1900.0f);
}

TEST_F (ProcessorHandOverTest, NothingIsLostWhenChangesPileUpWhileNoAudioRuns)
{
    prepare();

    // No block is rendered in this loop, so nothing takes the changes away while they accumulate.
    for (int i = 0; i < 5000; ++i)
        setParameter (ParameterIDs::rate, static_cast<float> (i % 100) / 100.0f);

    // Every value is then applied at once; the voices switched on must still draw from the range
    // set before the count went up.
    setParameter (ParameterIDs::rate, 0.37f);
    setParameter (ParameterIDs::freqRangeMin, 1900.0f);
    setParameter (ParameterIDs::freqRangeMax, 2000.0f);
    setParameter (ParameterIDs::numVoices, 12.0f);
    // A single sample has to work through the whole backlog, leaving the rate at 0.37 and not at
    // the loop's last value of 0.99.
    render (1);

    EXPECT_FLOAT_EQ (processor.faderPairs.faderRate, 0.37f);
    EXPECT_EQ (processor.faderPairs.numActivePairs, 12);

    for (size_t i = 3; i < 12; ++i)
        for (const auto& oscillator : processor.faderPairs.pairs[i].oscillators)
            EXPECT_GE (oscillator.frequency.getCurrentValue(), 1900.0f) << "voice " << i;
}

TEST_F (ProcessorHandOverTest, VoiceCopyIsEmptyBeforePreparationThenFollowsTheRenderedBlocks)
{
    processor.addVoiceViewer();
    // Asking early is allowed: the result can be dereferenced and simply holds no voices.
    EXPECT_TRUE (processor.getFaderPairsCopy()->empty());

    setParameter (ParameterIDs::numVoices, 4.0f);
    prepare();

    const auto prepared = processor.getFaderPairsCopy();
    // The copy has all 50 voices whatever the count; those beyond the fourth are marked as
    // switched off.
    ASSERT_EQ (prepared->size(), 50u);
    EXPECT_FALSE ((*prepared)[3].switchedOff);
    EXPECT_TRUE ((*prepared)[4].switchedOff);
    // Preparation makes a copy before any audio has run, so the fade-in still stands at zero.
    EXPECT_EQ ((*prepared)[0].fadeGain.getCurrentValue(), 0.0f);

    render (777);
    const auto& engine = processor.faderPairs;
    const auto afterBlock = processor.getFaderPairsCopy();

    for (size_t i = 0; i < 50; ++i)
    {
        const auto& copy = (*afterBlock)[i];
        EXPECT_NE (copy.owner, &engine) << "the copy never reads the live engine";
        // Exact equality is intended here, since the values are copied and not calculated again.
        EXPECT_EQ (copy.fader.phase, engine.pairs[i].fader.phase);
        EXPECT_EQ (copy.oscillators[1].phase, engine.pairs[i].oscillators[1].phase);
        EXPECT_EQ (copy.fadeGain.getCurrentValue(), engine.pairs[i].fadeGain.getCurrentValue());
        EXPECT_EQ (copy.crossfadeOffset, engine.pairs[i].crossfadeOffset);
        EXPECT_EQ (copy.pans, engine.pairs[i].pans);
    }

    // Values shared by all voices are reached through owner, so they have to be frozen together
    // with the voices; otherwise a display would mix two moments.
    const auto* frozen = (*afterBlock)[0].owner;
    EXPECT_EQ (frozen->halfVoiceGain.getCurrentValue(), engine.halfVoiceGain.getCurrentValue());
    EXPECT_EQ (frozen->smoothedVoiceCount, engine.smoothedVoiceCount);

    // Later blocks leave an existing copy alone.
    const auto phase = (*afterBlock)[0].fader.phase;
    const auto halfGain = frozen->halfVoiceGain.getCurrentValue();
    render (512);
    EXPECT_EQ ((*afterBlock)[0].fader.phase, phase);
    EXPECT_EQ (frozen->halfVoiceGain.getCurrentValue(), halfGain);
    // Only a newly requested copy has moved on.
    EXPECT_NE (processor.getFaderPairsCopy()->front().fader.phase, phase);
}

TEST_F (ProcessorHandOverTest, WithoutAViewerBlocksCopyNothing)
{
    prepare();
    // Preparation provides a copy even without a viewer, so there is a first voice to read here.
    const auto prepared = processor.getFaderPairsCopy();
    render (512);
    EXPECT_EQ (processor.getFaderPairsCopy()->front().fader.phase, prepared->front().fader.phase);

    processor.addVoiceViewer();
    render (512);
    EXPECT_EQ (processor.getFaderPairsCopy()->front().fader.phase, processor.faderPairs.pairs.front().fader.phase);

    processor.removeVoiceViewer();
    // Taken from the engine after the viewer has gone but before the next block, so it equals the
    // last phase that was copied.
    const auto lastViewed = processor.faderPairs.pairs.front().fader.phase;
    render (512);
    EXPECT_EQ (processor.getFaderPairsCopy()->front().fader.phase, lastViewed);
    EXPECT_NE (processor.faderPairs.pairs.front().fader.phase, lastViewed);
}

TEST_F (ProcessorHandOverTest, RepeatedCopiesWithoutNewBlocksShowTheSameVoices)
{
    processor.addVoiceViewer();
    prepare();
    render (100);

    const auto first = processor.getFaderPairsCopy();
    // Reading does not use the copy up: a second request without a block in between must find the
    // same voices.
    const auto second = processor.getFaderPairsCopy();

    ASSERT_EQ (first->size(), second->size());
    for (size_t i = 0; i < first->size(); ++i)
        EXPECT_EQ ((*first)[i].fader.phase, (*second)[i].fader.phase);
}

TEST (ApvtsListenerTest, ForwardsValuesInParameterUnitsUntilRemoved)
{
    // This test has no fixture to start JUCE for it. Declared first so that it is destroyed last,
    // after the processor that depends on it.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    QuenvaleAudioProcessor processor;

    std::vector<float> heard;
    qv::ApvtsListener listener ([&heard] (float value) { heard.push_back (value); });
    // A listener with an empty callback must accept being told of a change without calling
    // anything.
    qv::ApvtsListener silent ({});

    const auto id = ParameterIDs::freqRangeMax.toString();
    processor.apvts.addParameterListener (id, &listener);
    processor.apvts.addParameterListener (id, &silent);

    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (440.0f));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (440.0f)); // unchanged: nobody is told

    // The listeners are destroyed before the processor, being declared after it, so they must be
    // taken off first or it would keep pointers to them.
    processor.apvts.removeParameterListener (id, &listener);
    processor.apvts.removeParameterListener (id, &silent);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (880.0f));

    ASSERT_EQ (heard.size(), 1u);
    // Not exact, because the value goes through the 0 to 1 form and back on its way to the
    // listener.
    EXPECT_NEAR (heard[0], 440.0f, 0.01f);
}
