/*
 * Reads the calling thread's scheduling policy first, and requests SCHED_FIFO only where that
 * policy is neither FIFO nor round-robin already.
 */
#include "RealtimeAudioThread.h"

#include <pthread.h>
#include <sched.h>

bool RealtimeAudioThread::promoteCurrentThread() noexcept
{
    int policy = SCHED_OTHER;
    sched_param parameters {};

    if (pthread_getschedparam (pthread_self(), &policy, &parameters) != 0 || policy == SCHED_FIFO || policy == SCHED_RR)
        return true;

    parameters.sched_priority = priority;
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
}
