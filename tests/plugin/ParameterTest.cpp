/*
 * Pins down the plug-in's parameters from two sides. One test compares what a host sees, position
 * by position, with a table written out by hand; another checks the text shown and typed for the
 * voice count. The last renders one short block per entry of Parameters::all, each in its own
 * processor, and compares the samples with a reference render. That comparison needs equal seeds
 * and equal settings everywhere except in the parameter under test.
 */
#include "TestHelpers.h"
#include "engine/ScaleNotes.h"
#include "plugin/ParameterTable.h"

namespace
{
using ParameterTest = ProcessorTest;

struct ExpectedParameter
{
    // Compared with the processor in array order, so the position in the table is part of what is
    // tested. Ranges and defaults are in parameter units, not normalised.
    juce::Identifier id;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* label;
};
} // namespace

TEST_F (ParameterTest, TenParametersInOrderWithTheirRangesDefaultsAndLabels)
{
    const ExpectedParameter expected[] = {
        { ParameterIDs::gain, "Gain", 0.0f, 1.0f, 1.0f, "" },
        { ParameterIDs::rate, "Rate", 0.0f, 1.0f, 0.0f, "" },
        { ParameterIDs::numVoices, "Num Voices", 1.0f, 50.0f, 3.0f, "Num Voices" },
        { ParameterIDs::lockRange, "Lock", 0.0f, 1.0f, 1.0f, "Lock Frequency Range" },
        { ParameterIDs::darkMode, "Dark Mode", 0.0f, 1.0f, 0.0f, "Dark Mode" },
        { ParameterIDs::stereoWidth, "Stereo Width", 0.0f, 1.0f, 0.5f, "" },
        { ParameterIDs::freqRangeMin, "Frequency Range Min Value", 80.0f, 2000.0f, 120.0f, "" },
        { ParameterIDs::freqRangeMax, "Frequency Range Max Value", 80.0f, 2000.0f, 1200.0f, "" },
        { ParameterIDs::scale, "Scale", 0.0f, 10.0f, 0.0f, "" },
        { ParameterIDs::rootNote, "Root Note", 0.0f, 11.0f, 9.0f, "" },
    };

    const auto& parameters = processor.getParameters();
    // The loop below visits ten entries only, so an eleventh parameter would go unnoticed without
    // this check.
    ASSERT_EQ (parameters.size(), 10);

    for (int index = 0; index < 10; ++index)
    {
        const auto& e = expected[index];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), e.id.toString());
        EXPECT_EQ (parameter->getName (100), e.name);
        EXPECT_EQ (parameter->getLabel(), e.label);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().start, e.minimum);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().end, e.maximum);
        // The stored default is normalised to 0 to 1 and has to be converted back before it can be
        // compared with, say, 9 for the root note.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), e.defaultValue);
        EXPECT_FLOAT_EQ (getParameter (e.id), e.defaultValue);
    }

    for (const auto& id : { ParameterIDs::gain, ParameterIDs::rate, ParameterIDs::stereoWidth, ParameterIDs::freqRangeMin })
        EXPECT_FLOAT_EQ (processor.apvts.getParameter (id.toString())->getNormalisableRange().interval, 0.01f);
}

TEST_F (ParameterTest, VoiceCountShowsTwiceItsValueAndReadsTypedCountsAsIs)
{
    auto* numVoices = processor.apvts.getParameter (ParameterIDs::numVoices.toString());

    // A value of 3 is shown as 6, and the maximum of 50 as 100.
    for (const auto& [count, text] : { std::pair { 3, "6" }, std::pair { 50, "100" }, std::pair { 1, "2" } })
        EXPECT_EQ (numVoices->getText (numVoices->convertTo0to1 (static_cast<float> (count)), 0), text);

    // Reading text does not halve it: typing 6 sets the value 6, which would then be shown as 12.
    EXPECT_FLOAT_EQ (numVoices->convertFrom0to1 (numVoices->getValueForText ("6")), 6.0f);
}

// Each parameter away from its default, in a processor otherwise the same as a reference one: the
// sound must change exactly for the parameters whose row hands their value to the sound. All play
// in the harmonic series, where the root moves every note.
TEST_F (ParameterTest, ExactlyTheParametersThatReachTheSoundChangeIt)
{
    const auto awayFromDefault = [] (const ParameterDefinition& definition) {
        if (definition.type == ParameterDefinition::Type::toggle)
            return 1.0f - definition.defaultValue;

        // Over a third of the way up, where no parameter's default sits.
        const auto value = definition.minimum + 0.37f * (definition.maximum - definition.minimum);
        // Stepped parameters need a whole number: a range of 1 to 50 gives 19.13, which becomes
        // 19.
        return definition.type == ParameterDefinition::Type::continuous ? value : std::round (value);
    };

    const auto renderWith = [&] (const ParameterDefinition* changed) {
        QuenvaleAudioProcessor instance;
        // Every instance must draw the same random numbers, or two renders would differ whatever
        // the parameters.
        instance.faderPairs.random.setSeed (seed);

        const auto set = [&instance] (const juce::Identifier& id, float value) {
            auto* parameter = instance.apvts.getParameter (id.toString());
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        };

        // Set before the changed parameter, so that when the scale itself is under test its own
        // value replaces this one.
        set (ParameterIDs::scale, static_cast<float> (ScaleKind::harmonicSeries));

        if (changed != nullptr)
            set (changed->id, awayFromDefault (*changed));

        instance.prepareToPlay (48000.0, 4096);
        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
        return buffer;
    };

    const auto reference = renderWith (nullptr);

    for (const auto& definition : Parameters::all)
    {
        const auto output = renderWith (&definition);
        // Samples are compared for exact equality, so the smallest influence on either channel
        // counts as a change.
        auto same = true;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                same = same && output.getSample (channel, i) == reference.getSample (channel, i);

        // Works both ways: a row without reachSound must leave every sample identical, and a row
        // with it must alter at least one.
        EXPECT_EQ (same, definition.reachSound == nullptr) << definition.id.toString();
    }
}
