/*
 * Saves and restores the processor's state and checks what survives. A state is an XML text of
 * parameters, plus a custom tuning if one is loaded, inside JUCE's binary wrapper. The tests build
 * such blocks in three ways: by saving, from an XML tree, or from raw text that need not be well
 * formed. They then restore them into a used or a fresh processor. Damaged data must leave
 * everything as it was, while a readable state sets each parameter it lacks to its default and
 * refuses a bad tuning without losing the rest.
 */
#include "TestHelpers.h"
#include "plugin/ParameterIDs.h"

namespace
{
using ProcessorStateTest = ProcessorTest;

// Every value differs from its parameter's default, so one that was not saved or restored, or was
// wrongly reset, is noticed.
const std::pair<juce::Identifier, float> nonDefaultValues[] = {
    { ParameterIDs::gain, 0.42f },
    { ParameterIDs::rate, 0.73f },
    { ParameterIDs::numVoices, 17.0f },
    { ParameterIDs::lockRange, 0.0f },
    { ParameterIDs::darkMode, 1.0f },
    { ParameterIDs::stereoWidth, 0.91f },
    { ParameterIDs::freqRangeMin, 333.33f },
    { ParameterIDs::freqRangeMax, 1717.17f },
    { ParameterIDs::scale, 10.0f },
    { ParameterIDs::rootNote, 2.0f },
};

// Comments, Windows line endings and the characters XML escapes, as tuning files have them.
const char* const savedScaleText = "! quarter & half.scl\r\n"
                                   "!\r\n"
                                   "Quarter tones <24> & \"half\" sharps\r\n"
                                   " 3\r\n"
                                   "!\r\n"
                                   " 150.0 quarter\r\n"
                                   " 7/4\r\n"
                                   " 2/1\r\n";
// An empty map over all 128 notes, with note 69 tuned to 432 Hz.
const char* const savedMappingText = "! 432.kbm\n0\n0\n127\n60\n69\n432.0\n0\n";

juce::MemoryBlock wrapXml (const juce::String& xmlText)
{
    // For well-formed XML only: parsing anything else gives a null pointer, which is dereferenced
    // here. Broken text has to go through wrapText.
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

// The framework's wrapper around any text, well-formed XML or not.
juce::MemoryBlock wrapText (const std::string& text)
{
    juce::MemoryOutputStream out;
    // Written in little-endian order, this number becomes the four characters VC2! at the start of
    // the block.
    out.writeInt (0x21324356);
    // The length leaves out the closing zero byte, so a block is always nine bytes longer than its
    // text.
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock loadFixture (const char* name)
{
    juce::MemoryBlock block;
    // A fixture that cannot be read fails the test by name, but the test goes on with whatever the
    // block holds.
    EXPECT_TRUE (juce::File (QUENVALE_TEST_FIXTURES_DIR).getChildFile (name).loadFileAsData (block)) << name;
    return block;
}

void restore (QuenvaleAudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

// Builds a state that names the stereo width and no other parameter, under a root of the caller's
// choice. That suits tests of the root's name as well as tests of what happens to absent
// parameters.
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

    // A new instance starts from the defaults, so every matching value below must have come out of
    // the saved block.
    QuenvaleAudioProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    for (const auto& [id, value] : nonDefaultValues)
        EXPECT_FLOAT_EQ (restored.apvts.getRawParameterValue (id.toString())->load(), value) << id.toString();

    juce::MemoryBlock savedAgain;
    restored.getStateInformation (savedAgain);
    // Saving again must give the same bytes, which also covers anything in the state that the loop
    // does not compare.
    EXPECT_EQ (saved, savedAgain);
}

TEST_F (ProcessorStateTest, StateIsTheFrameworkWrapperAroundParametersXml)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // Four characters, a four-byte length and a closing zero make nine bytes, so anything longer
    // has some text.
    ASSERT_GT (saved.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (saved.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ (static_cast<size_t> (juce::ByteOrder::littleEndianInt (bytes + 4)), saved.getSize() - 9);
    EXPECT_EQ (bytes[saved.getSize() - 1], 0);

    // Reads from behind the header up to the closing zero byte checked above.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    // Parameters are the only children while no custom tuning is loaded.
    EXPECT_EQ (xml->getNumChildElements(), static_cast<int> (Parameters::count));
    EXPECT_EQ (xml->getChildByAttribute ("id", "numVoices")->getDoubleAttribute ("value"), 3.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "freqRangeMax")->getDoubleAttribute ("value"), 1200.0);
}

TEST_F (ProcessorStateTest, RootNameIsMatchedWithoutRegardToCase)
{
    for (const auto* root : { "PARAMETERS", "parameters", "Parameters" })
    {
        // Put back before each spelling; otherwise the 0.7 left by the previous pass would hide a
        // root that was not recognised.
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
    // The damaged blocks below are cut from this valid state or are altered copies of it, so each
    // differs from a loadable one in a single respect.
    const auto* goodBytes = static_cast<const char*> (good.getData());

    juce::MemoryBlock zeroCount (good);
    // Bytes 4 to 7 hold the length of the text; the text itself stays complete behind it.
    std::memset (static_cast<char*> (zeroCount.getData()) + 4, 0, 4);

    // A lead byte whose continuation bytes are missing, inside an attribute: not UTF-8.
    juce::MemoryBlock malformedText (good);
    std::memset (static_cast<char*> (malformedText.getData()) + 60, 0xc6, 40);

    juce::MemoryBlock zeroInsideText (good);
    // Byte 40 lies 32 bytes into the text, so the text appears to end early although the length
    // says otherwise.
    static_cast<char*> (zeroInsideText.getData())[40] = 0;

    // Each entry breaks one layer: the root's name, the wrapper, the encoding or the XML. The
    // bytes c0 a6 would decode to 0x26, an ampersand, which UTF-8 allows only as a single byte; ed
    // a0 80 would decode to the surrogate D800.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "foreign root", stateWithRoot ("SOMETHINGELSE", 0.2f) },
        { "eight bytes", juce::MemoryBlock (goodBytes, 8) },
        { "truncated inside the XML", juce::MemoryBlock (goodBytes, good.getSize() / 2) },
        { "count of zero", zeroCount },
        { "malformed UTF-8", malformedText },
        { "zero byte inside the text", zeroInsideText },
        { "instruction inside an element", wrapText ("<?xml version=\"1.0\"?><PARAMETERS><? x?>text</PARAMETERS>") },
        { "character reference beyond Unicode", wrapText ("<PARAMETERS>&#x4e8999999></PARAMETERS>") },
        { "decimal reference beyond Unicode", wrapText ("<PARAMETERS>&#999999999999;</PARAMETERS>") },
        { "character reference without its semicolon", wrapText ("<PARAMETERS>&#x41") },
        { "character reference without digits", wrapText ("<PARAMETERS>&#;</PARAMETERS>") },
        { "entity that is no XML entity", wrapText ("<PARAMETERS>&<A>&#x8;</PARAMETERS>") },
        { "an ampersand in a longer form than UTF-8's", wrapText ("<PARAMETERS>\xc0\xa6<A>&#x5;</PARAMETERS>") },
        { "a surrogate in UTF-8", wrapText ("<PARAMETERS>\xed\xa0\x80</PARAMETERS>") },
        { "plain text", juce::MemoryBlock ("hello world, no state here", 26) },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& [name, data] : cases)
    {
        processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));

        // All parameters are checked after each case, because a half-read state could reset those
        // it had not reached. The same processor is used throughout, so a change would also fail
        // the cases that follow.
        for (const auto& [id, value] : nonDefaultValues)
            EXPECT_FLOAT_EQ (getParameter (id), value) << name << ": " << id.toString();
    }
}

TEST_F (ProcessorStateTest, RestoredValuesReachTheEngineEvenWhenUnchanged)
{
    prepare();

    // 0.5 is the default, so restoring it changes no parameter and the engine must still hold that
    // width after the block.
    const auto sameWidth = stateWithRoot ("PARAMETERS", 0.5f);
    processor.setStateInformation (sameWidth.getData(), static_cast<int> (sameWidth.getSize()));
    render (1);
    EXPECT_FLOAT_EQ (processor.faderPairs.panWidth, 0.5f);

    const auto newWidth = stateWithRoot ("PARAMETERS", 0.7f);
    processor.setStateInformation (newWidth.getData(), static_cast<int> (newWidth.getSize()));
    render (1);
    EXPECT_FLOAT_EQ (processor.faderPairs.panWidth, 0.7f);
}

TEST_F (ProcessorStateTest, WellFormedReferencesAreRead)
{
    // The references stand for the digits 0 and 6, so the value reads 0.65. The extra attribute
    // brings in the five entities that XML defines by name.
    restore (processor, wrapText ("<PARAMETERS><PARAM id=\"stereoWidth\" value=\"&#x30;.&#54;5\" note=\"&amp;&lt;&gt;&quot;&apos;\"/></PARAMETERS>"));
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::stereoWidth), 0.65f);
}

