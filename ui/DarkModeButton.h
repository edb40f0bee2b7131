#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv
{
// The theme toggle: a plain toggle button that the look-and-feel draws as a sun or a moon.
class DarkModeButton : public juce::ToggleButton
{
public:
    DarkModeButton() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DarkModeButton)
};
} // namespace qv
