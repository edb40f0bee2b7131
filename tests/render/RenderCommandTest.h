#pragma once

// The fixture of the tests that run the built quenvale-render as a user would, without a shell, and
// read what it wrote.
#include "tests/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <unistd.h>

// The drone is quiet (a few voices under the default master gain sit near -45 dBFS RMS), but far
// above this.
inline constexpr float notSilentRms = 1.0e-4f;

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
        return runCommand (command, readStdErr);
    }

    static CommandResult runCommand (const juce::StringArray& command, bool readStdErr)
    {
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

    // Starts the renderer with its stderr on the given descriptor and its stdout on the other one
    // (discarded when -1), for tests that signal it, read its stream or give it a terminal. The
    // process id, or -1.
    static pid_t spawn (const juce::StringArray& arguments, int stderrDescriptor, int stdoutDescriptor = -1)
    {
        std::vector<std::string> strings { QUENVALE_RENDER_COMMAND };

        for (const auto& argument : arguments)
            strings.push_back (argument.toStdString());

        std::vector<char*> argv;

        for (auto& string : strings)
            argv.push_back (string.data());

        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, stderrDescriptor, STDERR_FILENO);

        if (stdoutDescriptor >= 0)
            posix_spawn_file_actions_adddup2 (&actions, stdoutDescriptor, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

        pid_t pid = -1;
        const auto error = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        return error == 0 ? pid : -1;
    }

    // A pseudo-terminal: the test's side, and the side a program gets as its terminal (-1 for both
    // when none can be had).
    static std::pair<int, int> openTerminal()
    {
        const auto terminal = posix_openpt (O_RDWR | O_NOCTTY);

        if (terminal < 0 || fcntl (terminal, F_SETFD, FD_CLOEXEC) != 0 || grantpt (terminal) != 0 || unlockpt (terminal) != 0)
            return { -1, -1 };

        return { terminal, open (ptsname (terminal), O_RDWR | O_NOCTTY | O_CLOEXEC) };
    }

    // The wait status once the process has ended; a process still running after the timeout is
    // killed, which the status then shows.
    static int waitForExit (pid_t pid, int timeoutMs)
    {
        int status = 0;

        for (int waited = 0; waitpid (pid, &status, WNOHANG) == 0; waited += 10)
        {
            if (waited >= timeoutMs)
            {
                kill (pid, SIGKILL);
                waitpid (pid, &status, 0);
                break;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        return status;
    }

    // Everything but the given file in the test's folder.
    juce::Array<juce::File> othersThan (const juce::File& file) const
    {
        auto others = folder.findChildFiles (juce::File::findFilesAndDirectories, true);
        others.removeFirstMatchingValue (file);
        return others;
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
