#pragma once

#include "SliderThumb.h"
#include "ThumbRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace qv
{
// A two-value slider whose thumbs can each be focused and moved from the keyboard and by screen
// readers. To a screen reader the slider is a group of its two thumbs.
class TwoThumbSlider : public juce::Slider
{
public:
    TwoThumbSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition);
    ~TwoThumbSlider() override;

    // Moves one thumb as one gesture, telling the listeners at once.
    void moveThumb (SliderThumb::Which which, double value);

    // The move that moveThumb is making, while the listeners hear of it; empty otherwise.
    const std::optional<ThumbMove>& getThumbMove() const { return thumbMove; }

    juce::String getThumbText (double value);

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    // How a single thumb's value reads; when empty, the slider's own text for the value.
    std::function<juce::String (double)> thumbTextFromValue;

    SliderThumb lowerThumb { *this, SliderThumb::Which::lower };
    SliderThumb upperThumb { *this, SliderThumb::Which::upper };

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::optional<ThumbMove> thumbMove;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoThumbSlider)
};
} // namespace qv
