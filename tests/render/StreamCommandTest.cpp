// Runs the built quenvale-render with --output -, into sox as a user would and into pipes of the
// test's own that it reads, closes early or leaves full.
#include "RenderCommandTest.h"

#include <chrono>
#include <sys/ioctl.h>

namespace
{
class StreamCommandTest : public RenderCommandTest
{
protected:
    // Runs the script in bash with the renderer's path and the given arguments after it ("$@"); its
    // stdout, with sox's report on it, is the output.
    static CommandResult runScript (const char* script, const juce::StringArray& arguments)
    {
        juce::StringArray command { "/bin/bash", "-c", script, "bash" };
        command.addArray (arguments);
        return runCommand (command, false);
    }

    // A figure of `sox ... stat`, as in "Length (seconds):      3.000000"; NaN when missing.
    static double soxFigure (const juce::String& report, const juce::String& name)
    {
        for (const auto& line : juce::StringArray::fromLines (report))
            if (line.startsWith (name + ":") || line.startsWith (name + " "))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();

        return std::nan ("");
    }

    // Reads from the descriptor until it has the given number of bytes, the writer closes its end or
    // the time is up.
    static std::string readFrom (int descriptor, size_t numBytes, int timeoutMs)
    {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (bytes.size() < numBytes && std::chrono::steady_clock::now() < deadline)
        {
            pollfd readable { descriptor, POLLIN, 0 };

            if (poll (&readable, 1, 100) == 0)
                continue;

            char chunk[65536];
            const auto n = read (descriptor, chunk, juce::jmin (sizeof (chunk), numBytes - bytes.size()));

            if (n <= 0)
                break;

            bytes.append (chunk, static_cast<size_t> (n));
        }

        return bytes;
    }

    // A pipe whose read end the test keeps and whose write end becomes the renderer's stdout.
    struct Pipe
    {
        Pipe()
        {
            if (pipe2 (ends, O_CLOEXEC) != 0)
                ends[0] = ends[1] = -1;
        }

        ~Pipe()
        {
            closeReadEnd();
            closeWriteEnd();
        }

        void closeReadEnd() { closeEnd (0); }
        void closeWriteEnd() { closeEnd (1); }
        int readEnd() const { return ends[0]; }
        int writeEnd() const { return ends[1]; }

    private:
        void closeEnd (int index)
        {
            if (ends[index] >= 0)
                close (ends[index]);

            ends[index] = -1;
        }

        int ends[2] {};
    };

