#pragma once

#include "CustomLookAndFeel.h"
#include "DotImages.h"
#include "../engine/FaderPairs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qv
{
// The oscillator view: every sounding oscillator of a voice snapshot as a dot whose distance from
// the centre shows its pan, its size its share of the cross-fade and its brightness its pitch.
class OscillatorVisualiser : public juce::Component
{
public:
    explicit OscillatorVisualiser (CustomLookAndFeel& lookAndFeelToUse);

    void setFaderPairs (std::shared_ptr<std::vector<FaderPairs::FaderPair>> newSnapshot);
    void setVoiceCount (int count);

    // Repaints what the last and the current voices' dots cover, nothing more.
    void repaintDots();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    static bool isShown (const FaderPairs::FaderPair& voice);
    juce::Rectangle<int> getDotBounds() const;
    void drawOscillator (juce::Image::BitmapData& pixels, const FaderPairs::FaderPair& voice, int index, juce::Point<float> direction);
    void drawDot (juce::Image::BitmapData& pixels, juce::PixelARGB colour, juce::Point<float> position, float size);
    juce::Point<float> getOscillatorPosition (const FaderPairs::FaderPair& voice, int index, juce::Point<float> direction) const;
    float getOscillatorSize (const FaderPairs::FaderPair& voice, int index) const;
    juce::Point<float> getDirection (size_t voiceIndex) const;
    juce::Point<float> getJitteredPoint (juce::Point<float> point, float range);

    CustomLookAndFeel& customLookAndFeel;
    float maxDotSize = 28.0f; // pixels
    float spreadScale = 4.0f; // direction lengths per unit of pan offset
    float minSpread = 0.2f; // direction lengths for a centred pan
    int voiceCount = 0;
    float minColourFrequency = 80.0f; // Hz
    float colourFrequencyRange = 1700.0f; // Hz
    std::vector<juce::Point<float>> directions { { 66.0f, 0.0f }, { 0.0f, 66.0f }, { 46.5f, -46.5f }, { 46.5f, 46.5f }, { 60.2f, -27.0f }, { 27.0f, 60.2f }, { 27.0f, -60.2f }, { 60.2f, 27.0f } };
    std::shared_ptr<std::vector<FaderPairs::FaderPair>> snapshot;
    juce::Random jitterRandom;
    juce::Point<float> centre;
    DotImages dotImages;
    juce::Image frame; // the dots are blended here, then drawn in one go
    juce::Rectangle<int> lastDotBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscillatorVisualiser)
};
} // namespace qv
