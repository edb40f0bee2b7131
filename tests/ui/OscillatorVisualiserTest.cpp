#include "UiTestHelpers.h"
#include "engine/FaderPair.h"
#include "ui/OscillatorVisualiser.h"

#include <array>
#include <cmath>

namespace
{
// A 300 x 250 view as in the editor: centre (150, 125), dots up to 20 pixels across, 2.5 and
// 0.125 direction lengths (66 pixels each) per unit of pan offset and for a centred pan.
class OscillatorVisualiserTest : public JuceTest
{
protected:
    OscillatorVisualiserTest()
    {
        // The values a snapshot's frozen engine carries: with both, a voice's two shares add up to 1.
        engine.halfVoiceGain.setCurrentAndTargetValue (0.25f);
        engine.smoothedVoiceCount = 2.0f;
        view.setBounds (0, 0, 300, 250);
    }

    FaderPairs::FaderPair makeVoice (float faderValue, float pan0, float pan1, float frequency0, float frequency1)
    {
        FaderPairs::FaderPair voice (engine);
        voice.oscillators.resize (2);
        voice.oscillators[0].frequency.setCurrentAndTargetValue (frequency0);
        voice.oscillators[1].frequency.setCurrentAndTargetValue (frequency1);
        voice.pans = { pan0, pan1 };
        voice.crossfadeOffset = faderValue * 0.25f;
        voice.fadeGain.setCurrentAndTargetValue (1.0f);
        return voice;
    }

    juce::Image show (std::vector<FaderPairs::FaderPair> voices, int voiceCount = 1)
    {
        view.setFaderPairs (std::make_shared<std::vector<FaderPairs::FaderPair>> (std::move (voices)));
        view.setVoiceCount (voiceCount);
        return snapshotOf (view);
    }

    static int countDrawnPixels (const juce::Image& image)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        return count;
    }

    // Width of the dot through its centre row, counting only fully covered pixels.
    static int dotWidth (const juce::Image& image, juce::Point<float> centre, juce::Colour colour)
    {
        return runLength (image, juce::roundToInt (centre.x - 0.5f), juce::roundToInt (centre.y - 0.5f), false, colour);
    }

    FaderPairs engine;
    qv::CustomLookAndFeel lookAndFeel;
    qv::OscillatorVisualiser view { lookAndFeel };
};
} // namespace

TEST_F (OscillatorVisualiserTest, DotsSitAndGrowAsTheVoiceFadesAndPans)
{
    struct Case
    {
        float faderValue;
        float pan0, pan1;
        float distance0, distance1; // pixels from the centre along direction 0 (to the right)
        int width0, width1; // fully covered pixels across each dot
    };

    // A hard pan lies 90.75 pixels out, a centred one 8.25. Whole-pixel centres need .25 offsets,
    // so widths count the covered pixels of a 20 (or 10) pixel dot: 19 (or 9) or 20 (or 10).
    const Case cases[] = {
        { 1.0f, 0.0f, 1.0f, 90.75f, 90.75f, 19, 0 },
        { -1.0f, 1.0f, 0.0f, 90.75f, 90.75f, 0, 19 },
        { 0.0f, 0.5f, 0.0f, 8.25f, 90.75f, 9, 9 },
    };

    const auto colour = lookAndFeel.getOscillatorColour (0.0f);

    for (const auto& c : cases)
    {
        const auto image = show ({ makeVoice (c.faderValue, c.pan0, c.pan1, 80.0f, 80.0f) });
        const juce::Point<float> dot0 (150.0f + c.distance0, 125.0f), dot1 (150.0f - c.distance1, 125.0f);

        EXPECT_GE (dotWidth (image, dot0, colour), c.width0) << c.faderValue;
        EXPECT_LE (dotWidth (image, dot0, colour), c.width0 + 1) << c.faderValue;
        EXPECT_GE (dotWidth (image, dot1, colour), c.width1) << c.faderValue;
        EXPECT_LE (dotWidth (image, dot1, colour), c.width1 + 1) << c.faderValue;
    }
}

TEST_F (OscillatorVisualiserTest, BrightnessFollowsTheFrequency)
{
    const std::pair<float, float> frequencyAndProportion[] = { { 40.0f, 0.0f }, { 80.0f, 0.0f }, { 930.0f, 0.5f }, { 1780.0f, 1.0f }, { 2000.0f, 1.0f } };

    for (const bool dark : { false, true })
    {
        lookAndFeel.setDarkMode (dark);

        for (const auto& [frequency, proportion] : frequencyAndProportion)
        {
            // Fader at +1: only oscillator 0 shows, hard right.
            const auto image = show ({ makeVoice (1.0f, 0.0f, 0.0f, frequency, 80.0f) });
            EXPECT_EQ (pixel (image, 240, 125), lookAndFeel.getOscillatorColour (proportion)) << frequency << " dark " << dark;
        }
    }
}

