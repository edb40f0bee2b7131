#include "TwoThumbSlider.h"

namespace qv
{
TwoThumbSlider::TwoThumbSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition)
    : juce::Slider (style, textBoxPosition)
{
    // Screen readers find the thumbs inside the slider's group, not beside it.
    setFocusContainerType (FocusContainerType::focusContainer);
    // A click would hand the focus to the lower thumb, whichever thumb it lands on.
    setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (lowerThumb);
    addAndMakeVisible (upperThumb);
}

TwoThumbSlider::~TwoThumbSlider() = default;

void TwoThumbSlider::moveThumb (SliderThumb::Which which, double value)
{
    // The listeners see a drag, so a host records the move as one gesture.
    ScopedDragNotification gesture (*this);
    // The slider stops the thumb at its partner; the listeners still learn how far it was asked to go.
    const juce::ScopedValueSetter<std::optional<ThumbMove>> moving (thumbMove, ThumbMove { which, value });

    if (which == SliderThumb::Which::lower)
        setMinValue (value, juce::sendNotificationSync, false);
    else
        setMaxValue (value, juce::sendNotificationSync, false);
}

juce::String TwoThumbSlider::getThumbText (double value)
{
    return thumbTextFromValue != nullptr ? thumbTextFromValue (value) : getTextFromValue (value);
}

void TwoThumbSlider::resized()
{
    juce::Slider::resized();
    lowerThumb.setBounds (getLocalBounds());
    upperThumb.setBounds (getLocalBounds());
}

bool TwoThumbSlider::keyPressed (const juce::KeyPress&)
{
    // The thumbs take the keys; the slider's own handling would move a single value, which a
    // two-value slider does not have.
    return false;
}

std::unique_ptr<juce::AccessibilityHandler> TwoThumbSlider::createAccessibilityHandler()
{
    // The slider's own handler would report the top of the range as its value.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}
} // namespace qv
