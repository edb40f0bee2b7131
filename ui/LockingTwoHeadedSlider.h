#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv
{
// A two-value slider that carries a lock predicate, so the look-and-feel can show the lock.
class LockingTwoHeadedSlider : public juce::Slider
{
public:
    LockingTwoHeadedSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition, std::function<bool()> predicate);
    ~LockingTwoHeadedSlider() override;

    // Never empty.
    std::function<bool()> isLocked;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockingTwoHeadedSlider)
};
} // namespace qv
