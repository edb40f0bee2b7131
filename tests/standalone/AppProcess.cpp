/*
 * Runs a program as a child process with its own HOME and a log file, then lets the caller signal
 * it, wait for it and look at its CPU use and threads through `/proc`. The constructor forks and
 * sets `processId`; `waitForExit` reaps the child and stores `exitStatus`, after which signals and
 * waits do nothing more to that process number.
 */
#include "AppProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The environment, with HOME replaced.
std::vector<std::string> makeEnvironment (const juce::File& home)
{
    std::vector<std::string> environment;

    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (! juce::String (*variable).startsWith ("HOME="))
            environment.emplace_back (*variable);

    environment.push_back ("HOME=" + home.getFullPathName().toStdString());
    return environment;
}

// The pointers refer into `strings`, which must outlive them unchanged. The null at the end is how
// `execve` finds the end of the list.
std::vector<char*> pointersTo (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;

    for (auto& string : strings)
        pointers.push_back (string.data());

    pointers.push_back (nullptr);
    return pointers;
}

juce::String readProcFile (const juce::String& path)
{
    return juce::File (path).loadFileAsString().trim();
}
} // namespace

// Failures don't throw. If the fork fails, `processId` is negative and the object counts as not
// running; if the child can't start the program, it exits with 127.
AppProcess::AppProcess (const juce::File& program, const juce::StringArray& arguments, const juce::File& home, const juce::File& log)
{
    // Everything the child needs is made before the fork: after it, only calls that are safe in a
    // child of a process with threads.
    std::vector<std::string> argumentStrings { program.getFullPathName().toStdString() };

    for (const auto& argument : arguments)
        argumentStrings.push_back (argument.toStdString());

    auto environmentStrings = makeEnvironment (home);
    auto argv = pointersTo (argumentStrings);
    auto envp = pointersTo (environmentStrings);
    const auto logPath = log.getFullPathName().toStdString();
    const auto parentId = getpid();

    processId = fork();

    if (processId == 0)
    {
        struct sigaction defaultAction;
        sigemptyset (&defaultAction.sa_mask);
        defaultAction.sa_flags = 0;
        defaultAction.sa_handler = SIG_DFL;

        // Ignored signals stay ignored across `execve`, so the program would otherwise inherit
        // them. The calls for SIGKILL and SIGSTOP fail, harmlessly.
        for (int signal = 1; signal < NSIG; ++signal)
            sigaction (signal, &defaultAction, nullptr);

        // The signal mask survives `execve` too; a blocked SIGTERM would make `stop` wait its full
        // ten seconds.
        sigset_t none;
        sigemptyset (&none);
        sigprocmask (SIG_SETMASK, &none, nullptr);

        prctl (PR_SET_PDEATHSIG, SIGKILL);

        // If the parent died before the `prctl` call, no death signal will come, but the parent's
        // id has changed.
        if (getppid() != parentId)
            _exit (127);

        const auto input = open ("/dev/null", O_RDONLY);
        const auto output = open (logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);

        if (input < 0 || output < 0)
            _exit (127);

        dup2 (input, 0);
        dup2 (output, 1);
        dup2 (output, 2);
        execve (argv[0], argv.data(), envp.data());
        // Reached only if `execve` failed. `_exit` skips the exit handlers and buffers copied from
        // the parent.
        _exit (127);
    }
}

AppProcess::~AppProcess()
{
    stop();
}

bool AppProcess::isRunning()
{
    return ! waitForExit (0).has_value() && processId > 0;
}

void AppProcess::sendSignal (int signal)
{
    // Once the child is reaped, the system may give its number to another process.
    if (processId > 0 && ! exitStatus)
        kill (processId, signal);
}

// Gives the exit code, or 128 plus the signal that ended the child, so 143 for SIGTERM; empty if
// time runs out. A timeout of 0 checks once.
std::optional<int> AppProcess::waitForExit (int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (processId > 0 && ! exitStatus)
    {
        int status = 0;

        if (waitpid (processId, &status, WNOHANG) == processId)
            exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        else if (juce::Time::getMillisecondCounter() >= deadline)
            break;
        else
            juce::Thread::sleep (20);
    }

    return exitStatus;
}

void AppProcess::stop()
{
    sendSignal (SIGTERM);

    if (! waitForExit (10000))
    {
        sendSignal (SIGKILL);
        waitForExit (10000);
    }
}

juce::int64 AppProcess::getCpuTicks() const
{
    // The fields after the command's name, which may itself hold spaces and parentheses.
    const auto fields = juce::StringArray::fromTokens (readProcFile ("/proc/" + juce::String (processId) + "/stat").fromLastOccurrenceOf (") ", false, false), " ", "");
    // Counting from the state, indexes 11 and 12 are user and system time in clock ticks. A
    // process that is gone has no such file and gives 0.
    return fields.size() > 12 ? fields[11].getLargeIntValue() + fields[12].getLargeIntValue() : 0;
}

juce::String AppProcess::describeThreads (int processId)
{
    juce::StringArray threads;

    for (const auto& task : juce::File ("/proc/" + juce::String (processId) + "/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto path = task.getFullPathName();
        const auto state = readProcFile (path + "/stat").fromLastOccurrenceOf (") ", false, false).upToFirstOccurrenceOf (" ", false, false);
        threads.add (task.getFileName() + " " + state + " " + readProcFile (path + "/wchan") + " " + readProcFile (path + "/comm"));
    }

    return threads.joinIntoString ("; ");
}
