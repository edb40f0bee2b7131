/*
 * Paints the editor's controls in one of two palettes. The constructor and setDarkMode both go
 * through applyThemeColours, which copies the palette picked by darkModeEnabled into the colour
 * table that stock JUCE drawing reads. The slider and button overrides run on each repaint and mix
 * that table with the getters, which test the flag directly. The table and the flag must therefore
 * change together, and components need a repaint afterwards to show the new theme.
 */
#include "CustomLookAndFeel.h"

#include "DarkModeButton.h"
#include "LockingTwoHeadedSlider.h"

#include <BinaryData.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace qv
{
namespace
{
// Knob pointer in the light theme; the dark theme uses plain white.
const juce::Colour lightPointerColour { 0xFFD3D3D3 };
constexpr float rotaryMargin = 10.0f; // pixels on every side of a knob

// Curved joints and rounded ends, so a stroke reaches half its thickness beyond the end points of
// its path.
juce::PathStrokeType roundedStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}
} // namespace

CustomLookAndFeel::CustomLookAndFeel()
{
    // The flag is still false here, so the light palette replaces the defaults that the base class
    // has already put in the table.
    applyThemeColours();

    // Loaded here, once the framework is up, and released with this look-and-feel, so nothing of
    // it outlives the framework's leak checks.
    setDefaultSansSerifTypeface (juce::Typeface::createSystemTypefaceFor (BinaryData::WorkSansSemiBold_ttf,
                                                                          static_cast<size_t> (BinaryData::WorkSansSemiBold_ttfSize)));
}

CustomLookAndFeel::~CustomLookAndFeel() = default;

// Changes only this object's state. Components are not notified, so the caller has to send them a
// look-and-feel change and repaint, as the editor's buttonClicked does.
void CustomLookAndFeel::setDarkMode (bool dark)
{
    darkModeEnabled = dark;
    applyThemeColours();
}

// Safe to repeat: each call overwrites the same entries. A colour set on a component itself still
// wins over this table in findColour.
void CustomLookAndFeel::applyThemeColours()
{
    const auto text = darkModeEnabled ? juce::Colours::white : juce::Colours::black;

    setColour (juce::Label::textColourId, text);
    setColour (juce::Slider::textBoxTextColourId, text);
    // Zero alpha, so no frame shows round a slider's value text.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, text);
    setColour (juce::ToggleButton::tickDisabledColourId, text);

    // Choices and their menus in the window's own colours, outlined in its accent.
    const auto background = getBackgroundColour();
    const auto accent = getAccentColour();
    setColour (juce::ComboBox::backgroundColourId, background);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, accent);
    setColour (juce::ComboBox::arrowColourId, text);
    setColour (juce::PopupMenu::backgroundColourId, background);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    // The same near-black in both themes, because the highlight behind it is the accent colour,
    // not the window background.
    setColour (juce::PopupMenu::highlightedTextColourId, thumbColour);
}

juce::Colour CustomLookAndFeel::getBackgroundColour() const
{
    return darkModeEnabled ? darkBackgroundColour : lightBackgroundColour;
}

juce::Colour CustomLookAndFeel::getAccentColour() const
{
    return darkModeEnabled ? darkAccentColour : lightAccentColour;
}

// An unlocked track is simply the accent colour; only the locked state has colours of its own.
juce::Colour CustomLookAndFeel::getTrackColour (bool locked) const
{
    if (darkModeEnabled)
        return locked ? darkLockedTrackColour : darkAccentColour;

    return locked ? lightLockedTrackColour : lightAccentColour;
}

// Hue and saturation stay fixed and only brightness follows the proportion, which is clamped to
// 0..1 first. The light theme spans 0.35 to 0.73 and the dark one lies 0.2 higher: a proportion of
// 0.5 gives 0.35 + 0.19 = 0.54, or 0.74 in the dark theme.
juce::Colour CustomLookAndFeel::getOscillatorColour (float proportion) const
{
    const auto x = juce::jlimit (0.0f, 1.0f, proportion);
    auto brightness = 0.35f + 0.38f * x;

    if (darkModeEnabled)
        brightness = juce::jlimit (0.0f, 1.0f, brightness + 0.2f);

    return { 0.74f, 0.19f, brightness, static_cast<juce::uint8> (255) };
}

void CustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // The button's type selects the icon, so any other toggle button keeps the stock tick box. The
    // icon ignores the highlighted and down states.
    if (dynamic_cast<DarkModeButton*> (&button) != nullptr)
    {
        drawDarkModeIcon (g, button, button.getToggleState(), button.findColour (juce::ToggleButton::textColourId));
        return;
    }

    juce::LookAndFeel_V4::drawToggleButton (g, button, highlighted, down);
}

void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    // Sliders of any other type count as unlocked. The predicate is asked at paint time, so
    // whoever changes the lock must repaint the slider, as the editor's lock button does.
    const auto* lockingSlider = dynamic_cast<LockingTwoHeadedSlider*> (&slider);
    const auto locked = lockingSlider != nullptr && lockingSlider->isLocked();

    const auto horizontal = slider.isHorizontal();
    const auto twoValue = style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
    const auto fx = static_cast<float> (x);
    const auto fy = static_cast<float> (y);
    const auto fw = static_cast<float> (width);
    const auto fh = static_cast<float> (height);

    // At most 6 pixels, and no more than a quarter of the space across the track: a horizontal
    // slider 20 pixels high gets 5.
    const auto trackWidth = juce::jmin (6.0f, horizontal ? fh * 0.25f : fw * 0.25f);
    const auto stroke = roundedStroke (trackWidth);

    // The minimum end comes first: left when horizontal, bottom when vertical, since y grows
    // downwards.
    const auto start = horizontal ? juce::Point<float> (fx, fy + fh * 0.5f) : juce::Point<float> (fx + fw * 0.5f, fy + fh);
    const auto end = horizontal ? juce::Point<float> (fx + fw, fy + fh * 0.5f) : juce::Point<float> (fx + fw * 0.5f, fy);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (start);
    backgroundTrack.lineTo (end);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.strokePath (backgroundTrack, stroke);

    juce::Point<float> minPoint, maxPoint;

    // With two values the fill runs between the thumbs. With one it runs from the minimum end to
    // the thumb, so maxPoint is the end that carries a thumb in both cases.
    if (twoValue)
    {
        minPoint = horizontal ? juce::Point<float> (minSliderPos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, minSliderPos);
        maxPoint = horizontal ? juce::Point<float> (maxSliderPos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, maxSliderPos);
    }
    else
    {
        minPoint = start;
        maxPoint = horizontal ? juce::Point<float> (sliderPos, fy + fh * 0.5f) : juce::Point<float> (fx + fw * 0.5f, sliderPos);
    }

    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    valueTrack.lineTo (maxPoint);
    // Taken from the theme and the lock, not from the slider's trackColourId, so setting that id
    // does not recolour this fill.
    g.setColour (getTrackColour (locked));
    g.strokePath (valueTrack, stroke);

    // The thumb's long side always lies across the track.
    const auto r = static_cast<float> (getSliderThumbRadius (slider));
    const auto thumb = slider.isVertical() ? juce::Rectangle<float> (2.0f * r, r) : juce::Rectangle<float> (r, 2.0f * r);
    g.setColour (thumbColour);
    g.fillRoundedRectangle (thumb.withCentre (maxPoint), 1.0f);

    // Drawn last, so the lower thumb covers the upper one where they meet.
    if (twoValue)
        g.fillRoundedRectangle (thumb.withCentre (minPoint), 1.0f);
}

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto knob = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto pointerColour = darkModeEnabled ? juce::Colours::white : lightPointerColour;

    // Clamped at zero so that a component narrower than both margins yields an empty knob instead
    // of a negative radius.
    const auto bw = juce::jmax (static_cast<float> (width) - 2.0f * rotaryMargin, 0.0f);
    const auto bh = juce::jmax (static_cast<float> (height) - 2.0f * rotaryMargin, 0.0f);
    const juce::Point<float> centre (static_cast<float> (x) + rotaryMargin + bw * 0.5f,
                                     static_cast<float> (y) + rotaryMargin + bh * 0.5f);

    const auto radius = juce::jmin (bw, bh) * 0.5f;
    // Proportion 0 gives the start angle and 1 the end angle, in radians clockwise from the top as
    // addCentredArc counts them.
    const auto toAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto lineW = juce::jmin (radius * 0.5f, 5.0f);
    // Half a line width inside the radius, so the arc's outer edge lands exactly on it. A width
    // and height of 150 give radius 65, line width 5 and arc radius 62.5.
    const auto arcRadius = radius - lineW * 0.5f;
    const auto stroke = roundedStroke (lineW);

    // The disc reaches 0.625 line widths past the arc, which is at most 3.125 pixels and so stays
    // within rotaryMargin. It is filled first because the arcs and the pointer lie on top of it.
    const auto knobDiameter = 2.0f * radius + 1.25f * lineW;
    g.setColour (knob);
    g.fillEllipse (juce::Rectangle<float> (knobDiameter, knobDiameter).withCentre (centre));

    juce::Path backgroundArc;
    backgroundArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (outline);
    g.strokePath (backgroundArc, stroke);

    // A disabled knob loses its coloured arc but keeps its pointer, so the value can still be
    // read.
    if (slider.isEnabled())
    {
        juce::Path valueArc;
        valueArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, toAngle, true);
        g.setColour (getAccentColour());
        g.strokePath (valueArc, stroke);
    }

    // Subtracting a quarter turn converts from angles counted from the top to those of cos and
    // sin, counted from the right. Angle 0 becomes cos = 0, sin = -1, which is straight up.
    const juce::Point<float> pointerEnd (centre.x + arcRadius * std::cos (toAngle - juce::MathConstants<float>::halfPi),
                                         centre.y + arcRadius * std::sin (toAngle - juce::MathConstants<float>::halfPi));
    // An open two-point path: a zero-thickness line segment would be a closed outline folded onto
    // itself, whose curved joints trip the framework's stroker at many angles.
    juce::Path pointer;
    pointer.startNewSubPath (centre);
    pointer.lineTo (pointerEnd);
    g.setColour (pointerColour);
    g.strokePath (pointer, stroke);
}

