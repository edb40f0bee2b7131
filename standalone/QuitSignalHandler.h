#pragma once

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP into a call on the message thread, so the app can quit the same
// clean way as when its window is closed. The signal handler only writes a byte to a pipe, which
// the message loop watches. Signals that the app was started to ignore stay ignored.
class QuitSignalHandler
{
public:
    explicit QuitSignalHandler (std::function<void()> onQuitRequested);
    ~QuitSignalHandler();

private:
    std::function<void()> quitRequested;
    int pipeEnds[2] = { -1, -1 };

    QuitSignalHandler (const QuitSignalHandler&) = delete;
    QuitSignalHandler& operator= (const QuitSignalHandler&) = delete;
};