TEST_F (ProcessorStateTest, MissingParametersReturnToTheirDefaults)
{
    // Moved away from 0 first, so that finding 0 afterwards proves a reset.
    setParameter (ParameterIDs::rate, 0.9f);
    const auto state = stateWithRoot ("PARAMETERS", 0.3f);
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::rate), 0.0f);
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::stereoWidth), 0.3f);
}

TEST_F (ProcessorStateTest, StatesSavedByTheFirstReleaseStillLoad)
{
    // The scale and a tuning are in use beforehand, so Free and the absence of a tuning have to be
    // the work of the restore.
    setParameter (ParameterIDs::scale, 2.0f);
    ASSERT_TRUE (processor.loadCustomTuning (savedScaleText, {}).isEmpty());
    restore (processor, loadFixture ("state-0.1.0-custom.bin"));
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::scale), 0.0f) << "Free";
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::rootNote), 9.0f) << "A";
    EXPECT_FALSE (processor.hasCustomTuning());

    const std::pair<juce::Identifier, float> expected[] = {
        { ParameterIDs::gain, 0.8f },
        { ParameterIDs::rate, 0.25f },
        { ParameterIDs::numVoices, 12.0f },
        { ParameterIDs::lockRange, 0.0f },
        { ParameterIDs::darkMode, 1.0f },
        { ParameterIDs::stereoWidth, 0.9f },
        { ParameterIDs::freqRangeMin, 200.0f },
        { ParameterIDs::freqRangeMax, 900.0f },
    };

    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (getParameter (id), value) << id.toString();

    // Loaded over the first fixture's values: 12 voices must go back to 3, and 900 Hz to 1200 Hz.
    restore (processor, loadFixture ("state-0.1.0-default.bin"));
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::numVoices), 3.0f);
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::freqRangeMax), 1200.0f);
}

