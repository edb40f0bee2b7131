/*
 * Turns key presses and screen reader requests for one thumb into moves of the slider that owns
 * it, and draws the ring around that thumb. Both kinds of input end in setValue, which passes the
 * request to the slider's moveThumb and then announces the result for the two thumbs. No value is
 * stored here: getValue reads the slider afresh, so a drag or a move of the partner needs no
 * syncing.
 */
#include "SliderThumb.h"

#include "TwoThumbSlider.h"

namespace qv
{
namespace
{
constexpr int stepsPerPage = 10;
constexpr double stepsWithoutInterval = 100.0; // a slider without an interval moves a hundredth of its range per key
constexpr float focusRingGap = 4.0f; // pixels between a thumb and its ring
constexpr float focusRingThickness = 2.0f; // pixels

class ThumbValue : public juce::AccessibilityValueInterface
{
public:
    ThumbValue (SliderThumb& thumbToReport, juce::Slider& sliderOfThumb)
        : thumb (thumbToReport), slider (sliderOfThumb)
    {
    }

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return thumb.getValue(); }
    void setValue (double newValue) override { thumb.setValue (newValue); }
    juce::String getCurrentValueAsString() const override { return thumb.getValueText(); }
    void setValueAsString (const juce::String& newValue) override { thumb.setValue (slider.getValueFromText (newValue)); }

    AccessibleValueRange getRange() const override
    {
        // The step told to a screen reader is the one the arrow keys use.
        return { { slider.getMinimum(), slider.getMaximum() }, thumb.getStepSize() };
    }

private:
    SliderThumb& thumb;
    juce::Slider& slider;
};
} // namespace

SliderThumb::SliderThumb (TwoThumbSlider& owner, Which whichThumb)
    : slider (owner), which (whichThumb)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (true);
    // Lower thumb first, whatever the slider's orientation.
    setExplicitFocusOrder (which == Which::lower ? 1 : 2);
}

SliderThumb::~SliderThumb() = default;

double SliderThumb::getValue() const
{
    return which == Which::lower ? slider.getMinValue() : slider.getMaxValue();
}

void SliderThumb::setValue (double newValue)
{
    // newValue goes on unlimited: a key step near the end of the range can ask for a value beyond
    // it, and the thumb may end up elsewhere than asked.
    slider.moveThumb (which, newValue);

    // The partner may have moved as well, by the range lock or the mirror.
    for (auto* thumb : { &slider.lowerThumb, &slider.upperThumb })
        if (auto* handler = thumb->getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

juce::String SliderThumb::getValueText() const
{
    return slider.getThumbText (getValue());
}

double SliderThumb::getStepSize() const
{
    const auto interval = slider.getInterval();
    // With an interval of 5 an arrow key asks for a move of 5 and a page key for 50; without one,
    // a range 50 long gives steps of 0.5.
    return interval > 0.0 ? interval : slider.getRange().getLength() / stepsWithoutInterval;
}

juce::Point<float> SliderThumb::getThumbCentre() const
{
    // Where the look-and-feel draws the thumb: on the track, halfway across the slider.
    const auto along = slider.getPositionOfValue (getValue());

    if (slider.isVertical())
        return { 0.5f * static_cast<float> (slider.getWidth()), along };

    return { along, 0.5f * static_cast<float> (slider.getHeight()) };
}

bool SliderThumb::keyPressed (const juce::KeyPress& key)
{
    const auto step = getStepSize();
    const auto code = key.getKeyCode();

    // Up and right both raise the value, whatever the slider's orientation.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        setValue (getValue() + step);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        setValue (getValue() - step);
    else if (code == juce::KeyPress::pageUpKey)
        setValue (getValue() + stepsPerPage * step);
    else if (code == juce::KeyPress::pageDownKey)
        setValue (getValue() - stepsPerPage * step);
    else if (code == juce::KeyPress::homeKey)
        setValue (slider.getMinimum());
    else if (code == juce::KeyPress::endKey)
        setValue (slider.getMaximum());
    else
        return false;

    // A handled key is used up even if the thumb stayed put; other keys, Tab among them, returned
    // false above and travel on to the parent components.
    return true;
}

void SliderThumb::paint (juce::Graphics& g)
{
    if (! hasKeyboardFocus (false))
        return;

    const auto radius = static_cast<float> (slider.getLookAndFeel().getSliderThumbRadius (slider));
    // The long side lies across the track: in a vertical slider a radius of 8 gives 16 by 8
    // pixels, which the gap on each side widens to a ring of 24 by 16.
    const auto thumb = slider.isVertical() ? juce::Rectangle<float> (2.0f * radius, radius)
                                           : juce::Rectangle<float> (radius, 2.0f * radius);

    // The theme's text colour stands out on the track and on both backgrounds.
    g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
    g.drawRoundedRectangle (thumb.withCentre (getThumbCentre()).expanded (focusRingGap), focusRingGap, focusRingThickness);
}

void SliderThumb::focusGained (FocusChangeType)
{
    // paint decides by the current focus whether to draw the ring, so a change of focus has to
    // trigger a redraw.
    repaint();
}

void SliderThumb::focusLost (FocusChangeType)
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> SliderThumb::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ThumbValue> (*this, slider) });
}
} // namespace qv
