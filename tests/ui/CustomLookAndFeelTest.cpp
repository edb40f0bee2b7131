/*
 * Draws sliders and a button with qv::CustomLookAndFeel into images and compares single pixels,
 * and the lengths of runs of one colour, with colours and geometry worked out by hand. The fixture
 * owns the look-and-feel and makeSlider builds sliders that use it, so the tests differ only in
 * size, style, value and theme. The coordinates follow from the bounds and the 0 to 100 range
 * given there; changing either moves the pixels to be checked. Other tests cover the registered
 * theme colours, the oscillator colours and how long the typeface is held.
 */
#include "UiTestHelpers.h"
#include "ui/CustomLookAndFeel.h"
#include "ui/DarkModeButton.h"
#include "ui/LockingTwoHeadedSlider.h"

namespace
{
// Written out as alpha, red, green and blue instead of being asked of the look-and-feel, so a
// theme colour changed there fails here.
const juce::Colour black { 0xFF000000 }, white { 0xFFFFFFFF }, noOutline { 0x00000000 };
const juce::Colour thumbColour { 0xFF181F22 };
const juce::Colour lightBackground { 0xFFF9F5F1 }, darkBackground { 0xFF474D5B };
const juce::Colour lightAccent { 0xFF9686AC }, darkAccent { 0xFFBCAFD4 };

// GoogleTest makes a new fixture for each test, so a theme switched to dark in one does not reach
// the next.
class CustomLookAndFeelTest : public JuceTest
{
protected:
    // A slider drawn by the look-and-feel under test; the look-and-feel outlives it.
    template <typename SliderType, typename... Args>
    std::unique_ptr<SliderType> makeSlider (int width, int height, Args&&... args)
    {
        auto slider = std::make_unique<SliderType> (std::forward<Args> (args)...);
        slider->setLookAndFeel (&lookAndFeel);
        // Makes a value a percentage of the track. No interval is given, so values are not snapped
        // to steps and small fractions are kept.
        slider->setRange (0.0, 100.0);
        slider->setBounds (0, 0, width, height);
        return slider;
    }

    qv::CustomLookAndFeel lookAndFeel;
};
} // namespace

TEST_F (CustomLookAndFeelTest, RegistersThemeColoursAndReturnsToThemExactlyAfterTwoToggles)
{
    // Each row is a colour id with its light and then its dark colour. Rows that give the same
    // colour twice check that the theme leaves it alone.
    const std::pair<int, std::pair<juce::Colour, juce::Colour>> registered[] = {
        { juce::Label::textColourId, { black, white } },
        { juce::Slider::textBoxTextColourId, { black, white } },
        { juce::Slider::textBoxOutlineColourId, { noOutline, noOutline } },
        { juce::ToggleButton::textColourId, { black, white } },
        { juce::ToggleButton::tickColourId, { black, white } },
        { juce::ToggleButton::tickDisabledColourId, { black, white } },
        { juce::ComboBox::backgroundColourId, { lightBackground, darkBackground } },
        { juce::ComboBox::textColourId, { black, white } },
        { juce::ComboBox::outlineColourId, { lightAccent, darkAccent } },
        { juce::ComboBox::arrowColourId, { black, white } },
        { juce::PopupMenu::backgroundColourId, { lightBackground, darkBackground } },
        { juce::PopupMenu::textColourId, { black, white } },
        { juce::PopupMenu::highlightedBackgroundColourId, { lightAccent, darkAccent } },
        { juce::PopupMenu::highlightedTextColourId, { thumbColour, thumbColour } },
    };

    // Checks the whole table and the two getters, so each switch is tested on all the colours at
    // once. The message gives the id in hex, as std::hex stays in force for the stream.
    const auto expectTheme = [&] (bool dark) {
        for (const auto& [id, colours] : registered)
            EXPECT_EQ (lookAndFeel.findColour (id), dark ? colours.second : colours.first) << std::hex << id << " dark " << dark;

        EXPECT_EQ (lookAndFeel.getBackgroundColour(), dark ? darkBackground : lightBackground);
        EXPECT_EQ (lookAndFeel.getAccentColour(), dark ? darkAccent : lightAccent);
    };

    // Checked before any call of setDarkMode: light is the theme a new look-and-feel starts in.
    expectTheme (false);
    lookAndFeel.setDarkMode (true);
    expectTheme (true);
    // The way back matters as much: a colour set only when going dark would pass the check above
    // and fail the next one.
    lookAndFeel.setDarkMode (false);
    expectTheme (false);
}

