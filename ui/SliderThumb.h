#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv
{
class TwoThumbSlider;

// One thumb of a two-value slider as a control of its own, for the keyboard and for screen
// readers: it takes focus, moves its thumb with the arrow, page, Home and End keys, and rings the
// thumb while focused. It covers the whole slider and lets every mouse event through to it.
class SliderThumb : public juce::Component
{
public:
    enum class Which
    {
        lower,
        upper
    };

    SliderThumb (TwoThumbSlider& owner, Which which);
    ~SliderThumb() override;

    double getValue() const;
    void setValue (double newValue);
    juce::String getValueText() const;
    double getStepSize() const;
    juce::Point<float> getThumbCentre() const;

    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    TwoThumbSlider& slider;
    const Which which;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderThumb)
};
} // namespace qv
