/*
 * Drives and reads windows over one connection to the X server and turns X errors into empty or
 * false answers. Xlib sends many requests without waiting, so a failure may arrive later, through
 * noteError, which sets requestFailed. succeeded() waits for the server, then reads and clears
 * that flag; the methods that change something on the server finish with it. Reading starts from
 * getScreenBounds, which capture and click use to turn window coordinates into screen ones and to
 * learn that a window has gone. The error handler is swapped in by the constructor and put back by
 * the destructor.
 */
#include "X11Screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>

namespace
{
// Xlib's error handler is the process's one: it only notes that a request of the screen's own
// connection failed (a window that went between two requests), where the default handler would
// end the program. Errors of the framework's connection, in a test that opens its windows too, are
// let pass, as the framework's own handler lets them.
std::atomic<bool> requestFailed { false };
// Atomic, like the flag, because Xlib calls the handler on whichever thread happens to read the
// error.
std::atomic<Display*> screenDisplay { nullptr };

int noteError (Display* display, XErrorEvent*)
{
    if (display == screenDisplay)
        requestFailed = true;

    // Xlib ignores the value; it is returning at all that lets the program go on.
    return 0;
}

// Set only when a connection was opened, and put back by the destructor on the same condition.
XErrorHandler previousHandler = nullptr;

// The value of a window's property of one 8- or 32-bit format, as bytes; empty when it has none.
juce::MemoryBlock getProperty (Display* display, Window window, const char* name, Atom type)
{
    Atom actualType {};
    int format = 0;
    unsigned long numItems = 0, bytesAfter = 0;
    unsigned char* data = nullptr;
    juce::MemoryBlock value;

    // Reads at most 1024 units of 32 bits, 4096 bytes, and leaves the property in place (False).
    // If the property has another type than the one asked for, the call still succeeds but gives
    // no items, so the value stays empty.
    if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 1024, False, type, &actualType, &format,
                            &numItems, &bytesAfter, &data)
            == Success
        && data != nullptr)
    {
        // Xlib hands 32-bit items back as longs.
        value.append (data, numItems * (format == 32 ? sizeof (long) : static_cast<size_t> (format / 8)));
        // The buffer belongs to Xlib; value holds its own copy by now.
        XFree (data);
    }

    return value;
}

// ICCCM's WM_STATE, which a window manager sets on a client's window: its state and icon window.
void setWindowManagerState (Display* display, Window window, long state)
{
    const auto wmState = XInternAtom (display, "WM_STATE", False);
    const long value[] = { state, None };
    // WM_STATE is both the property's name and its type. Format 32 means an array of long to Xlib,
    // even where a long has 64 bits, so the two items must not be declared as 32-bit integers.
    XChangeProperty (display, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (value), 2);
}

// Counts the zero bits below the mask's lowest set bit: 0xFF0000 gives 16, 0xFF00 gives 8 and 0xFF
// gives 0. An empty mask gives 0; without the first test it would loop for ever.
int getShift (unsigned long mask)
{
    auto shift = 0;

    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }

    return shift;
}
} // namespace

X11Screen::X11Screen()
    : display (XOpenDisplay (nullptr))
{
    if (display != nullptr)
    {
        // Set before the handler is installed, so noteError can recognise this connection from its
        // first error on.
        screenDisplay = display;
        previousHandler = XSetErrorHandler (noteError);
    }
}

X11Screen::~X11Screen()
{
    if (display == nullptr)
        return;

    XSetErrorHandler (previousHandler);
    XCloseDisplay (display);
}

bool X11Screen::succeeded()
{
    // After this round trip the server has dealt with the requests sent so far and their errors
    // have reached noteError. False keeps queued events. The display must not be null here.
    XSync (display, False);
    // Reading and clearing are one step, so a failure is reported once and the next call starts
    // afresh.
    return ! requestFailed.exchange (false);
}

std::optional<X11Screen::WindowId> X11Screen::findWindow (int processId, const juce::String& title)
{
    if (display == nullptr)
        return {};

    Window root {}, parent {}, *children = nullptr;
    unsigned int numChildren = 0;
    std::optional<WindowId> found;

    // Gives only the root's direct children, from the bottom of the stack to the top, so of
    // several matches the lowest is taken.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &numChildren) == 0)
        return {};

    for (unsigned int i = 0; i < numChildren && ! found; ++i)
    {
        XWindowAttributes attributes {};
        const auto pid = getProperty (display, children[i], "_NET_WM_PID", XA_CARDINAL);
        // JUCE sets WM_NAME in UTF-8; a window manager's hints would be in _NET_WM_NAME.
        const auto name = getProperty (display, children[i], "WM_NAME", AnyPropertyType);
        const auto netName = getProperty (display, children[i], "_NET_WM_NAME", AnyPropertyType);

        // The size must be checked before the read: a window without _NET_WM_PID gives an empty
        // block. One 32-bit item fills a whole long there, as getProperty stores it.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && pid.getSize() >= sizeof (long) && static_cast<int> (*static_cast<const long*> (pid.getData())) == processId
            && (name.toString() == title || netName.toString() == title))
            found = children[i];
    }

    if (children != nullptr)
        XFree (children);

    // A window that goes during the search empties the whole answer, even after a match, since the
    // flag does not tell which window failed.
    return succeeded() ? found : std::nullopt;
}

std::optional<juce::Rectangle<int>> X11Screen::getScreenBounds (WindowId window)
{
    if (display == nullptr)
        return {};

    XWindowAttributes attributes {};
    Window child {};
    int x = 0, y = 0;

    // The attributes' own x and y are relative to the parent window, so the window's corner (0, 0)
    // is translated to the root instead. That also holds for a window inside a host's window.
    if (XGetWindowAttributes (display, window, &attributes) == 0
        || XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0 || ! succeeded())
        return {};

    return juce::Rectangle<int> (x, y, attributes.width, attributes.height);
}

