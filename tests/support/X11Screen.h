#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The tests' own connection to the X server, to find, read and click windows as a person would.
// Images come straight from the server (XGetImage) and clicks through XTest, so nothing ever waits
// for a window to be chosen; a window that has gone gives empty answers instead of an X error.
class X11Screen
{
public:
    using WindowId = unsigned long;

    // Connects to $DISPLAY; isConnected() says whether that worked.
    X11Screen();
    ~X11Screen();

    bool isConnected() const noexcept { return display != nullptr; }

    // The first viewable top-level window of that process with exactly that title, if there is one.
    // (A framework may make and drop a window of the same title and process before it maps its
    // real one: only a viewable window counts.)
    std::optional<WindowId> findWindow (int processId, const juce::String& title);

    // Where the window is on the screen, and its size; nothing once it has gone.
    std::optional<juce::Rectangle<int>> getScreenBounds (WindowId window);

    // What the server shows of the window, its child windows included; a null image once it has gone.
    juce::Image capture (WindowId window);

    // A click of the left button at that point of the window, and the pointer moves there.
    bool click (WindowId window, juce::Point<int> point);
    void movePointer (juce::Point<int> screenPoint);

    // What a window manager does to a window it minimises (unmaps it and marks it iconic) and to
    // one it restores; the checks' display has no window manager of its own.
    bool minimise (WindowId window);
    bool restore (WindowId window);
    // A window manager may instead leave a minimised window mapped and only mark it hidden.
    bool markHidden (WindowId window, bool hidden);
    // The names of those states, which a window manager makes on the server: a program that
    // connects while they do not exist takes them to be unknown.
    void makeWindowStateNames();

    // A plain top-level window, as a host makes to hold a plug-in's editor, and shows or hides.
    std::optional<WindowId> createWindow (juce::Rectangle<int> bounds);
    bool setMapped (WindowId window, bool mapped);
    void destroyWindow (WindowId window);

private:
    bool succeeded();

    struct _XDisplay* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (X11Screen)
};
