#pragma once

#include "TwoThumbSlider.h"

#include <functional>

namespace qv
{
// A two-value slider that carries a lock predicate, so the look-and-feel can show the lock and a
// thumb moved from the keyboard can take its partner along.
class LockingTwoHeadedSlider : public TwoThumbSlider
{
public:
    LockingTwoHeadedSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition, std::function<bool()> predicate);
    ~LockingTwoHeadedSlider() override;

    void moveThumb (SliderThumb::Which which, double value) override;

    // Never empty.
    std::function<bool()> isLocked;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockingTwoHeadedSlider)
};
} // namespace qv
