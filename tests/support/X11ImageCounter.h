#pragma once

#include <juce_core/juce_core.h>

// Counts the images one client of the X server sends it to draw (PutImage, and MIT-SHM's
// ShmPutImage, which is how JUCE draws a frame), as the server records them through its RECORD
// extension: what a program sends, whether or not its window is on the screen.
class X11ImageCounter
{
public:
    // The client that owns this window, on $DISPLAY.
    explicit X11ImageCounter (unsigned long windowOfClient);
    ~X11ImageCounter();

    // Empty once recording runs, else why it could not start.
    const juce::String& getError() const noexcept { return error; }

    // Images sent so far.
    int getCount();

private:
    struct _XDisplay* control = nullptr;
    struct _XDisplay* data = nullptr; // a recording connection does nothing else
    unsigned long context = 0;
    int count = 0;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (X11ImageCounter)
};
