/*
 * Puts counting versions of the allocation, mutex and condition functions in front of the C
 * library's own, and passes each call on. A ScopedRealtimeCallCounter zeroes the counts and
 * switches counting on for its thread until it is destroyed. Both the switch and the counts are
 * thread-local, so calls made by other threads don't show up.
 */
#include "RealtimeCallCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// glibc's own entry points. Looking these up with dlsym instead could allocate and so call back
// into the functions below.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
// Constant-initialised, so touching them never allocates.
thread_local bool counting = false;
thread_local RealtimeCallCounts threadCounts;

using MutexLock = int (*) (pthread_mutex_t*);
using CondWait = int (*) (pthread_cond_t*, pthread_mutex_t*);
using CondTimedWait = int (*) (pthread_cond_t*, pthread_mutex_t*, const timespec*);

// Looked up on first use: locks are taken during static initialisation, before any of ours runs.
template <typename Function>
Function real (const char* name)
{
    // RTLD_NEXT skips the definitions here; without it the lookup could find the replacement
    // itself, which would then call itself forever.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

void countAllocation()
{
    if (counting)
        ++threadCounts.allocations;
}

// Freeing null does nothing, so it isn't counted.
void countFree (void* pointer)
{
    if (counting && pointer != nullptr)
        ++threadCounts.frees;
}

void countLock()
{
    if (counting)
        ++threadCounts.locks;
}
} // namespace

// Use one at a time per thread: an inner scope would zero the outer one's counts and, on ending,
// stop its counting too.
ScopedRealtimeCallCounter::ScopedRealtimeCallCounter()
{
    threadCounts = {};
    counting = true;
}

ScopedRealtimeCallCounter::~ScopedRealtimeCallCounter()
{
    counting = false;
}

// Reads the calling thread's counts, so call it on the thread that made the counter.
RealtimeCallCounts ScopedRealtimeCallCounter::counts() const
{
    return threadCounts;
}

extern "C"
{
    void* malloc (size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    // Counts as one allocation and no free, even if the block moves.
    void* realloc (void* pointer, size_t size)
    {
        countAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        countAllocation();
        *result = __libc_memalign (alignment, size);
        // Failure is reported by the return value, not by a null pointer as with the others.
        return *result != nullptr ? 0 : ENOMEM;
    }

    void free (void* pointer)
    {
        countFree (pointer);
        __libc_free (pointer);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        countLock();
        static const auto realMutexLock = real<MutexLock> ("pthread_mutex_lock");
        return realMutexLock (mutex);
    }

    // Counted even when the mutex turns out to be taken.
    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        countLock();
        static const auto realMutexTryLock = real<MutexLock> ("pthread_mutex_trylock");
        return realMutexTryLock (mutex);
    }

    // A wait counts as a lock, since it gives up the mutex and takes it again before returning.
    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        countLock();
        static const auto realCondWait = real<CondWait> ("pthread_cond_wait");
        return realCondWait (condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* time)
    {
        countLock();
        static const auto realCondTimedWait = real<CondTimedWait> ("pthread_cond_timedwait");
        return realCondTimedWait (condition, mutex, time);
    }
}

// Counted once, inside malloc. A size of zero becomes 1, because malloc (0) may return null, which
// would be taken for a failure here.
void* operator new (size_t size)
{
    if (auto* pointer = malloc (size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    return operator new (size);
}

void operator delete (void* pointer) noexcept
{
    free (pointer);
}

void operator delete[] (void* pointer) noexcept
{
    free (pointer);
}

// The size isn't needed; free works from the pointer alone and does the counting.
void operator delete (void* pointer, size_t) noexcept
{
    free (pointer);
}

void operator delete[] (void* pointer, size_t) noexcept
{
    free (pointer);
}
