/*
 * Shows each voice of a snapshot as two dots on opposite sides of the view's centre. resized
 * derives all scales from the view's size and rebuilds the dot masks and the frame. After a new
 * snapshot, repaintDots marks the areas to redraw, and paint then blends the dots into the frame
 * and copies it out. getDotBounds and the drawing share the same position and size helpers, which
 * keeps the marked area in line with what is drawn.
 */
#include "OscillatorVisualiser.h"

#include <algorithm>
#include <cmath>

namespace qv
{
OscillatorVisualiser::OscillatorVisualiser (CustomLookAndFeel& lookAndFeelToUse)
    : customLookAndFeel (lookAndFeelToUse)
{
}

void OscillatorVisualiser::setFaderPairs (std::shared_ptr<std::vector<FaderPairs::FaderPair>> newSnapshot)
{
    // Shares ownership, so the snapshot lives at least as long as it is shown; null leaves nothing
    // to draw. It does not trigger a repaint.
    snapshot = std::move (newSnapshot);
}

void OscillatorVisualiser::setVoiceCount (int count)
{
    voiceCount = count;
}

void OscillatorVisualiser::resized()
{
    const auto shorterSide = static_cast<float> (juce::jmin (getWidth(), getHeight()));
    // For a shorter side of 400 pixels, spreadScale is 4, maxDotSize 32 and minSpread 0.2.
    spreadScale = shorterSide * 0.01f;
    maxDotSize = shorterSide * 0.08f;
    minSpread = shorterSide * 0.0005f;
    centre = { static_cast<float> (getWidth() / 2), static_cast<float> (getHeight() / 2) };
    // Needs the new maxDotSize, and redraws every mask, which is why it happens here and not while
    // painting.
    dotImages.prepare (maxDotSize);
    // At least one pixel each way, as an image cannot have a side of zero.
    frame = juce::Image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
}

void OscillatorVisualiser::repaintDots()
{
    // Only where dots were and are: with few voices, most of the view stays as it was.
    const auto bounds = getDotBounds();
    // The old area has to be included, or dots that moved or vanished would remain on screen.
    repaint (bounds.getUnion (lastDotBounds));
    lastDotBounds = bounds;
}

void OscillatorVisualiser::paint (juce::Graphics& g)
{
    if (snapshot == nullptr || ! frame.isValid())
        return;

    {
        // The inner block ends this access before the frame is drawn below.
        juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
        // Only the clip is cleared, though dots are blended wherever they fall. Pixels outside it
        // may build up, but they are not shown until a later paint has cleared them.
        const auto clip = g.getClipBounds().getIntersection ({ pixels.width, pixels.height });

        for (int y = clip.getY(); y < clip.getBottom(); ++y)
            std::fill_n (pixels.getPixelPointer (clip.getX(), y), static_cast<size_t> (clip.getWidth() * pixels.pixelStride),
                         juce::uint8 { 0 });

        for (size_t i = 0; i < snapshot->size(); ++i)
        {
            if (! isShown ((*snapshot)[i]))
                continue;

            // Taken from the index in the snapshot, hidden voices included, so a voice that fades
            // out does not turn the others.
            const auto direction = getDirection (i);
            drawOscillator (pixels, (*snapshot)[i], 0, direction);
            drawOscillator (pixels, (*snapshot)[i], 1, direction);
        }
    }

    g.drawImageAt (frame, 0, 0);
}

bool OscillatorVisualiser::isShown (const FaderPairs::FaderPair& voice)
{
    // A voice that is switched off stays visible until its fade-out is over.
    return ! (voice.switchedOff && voice.fadeGain.getCurrentValue() == 0.0f);
}

juce::Rectangle<int> OscillatorVisualiser::getDotBounds() const
{
    juce::Rectangle<float> bounds;

    if (snapshot == nullptr)
        return {};

    for (size_t i = 0; i < snapshot->size(); ++i)
    {
        if (! isShown ((*snapshot)[i]))
            continue;

        for (const auto index : { 0, 1 })
        {
            // Companion dots reach a little further than their dot; a pixel more for the edges.
            const auto radius = 0.55f * getOscillatorSize ((*snapshot)[i], index) + 1.0f;
            const auto position = getOscillatorPosition ((*snapshot)[i], index, getDirection (i));
            bounds = bounds.getUnion (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (position));
        }
    }

    return bounds.getSmallestIntegerContainer();
}

void OscillatorVisualiser::drawOscillator (juce::Image::BitmapData& pixels, const FaderPairs::FaderPair& voice, int index,
                                           juce::Point<float> direction)
{
    const auto frequency = voice.oscillators[static_cast<size_t> (index)].frequency.getCurrentValue();
    // Frequencies outside the colour range give a proportion below 0 or above 1, which
    // getOscillatorColour clamps.
    const auto colour = customLookAndFeel.getOscillatorColour ((frequency - minColourFrequency) / colourFrequencyRange);
    drawDot (pixels, colour.getPixelARGB(), getOscillatorPosition (voice, index, direction), getOscillatorSize (voice, index));
}

void OscillatorVisualiser::drawDot (juce::Image::BitmapData& pixels, juce::PixelARGB colour, juce::Point<float> position, float size)
{
    // Companion dots that move on every paint make the view shimmer when several voices sound.
    if (voiceCount > 1)
        for (int i = 0; i < 3; ++i)
            dotImages.draw (pixels, colour, getJitteredPoint (position, 0.25f * size), 0.8f * size);

    // Drawn last, so the dot itself lies on top of its companions.
    dotImages.draw (pixels, colour, position, size);
}

juce::Point<float> OscillatorVisualiser::getOscillatorPosition (const FaderPairs::FaderPair& voice, int index,
                                                                juce::Point<float> direction) const
{
    const auto pan = voice.pans[static_cast<size_t> (index)];
    // minSpread keeps the pair apart when pan is 0.5, where the first term is zero.
    const auto distance = std::abs (pan - 0.5f) * spreadScale + minSpread;
    const auto side = index == 0 ? 1.0f : -1.0f;
    return centre + direction * (distance * side);
}

float OscillatorVisualiser::getOscillatorSize (const FaderPairs::FaderPair& voice, int index) const
{
    // The snapshot's owner holds the engine's values as of the snapshot, not the live engine.
    const auto half = voice.owner->halfVoiceGain.getCurrentValue();
    // The offset moves size from one dot to the other. With half 0.25, offset 0.1 and a smoothed
    // count of 2, the shares are 0.7 and 0.3 of maxDotSize.
    auto share = index == 0 ? half + voice.crossfadeOffset : half - voice.crossfadeOffset;
    share *= voice.owner->smoothedVoiceCount;
    return juce::jlimit (0.0f, maxDotSize, maxDotSize * share);
}

juce::Point<float> OscillatorVisualiser::getDirection (size_t voiceIndex) const
{
    // Directions repeat once there are more voices than entries.
    return directions[voiceIndex % directions.size()];
}

juce::Point<float> OscillatorVisualiser::getJitteredPoint (juce::Point<float> point, float range)
{
    // range is the full width of the shift, so 0.25 of the dot's size moves a companion at most
    // 0.125 either way. With its radius of 0.4 it reaches 0.525, inside the 0.55 that getDotBounds
    // allows; raise one and the other must follow.
    const auto dx = (jitterRandom.nextFloat() - 0.5f) * range;
    const auto dy = (jitterRandom.nextFloat() - 0.5f) * range;
    return { point.x + dx, point.y + dy };
}
} // namespace qv
