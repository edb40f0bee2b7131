// Runs the built quenvale-render into files as a user would, and reads what it wrote.
#include "RenderCommandTest.h"

// Each test starts the renderer as a separate process through the fixture's helpers, then judges
// its exit code, the text it printed, the files left in the folder and the samples read back.
// Where two renders are compared, a fixed seed keeps the drone the same, so a difference comes
// from the option being tested. The tests that expect an old file to survive first put known text
// under the target name, then make the command fail or stop it, and look for that text with
// nothing beside it. Where a signal is sent, the process is spawned to run alongside the test,
// watched until it shows it is rendering, signalled, and then waited for.
TEST_F (RenderCommandTest, SameSeedRepeatsBitForBitAndOtherSeedsDiffer)
{
    const auto first = render ("first.wav", "--length 2 --bits 32 --numVoices 10 --seed 7");
    const auto again = render ("again.wav", "--length 2 --bits 32 --numVoices 10 --seed 7");
    const auto otherSeed = render ("other.wav", "--length 2 --bits 32 --numVoices 10 --seed 8");
    const auto unseeded1 = render ("unseeded1.wav", "--length 2 --bits 32 --numVoices 10");
    const auto unseeded2 = render ("unseeded2.wav", "--length 2 --bits 32 --numVoices 10");

    // Two empty files would also count as identical, so the size is checked first.
    EXPECT_GT (first.getSize(), 0);
    // This compares whole files, not just samples, so nothing in the header may vary from run to
    // run either.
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

    // The frame count is length times rate in whole frames: 0.1001 s at 22050 Hz is 2207.205, so
    // 2207. That last case also leaves out --bits and so pins the default depth of 24.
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
        // Must stop here on failure, since the reader is dereferenced below.
        ASSERT_NE (reader, nullptr);

        EXPECT_EQ (reader->sampleRate, c.sampleRate);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, c.bitsPerSample);
        // Only 32-bit files hold floating-point samples; 16 and 24 bits are integers.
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
    // Exactly zero over both channels, not merely quiet: anything added after the gain, however
    // small, would fail here.
    EXPECT_EQ (silent.getMagnitude (0, silent.getNumSamples()), 0.0f);

    const auto narrow = readAll (render ("narrow.wav", "--length 0.5 --bits 32 --numVoices 20 --stereoWidth 0 --seed 1"));
    const auto wide = readAll (render ("wide.wav", "--length 0.5 --bits 32 --numVoices 20 --stereoWidth 1 --seed 1"));

    // Subtracting right from left in channel 0 leaves only what differs between them: 0.3 and 0.3
    // give 0, while 0.3 and 0.1 give 0.2. The 32-bit files keep small differences from being
    // rounded away.
    juce::AudioBuffer<float> narrowSide (narrow);
    narrowSide.addFrom (0, 0, narrow, 1, 0, narrow.getNumSamples(), -1.0f);
    juce::AudioBuffer<float> wideSide (wide);
    wideSide.addFrom (0, 0, wide, 1, 0, wide.getNumSamples(), -1.0f);

    // Silence would also have no difference between its channels, so the narrow render must be
    // shown to sound.
    EXPECT_GT (narrow.getRMSLevel (0, 0, narrow.getNumSamples()), notSilentRms);
    EXPECT_EQ (narrowSide.getMagnitude (0, 0, narrow.getNumSamples()), 0.0f) << "no width: left and right are the same";
    // Measured against the left channel's own level, so the limit of a tenth holds however loud
    // the drone is.
    EXPECT_GT (wideSide.getRMSLevel (0, 0, wide.getNumSamples()), 0.1f * wide.getRMSLevel (0, 0, wide.getNumSamples()));
}

