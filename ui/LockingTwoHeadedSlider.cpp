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

void LockingTwoHeadedSlider::moveThumb (SliderThumb::Which which, double value)
{
    if (! isLocked())
    {
        TwoThumbSlider::moveThumb (which, value);
        return;
    }

    // A locked pair moves as one, and a pair that would leave the range stays where it is. A jump
    // can be longer than the distance between the thumbs, and a thumb cannot pass its partner, so
    // the thumb ahead moves first and the other follows.
    const auto shift = value - (which == SliderThumb::Which::lower ? getMinValue() : getMaxValue());
    const auto newMin = getMinValue() + shift;
    const auto newMax = getMaxValue() + shift;

    if (newMin < getMinimum() || newMax > getMaximum())
        return;

    ScopedDragNotification gesture (*this);

    if (shift > 0.0)
    {
        setMaxValue (newMax, juce::sendNotificationSync, false);
        setMinValue (newMin, juce::sendNotificationSync, false);
    }
    else
    {
        setMinValue (newMin, juce::sendNotificationSync, false);
        setMaxValue (newMax, juce::sendNotificationSync, false);
    }
}
} // namespace qv
