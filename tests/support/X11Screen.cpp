/*
 * Finds, photographs and clicks other programs' windows over one Xlib connection. Xlib queues
 * requests and reports their errors later, so an operation ends by calling succeeded(), which
 * waits for the server and then reads and clears the flag that noteError sets. Capturing and
 * clicking both ask getScreenBounds first, and give up when the window has gone. The flag and the
 * saved error handler belong to the process, not to one object.
 */
#include "X11Screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>

namespace
{
// Xlib's error handler is the process's one: it only notes that a request failed (a window that
// went between two requests), where the default handler would end the program.
std::atomic<bool> requestFailed { false };

// Runs inside Xlib while it reads the server's answers, so it must make no requests itself; Xlib
// ignores the value returned.
int noteError (Display*, XErrorEvent*)
{
    requestFailed = true;
    return 0;
}

XErrorHandler previousHandler = nullptr;

// The value of a window's property of one 8- or 32-bit format, as bytes; empty when it has none.
juce::MemoryBlock getProperty (Display* display, Window window, const char* name, Atom type)
{
    Atom actualType {};
    int format = 0;
    unsigned long numItems = 0, bytesAfter = 0;
    unsigned char* data = nullptr;
    juce::MemoryBlock value;

    // Reads at most 1024 units of 32 bits, 4096 bytes, and leaves the property on the window. A
    // property of another type than the one asked for yields no items, so the value stays empty.
    if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 1024, False, type, &actualType, &format,
                            &numItems, &bytesAfter, &data)
            == Success
        && data != nullptr)
    {
        // Xlib hands 32-bit items back as longs.
        value.append (data, numItems * (format == 32 ? sizeof (long) : static_cast<size_t> (format / 8)));
        XFree (data);
    }

    return value;
}

// The position of the lowest set bit: 0xFF0000 gives 16. The test for 0 keeps an empty mask from
// looping for ever.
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
    // Without a connection the process keeps its handler, and the destructor then has nothing to
    // put back.
    if (display != nullptr)
        previousHandler = XSetErrorHandler (noteError);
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
    // Once this returns, the server has handled every request so far and noteError has run for
    // those that failed. False keeps queued events.
    XSync (display, False);
    // Reading also clears the flag, so one operation's failure isn't charged to the next.
    return ! requestFailed.exchange (false);
}

std::optional<X11Screen::WindowId> X11Screen::findWindow (int processId, const juce::String& title)
{
    if (display == nullptr)
        return {};

    Window root {}, parent {}, *children = nullptr;
    unsigned int numChildren = 0;
    std::optional<WindowId> found;

    // The root's direct children come bottom-most first, so of two matching windows the lower one
    // is found.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &numChildren) == 0)
        return {};

    for (unsigned int i = 0; i < numChildren && ! found; ++i)
    {
        XWindowAttributes attributes {};
        const auto pid = getProperty (display, children[i], "_NET_WM_PID", XA_CARDINAL);
        // JUCE sets WM_NAME in UTF-8; a window manager's hints would be in _NET_WM_NAME.
        const auto name = getProperty (display, children[i], "WM_NAME", AnyPropertyType);
        const auto netName = getProperty (display, children[i], "_NET_WM_NAME", AnyPropertyType);

        // The size is tested before the process id is read, as a window without that property
        // gives an empty block.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && pid.getSize() >= sizeof (long) && static_cast<int> (*static_cast<const long*> (pid.getData())) == processId
            && (name.toString() == title || netName.toString() == title))
            found = children[i];
    }

    if (children != nullptr)
        XFree (children);

    // The flag doesn't tell which window an error was for, so a failed request for any window in
    // the loop empties the answer.
    return succeeded() ? found : std::nullopt;
}

std::optional<juce::Rectangle<int>> X11Screen::getScreenBounds (WindowId window)
{
    if (display == nullptr)
        return {};

    XWindowAttributes attributes {};
    Window child {};
    int x = 0, y = 0;

    // The attributes give a position relative to the parent, so the window's own origin is
    // translated to the root's coordinates instead.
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
    // In the window's coordinates: a 100 x 50 window at (-10, 20) shows the 90 x 50 part that
    // starts at (10, 0).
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

    // As large as the whole window and cleared first, so image coordinates are window coordinates
    // even when a part is off the screen.
    juce::Image result (juce::Image::RGB, bounds->getWidth(), bounds->getHeight(), true);
    {
        juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
        const auto redShift = getShift (image->red_mask), greenShift = getShift (image->green_mask), blueShift = getShift (image->blue_mask);

        for (int y = 0; y < visible.getHeight(); ++y)
        {
            for (int x = 0; x < visible.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                // With a red mask of 0xFF0000, pixel 0x336699 gives red 0x33.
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

    // The pointer goes first because a simulated button press lands wherever the pointer is.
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
    // Called for its effect: it sends the queued motion and clears a failure that the next
    // operation would otherwise report.
    succeeded();
}
