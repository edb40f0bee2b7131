/*
 * Hands the layout to TwoThumbSlider and keeps the predicate, which CustomLookAndFeel calls
 * without testing it for empty.
 */
#include "LockingTwoHeadedSlider.h"

namespace qv
{
LockingTwoHeadedSlider::LockingTwoHeadedSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition,
                                                std::function<bool()> predicate)
    : TwoThumbSlider (style, textBoxPosition),
      isLocked (std::move (predicate))
{
}

LockingTwoHeadedSlider::~LockingTwoHeadedSlider() = default;
} // namespace qv
