/*
 * Renders each disc once into a small mask and later blends the matching mask into a frame.
 * prepare walks sizes and sub-pixel positions in a fixed order and keepCoverage appends one entry
 * for each, so draw can compute an index instead of searching. That loop order and draw's index
 * formula must change together. Until prepare has run, draw does nothing.
 */
#include "DotImages.h"

#include <cmath>

namespace qv
{
namespace
{
// A value in quarter pixels, as a whole number of pixels and the quarters left over.
std::pair<int, int> splitSteps (float value, int stepsPerPixel)
{
    // Rounding comes before the split, and floor keeps the remainder at 0 to 3 for negative values
    // too. With 4 steps, 2.3 becomes 9 steps, so 2 and 1; -0.3 becomes -1 step, so -1 and 3.
    const auto steps = juce::roundToInt (value * static_cast<float> (stepsPerPixel));
    const auto whole = static_cast<int> (std::floor (static_cast<float> (steps) / static_cast<float> (stepsPerPixel)));
    return { whole, steps - whole * stepsPerPixel };
}
} // namespace

void DotImages::prepare (float maxDiameter)
{
    // One more than the number of steps, because diameter 0 has its own entry: 8 pixels give sizes
    // 0 to 32, so 33 sizes and 528 discs.
    numSizes = juce::jmax (1, static_cast<int> (std::ceil (maxDiameter * stepsPerPixel)) + 1);
    // The 3 spare pixels leave room for the centre's shift of up to 0.75 pixel and for soft edges.
    side = static_cast<int> (std::ceil (maxDiameter)) + 3;
    discs.clear();
    discs.reserve (static_cast<size_t> (numSizes * stepsPerPixel * stepsPerPixel));
    coverage.clear();

    const auto middle = static_cast<float> (side / 2);
    const auto step = 1.0f / static_cast<float> (stepsPerPixel);
    juce::Image image (juce::Image::SingleChannel, side, side, false);

    for (int size = 0; size < numSizes; ++size)
    {
        for (int y = 0; y < stepsPerPixel; ++y)
        {
            for (int x = 0; x < stepsPerPixel; ++x)
            {
                // The image is created uncleared and then reused, so without this a disc would
                // include what was there before.
                image.clear (image.getBounds());
                const auto diameter = static_cast<float> (size) * step;
                const juce::Point<float> centre (middle + static_cast<float> (x) * step, middle + static_cast<float> (y) * step);
                juce::Graphics (image).fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
                keepCoverage (image);
            }
        }
    }
}

void DotImages::keepCoverage (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> covered;

    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            if (*pixels.getPixelPointer (column, row) > 0)
                covered = covered.isEmpty() ? juce::Rectangle<int> (column, row, 1, 1) : covered.getUnion ({ column, row, 1, 1 });

    // Empty discs are stored too, or later indices would shift. The offset is taken before the
    // pixels are appended, so it marks their start.
    discs.push_back ({ covered, coverage.size() });

    for (int row = covered.getY(); row < covered.getBottom(); ++row)
        for (int column = covered.getX(); column < covered.getRight(); ++column)
            coverage.push_back (*pixels.getPixelPointer (column, row));
}

void DotImages::draw (juce::Image::BitmapData& frame, juce::PixelARGB colour, juce::Point<float> centre, float diameter) const
{
    if (discs.empty())
        return;

    // A diameter above the prepared maximum gets the largest disc.
    const auto sizeIndex = juce::jlimit (0, numSizes - 1, juce::roundToInt (diameter * stepsPerPixel));
    const auto [x, xStep] = splitSteps (centre.x, stepsPerPixel);
    const auto [y, yStep] = splitSteps (centre.y, stepsPerPixel);
    // A diameter of 5 at (10.25, 7.5) gives size 20, xStep 1 and yStep 2: (20 * 4 + 2) * 4 + 1 =
    // 329.
    const auto& disc = discs[static_cast<size_t> ((sizeIndex * stepsPerPixel + yStep) * stepsPerPixel + xStep)];
    const auto placed = disc.area.translated (x - side / 2, y - side / 2);
    // Clipping keeps the writes inside the frame; a disc wholly outside leaves no rows.
    const auto area = placed.getIntersection ({ frame.width, frame.height });

    for (auto row = area.getY(); row < area.getBottom(); ++row)
    {
        // Skips what was clipped off: a disc placed at x = -2 starts 2 bytes into each of its
        // rows.
        const auto* discPixel = coverage.data() + disc.offset
                                + static_cast<size_t> ((row - placed.getY()) * placed.getWidth() + area.getX() - placed.getX());
        auto* pixel = frame.getPixelPointer (area.getX(), row);

        for (auto column = area.getX(); column < area.getRight(); ++column, ++discPixel, pixel += frame.pixelStride)
        {
            const auto covered = *discPixel;

            // As the renderer blends a solid colour over an edge table's coverage.
            if (covered == 255)
                reinterpret_cast<juce::PixelARGB*> (pixel)->blend (colour);
            else if (covered > 0)
                reinterpret_cast<juce::PixelARGB*> (pixel)->blend (colour, covered);
        }
    }
}
} // namespace qv
