#include "LockingTwoHeadedSlider.h"

namespace qv
{
LockingTwoHeadedSlider::LockingTwoHeadedSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition,
                                                std::function<bool()> predicate)
    : juce::Slider (style, textBoxPosition),
      isLocked (std::move (predicate))
{
}

LockingTwoHeadedSlider::~LockingTwoHeadedSlider() = default;
} // namespace qv
