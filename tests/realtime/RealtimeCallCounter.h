#pragma once

// Counts the calls that a real-time thread must never make (allocating, freeing, locking,
// waiting), made on this thread while a scope is open. The whole test program's malloc, free,
// operator new and delete and pthread locks are routed through the counter.
struct RealtimeCallCounts
{
    long allocations = 0;
    long frees = 0;
    long locks = 0;

    long total() const { return allocations + frees + locks; }
};

class ScopedRealtimeCallCounter
{
public:
    ScopedRealtimeCallCounter();
    ~ScopedRealtimeCallCounter();

    RealtimeCallCounts counts() const;

    ScopedRealtimeCallCounter (const ScopedRealtimeCallCounter&) = delete;
    ScopedRealtimeCallCounter& operator= (const ScopedRealtimeCallCounter&) = delete;
};
