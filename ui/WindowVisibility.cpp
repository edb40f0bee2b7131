// The framework's X symbols and lock are declared only where its X headers are asked for.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowVisibility.h"

namespace qv
{
bool isWindowViewable (const juce::ComponentPeer& peer)
{
    const auto window = reinterpret_cast<::Window> (peer.getNativeHandle());
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (window == 0 || display == nullptr)
        return true;

    XWindowAttributes attributes {};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Where the window has gone, the attributes stay unmapped.
    juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes);
    return attributes.map_state == IsViewable;
}
} // namespace qv
