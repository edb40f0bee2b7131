#include "OscillatorVisualiser.h"

#include <cmath>

namespace qv
{
OscillatorVisualiser::OscillatorVisualiser (CustomLookAndFeel& lookAndFeelToUse)
    : customLookAndFeel (lookAndFeelToUse)
{
}

void OscillatorVisualiser::setFaderPairs (std::shared_ptr<std::vector<FaderPairs::FaderPair>> newSnapshot)
{
    snapshot = std::move (newSnapshot);
}

void OscillatorVisualiser::setVoiceCount (int count)
{
    voiceCount = count;
}

void OscillatorVisualiser::resized()
{
    const auto shorterSide = static_cast<float> (juce::jmin (getWidth(), getHeight()));
    spreadScale = shorterSide * 0.01f;
    maxDotSize = shorterSide * 0.08f;
    minSpread = shorterSide * 0.0005f;
    centre = { static_cast<float> (getWidth() / 2), static_cast<float> (getHeight() / 2) };
}

void OscillatorVisualiser::paint (juce::Graphics& g)
{
    if (snapshot == nullptr)
        return;

    for (size_t i = 0; i < snapshot->size(); ++i)
    {
        const auto& voice = (*snapshot)[i];

        // A voice that is switched off stays visible until its fade-out is over.
        if (voice.switchedOff && voice.fadeGain.getCurrentValue() == 0.0f)
            continue;

        const auto direction = getDirection (i);
        drawOscillator (g, voice, 0, direction);
        drawOscillator (g, voice, 1, direction);
    }
}

void OscillatorVisualiser::drawOscillator (juce::Graphics& g, const FaderPairs::FaderPair& voice, int index,
                                           juce::Point<float> direction)
{
    const auto frequency = voice.oscillators[static_cast<size_t> (index)].frequency.getCurrentValue();
    g.setColour (customLookAndFeel.getOscillatorColour ((frequency - minColourFrequency) / colourFrequencyRange));
    drawDot (g, getOscillatorPosition (voice, index, direction), getOscillatorSize (voice, index));
}

void OscillatorVisualiser::drawDot (juce::Graphics& g, juce::Point<float> position, float size)
{
    // Companion dots that move on every paint make the view shimmer when several voices sound.
    if (voiceCount > 1)
    {
        for (int i = 0; i < 3; ++i)
        {
            const auto jittered = getJitteredPoint (position, 0.25f * size);
            g.fillEllipse (juce::Rectangle<float> (0.8f * size, 0.8f * size).withCentre (jittered));
        }
    }

    g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (position));
}

juce::Point<float> OscillatorVisualiser::getOscillatorPosition (const FaderPairs::FaderPair& voice, int index,
                                                                juce::Point<float> direction) const
{
    const auto pan = voice.pans[static_cast<size_t> (index)];
    const auto distance = std::abs (pan - 0.5f) * spreadScale + minSpread;
    const auto side = index == 0 ? 1.0f : -1.0f;
    return centre + direction * (distance * side);
}

float OscillatorVisualiser::getOscillatorSize (const FaderPairs::FaderPair& voice, int index) const
{
    // The snapshot's owner holds the engine's values as of the snapshot, not the live engine.
    const auto half = voice.owner->halfVoiceGain.getCurrentValue();
    auto share = index == 0 ? half + voice.crossfadeOffset : half - voice.crossfadeOffset;
    share *= voice.owner->smoothedVoiceCount;
    return juce::jlimit (0.0f, maxDotSize, maxDotSize * share);
}

juce::Point<float> OscillatorVisualiser::getDirection (size_t voiceIndex) const
{
    return directions[voiceIndex % directions.size()];
}

juce::Point<float> OscillatorVisualiser::getJitteredPoint (juce::Point<float> point, float range)
{
    const auto dx = (jitterRandom.nextFloat() - 0.5f) * range;
    const auto dy = (jitterRandom.nextFloat() - 0.5f) * range;
    return { point.x + dx, point.y + dy };
}
} // namespace qv