// Same seed: the scale changes the sound, and a tuning given plays the custom scale unless told otherwise.
TEST_F (RenderCommandTest, ScaleRootAndTuningReachTheSound)
{
    const auto tuning = folder.getChildFile ("just.scl");
    // A Scala file: a description, the number of notes, then each note as a ratio, the last being
    // the interval at which the scale repeats.
    ASSERT_TRUE (tuning.replaceWithText ("Just thirds\n2\n5/4\n2/1\n"));

    // Takes a list rather than one string because a scale name such as "Minor Pentatonic" has a
    // space in it and must arrive as one argument.
    const auto renderWith = [&] (const char* name, juce::StringArray arguments) {
        const auto file = folder.getChildFile (name);
        arguments.addArray ({ "--length", "0.2", "--bits", "32", "--seed", "4", "--output", file.getFullPathName() });
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda that
        // returns a buffer cannot do.
        EXPECT_EQ (run (arguments).exitCode, 0) << name;
        return readAll (file);
    };

    // Compares the left channel exactly, without a tolerance: one seed and equal settings must
    // give equal samples.
    const auto same = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) {
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (0, i) != b.getSample (0, i))
                return false;
        return a.getNumSamples() == b.getNumSamples();
    };

    const auto free = renderWith ("free.wav", {});
    const auto pentatonic = renderWith ("pentatonic.wav", { "--scale", "Minor Pentatonic", "--rootNote", "D" });
    // The custom scale with no tuning loaded is the baseline. If the file given to --scala were
    // ignored, the implied render would match this one.
    const auto equal = renderWith ("equal.wav", { "--scale", "Custom" });
    const auto implied = renderWith ("implied.wav", { "--scala", tuning.getFullPathName() });
    const auto named = renderWith ("named.wav", { "--scala", tuning.getFullPathName(), "--scale", "Custom" });
    const auto inMajor = renderWith ("major.wav", { "--scala", tuning.getFullPathName(), "--scale", "Major" });

    EXPECT_GT (pentatonic.getRMSLevel (0, 0, pentatonic.getNumSamples()), notSilentRms);
    EXPECT_FALSE (same (free, pentatonic));
    EXPECT_FALSE (same (equal, implied)) << "the tuning plays, not equal temperament";
    EXPECT_TRUE (same (implied, named));
    EXPECT_FALSE (same (implied, inMajor)) << "a scale given wins over the implied one";
}

TEST_F (RenderCommandTest, FadesStartAndEndInSilence)
{
    const auto audio = readAll (render ("fades.wav", "--length 2 --bits 32 --fade-in 0.5 --fade-out 0.5 --seed 3"));
    // The sample offsets below rest on this length, 2 s at the default 48 kHz.
    ASSERT_EQ (audio.getNumSamples(), 96000);

    // 2400 samples are 50 ms, a tenth of each half-second fade, where a linear fade has reached at
    // most 0.1 of full level, so the limit of 0.2 leaves room. The window at 48000 starts at 1 s,
    // clear of both fades, which cover 0 to 0.5 s and 1.5 to 2 s.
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
    // Serves three ends: a tuning file that does not parse, a plain file standing where a folder
    // is needed, and the one entry that must remain after each case.
    const auto aFile = folder.getChildFile ("a-file");
    ASSERT_TRUE (aFile.replaceWithText ("not a folder"));

    // Each case has a single fault, so none can pass by failing for another reason. The last three
    // have valid options and fail on the output path alone: its folder is missing, its folder is a
    // file, or it is itself a folder.
    const juce::StringArray cases[] = {
        { "--output", target, "--bogus", "1" },
        { "--output", target, "--gain", "1.5" },
        { "--output", target, "--numVoices", "many" },
        { "--output", target, "--length", "0" },
        { "--output", target, "--bits", "20" },
        { "--output", target, "--seed" },
        { "--output", target, "--scale", "Minor Pentatonics" },
        { "--output", target, "--scala", aFile.getFullPathName() },
        { "--output", target, "--scala", folder.getChildFile ("missing.scl").getFullPathName() },
        { "--output", folder.getChildFile ("missing-folder/out.wav").getFullPathName(), "--length", "1" },
        { "--output", aFile.getChildFile ("out.wav").getFullPathName(), "--length", "1" },
        { "--output", folder.getFullPathName(), "--length", "1" },
    };

    for (const auto& arguments : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        // The second argument asks for what was written to stderr, where the complaint belongs.
        const auto result = run (arguments, true);

        EXPECT_NE (result.exitCode, 0);
        // Trimmed before counting, so the newline that ends the message cannot pass for a second
        // line.
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trimEnd()).size(), 1) << result.output;
        EXPECT_TRUE (result.output.startsWith ("quenvale-render: ")) << result.output;

        // Nothing under the target name, no temporary file left over: only the file made above.
        const auto left = folder.findChildFiles (juce::File::findFilesAndDirectories, true);
        // The search covers subfolders and counts folders too, so creating the missing output
        // folder would also fail.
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