TEST_F (OscillatorVisualiserTest, SwitchedOffVoicesShowUntilTheirFadeEndsAndDirectionsRepeatEveryEightVoices)
{
    std::vector<FaderPairs::FaderPair> voices;

    for (int i = 0; i < 9; ++i)
        voices.push_back (makeVoice (1.0f, 0.0f, 0.0f, 80.0f, 80.0f));

    // Voices 0 and 8 share the rightward direction; voice 1 points down.
    auto image = show (voices);
    EXPECT_GT (pixel (image, 240, 125).getAlpha(), 0);
    EXPECT_GT (pixel (image, 150, 215).getAlpha(), 0);

    for (auto& voice : voices)
        voice.switchedOff = true;

    voices[1].fadeGain.setCurrentAndTargetValue (0.0f);
    image = show (voices);
    EXPECT_EQ (pixel (image, 240, 125), lookAndFeel.getOscillatorColour (0.0f)) << "still fading, full size";
    EXPECT_EQ (pixel (image, 150, 215).getAlpha(), 0) << "faded out";

    for (auto& voice : voices)
        voice.fadeGain.setCurrentAndTargetValue (0.0f);

    EXPECT_EQ (countDrawnPixels (show (voices)), 0);
    EXPECT_EQ (countDrawnPixels (show ({})), 0);
}

TEST_F (OscillatorVisualiserTest, OnlySeveralVoicesMakeTheDotsShimmer)
{
    // Eight voices, one per direction, so that some companion dot is sure to reach past its dot.
    std::vector<FaderPairs::FaderPair> voices;

    for (int i = 0; i < 8; ++i)
        voices.push_back (makeVoice (0.0f, 0.0f, 0.3f, 500.0f, 900.0f));

    const auto countDifferences = [] (const juce::Image& a, const juce::Image& b) {
        int differing = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return differing;
    };

    // One voice on: plain circles, the same on every paint.
    const auto plain = show (voices, 1);
    EXPECT_EQ (countDifferences (plain, show (voices, 1)), 0);

    // Several: companion dots, placed anew on every paint, widen and move the outlines.
    const auto shimmering = show (voices, 2);
    EXPECT_GT (countDrawnPixels (shimmering), countDrawnPixels (plain));
    EXPECT_GT (countDifferences (shimmering, show (voices, 2)), 0);
}

TEST_F (OscillatorVisualiserTest, AnOddWidthKeepsAWholePixelCentre)
{
    view.setBounds (0, 0, 301, 250);
    const auto image = show ({ makeVoice (1.0f, 0.5f, 0.5f, 80.0f, 80.0f) });

    // Centre x 150, not 150.5: the 20-pixel dot at 158.25 covers pixels 149 to 167 in full.
    EXPECT_EQ (runLength (image, 158, 125, false, lookAndFeel.getOscillatorColour (0.0f)), 19);
}

TEST_F (OscillatorVisualiserTest, AFrameLooksAsItDidWhenEveryDotWasAnEllipse)
{
    // Twelve voices in every direction, at pans, fades and pitches that put the dots at all kinds
    // of fractions of a pixel. One voice count, so no companion dots move between frames.
    std::vector<FaderPairs::FaderPair> voices;

    for (int i = 0; i < 12; ++i)
    {
        const auto f = static_cast<float> (i);
        voices.push_back (makeVoice (std::sin (f * 1.3f), 0.05f + 0.077f * f, 0.93f - 0.061f * f, 90.0f + 141.0f * f, 1700.0f - 97.0f * f));
    }

    const auto frame = show (voices);

    // This snapshot as the view drew it when it filled an ellipse for every dot.
    const auto fixture = juce::File (QUENVALE_TEST_FIXTURES_DIR).getChildFile ("oscillator-view-ellipses.png");
    const auto before = juce::ImageFileFormat::loadFrom (fixture);
    ASSERT_TRUE (before.isValid()) << fixture.getFullPathName();
    ASSERT_EQ (before.getBounds(), frame.getBounds());

    // Premultiplied, as the pixels are composited: an edge pixel that moved by a fraction of a pixel
    // differs by about that fraction of full scale.
    const auto channels = [] (juce::Colour colour) {
        const auto c = colour.getPixelARGB();
        return std::array<int, 4> { c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue() };
    };

    int largest = 0, coveredBefore = 0, coveredNow = 0;
    long total = 0;

    for (int y = 0; y < frame.getHeight(); ++y)
    {
        for (int x = 0; x < frame.getWidth(); ++x)
        {
            const auto a = channels (before.getPixelAt (x, y)), b = channels (frame.getPixelAt (x, y));

            for (size_t i = 0; i < 4; ++i)
            {
                largest = juce::jmax (largest, std::abs (a[i] - b[i]));
                total += std::abs (a[i] - b[i]);
            }

            coveredBefore += a[0] > 0 ? 1 : 0;
            coveredNow += b[0] > 0 ? 1 : 0;
        }
    }

    // Dots now sit and size to the nearest quarter pixel: an edge moves by at most about that.
    ASSERT_GT (coveredBefore, 2000);
    EXPECT_NEAR (coveredNow, coveredBefore, coveredBefore / 50);
    EXPECT_LE (largest, 64);
    EXPECT_LE (static_cast<double> (total) / (4.0 * coveredBefore), 4.0);
}