juce::Image X11Screen::capture (WindowId window)
{
    const auto bounds = getScreenBounds (window);

    if (! bounds)
        return {};

    // The server gives only what is on the screen: the part of the window off its edges stays black.
    const auto screen = juce::Rectangle<int> (DisplayWidth (display, DefaultScreen (display)), DisplayHeight (display, DefaultScreen (display)));
    // Moves the visible part into window coordinates, which XGetImage takes. On a 1280 x 800
    // screen, a 400 x 300 window at (-50, 20) shows (0, 20, 350, 300), which becomes (50, 0, 350,
    // 300).
    const auto visible = bounds->getIntersection (screen) - bounds->getPosition();

    if (visible.isEmpty())
        return {};

    auto* image = XGetImage (display, window, visible.getX(), visible.getY(), static_cast<unsigned int> (visible.getWidth()),
                             static_cast<unsigned int> (visible.getHeight()), AllPlanes, ZPixmap);

    if (image == nullptr || ! succeeded())
    {
        if (image != nullptr)
            XDestroyImage (image);

        return {};
    }

    // Full window size and cleared to black, so a point of the window has the same coordinates in
    // the image even when part of it is off the screen.
    juce::Image result (juce::Image::RGB, bounds->getWidth(), bounds->getHeight(), true);
    {
        // The inner block ends this pixel access before the image is returned.
        juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
        // The shifts bring each channel down to the low byte: with masks 0xFF0000, 0xFF00 and
        // 0xFF, pixel 0x123456 gives 0x12, 0x34 and 0x56.
        const auto redShift = getShift (image->red_mask), greenShift = getShift (image->green_mask), blueShift = getShift (image->blue_mask);

        for (int y = 0; y < visible.getHeight(); ++y)
        {
            for (int x = 0; x < visible.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                pixels.setPixelColour (visible.getX() + x, visible.getY() + y,
                                       juce::Colour (static_cast<juce::uint8> ((pixel & image->red_mask) >> redShift),
                                                     static_cast<juce::uint8> ((pixel & image->green_mask) >> greenShift),
                                                     static_cast<juce::uint8> ((pixel & image->blue_mask) >> blueShift)));
            }
        }
    }

    XDestroyImage (image);
    return result;
}

bool X11Screen::click (WindowId window, juce::Point<int> point)
{
    const auto bounds = getScreenBounds (window);

    if (! bounds)
        return false;

    // XTest's button events name no window or position: they land where the pointer is, so the
    // move must come first. For a window at (100, 50), point (10, 5) is (110, 55) on the screen.
    movePointer (bounds->getPosition() + point);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    return succeeded();
}

void X11Screen::movePointer (juce::Point<int> screenPoint)
{
    if (display == nullptr)
        return;

    XTestFakeMotionEvent (display, DefaultScreen (display), screenPoint.x, screenPoint.y, CurrentTime);
    // The result is dropped, but the call still waits for the server and clears the flag, so a
    // failed move does not count against the next method.
    succeeded();
}

bool X11Screen::minimise (WindowId window)
{
    if (display == nullptr)
        return false;

    XUnmapWindow (display, window);
    setWindowManagerState (display, window, IconicState);
    return succeeded();
}

bool X11Screen::restore (WindowId window)
{
    if (display == nullptr)
        return false;

    // The state is written before the map request, so it already reads normal when the program
    // hears that its window is mapped.
    setWindowManagerState (display, window, NormalState);
    XMapWindow (display, window);
    return succeeded();
}

bool X11Screen::markHidden (WindowId window, bool hidden)
{
    if (display == nullptr)
        return false;

    const auto netState = XInternAtom (display, "_NET_WM_STATE", False);
    const long value[] = { static_cast<long> (XInternAtom (display, "_NET_WM_STATE_HIDDEN", False)) };
    // Zero items leave the property there as an empty list, which means not hidden. Replacing also
    // drops other states the window had in it.
    XChangeProperty (display, window, netState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (value), hidden ? 1 : 0);
    return succeeded();
}

void X11Screen::makeWindowStateNames()
{
    if (display == nullptr)
        return;

    // False asks the server to make a name that does not exist yet. The atoms returned are not
    // needed, as the names stay on the server after the call.
    for (const auto* name : { "WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);

    succeeded();
}

std::optional<X11Screen::WindowId> X11Screen::createWindow (juce::Rectangle<int> bounds)
{
    if (display == nullptr)
        return {};

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), bounds.getX(), bounds.getY(),
                                             static_cast<unsigned int> (bounds.getWidth()), static_cast<unsigned int> (bounds.getHeight()), 0, 0, 0);
    XMapWindow (display, window);
    // Xlib hands out the id before the server has made the window, so it counts only once the
    // requests have gone through. A width or height of zero is refused by the server and ends here
    // as nullopt.
    return succeeded() ? std::optional<WindowId> (window) : std::nullopt;
}

bool X11Screen::setMapped (WindowId window, bool mapped)
{
    if (display == nullptr)
        return false;

    if (mapped)
        XMapWindow (display, window);
    else
        XUnmapWindow (display, window);

    return succeeded();
}

void X11Screen::destroyWindow (WindowId window)
{
    if (display == nullptr)
        return;

    // Takes the window's child windows with it. If the window has already gone, the error is
    // cleared just below.
    XDestroyWindow (display, window);
    succeeded();
}
