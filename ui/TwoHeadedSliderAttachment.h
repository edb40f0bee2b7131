#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace qv
{
// Binds the thumbs of a two-value slider to two parameters; while locked, a drag moves both
// thumbs so that the distance between them stays the same.
class TwoHeadedSliderAttachment : public juce::Slider::Listener
{
public:
    TwoHeadedSliderAttachment (juce::RangedAudioParameter& minParameter, juce::RangedAudioParameter& maxParameter,
                               juce::Slider& slider, std::function<bool()> predicate);
    ~TwoHeadedSliderAttachment() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

private:
    // 1 for the lower thumb, 2 for the upper one, as juce::Slider counts them.
    int getMovedThumb() const;

    juce::Slider& slider;
    std::function<void (float)> minParameterChanged;
    std::function<void (float)> maxParameterChanged;
    juce::ParameterAttachment minAttachment;
    juce::ParameterAttachment maxAttachment;
    std::function<bool()> isLocked;
    float lastMin = 0.0f;
    float lastMax = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoHeadedSliderAttachment)
};
} // namespace qv
