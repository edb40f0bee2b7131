#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace qv
{
// Anti-aliased discs, drawn once for every size and quarter-pixel position a dot can take, so the
// oscillator view blends its dots into a frame instead of rasterising an ellipse for each.
class DotImages
{
public:
    // Makes the discs up to maxDiameter pixels across; the only time this allocates.
    void prepare (float maxDiameter);

    // What fillEllipse draws for a disc of this diameter around centre in this colour, with the
    // diameter and the centre taken to the nearest quarter pixel, blended into an ARGB frame.
    void draw (juce::Image::BitmapData& frame, juce::PixelARGB colour, juce::Point<float> centre, float diameter) const;

private:
    static constexpr int stepsPerPixel = 4;

    // Where a disc's coverage is not zero, in a square of side x side pixels around
    // (side / 2, side / 2) plus a fraction, and where in `coverage` its rows start.
    struct Disc
    {
        juce::Rectangle<int> area;
        size_t offset = 0;
    };

    void keepCoverage (const juce::Image& image);

    int numSizes = 0;
    int side = 0;
    std::vector<Disc> discs; // by size, then by the centre's fraction of a pixel in y and in x
    // Only the covered rectangles, packed: small enough to stay in the cache between frames.
    std::vector<juce::uint8> coverage;
};
} // namespace qv
