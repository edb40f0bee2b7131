#pragma once

#include "TwoThumbSlider.h"

#include <functional>

namespace qv
{
// A two-value slider that carries the range lock's predicate, for the look-and-feel to show the
// lock by. The slider itself moves its thumbs as any other; TwoHeadedSliderAttachment keeps them locked.
class LockingTwoHeadedSlider : public TwoThumbSlider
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
