#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv
{
// Whether the X server shows a window at all: it and every window it sits in are mapped. A window
// manager unmaps a window it minimises, and a host unmaps the window it embeds an editor in to
// hide it, neither of which the framework's peer is told of. Asks the X server (Xlib makes that
// two round trips).
bool isWindowViewable (const juce::ComponentPeer& peer);

// Whether a window manager marks the window minimised: iconic (WM_STATE), or hidden
// (_NET_WM_STATE), which some leave mapped. The framework's own answer is one or the other,
// depending on its version. Two round trips.
bool isWindowMarkedMinimised (const juce::ComponentPeer& peer);
} // namespace qv
