// Runs the built quenvale-render as a user would, without a shell, and reads what it wrote.
#include "tests/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// The drone is quiet (a few voices under the default master gain sit near -45 dBFS RMS), but far
// above this.
constexpr float notSilentRms = 1.0e-4f;

struct CommandResult
{
    int exitCode = -1;
    juce::String output; // stdout or stderr, as asked
};

class RenderCommandTest : public JuceTest
{
protected:
    RenderCommandTest() { folder.createDirectory(); }
    ~RenderCommandTest() override { folder.deleteRecursively(); }

    static CommandResult run (const juce::StringArray& arguments, bool readStdErr = false)
    {
        juce::StringArray command { QUENVALE_RENDER_COMMAND };
        command.addArray (arguments);

        juce::ChildProcess process;
        CommandResult result;

        if (! process.start (command, readStdErr ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut))
            return result;

        result.output = process.readAllProcessOutput();

        if (process.waitForProcessToFinish (60000))
            result.exitCode = static_cast<int> (process.getExitCode());

        return result;
    }

    // Renders into the test's folder and returns the file, after checking that the command succeeded.
    juce::File render (const juce::String& name, const juce::String& arguments)
    {
        const auto file = folder.getChildFile (name);
        auto allArguments = juce::StringArray::fromTokens (arguments, false);
        allArguments.add ("--output");
        allArguments.add (file.getFullPathName());

        const auto result = run (allArguments);
        EXPECT_EQ (result.exitCode, 0) << arguments;
        EXPECT_TRUE (result.output.startsWith ("Wrote " + file.getFullPathName())) << result.output;
        return file;
    }

    static std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    }

    static juce::AudioBuffer<float> readAll (const juce::File& file)
    {
        auto reader = openWav (file);
        juce::AudioBuffer<float> buffer;

        if (reader == nullptr)
        {
            ADD_FAILURE() << "not a readable WAV file: " << file.getFullPathName();
            return buffer;
        }

        buffer.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenvale-render-test", "");
};
} // namespace

TEST_F (RenderCommandTest, SameSeedRepeatsBitForBitAndOtherSeedsDiffer)
{
    const auto first = render ("first.wav", "--length 2 --bits 32 --numVoices 10 --seed 7");
    const auto again = render ("again.wav", "--length 2 --bits 32 --numVoices 10 --seed 7");
    const auto otherSeed = render ("other.wav", "--length 2 --bits 32 --numVoices 10 --seed 8");
    const auto unseeded1 = render ("unseeded1.wav", "--length 2 --bits 32 --numVoices 10");
    const auto unseeded2 = render ("unseeded2.wav", "--length 2 --bits 32 --numVoices 10");

    EXPECT_GT (first.getSize(), 0);
    EXPECT_TRUE (first.hasIdenticalContentTo (again));
    EXPECT_FALSE (first.hasIdenticalContentTo (otherSeed));
    EXPECT_FALSE (unseeded1.hasIdenticalContentTo (unseeded2));
}

TEST_F (RenderCommandTest, HeaderHoldsRateChannelsBitDepthAndLength)
{
    struct Case
    {
        const char* arguments;
        double sampleRate;
        unsigned int bitsPerSample;
        juce::int64 numFrames;
    };

    const Case cases[] = {
        { "--length 1 --sample-rate 48000 --bits 16", 48000.0, 16, 48000 },
        { "--length 0.5 --sample-rate 44100 --bits 24", 44100.0, 24, 22050 },
        { "--length 0.25 --sample-rate 96000 --bits 32", 96000.0, 32, 24000 },
        // Not a whole number of the renderer's blocks.
        { "--length 0.1001 --sample-rate 22050", 22050.0, 24, 2207 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        const auto file = render ("header.wav", c.arguments);
        auto reader = openWav (file);
        ASSERT_NE (reader, nullptr);

        EXPECT_EQ (reader->sampleRate, c.sampleRate);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, c.bitsPerSample);
        EXPECT_EQ (reader->usesFloatingPointData, c.bitsPerSample == 32);
        EXPECT_EQ (reader->lengthInSamples, c.numFrames);

        const auto audio = readAll (file);
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_GT (audio.getRMSLevel (channel, 0, audio.getNumSamples()), notSilentRms) << "channel " << channel;
            EXPECT_LE (audio.getMagnitude (channel, 0, audio.getNumSamples()), 1.0f) << "channel " << channel;
        }
    }
}

