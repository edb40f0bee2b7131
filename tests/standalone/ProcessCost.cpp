/*
 * Samples a process's counters under /proc twice, a sleep apart, and turns the differences into
 * percentages of one core. measure() drives it: it reads the tick counts of the process and its
 * main thread, blocks for the whole stretch, reads them again and takes the resident memory last.
 * Both readers answer -1 when they find no value, which measure() turns into a failure.
 */
#include "ProcessCost.h"

#include <unistd.h>

juce::Result ProcessCost::measure (int pid, double seconds, juce::String& summary)
{
    const auto process = juce::File ("/proc/" + juce::String (pid));
    const auto processStat = process.getChildFile ("stat");
    // The main thread's task id equals the process id.
    const auto mainThreadStat = process.getChildFile ("task/" + juce::String (pid) + "/stat");

    const auto processBefore = readCpuTicks (processStat);
    const auto mainThreadBefore = readCpuTicks (mainThreadStat);
    juce::Thread::sleep (juce::roundToInt (seconds * 1000.0));
    const auto processAfter = readCpuTicks (processStat);
    const auto mainThreadAfter = readCpuTicks (mainThreadStat);
    const auto residentKiB = readResidentKiB (pid);

    // The check comes before summary is written, so a failed measurement leaves the caller's text
    // as it was.
    if (processBefore < 0 || mainThreadBefore < 0 || processAfter < 0 || mainThreadAfter < 0 || residentKiB < 0)
        return juce::Result::fail ("process " + juce::String (pid) + " was not there for the whole " + juce::String (seconds) + " s");

    // At 100 ticks a second, 50 ticks over 2 s make 25 %.
    const auto percentOfCore = [seconds] (long long ticks) { return 100.0 * static_cast<double> (ticks) / static_cast<double> (sysconf (_SC_CLK_TCK)) / seconds; };
    summary = "process " + juce::String (percentOfCore (processAfter - processBefore), 1) + " % of a core, message thread "
              + juce::String (percentOfCore (mainThreadAfter - mainThreadBefore), 1) + " %, RSS " + juce::String (juce::roundToInt (static_cast<double> (residentKiB) / 1024.0)) + " MiB";
    return juce::Result::ok();
}

long long ProcessCost::readCpuTicks (const juce::File& statFile)
{
    // The command name in parentheses may hold spaces; the fields after it are fixed: utime and
    // stime are the 12th and 13th.
    const auto stat = statFile.loadFileAsString();
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (") ", false, false), " ", "");

    // A missing file loads as an empty string and ends here too.
    if (fields.size() < 13)
        return -1;

    return fields[11].getLargeIntValue() + fields[12].getLargeIntValue();
}

long long ProcessCost::readResidentKiB (int pid)
{
    juce::StringArray lines;
    juce::File ("/proc/" + juce::String (pid) + "/status").readLines (lines);

    for (const auto& line : lines)
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return -1;
}
