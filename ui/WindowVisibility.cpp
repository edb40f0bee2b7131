// The framework's X symbols and lock are declared only where its X headers are asked for.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowVisibility.h"

#include <algorithm>
#include <vector>

namespace qv
{
namespace
{
::Window getWindow (const juce::ComponentPeer& peer)
{
    return reinterpret_cast<::Window> (peer.getNativeHandle());
}

// The 32-bit items of a window's property of that type; none where it has no such property.
std::vector<long> getProperty (::Display* display, ::Window window, Atom property, Atom type)
{
    if (property == None)
        return {};

    juce::XWindowSystemUtilities::GetXProperty value (display, window, property, 0, 32, false, type);

    if (! value.success || value.actualType != type || value.actualFormat != 32 || value.data == nullptr)
        return {};

    // Xlib hands 32-bit items back as longs.
    const auto* items = reinterpret_cast<const long*> (value.data);
    return { items, items + value.numItems };
}
} // namespace

bool isWindowViewable (const juce::ComponentPeer& peer)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (getWindow (peer) == 0 || display == nullptr)
        return true;

    XWindowAttributes attributes {};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Where the window has gone, the attributes stay unmapped.
    juce::X11Symbols::getInstance()->xGetWindowAttributes (display, getWindow (peer), &attributes);
    return attributes.map_state == IsViewable;
}

bool isWindowMarkedMinimised (const juce::ComponentPeer& peer)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem->getDisplay();

    if (getWindow (peer) == 0 || display == nullptr)
        return false;

    const auto& atoms = windowSystem->getAtoms();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto state = getProperty (display, getWindow (peer), atoms.state, atoms.state);
    const auto netState = getProperty (display, getWindow (peer), atoms.windowState, XA_ATOM);

    return (! state.empty() && state.front() == IconicState)
           || (atoms.windowStateHidden != None
               && std::find (netState.begin(), netState.end(), static_cast<long> (atoms.windowStateHidden)) != netState.end());
}
} // namespace qv