void CustomLookAndFeel::drawDarkModeIcon (juce::Graphics& g, juce::Button& button, bool toggleOn, juce::Colour colour)
{
    // Half the button's shorter side, leaving a border round the icon: a 48 by 40 button gives
    // size 20. The integer divisions below put the centre on a whole pixel.
    const auto size = 0.5f * static_cast<float> (juce::jmin (button.getWidth(), button.getHeight()));
    const juce::Point<float> centre (static_cast<float> (button.getWidth() / 2), static_cast<float> (button.getHeight() / 2));

    // The sun offers the way back to the light theme.
    if (toggleOn)
        drawSunIcon (g, size, centre, colour);
    else
        drawMoonIcon (g, size, centre, colour);
}

void CustomLookAndFeel::drawSunIcon (juce::Graphics& g, float size, juce::Point<float> centre, juce::Colour colour)
{
    constexpr int numRays = 9;
    constexpr float rayStep = 0.69813174f; // radians, 2 pi / 9

    g.setColour (colour);

    const auto coreDiameter = 0.5f * size;
    g.drawEllipse (juce::Rectangle<float> (coreDiameter, coreDiameter).withCentre (centre), 1.0f);

    juce::Path rays;
    auto angle = 0.0f;

    for (int i = 0; i < numRays; ++i)
    {
        // Each segment is a thin rectangle with a thickness of 1, not a bare line, so the stroke
        // below has a real outline to follow.
        rays.addLineSegment ({ pointOnCircle (0.4f * size, angle, centre), pointOnCircle (0.5f * size, angle, centre) }, 1.0f);
        angle += rayStep;
    }

    g.strokePath (rays, roundedStroke (1.0f));
}

// A crescent made of two arcs. The outer one runs from the lower left through the bottom and the
// right to the top; the inner one, smaller and shifted left and up, cuts the hollow. They are
// separate subpaths whose ends miss each other by less than 0.08 r, under a pixel at size 20, and
// the rounded stroke hides the gap. Changing one arc's angles, radius or offset means refitting
// the other.
void CustomLookAndFeel::drawMoonIcon (juce::Graphics& g, float size, juce::Point<float> centre, juce::Colour colour)
{
    const auto r = 0.5f * size;

    juce::Path moon;
    moon.addCentredArc (centre.x, centre.y, r, r, 0.0f, 4.08407f, 0.0f, true);
    moon.addCentredArc (centre.x - 0.5f * r, centre.y - r / 5.0f, 0.9f * r, 0.9f * r, 0.0f, 3.45575f, 0.62831f, true);

    g.setColour (colour);
    g.strokePath (moon, roundedStroke (1.0f));
}

// Angle 0 is the point directly to the right of the centre, unlike addCentredArc, which counts
// from the top.
juce::Point<float> CustomLookAndFeel::pointOnCircle (float radius, float angle, juce::Point<float> centre)
{
    using Approximations = juce::dsp::FastMathApproximations;
    return { centre.x + radius * Approximations::cos (angle), centre.y + radius * Approximations::sin (angle) };
}
} // namespace qv