    // Starts an endless stream into a new pipe, with its stderr in a file of the test's folder.
    pid_t startStream (Pipe& stream, const juce::StringArray& moreArguments)
    {
        const auto errorsDescriptor = open (errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

        if (errorsDescriptor < 0)
            return -1;

        auto arguments = juce::StringArray { "--output", "-" };
        arguments.addArray (moreArguments);
        const auto pid = spawn (arguments, errorsDescriptor, stream.writeEnd());
        close (errorsDescriptor);

        // Only the renderer may hold the write end, or the test would never see the end of the stream.
        stream.closeWriteEnd();
        return pid;
    }

    static constexpr int bytesPerSecond = 48000 * 2 * 3; // at the default rate and bit depth
    static constexpr int wavHeaderSize = 44; // integer PCM

    const juce::File errors = folder.getChildFile ("errors.txt");
};
} // namespace

// With a length, the stream is the file the same options write, byte for byte, with its sizes in
// the header, and sox reads all of it without a warning.
TEST_F (StreamCommandTest, StreamIsTheFileAndSoxReadsItWhole)
{
    struct Case
    {
        const char* arguments;
        juce::int64 numFrames;
        int sampleRate;
    };

    const Case cases[] = {
        { "--length 3 --seed 4 --bits 16", 3 * 48000, 48000 },
        { "--length 2.5 --seed 9 --bits 32 --numVoices 20 --fade-in 0.5 --fade-out 0.5", 120000, 48000 },
        // Not a whole number of the renderer's blocks.
        { "--length 1.0001 --seed 2 --sample-rate 44100", 44104, 44100 },
    };

    const auto stream = folder.getChildFile ("stream.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        const auto file = render ("file.wav", c.arguments);
        auto arguments = juce::StringArray { errors.getFullPathName(), stream.getFullPathName(), QUENVALE_RENDER_COMMAND };
        arguments.addTokens (c.arguments, false);

        const auto result = runScript (R"(errors=$1 stream=$2; shift 2; set -o pipefail
            "$@" --output - 2> "$errors" | tee "$stream" | sox -t wav - -n stat 2>&1)",
                                       arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        EXPECT_TRUE (stream.hasIdenticalContentTo (file)) << "stdout carries the WAV and nothing else";
        EXPECT_FALSE (result.output.contains ("WARN")) << result.output;
        EXPECT_EQ (soxFigure (result.output, "Samples read"), 2.0 * static_cast<double> (c.numFrames)) << result.output;
        EXPECT_NEAR (soxFigure (result.output, "Length (seconds)"), static_cast<double> (c.numFrames) / c.sampleRate, 1.0e-6) << result.output;

        const auto audio = readAll (file);
        const auto left = audio.getRMSLevel (0, 0, audio.getNumSamples());
        const auto right = audio.getRMSLevel (1, 0, audio.getNumSamples());
        const auto rms = std::sqrt ((left * left + right * right) / 2.0f);
        EXPECT_GT (rms, notSilentRms);
        EXPECT_NEAR (soxFigure (result.output, "RMS     amplitude"), rms, 1.0e-5) << result.output;

        // The summary goes where the audio does not.
        const auto summary = errors.loadFileAsString();
        EXPECT_TRUE (summary.startsWith ("Streamed to standard output: ")) << summary;
        EXPECT_TRUE (summary.contains (", seed ")) << summary;
        EXPECT_EQ (juce::StringArray::fromLines (summary.trimEnd()).size(), 1) << summary;
    }
}

// sox stops reading once it has its two seconds; the renderer must notice at its next write and end
// with one line.
TEST_F (StreamCommandTest, EndlessStreamEndsWhenSoxHasEnough)
{
    for (const auto* bits : { "16", "24", "32" })
    {
        SCOPED_TRACE (bits);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto result = runScript (R"(errors=$1; shift
            "$@" --output - --endless --fade-in 1 2> "$errors" | sox -t wav - -n trim 0 2 stat 2>&1
            echo "renderer exit ${PIPESTATUS[0]}")",
                                       { errors.getFullPathName(), QUENVALE_RENDER_COMMAND, "--bits", bits, "--numVoices", "20" });
        std::cout << "2 s of an endless " << bits << "-bit stream into sox: "
                  << juce::String (juce::Time::getMillisecondCounterHiRes() - started, 0) << " ms" << std::endl;

        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_FALSE (result.output.contains ("WARN")) << result.output;
        EXPECT_EQ (soxFigure (result.output, "Length (seconds)"), 2.0) << result.output;
        EXPECT_GT (soxFigure (result.output, "RMS     amplitude"), notSilentRms) << result.output;
        EXPECT_TRUE (result.output.contains ("renderer exit 141")) << result.output;
        EXPECT_EQ (errors.loadFileAsString(), "quenvale-render: stopped: the stream's reader has closed it\n");
    }
}

