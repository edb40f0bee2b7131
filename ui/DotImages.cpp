#include "DotImages.h"

#include <cmath>

namespace qv
{
namespace
{
// A value in quarter pixels, as a whole number of pixels and the quarters left over.
std::pair<int, int> splitSteps (float value, int stepsPerPixel)
{
    const auto steps = juce::roundToInt (value * static_cast<float> (stepsPerPixel));
    const auto whole = static_cast<int> (std::floor (static_cast<float> (steps) / static_cast<float> (stepsPerPixel)));
    return { whole, steps - whole * stepsPerPixel };
}
} // namespace

void DotImages::prepare (float maxDiameter)
{
    numSizes = juce::jmax (1, static_cast<int> (std::ceil (maxDiameter * stepsPerPixel)) + 1);
    side = static_cast<int> (std::ceil (maxDiameter)) + 3;
    images.clear();
    images.reserve (static_cast<size_t> (numSizes * stepsPerPixel * stepsPerPixel));

    const auto middle = static_cast<float> (side / 2);
    const auto step = 1.0f / static_cast<float> (stepsPerPixel);

    for (int size = 0; size < numSizes; ++size)
    {
        for (int y = 0; y < stepsPerPixel; ++y)
        {
            for (int x = 0; x < stepsPerPixel; ++x)
            {
                juce::Image image (juce::Image::SingleChannel, side, side, true);
                juce::Graphics g (image);
                g.setColour (juce::Colours::white);
                const auto diameter = static_cast<float> (size) * step;
                const juce::Point<float> centre (middle + static_cast<float> (x) * step, middle + static_cast<float> (y) * step);
                g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
                images.push_back (image);
            }
        }
    }
}

void DotImages::draw (juce::Image::BitmapData& frame, juce::PixelARGB colour, juce::Point<float> centre, float diameter) const
{
    if (images.empty())
        return;

    const auto sizeIndex = juce::jlimit (0, numSizes - 1, juce::roundToInt (diameter * stepsPerPixel));
    const auto [x, xStep] = splitSteps (centre.x, stepsPerPixel);
    const auto [y, yStep] = splitSteps (centre.y, stepsPerPixel);
    const juce::Image::BitmapData mask (imageFor (sizeIndex, xStep, yStep), juce::Image::BitmapData::readOnly);
    const auto left = x - side / 2, top = y - side / 2;
    const auto area = juce::Rectangle<int> (left, top, side, side).getIntersection ({ frame.width, frame.height });

    for (auto row = area.getY(); row < area.getBottom(); ++row)
    {
        for (auto column = area.getX(); column < area.getRight(); ++column)
        {
            const auto coverage = *mask.getPixelPointer (column - left, row - top);

            // As the renderer blends a solid colour over an edge table's coverage.
            if (coverage == 255)
                reinterpret_cast<juce::PixelARGB*> (frame.getPixelPointer (column, row))->blend (colour);
            else if (coverage > 0)
                reinterpret_cast<juce::PixelARGB*> (frame.getPixelPointer (column, row))->blend (colour, coverage);
        }
    }
}

const juce::Image& DotImages::imageFor (int sizeIndex, int xStep, int yStep) const
{
    return images[static_cast<size_t> ((sizeIndex * stepsPerPixel + yStep) * stepsPerPixel + xStep)];
}
} // namespace qv
