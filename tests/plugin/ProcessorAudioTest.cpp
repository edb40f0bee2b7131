/*
 * Checks what leaves the processor against what its engine produced. Many tests render a single
 * sample and divide it by the engine's last output, which exposes the gain stage on its own, from
 * its start value to the shape of its ramps. Others cover bus layouts, the input being dropped and
 * the mono mix, and the last plays extreme settings for a long time. Gain tests that expect a ramp
 * first prepare and settle, because a gain set before preparation applies at once.
 */
#include "TestHelpers.h"
#include "plugin/ParameterIDs.h"

namespace
{
class ProcessorAudioTest : public ProcessorTest
{
protected:
    // Renders one sample and returns the gain the processor applied to the engine's output.
    float renderOneAndMeasureGain()
    {
        // One sample only: the engine keeps just its latest output, so in a longer block the two
        // values would belong to different samples.
        const auto buffer = render (1);
        const auto engineSample = processor.faderPairs.lastOutput.left;
        // Guards the division below against a silent engine. It is an EXPECT because an ASSERT
        // can't be used in a function that returns a value.
        EXPECT_GT (std::abs (engineSample), 1.0e-30f);
        return buffer.getSample (0, 0) / engineSample;
    }

    // The default is over 0.4 seconds at 48000 Hz, longer than the 4800 samples of a gain ramp.
    void settle (int numSamples = 20000) { render (numSamples); }
};

// A disabled input stands for no input bus at all, as the plug-in formats have.
juce::AudioProcessor::BusesLayout makeLayout (juce::AudioChannelSet input, juce::AudioChannelSet output)
{
    juce::AudioProcessor::BusesLayout layout;

    if (! input.isDisabled())
        layout.inputBuses.add (input);

    layout.outputBuses.add (output);
    return layout;
}

// Creates the processor the way the given wrapper does, which tells it what it is loaded as.
std::unique_ptr<QuenvaleAudioProcessor> createProcessorAs (juce::AudioProcessor::WrapperType type)
{
    // The type has to be set before construction, because the base class takes it over in its
    // constructor. It is put back right after, so processors made later aren't mistaken for the
    // same wrapper.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<QuenvaleAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    return processor;
}
} // namespace

TEST_F (ProcessorAudioTest, DefaultGainAppliesFromTheFirstSample)
{
    prepare();
    // The gain parameter is at 1 here, so 0.3 is the factor the processor applies at full gain; a
    // parameter of 0.5 gives 0.15.
    EXPECT_NEAR (renderOneAndMeasureGain(), 0.3f, 1.0e-6f);
}

TEST_F (ProcessorAudioTest, GainChangeRampsLinearlyOverATenthOfASecond)
{
    prepare (48000.0);
    settle();
    setParameter (ParameterIDs::gain, 0.5f);

    std::vector<float> gains;
    // Each call advances the ramp by one sample, so gains[i] is the gain after i + 1 steps. The
    // ramp also has to carry on across 4802 separate blocks.
    for (int i = 0; i < 4802; ++i)
        gains.push_back (renderOneAndMeasureGain());

    // Linear steps of 0.15 / 4800, give or take the float rounding that piles up along the ramp.
    const auto step = 0.15f / 4800.0f;
    EXPECT_NEAR (gains[0], 0.3f - step, 1.0e-6f);
    // After 2400 of 4800 steps half of the 0.15 is gone: 0.3 - 0.075 = 0.225.
    EXPECT_NEAR (gains[2399], 0.225f, 1.0e-4f);
    // One step before the end the gain is still about 3.1e-5 above its target, well clear of the
    // 1e-6 margin, so a ramp that is a sample short fails here.
    EXPECT_GT (gains[4798], 0.15f + 1.0e-6f) << "not there one sample early";
    EXPECT_NEAR (gains[4799], 0.15f, 1.0e-6f);
    EXPECT_NEAR (gains[4801], 0.15f, 1.0e-6f);
}

TEST_F (ProcessorAudioTest, GainToZeroRampsToSilence)
{
    prepare (48000.0);
    settle();
    setParameter (ParameterIDs::gain, 0.0f);

    render (4799);
    // After 4799 samples one step is left, so the next sample has to be the first silent one.
    EXPECT_GT (processor.smoothedGain.getCurrentValue(), 0.0f);
    const auto last = render (1);
    // Exactly zero: the ramp has to land on its target, not close to it.
    EXPECT_EQ (last.getSample (0, 0), 0.0f);
    EXPECT_EQ (last.getSample (1, 0), 0.0f);
}

TEST_F (ProcessorAudioTest, GainSetBeforePreparationOrRampCutByPreparationAppliesAtOnce)
{
    setParameter (ParameterIDs::gain, 0.5f);
    prepare();
    EXPECT_NEAR (renderOneAndMeasureGain(), 0.15f, 1.0e-6f);

    settle (100);
    setParameter (ParameterIDs::gain, 1.0f);
    render (100); // mid-ramp
    // Preparing again drops the rest of the ramp. Had it gone on or started over, the gain would
    // still lie between 0.15 and 0.3 after the next 100 samples.
    prepare (44100.0);
    settle (100);
    EXPECT_NEAR (renderOneAndMeasureGain(), 0.3f, 1.0e-6f);
}

TEST_F (ProcessorAudioTest, InputIsDiscardedAndEachChannelCarriesItsSide)
{
    prepare();
    settle();

    juce::AudioBuffer<float> buffer (2, 1);
    // Full-scale input with opposite signs, so any trace of it would pull the two outputs away
    // from the engine's values.
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, -1.0f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    const auto engineSample = processor.faderPairs.lastOutput;
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.3f * engineSample.left);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 0), 0.3f * engineSample.right);
    EXPECT_TRUE (midi.isEmpty());
}

