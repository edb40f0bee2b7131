#include "TestHelpers.h"
#include "plugin/ParameterIDs.h"

namespace
{
using ProcessorStateTest = ProcessorTest;

const std::pair<juce::Identifier, float> nonDefaultValues[] = {
    { ParameterIDs::gain, 0.42f },
    { ParameterIDs::rate, 0.73f },
    { ParameterIDs::numVoices, 17.0f },
    { ParameterIDs::lockRange, 0.0f },
    { ParameterIDs::darkMode, 1.0f },
    { ParameterIDs::stereoWidth, 0.91f },
    { ParameterIDs::freqRangeMin, 333.33f },
    { ParameterIDs::freqRangeMax, 1717.17f },
};

juce::MemoryBlock stateWithRoot (const juce::String& rootName, float width)
{
    juce::XmlElement root (rootName);
    auto* param = root.createNewChildElement ("PARAM");
    param->setAttribute ("id", ParameterIDs::stereoWidth.toString());
    param->setAttribute ("value", width);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}
} // namespace

TEST_F (ProcessorStateTest, SavedStateRestoresEveryParameterInAFreshInstance)
{
    for (const auto& [id, value] : nonDefaultValues)
        setParameter (id, value);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    QuenvaleAudioProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    for (const auto& [id, value] : nonDefaultValues)
        EXPECT_FLOAT_EQ (restored.apvts.getRawParameterValue (id.toString())->load(), value) << id.toString();

    juce::MemoryBlock savedAgain;
    restored.getStateInformation (savedAgain);
    EXPECT_EQ (saved, savedAgain);
}

TEST_F (ProcessorStateTest, StateIsTheFrameworkWrapperAroundParametersXml)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    ASSERT_GT (saved.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (saved.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ (static_cast<size_t> (juce::ByteOrder::littleEndianInt (bytes + 4)), saved.getSize() - 9);
    EXPECT_EQ (bytes[saved.getSize() - 1], 0);

    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getNumChildElements(), 8);
    EXPECT_EQ (xml->getChildByAttribute ("id", "numVoices")->getDoubleAttribute ("value"), 3.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "freqRangeMax")->getDoubleAttribute ("value"), 1200.0);
}

TEST_F (ProcessorStateTest, RootNameIsMatchedWithoutRegardToCase)
{
    for (const auto* root : { "PARAMETERS", "parameters", "Parameters" })
    {
        setParameter (ParameterIDs::stereoWidth, 0.1f);
        const auto state = stateWithRoot (root, 0.7f);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_FLOAT_EQ (getParameter (ParameterIDs::stereoWidth), 0.7f) << root;
    }
}

TEST_F (ProcessorStateTest, UnrecognisedDataChangesNothing)
{
    for (const auto& [id, value] : nonDefaultValues)
        setParameter (id, value);

    juce::MemoryBlock good;
    processor.getStateInformation (good);
    const auto* goodBytes = static_cast<const char*> (good.getData());

    juce::MemoryBlock zeroCount (good);
    std::memset (static_cast<char*> (zeroCount.getData()) + 4, 0, 4);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "foreign root", stateWithRoot ("SOMETHINGELSE", 0.2f) },
        { "eight bytes", juce::MemoryBlock (goodBytes, 8) },
        { "truncated inside the XML", juce::MemoryBlock (goodBytes, good.getSize() / 2) },
        { "count of zero", zeroCount },
        { "plain text", juce::MemoryBlock ("hello world, no state here", 26) },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& [name, data] : cases)
    {
        processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));

        for (const auto& [id, value] : nonDefaultValues)
            EXPECT_FLOAT_EQ (getParameter (id), value) << name << ": " << id.toString();
    }
}

TEST_F (ProcessorStateTest, RestoredValuesReachTheEngineEvenWhenUnchanged)
{
    prepare();

    const auto sameWidth = stateWithRoot ("PARAMETERS", 0.5f);
    processor.setStateInformation (sameWidth.getData(), static_cast<int> (sameWidth.getSize()));
    render (1);
    EXPECT_FLOAT_EQ (processor.faderPairs.panWidth, 0.5f);

    const auto newWidth = stateWithRoot ("PARAMETERS", 0.7f);
    processor.setStateInformation (newWidth.getData(), static_cast<int> (newWidth.getSize()));
    render (1);
    EXPECT_FLOAT_EQ (processor.faderPairs.panWidth, 0.7f);
}

TEST_F (ProcessorStateTest, MissingParametersReturnToTheirDefaults)
{
    setParameter (ParameterIDs::rate, 0.9f);
    const auto state = stateWithRoot ("PARAMETERS", 0.3f);
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::rate), 0.0f);
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::stereoWidth), 0.3f);
}