TEST_F (ProcessorStateTest, RandomStatesSaveLoadAndSaveAgainByteForByte)
{
    // The fixed seed makes a failing round come up again at the same number.
    juce::Random random (31);

    for (int round = 0; round < 200; ++round)
    {
        QuenvaleAudioProcessor original;

        // Values are drawn in normalised form, so each parameter can land anywhere in its range,
        // including on values that are awkward to write as decimal text.
        for (auto* parameter : original.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());

        juce::MemoryBlock saved, savedAgain;
        original.getStateInformation (saved);

        QuenvaleAudioProcessor restored;
        restore (restored, saved);
        restored.getStateInformation (savedAgain);

        // Stops at the first difference and prints the saved text, so the values that caused it
        // can be read.
        ASSERT_EQ (saved, savedAgain) << "round " << round << ": " << saved.toString();
    }
}

TEST_F (ProcessorStateTest, ValuesOutsideTheRangesAreClampedAndNonNumbersIgnored)
{
    // The rate and the maximum get values other than their defaults of 0 and 1200, so that an
    // ignored entry can be told from one that was reset. The width starts low so that the jump to
    // its maximum is visible.
    setParameter (ParameterIDs::rate, 0.4f);
    setParameter (ParameterIDs::freqRangeMax, 777.0f);
    setParameter (ParameterIDs::stereoWidth, 0.2f);

    // Numbers outside a range go to its nearer end, infinities included: -5 becomes 0, 9999
    // becomes 50 and 1e30 becomes 2000. Entries that are not numbers leave the present value
    // alone, and loose text between the elements must not get in the way.
    restore (processor, wrapXml (R"(<PARAMETERS>
        <PARAM id="gain" value="-5"/>
        <PARAM id="rate" value="nan"/>
        <PARAM id="numVoices" value="9999"/>
        <PARAM id="lockRange" value="7"/>
        <PARAM id="darkMode" value="-inf"/>
        <PARAM id="stereoWidth" value="inf"/>
        <PARAM id="freqRangeMin" value="1e30"/>
        <PARAM id="freqRangeMax" value="banana"/>
        some text that has no place here
    </PARAMETERS>)"));

    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::gain), 0.0f);
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::numVoices), 50.0f);
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::freqRangeMin), 2000.0f);
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::stereoWidth), 1.0f);
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::rate), 0.4f) << "NaN is ignored";
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::freqRangeMax), 777.0f) << "not a number: ignored";

    // Covers the remaining parameters too, such as the toggles that were given 7 and minus
    // infinity: each must be finite and inside its own range.
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto value = getParameter (ranged->getParameterID());
        EXPECT_TRUE (std::isfinite (value)) << ranged->getParameterID();
        EXPECT_GE (value, ranged->getNormalisableRange().start) << ranged->getParameterID();
        EXPECT_LE (value, ranged->getNormalisableRange().end) << ranged->getParameterID();
    }

    prepare();
    // The range is now upside down, with a minimum of 2000 Hz above a maximum of 777 Hz, and the
    // sound must still hold no bad sample in either channel.
    for (int block = 0; block < 50; ++block)
    {
        const auto buffer = render (512);
        for (int i = 0; i < 512; ++i)
            ASSERT_FALSE (isBadSample (buffer.getSample (0, i)) || isBadSample (buffer.getSample (1, i)));
    }
}