TEST_F (ProcessorAudioTest, MonoBusReceivesTheAverageOfBothSides)
{
    ASSERT_TRUE (processor.setBusesLayout (makeLayout (juce::AudioChannelSet::disabled(), juce::AudioChannelSet::mono())));
    // Full width sets the two sides apart, so taking just one of them wouldn't pass for the
    // average.
    setParameter (ParameterIDs::stereoWidth, 1.0f);
    prepare();
    settle();

    for (int i = 0; i < 100; ++i)
    {
        const auto buffer = render (1, 1);
        const auto engineSample = processor.faderPairs.lastOutput;
        ASSERT_FLOAT_EQ (buffer.getSample (0, 0), 0.3f * 0.5f * (engineSample.left + engineSample.right));
    }
}

// The standalone app's processor starts a timer, which needs the framework running.
class ProcessorBusesTest : public JuceTest
{
};

TEST_F (ProcessorBusesTest, OnlyTheStandaloneAppDeclaresAnInput)
{
    using Processor = juce::AudioProcessor;

    // The number is the count of input channels expected. A processor created with no wrapper type
    // is treated like a plug-in and has no input.
    const std::pair<Processor::WrapperType, int> cases[] = {
        { Processor::wrapperType_Standalone, 2 },
        { Processor::wrapperType_VST3, 0 },
        { Processor::wrapperType_LV2, 0 },
        { Processor::wrapperType_Undefined, 0 },
    };

    for (const auto& [type, inputChannels] : cases)
    {
        const auto processor = createProcessorAs (type);
        const auto name = Processor::getWrapperTypeDescription (type);
        // `true` asks for the input buses and `false` for the output buses.
        EXPECT_EQ (processor->getBusCount (true), inputChannels > 0 ? 1 : 0) << name;
        EXPECT_EQ (processor->getTotalNumInputChannels(), inputChannels) << name;
        EXPECT_EQ (processor->getBusCount (false), 1) << name;
        EXPECT_EQ (processor->getTotalNumOutputChannels(), 2) << name;
    }
}

TEST_F (ProcessorAudioTest, AcceptsMonoOrStereoOutWithNoInputOrAMatchingOne)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set input, output;
        bool accepted;
    };

    // The rule behind the table: the output is mono or stereo, and an input, if there is one, has
    // the same layout. A disabled output is refused even when there is no input.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::disabled(), Set::stereo(), true },
        { Set::disabled(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (makeLayout (c.input, c.output)), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
}

TEST_F (ProcessorAudioTest, NewInstancePlaysWhatItsParametersShow)
{
    // The width parameter reads 0.5, so the engine must not be left at its own mono default.
    EXPECT_EQ (processor.faderPairs.panWidth, 0.5f);
    // Read before any preparation, so the defaults must already have reached the engine during
    // construction.
    EXPECT_EQ (processor.faderPairs.minFrequency, 120.0f);
    EXPECT_EQ (processor.faderPairs.maxFrequency, 1200.0f);
    EXPECT_EQ (processor.faderPairs.faderRate, 0.0f);

    prepare();
    const auto buffer = render (4800);

    // With a width of zero left in the engine both channels would match and this would stay at
    // zero.
    float largestSideDifference = 0.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        largestSideDifference = std::max (largestSideDifference, std::abs (buffer.getSample (0, i) - buffer.getSample (1, i)));

    EXPECT_GT (largestSideDifference, 1.0e-4f) << "the stereo image is there from the first block";
}

TEST_F (ProcessorAudioTest, LongRendersWithExtremeSettingsStayFiniteAndInRange)
{
    struct Case
    {
        float voices, rate, width, low, high, gain;
    };

    // In order: most voices over the full range, one voice with the range reversed, most voices on
    // one pitch at a tiny gain, and a middling count at zero gain.
    const Case cases[] = {
        { 50.0f, 1.0f, 1.0f, 80.0f, 2000.0f, 1.0f },
        { 1.0f, 0.0f, 0.0f, 2000.0f, 80.0f, 1.0f },
        { 50.0f, 0.0f, 1.0f, 2000.0f, 2000.0f, 0.01f },
        { 25.0f, 0.5f, 0.3f, 80.0f, 80.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        QuenvaleAudioProcessor instance;
        instance.faderPairs.random.setSeed (99);

        for (const auto& [id, value] : { std::pair { ParameterIDs::numVoices, c.voices }, std::pair { ParameterIDs::rate, c.rate },
                                         std::pair { ParameterIDs::stereoWidth, c.width }, std::pair { ParameterIDs::freqRangeMin, c.low },
                                         std::pair { ParameterIDs::freqRangeMax, c.high }, std::pair { ParameterIDs::gain, c.gain } })
        {
            auto* parameter = instance.apvts.getParameter (id.toString());
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        instance.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        float peak = 0.0f;

        // 48000 * 20 / 512 is 1875 blocks, 20 seconds of sound.
        for (int block = 0; block < 48000 * 20 / 512; ++block)
        {
            instance.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                {
                    const auto sample = buffer.getSample (channel, i);
                    ASSERT_FALSE (isBadSample (sample)) << "block " << block;
                    peak = std::max (peak, std::abs (sample));
                }
        }

        EXPECT_LT (peak, 1.0f) << c.voices << " voices";
        // This value lives on from block to block, so it is checked in the engine as well as
        // through the samples.
        EXPECT_TRUE (std::isfinite (instance.faderPairs.smoothedVoiceCount));
    }
}
