#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// A program the checks start as a terminal would: every signal at its default, standard output
// and error appended to a log file, and a home folder of the check's choosing. It dies with the
// check, and is stopped when this object goes, so no test leaves one behind.
class AppProcess
{
public:
    AppProcess (const juce::File& program, const juce::StringArray& arguments, const juce::File& home, const juce::File& log);
    ~AppProcess();

    bool isRunning();
    int getProcessId() const noexcept { return processId; }

    void sendSignal (int signal);

    // Waits up to that long for the program to exit; its exit status, or nothing if it still runs
    // (or was ended by a signal, given as 128 + the signal).
    std::optional<int> waitForExit (int timeoutMilliseconds);

    // SIGTERM, then SIGKILL if it is still there after 10 s.
    void stop();

    // Clock ticks of CPU time (user and system) the program has used so far.
    juce::int64 getCpuTicks() const;

    // Each thread of a process: its id, state, what it waits on in the kernel, and its name.
    static juce::String describeThreads (int processId);

private:
    int processId = -1;
    std::optional<int> exitStatus;

    JUCE_DECLARE_NON_COPYABLE (AppProcess)
};