TEST_F (CustomLookAndFeelTest, ValueTrackShowsTheLockOnlyOnLockingSliders)
{
    struct Case
    {
        bool dark;
        bool lockingSlider;
        bool predicate;
        juce::uint32 expected;
    };

    // Only the rows with both a locking slider and a true predicate expect a colour of their own;
    // the others expect the theme's accent. In the rows with a plain slider the predicate is not
    // handed over at all.
    const Case cases[] = {
        { false, true, true, 0xFF6895A1 },
        { false, true, false, 0xFF9686AC },
        { false, false, true, 0xFF9686AC },
        { true, true, true, 0xFF8DB9D4 },
        { true, true, false, 0xFFBCAFD4 },
        { true, false, true, 0xFFBCAFD4 },
    };

    for (const auto& c : cases)
    {
        lookAndFeel.setDarkMode (c.dark);
        // Refers to the current case. The slider is declared after it in the same pass, so it is
        // destroyed before the predicate and the case go out of use.
        const auto predicate = [&c] { return c.predicate; };
        std::unique_ptr<juce::Slider> slider;

        if (c.lockingSlider)
            slider = makeSlider<qv::LockingTwoHeadedSlider> (40, 224, juce::Slider::TwoValueVertical, juce::Slider::NoTextBox, predicate);
        else
            slider = makeSlider<juce::Slider> (40, 224, juce::Slider::TwoValueVertical, juce::Slider::NoTextBox);

        // Puts the thumbs at y 162 and 62, so the pixel read below, at 112, is midway between them
        // and clear of both.
        slider->setMinAndMaxValues (25.0, 75.0, juce::dontSendNotification);

        // Half-way between the thumbs, on the track's centre line.
        EXPECT_EQ (pixel (snapshotOf (*slider), 20, 112), juce::Colour (c.expected))
            << "dark " << c.dark << " locking " << c.lockingSlider << " predicate " << c.predicate;
    }
}

