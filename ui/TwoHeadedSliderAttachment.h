#pragma once

#include "ThumbRules.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace qv
{
// Binds the thumbs of a two-value slider to two parameters; while locked, a change made on the
// slider, by the mouse, a key or a screen reader, keeps the distance between the thumbs (the range
// lock). Parameter changes move each thumb as they come.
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
    juce::Slider& slider;
    std::function<void (float)> minParameterChanged;
    std::function<void (float)> maxParameterChanged;
    juce::ParameterAttachment minAttachment;
    juce::ParameterAttachment maxAttachment;
    std::function<bool()> isLocked;
    ThumbPair lastThumbs; // the thumbs before the change being handled

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoHeadedSliderAttachment)
};
} // namespace qv
