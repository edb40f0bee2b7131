/*
 * Carries a quit signal from the handler, where very little is allowed, to the message thread
 * through a non-blocking pipe. The constructor opens the pipe, watches its read end and only then
 * installs the handlers; the destructor undoes this in the opposite order. The write end is kept
 * in one variable for the whole process, so only one object can be in use at a time.
 */
#include "QuitSignalHandler.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int quitSignals[] { SIGTERM, SIGINT, SIGHUP };

// The write end of the pipe, for the signal handler.
volatile std::sig_atomic_t signalPipe = -1;

extern "C" void writeToSignalPipe (int)
{
    // The handler can interrupt code that is about to read errno, so write must not leave its own
    // value there.
    const auto savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (signalPipe, &byte, 1);
    errno = savedErrno;
}

// A signal that was ignored when the app started (nohup, for one) stays ignored.
void setHandler (void (*handler) (int))
{
    for (auto signal : quitSignals)
    {
        struct sigaction current = {};

        if (sigaction (signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;

        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction (signal, &action, nullptr);
    }
}
} // namespace

QuitSignalHandler::QuitSignalHandler (std::function<void()> onQuitRequested)
    : quitRequested (std::move (onQuitRequested))
{
    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd) {
        char bytes[16];
        // Empties the pipe until read would block, so several signals that arrive together give
        // one call.
        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }

        quitRequested();
    });

    signalPipe = pipeEnds[1];
    setHandler (writeToSignalPipe);
}

QuitSignalHandler::~QuitSignalHandler()
{
    // Still -1 when pipe2 failed: no handler or callback was ever set.
    if (pipeEnds[0] < 0)
        return;

    // Handlers go before the pipe, so no signal writes to a closed descriptor.
    setHandler (SIG_DFL);
    signalPipe = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}
