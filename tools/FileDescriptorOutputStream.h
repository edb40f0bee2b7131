#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Writes straight to an open file descriptor, such as standard output fed into a pipe: no seeking
// and no buffering of its own, so a reader gets every block as soon as it is rendered. With SIGPIPE
// ignored, a reader that has gone shows as a failed write (EPIPE) instead of killing the process.
class FileDescriptorOutputStream : public juce::OutputStream
{
public:
    // stopRequested is asked while a write waits, so that a render asked to stop never waits for a
    // reader that does not read; the write then fails with EINTR.
    FileDescriptorOutputStream (int descriptor, std::function<bool()> stopRequested);

    bool write (const void* data, size_t numBytes) override;
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return position; }

    // The errno of the write that failed, or 0.
    int getError() const { return error; }

private:
    int descriptor;
    std::function<bool()> stopRequested;
    juce::int64 position = 0; // bytes written
    int error = 0;
};
