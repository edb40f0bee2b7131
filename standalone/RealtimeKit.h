#pragma once

#include <sys/types.h>

struct DBusConnection;

// Asks RTKit, the desktop's broker of real-time scheduling, to move a thread of this process to
// real-time, as desktop users' real-time limit does not let the thread move itself. Each call may
// wait on the system bus for up to callTimeoutMs: never make it on the audio thread.
class RealtimeKit
{
public:
    RealtimeKit() = default;
    ~RealtimeKit();

    // True once the thread runs at real-time priority: the priority asked for, or the highest RTKit
    // grants if that is lower. False where RTKit is not there or refuses; the thread is left as it is.
    bool makeThreadRealtime (pid_t threadId, int priority);

    static constexpr int callTimeoutMs = 1000;

private:
    bool connect();
    long long readProperty (const char* name);

    DBusConnection* connection = nullptr;

    RealtimeKit (const RealtimeKit&) = delete;
    RealtimeKit& operator= (const RealtimeKit&) = delete;
};
