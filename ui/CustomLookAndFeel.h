/*
 * Holds the theme flag, both palettes and the drawing overrides that turn them into controls. Code
 * that paints for itself asks the getters, which answer for the current theme, while stock JUCE
 * controls read the colour table that applyThemeColours fills from the same members.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv
{
// The program's look: light and dark palettes, the embedded Work Sans typeface, and its own drawing
// of linear and rotary sliders and of the dark-mode button; combo boxes and menus in its palette.
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();
    ~CustomLookAndFeel() override;

    // Sets the flag and refills the colour table in one step; repainting is left to the caller.
    void setDarkMode (bool dark);
    void applyThemeColours();

    juce::Colour getBackgroundColour() const;
    juce::Colour getAccentColour() const;
    juce::Colour getTrackColour (bool locked) const;
    juce::Colour getOscillatorColour (float proportion) const;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // Writing this directly switches the getters at once but leaves the colour table on the old
    // theme until applyThemeColours runs, so change it through setDarkMode.
    bool darkModeEnabled = false;
    const juce::Colour lightLockedTrackColour { 0xFF6895A1 };
    const juce::Colour lightAccentColour { 0xFF9686AC };
    const juce::Colour lightBackgroundColour { 0xFFF9F5F1 };
    // Shared by both themes, for slider thumbs and for highlighted menu text.
    const juce::Colour thumbColour { 0xFF181F22 };
    const juce::Colour darkBackgroundColour { 0xFF474D5B };
    const juce::Colour darkAccentColour { 0xFFBCAFD4 };
    const juce::Colour darkLockedTrackColour { 0xFF8DB9D4 };

private:
    // toggleOn means the dark theme is active and selects the sun.
    void drawDarkModeIcon (juce::Graphics& g, juce::Button& button, bool toggleOn, juce::Colour colour);
    void drawSunIcon (juce::Graphics& g, float size, juce::Point<float> centre, juce::Colour colour);
    void drawMoonIcon (juce::Graphics& g, float size, juce::Point<float> centre, juce::Colour colour);
    static juce::Point<float> pointOnCircle (float radius, float angle, juce::Point<float> centre);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};
} // namespace qv
