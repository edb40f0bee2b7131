#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A strip across the top of a window with a message and one button, drawn like the
// wrapper's own "Audio input is muted" notification.
class StatusBanner : public juce::Component
{
public:
    StatusBanner (const juce::String& buttonText, std::function<void()> onButtonClicked, int numLines = 1);

    void setMessage (const juce::String& message);
    juce::String getMessage() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getBannerHeight() const noexcept { return 12 + 18 * numLines; }
    juce::Rectangle<int> getButtonBounds() const { return button.getBounds(); }

    // The wrapper's colours: a light fill with a darker line at the foot.
    static juce::Colour getFillColour() { return juce::Colours::lightgoldenrodyellow; }
    static juce::Colour getLineColour() { return juce::Colours::darkgoldenrod; }

private:
    const int numLines;
    juce::Label message;
    juce::TextButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusBanner)
};
