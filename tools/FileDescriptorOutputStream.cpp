#include "FileDescriptorOutputStream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <unistd.h>

namespace
{
constexpr int pollIntervalMs = 50;
} // namespace

FileDescriptorOutputStream::FileDescriptorOutputStream (int descriptorToUse, std::function<bool()> stopRequestedToUse)
    : descriptor (descriptorToUse), stopRequested (std::move (stopRequestedToUse))
{
}

bool FileDescriptorOutputStream::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    // A pipe's atomic unit at a time, each once the descriptor takes it without blocking, waited for
    // in short polls: a stop asked for at any moment, even while the reader does not read, ends the
    // wait. A blocking write could miss a signal that came just before it, and wait for ever.
    while (numBytes > 0)
    {
        if (stopRequested())
        {
            error = EINTR;
            return false;
        }

        pollfd writable { descriptor, POLLOUT, 0 };
        const auto ready = poll (&writable, 1, pollIntervalMs);

        if (ready < 0 && errno != EINTR)
        {
            error = errno;
            return false;
        }

        if (ready <= 0)
            continue;

        // Also when the poll reports an error: a reader that has gone makes the write fail with EPIPE.
        const auto written = ::write (descriptor, bytes, std::min (numBytes, static_cast<size_t> (PIPE_BUF)));

        if (written < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;

            error = errno;
            return false;
        }

        bytes += written;
        numBytes -= static_cast<size_t> (written);
        position += written;
    }

    return true;
}
