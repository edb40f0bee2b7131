#include "UiTestHelpers.h"
#include "ui/DotImages.h"

namespace
{
// Drawing needs JUCE's fonts and caches, which it clears at shutdown.
using DotImagesTest = JuceTest;

// Dots at every quarter-pixel fraction, of many sizes, some past the frame's edges, over each other
// and in half-transparent colours: each drawn into one frame by DotImages and into another by
// fillEllipse at the centre and diameter taken to the nearest quarter pixel.
TEST_F (DotImagesTest, DrawsWhatFillEllipseDrawsAtTheNearestQuarterPixel)
{
    constexpr float maxDiameter = 20.0f;
    qv::DotImages dots;
    dots.prepare (maxDiameter);

    juce::Image drawn (juce::Image::ARGB, 120, 90, true), filled (juce::Image::ARGB, 120, 90, true);
    juce::Graphics reference (filled);
    juce::Random random (7);
    const auto quarter = [] (float value) { return static_cast<float> (juce::roundToInt (value * 4.0f)) / 4.0f; };

    for (int i = 0; i < 400; ++i)
    {
        const juce::Point<float> centre (random.nextFloat() * 140.0f - 10.0f, random.nextFloat() * 110.0f - 10.0f);
        const auto diameter = random.nextFloat() * maxDiameter;
        const auto colour = juce::Colour (static_cast<juce::uint32> (random.nextInt())).withAlpha (i % 3 == 0 ? 0.5f : 1.0f);

        {
            juce::Image::BitmapData pixels (drawn, juce::Image::BitmapData::readWrite);
            dots.draw (pixels, colour.getPixelARGB(), centre, diameter);
        }

        reference.setColour (colour);
        const auto size = quarter (diameter);
        reference.fillEllipse (juce::Rectangle<float> (size, size).withCentre ({ quarter (centre.x), quarter (centre.y) }));
    }

    int differing = 0, largest = 0;

    for (int y = 0; y < drawn.getHeight(); ++y)
    {
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            const auto a = drawn.getPixelAt (x, y).getPixelARGB(), b = filled.getPixelAt (x, y).getPixelARGB();
            const auto difference = juce::jmax (std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                                                std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
            differing += difference > 0 ? 1 : 0;
            largest = juce::jmax (largest, difference);
        }
    }

    // The rasteriser's coverage of an edge pixel depends a little on where in the frame the ellipse
    // lies, so a disc drawn once and moved by whole pixels differs there by a small fraction of a pixel.
    EXPECT_LE (largest, 40);
    EXPECT_LT (differing, drawn.getWidth() * drawn.getHeight() / 50);
}
} // namespace