TEST_F (CustomLookAndFeelTest, LinearSliderTracksAndThumbsHaveTheirSizes)
{
    // Thumb radius 12 (vertical, 40 wide) and 8 (horizontal, 16 high) also indent the track,
    // so the values 25 and 75 fall on whole pixels: 162 and 62 up, 58 and 158 across.
    auto vertical = makeSlider<juce::Slider> (40, 224, juce::Slider::TwoValueVertical, juce::Slider::NoTextBox);
    // Thumb radius 12 at both ends leaves 200 of the 224 pixels, from 212 at the bottom to 12 at
    // the top: 25 lies at 212 - 50 = 162 and 75 at 212 - 150 = 62.
    vertical->setMinAndMaxValues (25.0, 75.0, juce::dontSendNotification);
    const auto v = snapshotOf (*vertical);

    for (const auto y : { 162, 62 })
    {
        // The flag of runLength picks the direction: false measures along the row, true along the
        // column. A thumb is thus 24 wide but only 12 high, half as long along the track as across
        // it.
        EXPECT_EQ (runLength (v, 20, y, false, thumbColour), 24) << y;
        EXPECT_EQ (runLength (v, 20, y, true, thumbColour), 12) << y;
    }
    // Midway between the thumbs, where only the value track is met: it is 6 wide.
    EXPECT_EQ (runLength (v, 20, 112, false, lookAndFeel.getAccentColour()), 6);

    auto horizontal = makeSlider<juce::Slider> (216, 16, juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    // Radius 8 at both ends leaves 200 of the 216 pixels, from 8 to 208: 25 lies at 8 + 50 = 58
    // and 75 at 8 + 150 = 158.
    horizontal->setMinAndMaxValues (25.0, 75.0, juce::dontSendNotification);
    const auto h = snapshotOf (*horizontal);

    for (const auto x : { 58, 158 })
    {
        // The directions swap with the slider: 8 along the track is now the row, 16 across it the
        // column.
        EXPECT_EQ (runLength (h, x, 8, false, thumbColour), 8) << x;
        EXPECT_EQ (runLength (h, x, 8, true, thumbColour), 16) << x;
    }
    // The horizontal value track is thinner, 4 high against 6 wide in the vertical slider.
    EXPECT_EQ (runLength (h, 108, 8, true, lookAndFeel.getAccentColour()), 4);

    // One thumb, and the value track from the bottom end up to it.
    auto single = makeSlider<juce::Slider> (40, 224, juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    // Half of the 200 pixel track, so the thumb lies at 212 - 100 = 112.
    single->setValue (50.0, juce::dontSendNotification);
    const auto s = snapshotOf (*single);
    const auto background = single->findColour (juce::Slider::backgroundColourId);

    EXPECT_EQ (runLength (s, 20, 112, true, thumbColour), 12);
    // Above the thumb the bare track shows; below it the value track runs on to 208, just short of
    // the track's end at 212.
    EXPECT_EQ (pixel (s, 20, 62), background);
    EXPECT_EQ (pixel (s, 20, 162), lookAndFeel.getAccentColour());
    EXPECT_EQ (pixel (s, 20, 208), lookAndFeel.getAccentColour());
}

TEST_F (CustomLookAndFeelTest, KnobHasItsDiscArcsAndPointer)
{
    // A 120 x 120 knob: radius 50, line width 5, arc radius 47.5, disc 106.25 across.
    // At the half-way value the pointer points up and the value arc covers the left half.
    for (const bool enabled : { true, false })
    {
        auto knob = makeSlider<juce::Slider> (120, 120, juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        // The middle of the range makes the knob symmetric, so its arcs can be measured on row 60,
        // through the centre, and its pointer on column 60.
        knob->setValue (50.0, juce::dontSendNotification);
        knob->setEnabled (enabled);
        const auto image = snapshotOf (*knob);
        const auto disc = knob->findColour (juce::Slider::rotarySliderFillColourId);
        const auto outline = knob->findColour (juce::Slider::rotarySliderOutlineColourId);

        // The disc edge lies at 6.875 and 113.125: pixels 7 to 112 are covered, 6 and 113 only partly.
        EXPECT_EQ (pixel (image, 7, 60), disc);
        EXPECT_EQ (pixel (image, 112, 60), disc);
        EXPECT_NE (pixel (image, 6, 60), disc);
        EXPECT_GT (pixel (image, 6, 60).getAlpha(), 0);
        // Pixel 6 is covered only from 6.875 to 7, an eighth of it, so it is neither empty nor the
        // full disc colour; pixel 5 lies wholly outside.
        EXPECT_EQ (pixel (image, 5, 60).getAlpha(), 0);

        // The arcs run between radius 45 and 50: pixels 11 to 14 and 106 to 109 in full, with
        // the disc showing on both sides. Left of the pointer lies the value arc, if enabled.
        const auto valueSide = enabled ? lookAndFeel.getAccentColour() : outline;
        EXPECT_EQ (runLength (image, 12, 60, false, valueSide), 4) << enabled;
        EXPECT_EQ (runLength (image, 107, 60, false, outline), 4) << enabled;

        // 9 and 111 lie outside the arcs, 16 and 103 inside them.
        for (const auto x : { 9, 16, 103, 111 })
            EXPECT_EQ (pixel (image, x, 60), disc) << x << " " << enabled;

        EXPECT_EQ (pixel (image, 60, 30), juce::Colour (0xFFD3D3D3)) << enabled;
        // The pointer is upright at this value, so a run along the row gives its width. Its colour
        // is the same whether the knob is enabled or not.
        EXPECT_EQ (runLength (image, 60, 30, false, juce::Colour (0xFFD3D3D3)), 4) << enabled;
    }

    // Too small for a knob: nothing is drawn at all.
    auto tiny = makeSlider<juce::Slider> (20, 20, juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    const auto image = snapshotOf (*tiny);

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ (pixel (image, x, y).getAlpha(), 0) << x << ", " << y;
}

TEST_F (CustomLookAndFeelTest, KnobDrawsCleanlyAtEveryValue)
{
    // A host may leave a knob anywhere; stroking the value arc must never trip the framework.
    auto knob = makeSlider<juce::Slider> (80, 80, juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);

    // 2001 values, 0.05 apart, from 0 to 100 with both ends included: the ends are where the value
    // arc is empty or full.
    for (int step = 0; step <= 2000; ++step)
    {
        knob->setValue (step * 0.05, juce::dontSendNotification);
        const auto image = snapshotOf (*knob);
        // The centre belongs to the disc, so an empty pixel there means that the knob was not
        // drawn. ASSERT stops at the first bad step instead of reporting up to 2001 of them.
        ASSERT_GT (pixel (image, 40, 40).getAlpha(), 0) << step;
    }
}

TEST_F (CustomLookAndFeelTest, DarkModeButtonIsAMoonOrASunInEveryMouseState)
{
    qv::DarkModeButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 48, 40);
    // The button has no text, so its icon alone tells the state.
    EXPECT_TRUE (button.getButtonText().isEmpty());

    // Any alpha above zero counts, so a smoothed edge pixel is drawn too. The checks are about the
    // shape, not the colour.
    const auto drawn = [] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() > 0; };

    for (const bool on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);
        const auto icon = snapshotOf (button);

        // Sun: core of radius 5 and rays from 8 to 10 around (24, 20). Moon: arcs of radius 10
        // around (24, 20) and 9 around (19, 18).
        EXPECT_EQ (drawn (icon, 32, 20), on) << "ray to the right";
        // 5 above the centre (24, 20), so on the edge of the core.
        EXPECT_EQ (drawn (icon, 24, 15), on) << "top of the core";
        // The middle of this pixel is (22.5, 29.5), about 9.6 from (24, 20): on the stroke of the
        // arc of radius 10.
        EXPECT_EQ (drawn (icon, 22, 29), ! on) << "outer arc, below the centre";
        // The middle of this pixel is (17.5, 26.5), about 8.6 from (19, 18): on the stroke of the
        // arc of radius 9.
        EXPECT_EQ (drawn (icon, 17, 26), ! on) << "inner arc, lower left";
        // Empty in both states, as the sun's core is an outline and the moon's arcs pass around
        // this point.
        EXPECT_FALSE (drawn (icon, 24, 20)) << "centre";

        // The icon taken above is the normal state; both other states must match it pixel for
        // pixel, so hovering and pressing change nothing.
        for (const auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
        {
            button.setState (state);
            const auto other = snapshotOf (button);

            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 48; ++x)
                    ASSERT_EQ (other.getPixelAt (x, y), icon.getPixelAt (x, y)) << x << ", " << y << " state " << state;
        }

        // The next pass takes its reference icon first, which must again be in the normal state.
        button.setState (juce::Button::buttonNormal);
    }

    button.setLookAndFeel (nullptr);
}

TEST_F (CustomLookAndFeelTest, OscillatorColourClampsItsProportion)
{
    // Hue and saturation are fixed and the colour is opaque: only the brightness follows the
    // proportion.
    const auto violet = [] (float brightness) { return juce::Colour (0.74f, 0.19f, brightness, static_cast<juce::uint8> (255)); };

    for (const bool dark : { false, true })
    {
        lookAndFeel.setDarkMode (dark);
        // The dark theme adds 0.2 to the whole range: 0.35 to 0.73 becomes 0.55 to 0.93.
        const auto lift = dark ? 0.2f : 0.0f;

        // Proportions outside 0 to 1 must give the colour of the nearer end.
        EXPECT_EQ (lookAndFeel.getOscillatorColour (-1.0f), lookAndFeel.getOscillatorColour (0.0f));
        EXPECT_EQ (lookAndFeel.getOscillatorColour (5.0f), lookAndFeel.getOscillatorColour (1.0f));
        EXPECT_EQ (lookAndFeel.getOscillatorColour (0.0f), violet (0.35f + lift));
        EXPECT_EQ (lookAndFeel.getOscillatorColour (1.0f), violet (0.73f + lift));
        // Midway is 0.35 + 0.38 / 2 = 0.54, or 0.74 in the dark. A colour stores 8 bits a channel,
        // so brightness moves in steps of about 0.004 and needs the tolerance.
        EXPECT_NEAR (lookAndFeel.getOscillatorColour (0.5f).getBrightness(), 0.54f + lift, 0.005f);
    }
}

TEST_F (CustomLookAndFeelTest, TextIsSetInWorkSansWhileItIsTheDefaultAndTheTypefaceIsReleasedWithIt)
{
    // Declared outside the block, so this reference outlives the look-and-feel and can be counted
    // afterwards.
    juce::Typeface::Ptr typeface;

    {
        // A look-and-feel of the test's own, not the fixture's, because it has to be destroyed
        // before the count at the end.
        qv::CustomLookAndFeel installed;
        juce::LookAndFeel::setDefaultLookAndFeel (&installed);

        juce::Label label;
        // The label has no look-and-feel of its own, so its font is resolved through the default
        // one, which must be installed by now.
        typeface = label.getFont().getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Work Sans");
        EXPECT_EQ (typeface->getStyle(), "SemiBold");

        // Taken out as the default before the end of the block destroys it.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // Only the font cache and this test still hold it; once the cache lets go, nothing else does.
    juce::Typeface::clearTypefaceCache();
    // The one reference left is the local pointer; a higher count would mean that something still
    // keeps the typeface alive.
    EXPECT_EQ (typeface->getReferenceCount(), 1);
}
