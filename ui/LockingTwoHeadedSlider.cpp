#include "LockingTwoHeadedSlider.h"

#include "ThumbRules.h"

namespace qv
{
LockingTwoHeadedSlider::LockingTwoHeadedSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition,
                                                std::function<bool()> predicate)
    : TwoThumbSlider (style, textBoxPosition),
      isLocked (std::move (predicate))
{
}

LockingTwoHeadedSlider::~LockingTwoHeadedSlider() = default;

void LockingTwoHeadedSlider::moveThumb (SliderThumb::Which which, double value)
{
    if (! isLocked())
    {
        TwoThumbSlider::moveThumb (which, value);
        return;
    }

    // The rule sees the value asked for, before the slider would stop the thumb at its partner: a
    // jump can be longer than the distance between the thumbs.
    const ThumbPair current { getMinValue(), getMaxValue() };
    const auto moved = moveLocked (current, which, value, getRange());

    if (moved == current)
        return;

    ScopedDragNotification gesture (*this);
    setMinAndMaxValues (moved.lower, moved.upper, juce::sendNotificationSync);
}
} // namespace qv
