#pragma once

#include <juce_core/juce_core.h>

// What a running process costs over a stretch of time, read from /proc: its CPU time and its main
// thread's (a JUCE app's message thread, which draws the window), in percent of one core, and its
// resident memory at the end.
class ProcessCost
{
public:
    static juce::Result measure (int pid, double seconds, juce::String& summary);

private:
    // Clock ticks (user + system) used so far by the process or thread whose stat file that is.
    static long long readCpuTicks (const juce::File& statFile);
    static long long readResidentKiB (int pid);
};