TEST_F (RenderCommandTest, ParametersReachTheSound)
{
    const auto silent = readAll (render ("silent.wav", "--length 0.5 --gain 0 --seed 1"));
    EXPECT_EQ (silent.getMagnitude (0, silent.getNumSamples()), 0.0f);

    const auto narrow = readAll (render ("narrow.wav", "--length 0.5 --bits 32 --numVoices 20 --stereoWidth 0 --seed 1"));
    const auto wide = readAll (render ("wide.wav", "--length 0.5 --bits 32 --numVoices 20 --stereoWidth 1 --seed 1"));

    juce::AudioBuffer<float> narrowSide (narrow);
    narrowSide.addFrom (0, 0, narrow, 1, 0, narrow.getNumSamples(), -1.0f);
    juce::AudioBuffer<float> wideSide (wide);
    wideSide.addFrom (0, 0, wide, 1, 0, wide.getNumSamples(), -1.0f);

    EXPECT_GT (narrow.getRMSLevel (0, 0, narrow.getNumSamples()), notSilentRms);
    EXPECT_EQ (narrowSide.getMagnitude (0, 0, narrow.getNumSamples()), 0.0f) << "no width: left and right are the same";
    EXPECT_GT (wideSide.getRMSLevel (0, 0, wide.getNumSamples()), 0.1f * wide.getRMSLevel (0, 0, wide.getNumSamples()));
}

TEST_F (RenderCommandTest, FadesStartAndEndInSilence)
{
    const auto audio = readAll (render ("fades.wav", "--length 2 --bits 32 --fade-in 0.5 --fade-out 0.5 --seed 3"));
    ASSERT_EQ (audio.getNumSamples(), 96000);

    const auto rms = [&audio] (int start) { return audio.getRMSLevel (0, start, 2400); };
    const auto middle = rms (48000);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (audio.getSample (channel, 0), 0.0f);
        EXPECT_EQ (audio.getSample (channel, audio.getNumSamples() - 1), 0.0f);
    }

    EXPECT_GT (middle, notSilentRms);
    EXPECT_LT (rms (0), 0.2f * middle);
    EXPECT_LT (rms (96000 - 2400), 0.2f * middle);
}

TEST_F (RenderCommandTest, HelpListsTheParametersAndSucceeds)
{
    const auto result = run ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains ("--numVoices")) << result.output;
    EXPECT_TRUE (result.output.contains ("--seed")) << result.output;
}

TEST_F (RenderCommandTest, BadArgumentsExitWithOneLineAndWriteNothing)
{
    const auto target = folder.getChildFile ("out.wav").getFullPathName();
    const auto aFile = folder.getChildFile ("a-file");
    ASSERT_TRUE (aFile.replaceWithText ("not a folder"));

    const juce::StringArray cases[] = {
        { "--output", target, "--bogus", "1" },
        { "--output", target, "--gain", "1.5" },
        { "--output", target, "--numVoices", "many" },
        { "--output", target, "--length", "0" },
        { "--output", target, "--bits", "20" },
        { "--output", target, "--seed" },
        { "--output", folder.getChildFile ("missing-folder/out.wav").getFullPathName(), "--length", "1" },
        { "--output", aFile.getChildFile ("out.wav").getFullPathName(), "--length", "1" },
        { "--output", folder.getFullPathName(), "--length", "1" },
    };

    for (const auto& arguments : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto result = run (arguments, true);

        EXPECT_NE (result.exitCode, 0);
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trimEnd()).size(), 1) << result.output;
        EXPECT_TRUE (result.output.startsWith ("quenvale-render: ")) << result.output;

        // Nothing under the target name, no temporary file left over: only the file made above.
        const auto left = folder.findChildFiles (juce::File::findFilesAndDirectories, true);
        ASSERT_EQ (left.size(), 1);
        EXPECT_EQ (left[0], aFile);
    }
}

TEST_F (RenderCommandTest, FailedRenderKeepsTheOldFile)
{
    const auto target = folder.getChildFile ("keep.wav");
    ASSERT_TRUE (target.replaceWithText ("an earlier render"));

    const auto result = run ({ "--output", target.getFullPathName(), "--stereoWidth", "2" }, true);

    EXPECT_NE (result.exitCode, 0);
    EXPECT_EQ (target.loadFileAsString(), "an earlier render");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