TEST_F (ProcessorStateTest, ASavedTuningComesBackAsItWasAndPlaysTheSame)
{
    setParameter (ParameterIDs::scale, 10.0f);
    ASSERT_TRUE (processor.loadCustomTuning (savedScaleText, savedMappingText).isEmpty());

    juce::MemoryBlock saved, savedAgain;
    processor.getStateInformation (saved);

    QuenvaleAudioProcessor restored;
    // Both processors must draw the same random numbers for their samples to be comparable.
    restored.faderPairs.random.setSeed (seed);
    restore (restored, saved);

    // Both texts must return character for character, Windows line endings, quotes and angle
    // brackets included, and not as a tidied or rewritten tuning.
    EXPECT_EQ (restored.getCustomTuningScaleText(), savedScaleText);
    EXPECT_EQ (restored.getCustomTuningMappingText(), savedMappingText);
    // The description is the first line of the scale text that is not a comment.
    EXPECT_EQ (restored.getCustomTuningDescription(), "Quarter tones <24> & \"half\" sharps");
    restored.getStateInformation (savedAgain);
    EXPECT_EQ (saved, savedAgain);

    prepare();
    restored.prepareToPlay (48000.0, 512);
    const auto original = render (4096);
    juce::AudioBuffer<float> copy (2, 4096);
    juce::MidiBuffer midi;
    restored.processBlock (copy, midi);

    // Exact equality is possible because seed, parameters and tuning all agree; a tuning restored
    // even slightly differently would shift the pitches and show up in the samples.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (copy.getSample (channel, i), original.getSample (channel, i)) << "sample " << i;
}

// Loaded or restored, a text that is not a tuning is refused in one line and the tuning in use stays.
TEST_F (ProcessorStateTest, TextThatIsNoTuningIsRefusedAndTheTuningKept)
{
    // In the last two cases the scale is a valid one. The overlong text is padded inside a
    // comment, so only its size can be the reason for refusal, and in the other only the mapping
    // can be.
    const struct
    {
        const char* name;
        std::string scaleText, mappingText;
    } cases[] = {
        { "prose", "Dear diary,\nno tuning today.\n", "" },
        { "no degrees", "Empty\n0\n", "" },
        { "a degree at 0", "Unison\n2\n0.0\n2/1\n", "" },
        { "a degree below 0", "Down\n1\n-3/2\n", "" },
        { "thousands of degrees", "Dense\n5000\n" + std::string (5000, '1') + "\n", "" },
        { "over 64 KiB", "Long\n1\n2/1\n!" + std::string (70000, 'x') + "\n", "" },
        { "a mapping that is not one", "Fine\n1\n2/1\n", "0\n0\n200\n" },
    };

    // A valid tuning is in use before each attempt, and it is the one that must remain.
    ASSERT_TRUE (processor.loadCustomTuning (savedScaleText, {}).isEmpty());
    juce::MemoryBlock good;
    processor.getStateInformation (good);

    for (const auto& c : cases)
    {
        // Loading reports its result as text: empty for success, as in the check above, and
        // otherwise the reason, which must fit on one line.
        const auto refusal = processor.loadCustomTuning (c.scaleText, c.mappingText);
        EXPECT_TRUE (refusal.isNotEmpty() && ! refusal.containsAnyOf ("\r\n")) << c.name << ": " << refusal;
        EXPECT_EQ (processor.getCustomTuningScaleText(), savedScaleText) << c.name;

        // Parsed anew for each case, so changes made for one do not carry over. Only the tuning's
        // texts and the width are replaced, which leaves the rest of the state valid.
        auto xml = juce::AudioProcessor::getXmlFromBinary (good.getData(), static_cast<int> (good.getSize()));
        auto* tuning = xml->getChildByName ("CUSTOM_TUNING");
        ASSERT_NE (tuning, nullptr);
        tuning->setAttribute ("scala", juce::String (c.scaleText));
        tuning->setAttribute ("keyboardMapping", juce::String (c.mappingText));
        // Gives the parameters something of their own to restore, so that refusing the tuning can
        // be told apart from refusing the whole state.
        xml->getChildByAttribute ("id", ParameterIDs::stereoWidth.toString())->setAttribute ("value", 0.25);

        restore (processor, wrapXml (xml->toString()));
        EXPECT_EQ (processor.getCustomTuningScaleText(), savedScaleText) << c.name << ", restored";
        EXPECT_FLOAT_EQ (getParameter (ParameterIDs::stereoWidth), 0.25f) << c.name << ": the parameters restore all the same";
    }
}
