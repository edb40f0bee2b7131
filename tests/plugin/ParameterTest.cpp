#include "TestHelpers.h"
#include "plugin/ParameterIDs.h"

namespace
{
using ParameterTest = ProcessorTest;

struct ExpectedParameter
{
    juce::Identifier id;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* label;
};
} // namespace

TEST_F (ParameterTest, EightParametersInOrderWithTheirRangesDefaultsAndLabels)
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
    };

    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 8);

    for (int index = 0; index < 8; ++index)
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
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), e.defaultValue);
        EXPECT_FLOAT_EQ (getParameter (e.id), e.defaultValue);
    }

    for (const auto& id : { ParameterIDs::gain, ParameterIDs::rate, ParameterIDs::stereoWidth, ParameterIDs::freqRangeMin })
        EXPECT_FLOAT_EQ (processor.apvts.getParameter (id.toString())->getNormalisableRange().interval, 0.01f);
}

TEST_F (ParameterTest, VoiceCountShowsTwiceItsValueAndReadsTypedCountsAsIs)
{
    auto* numVoices = processor.apvts.getParameter (ParameterIDs::numVoices.toString());

    for (const auto& [count, text] : { std::pair { 3, "6" }, std::pair { 50, "100" }, std::pair { 1, "2" } })
        EXPECT_EQ (numVoices->getText (numVoices->convertTo0to1 (static_cast<float> (count)), 0), text);

    EXPECT_FLOAT_EQ (numVoices->convertFrom0to1 (numVoices->getValueForText ("6")), 6.0f);
}