TEST_F (RenderCommandTest, PeakPutsTheHighestSampleAtTheAskedLevel)
{
    struct Case
    {
        const char* arguments;
        float peakDecibels;
        float tolerance; // linear: the format's step
    };

    // The levels are relative to full scale: -20 dB is 0.1 and -1 dB about 0.891. At 0 dB the
    // target is 1.0, but the highest 24-bit value lies one step below it, so the tolerance of a
    // whole step is needed.
    const Case cases[] = {
        { "--bits 32 --peak -1", -1.0f, 1.0e-6f },
        { "--bits 24 --peak -0.1 --fade-in 0.2", -0.1f, 1.0f / (1 << 23) },
        { "--bits 16 --peak -20 --numVoices 50", -20.0f, 1.0f / (1 << 15) },
        { "--bits 24 --peak 0", 0.0f, 1.0f / (1 << 23) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        const auto file = render ("peak.wav", juce::String ("--length 1 --seed 5 ") + c.arguments);
        const auto audio = readAll (file);

        // Both passes of the render must give the same drone, or the peak lands elsewhere.
        const auto peak = juce::jmax (audio.getMagnitude (0, 0, audio.getNumSamples()), audio.getMagnitude (1, 0, audio.getNumSamples()));
        EXPECT_NEAR (peak, juce::Decibels::decibelsToGain (c.peakDecibels), c.tolerance);
    }

    // The same drone as without --peak, only louder.
    const auto plain = readAll (render ("plain.wav", "--length 1 --seed 5 --bits 32"));
    const auto scaled = readAll (render ("scaled.wav", "--length 1 --seed 5 --bits 32 --peak -1"));
    // The factor comes from the left channel's peak but is checked below on the right channel, so
    // a separate gain for each channel, or one that changes over time, would fail.
    const auto gain = scaled.getMagnitude (0, 0, scaled.getNumSamples()) / plain.getMagnitude (0, 0, plain.getNumSamples());
    EXPECT_GT (gain, 10.0f) << "the default level is far below -1 dBFS";

    // A step of 97 samples spreads about 500 checks over the whole second.
    for (int i = 0; i < plain.getNumSamples(); i += 97)
        ASSERT_NEAR (scaled.getSample (1, i), plain.getSample (1, i) * gain, 1.0e-5f) << "sample " << i;
}

TEST_F (RenderCommandTest, SummaryReportsTheFilesPeakAndRms)
{
    const auto file = folder.getChildFile ("levels.wav");
    const auto result = run ({ "--output", file.getFullPathName(), "--length", "1", "--bits", "32", "--numVoices", "20", "--seed", "2" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto audio = readAll (file);
    const auto peak = juce::jmax (audio.getMagnitude (0, 0, audio.getNumSamples()), audio.getMagnitude (1, 0, audio.getNumSamples()));
    const auto left = audio.getRMSLevel (0, 0, audio.getNumSamples());
    const auto right = audio.getRMSLevel (1, 0, audio.getNumSamples());
    // Power is averaged over the channels, not their RMS values: 0.3 and 0.1 give the root of
    // (0.09 + 0.01) / 2, about 0.224, not 0.2.
    const auto rms = std::sqrt ((left * left + right * right) / 2.0f);

    // Cuts the number out of the summary: ", peak -21.4 dBFS" gives -21.4. Text that is missing or
    // not numeric gives 1000, far from any real level, because getDoubleValue would turn it into
    // 0, which looks like a valid reading.
    const auto reported = [&result] (const char* name) {
        const auto text = result.output.fromFirstOccurrenceOf (juce::String (", ") + name + " ", false, false).upToFirstOccurrenceOf (" dBFS", false, false);
        return text.containsOnly ("-.0123456789") && text.isNotEmpty() ? text.getDoubleValue() : 1000.0;
    };

    // Printed to a tenth of a decibel.
    EXPECT_NEAR (reported ("peak"), juce::Decibels::gainToDecibels (peak), 0.051) << result.output;
    EXPECT_NEAR (reported ("RMS"), juce::Decibels::gainToDecibels (rms), 0.051) << result.output;
    EXPECT_LT (reported ("RMS"), reported ("peak")) << result.output;
    EXPECT_TRUE (result.output.endsWith ("\n")) << result.output;
}

TEST_F (RenderCommandTest, ProgressOnlyOnATerminal)
{
    const auto file = folder.getChildFile ("progress.wav").getFullPathName();

    // Into a pipe, as in a log: nothing on stderr.
    const auto logged = run ({ "--output", file, "--length", "10", "--numVoices", "50", "--bits", "16" }, true);
    EXPECT_EQ (logged.exitCode, 0);
    EXPECT_EQ (logged.output, "");

    const auto [terminal, terminalSide] = openTerminal();
    ASSERT_GE (terminalSide, 0);

    // Long enough that no machine finishes before the first redraw; stopped once the line shows, so
    // the test takes no longer than that.
    const auto pid = spawn ({ "--output", file, "--length", "3600", "--numVoices", "50", "--bits", "16" }, terminalSide);
    // The child has its own copy. While this one stayed open, the terminal would not count as
    // closed when the renderer exits, and the loop below would run to its time limit.
    close (terminalSide);
    ASSERT_GT (pid, 0);

    // Read as it comes; the read fails once the renderer has closed the terminal.
    std::string shown;
    bool stopped = false;

    // At most 600 rounds of up to 100 ms each; a round counts in full even if data arrives sooner.
    for (int waited = 0; waited < 60000; waited += 100)
    {
        pollfd readable { terminal, POLLIN, 0 };

        // Only a timeout goes round again. A hang-up also makes poll return, and the read then
        // fails and ends the loop.
        if (poll (&readable, 1, 100) == 0)
            continue;

        char bytes[256];
        const auto n = read (terminal, bytes, sizeof (bytes));

        if (n <= 0)
            break;

        shown.append (bytes, static_cast<size_t> (n));

        // The whole text so far is searched, since a read can split the word. The signal goes out
        // once, and reading continues afterwards to catch the cleared line and the closing
        // message.
        if (! stopped && shown.find (" left") != std::string::npos)
            stopped = kill (pid, SIGINT) == 0;
    }

    close (terminal);
    const auto status = waitForExit (pid, 30000);
    ASSERT_TRUE (stopped) << "no progress line within a minute: " << shown;
    // 128 plus the signal number is the shell's convention, 130 for SIGINT. WIFEXITED demands that
    // the renderer handled the signal and exited by itself.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 128 + SIGINT) << status;

    const auto message = shown.find ("quenvale-render: interrupted");
    ASSERT_NE (message, std::string::npos) << shown;
    const auto progress = shown.substr (0, message);

    EXPECT_NE (progress.find ("% "), std::string::npos) << progress;
    EXPECT_NE (progress.find (" elapsed, "), std::string::npos) << progress;
    EXPECT_NE (progress.find ("x real time, "), std::string::npos) << progress;
    EXPECT_EQ (progress.find ('\n'), std::string::npos) << "one line, redrawn in place: " << progress;
    // The carriage return goes to the start of the line and the escape sequence erases to its end,
    // so no remains of the progress show behind the message.
    EXPECT_TRUE (juce::String (progress).endsWith ("\r\033[K")) << "the line is cleared before the message: " << progress;
}

TEST_F (RenderCommandTest, SignalStopsTheRenderAndKeepsTheOldFile)
{
    struct Case
    {
        int signal;
        const char* moreArguments;
    };

    // The second is stopped while it measures its level, before anything is written.
    const Case cases[] = { { SIGINT, "" }, { SIGTERM, "--peak -1" } };

    const auto target = folder.getChildFile ("keep.wav");
    // Kept outside the test's folder, where othersThan would take it for the renderer's temporary
    // file and end the wait for the render at once.
    const auto errors = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenvale-render-errors", ".txt");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.signal);
        ASSERT_TRUE (target.replaceWithText ("an earlier render"));

        const auto errorsDescriptor = open (errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE (errorsDescriptor, 0);

        auto arguments = juce::StringArray { "--output", target.getFullPathName(), "--length", "600", "--numVoices", "50", "--bits", "16" };
        arguments.addTokens (c.moreArguments, false);
        // The first case adds nothing, and an empty string left in the list would reach the
        // renderer as an argument of its own.
        arguments.removeEmptyStrings();

        const auto pid = spawn (arguments, errorsDescriptor);
        close (errorsDescriptor);
        ASSERT_GT (pid, 0);

        // Its temporary file shows that it is rendering.
        for (int waited = 0; othersThan (target).isEmpty() && waited < 30000; waited += 10)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        ASSERT_FALSE (othersThan (target).isEmpty()) << "the render never started";
        // Sent only once rendering has begun: right after the spawn, a signal could end the
        // process by its default action before any handler is in place.
        kill (pid, c.signal);
        const auto status = waitForExit (pid, 30000);

        ASSERT_TRUE (WIFEXITED (status)) << "ended by a signal, not by itself: " << status;
        EXPECT_EQ (WEXITSTATUS (status), 128 + c.signal);

        const auto message = errors.loadFileAsString();
        EXPECT_TRUE (message.startsWith ("quenvale-render: interrupted")) << message;
        EXPECT_TRUE (message.endsWith ("\n")) << message;
        EXPECT_EQ (target.loadFileAsString(), "an earlier render");
        // The message, and with it the [0], is evaluated only when the check fails, so when there
        // is an entry to name.
        EXPECT_TRUE (othersThan (target).isEmpty()) << "temporary file left: " << othersThan (target)[0].getFullPathName();
    }

    errors.deleteFile();
}

// Ten seconds of stereo at 48 kHz take 2.88 MB at 24 bits and 1.92 MB at 16, far over the limit
// set below, so both renders must hit it partway through the file.
TEST_F (RenderCommandTest, WriteFailureNamesTheCauseAndKeepsTheOldFile)
{
    const auto target = folder.getChildFile ("keep.wav");

    // The first fails as it writes, the second after measuring its level.
    for (const auto* moreArguments : { "--bits 24", "--bits 16 --peak -3" })
    {
        SCOPED_TRACE (moreArguments);
        ASSERT_TRUE (target.replaceWithText ("an earlier render"));

        // A 64 KiB file-size limit (in 512-byte blocks) for the renderer only; no privileges needed.
        juce::StringArray command { "/bin/sh", "-c", "ulimit -f 128 && exec \"$@\"", "sh", QUENVALE_RENDER_COMMAND,
                                    "--output", target.getFullPathName(), "--length", "10" };
        command.addTokens (moreArguments, false);

        // The shell sets the limit and is then replaced by the renderer, so the exit code is the
        // renderer's own. The word after the script fills $0, and "$@" passes the rest on unsplit,
        // even a path with spaces.
        const auto result = runCommand (command, true);

        // Writing past the limit raises SIGXFSZ, which by default ends a process. An exit code of
        // 1 with the system's text for the error shows that the renderer survived to report the
        // failed write.
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_TRUE (result.output.startsWith ("quenvale-render: cannot write \"" + target.getFullPathName() + "\": File too large"))
            << result.output;
        EXPECT_TRUE (result.output.endsWith ("\n")) << result.output;
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trimEnd()).size(), 1) << result.output;
        EXPECT_EQ (target.loadFileAsString(), "an earlier render");
        EXPECT_TRUE (othersThan (target).isEmpty());
    }
}