// A reader that goes away, before reading anything or in the middle: the renderer stops at its next
// write, with status 128 + SIGPIPE and one line, however long its render was to be.
TEST_F (StreamCommandTest, ClosingTheReaderStopsTheRenderAtOnce)
{
    struct Case
    {
        const char* arguments;
        size_t bytesToRead;
    };

    const Case cases[] = {
        { "--endless", 0 },
        { "--endless --numVoices 50", 10 * bytesPerSecond },
        { "--length 3600 --bits 16", 100000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        Pipe stream;
        const auto pid = startStream (stream, juce::StringArray::fromTokens (c.arguments, false));
        ASSERT_GT (pid, 0);

        ASSERT_EQ (readFrom (stream.readEnd(), c.bytesToRead, 30000).size(), c.bytesToRead);
        const auto closed = juce::Time::getMillisecondCounterHiRes();
        stream.closeReadEnd();

        const auto status = waitForExit (pid, 10000);
        std::cout << c.arguments << ": exited " << juce::String (juce::Time::getMillisecondCounterHiRes() - closed, 1)
                  << " ms after the reader closed" << std::endl;

        ASSERT_TRUE (WIFEXITED (status)) << "killed, not ended by itself: " << status;
        EXPECT_EQ (WEXITSTATUS (status), 128 + SIGPIPE);
        EXPECT_EQ (errors.loadFileAsString(), "quenvale-render: stopped: the stream's reader has closed it\n");
    }
}

// Ctrl-C or SIGTERM end an endless stream with one line and 128 plus the signal, also while it waits
// on a full pipe whose reader does not read; what the reader got is a WAV that sox reads to its end.
TEST_F (StreamCommandTest, StopSignalEndsAnEndlessStream)
{
    struct Case
    {
        int signal;
        bool readerReads;
    };

    const Case cases[] = { { SIGTERM, true }, { SIGINT, true }, { SIGTERM, false } };
    const auto received = folder.getChildFile ("received.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.signal) + (c.readerReads ? ", reading" : ", not reading"));
        Pipe stream;
        const auto pid = startStream (stream, { "--endless", "--numVoices", "10" });
        ASSERT_GT (pid, 0);

        auto bytes = readFrom (stream.readEnd(), c.readerReads ? bytesPerSecond : 0, 30000);

        // Not reading: wait until the pipe is full (it holds 64 KiB; the renderer fills it in
        // milliseconds once it has started), so the renderer waits to write.
        for (int waited = 0, queued = 0; ! c.readerReads && queued < 32768 && waited < 30000; waited += 10)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            ioctl (stream.readEnd(), FIONREAD, &queued);
        }

        if (! c.readerReads)
            std::this_thread::sleep_for (std::chrono::milliseconds (200));

        kill (pid, c.signal);
        const auto status = waitForExit (pid, 10000);
        bytes += readFrom (stream.readEnd(), std::string::npos, 10000);

        ASSERT_TRUE (WIFEXITED (status)) << "killed, not ended by itself: " << status;
        EXPECT_EQ (WEXITSTATUS (status), 128 + c.signal);
        EXPECT_EQ (errors.loadFileAsString(), "quenvale-render: interrupted\n");

        ASSERT_GE (bytes.size(), static_cast<size_t> (wavHeaderSize));
        EXPECT_EQ (bytes.substr (0, 4), "RIFF");
        EXPECT_EQ (bytes.substr (4, 4), std::string (4, '\xff')) << "no length: the stream was to be endless";

        ASSERT_TRUE (received.replaceWithData (bytes.data(), bytes.size()));
        const auto report = runCommand ({ "sox", received.getFullPathName(), "-n", "stat" }, true);
        const auto wholeFrames = static_cast<double> ((bytes.size() - wavHeaderSize) / 6);
        EXPECT_EQ (soxFigure (report.output, "Samples read"), 2.0 * wholeFrames) << report.output;

        if (c.readerReads)
        {
            EXPECT_GT (soxFigure (report.output, "RMS     amplitude"), notSilentRms) << report.output;
        }
    }
}

// Audio is not written onto a terminal: one line, as for a bad argument, and nothing else.
TEST_F (StreamCommandTest, RefusesToWriteOntoATerminal)
{
    const auto [terminal, terminalSide] = openTerminal();
    ASSERT_GE (terminalSide, 0);

    const auto errorsDescriptor = open (errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE (errorsDescriptor, 0);
    const auto pid = spawn ({ "--output", "-", "--length", "1" }, errorsDescriptor, terminalSide);
    close (errorsDescriptor);
    close (terminalSide);
    ASSERT_GT (pid, 0);

    const auto status = waitForExit (pid, 30000);
    const auto shown = readFrom (terminal, 65536, 500);
    close (terminal);

    ASSERT_TRUE (WIFEXITED (status)) << status;
    EXPECT_EQ (WEXITSTATUS (status), 2);
    EXPECT_TRUE (errors.loadFileAsString().startsWith ("quenvale-render: --output - writes audio to standard output, which is a terminal"))
        << errors.loadFileAsString();
    EXPECT_EQ (shown, "") << "nothing on the terminal";
}
