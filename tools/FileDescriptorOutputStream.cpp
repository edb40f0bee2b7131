#include "FileDescriptorOutputStream.h"

#include <cerrno>
#include <unistd.h>

FileDescriptorOutputStream::FileDescriptorOutputStream (int descriptorToUse, std::function<bool()> stopRequestedToUse)
    : descriptor (descriptorToUse), stopRequested (std::move (stopRequestedToUse))
{
}

bool FileDescriptorOutputStream::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto written = ::write (descriptor, bytes, numBytes);

        if (written < 0)
        {
            error = errno;
            return false;
        }

        // A pipe takes a write whole unless a signal cuts it short; a stop signal must not leave
        // the rest blocked behind a reader that does not read.
        if (static_cast<size_t> (written) < numBytes && stopRequested())
        {
            error = EINTR;
            return false;
        }

        bytes += written;
        numBytes -= static_cast<size_t> (written);
        position += written;
    }

    return true;
}
