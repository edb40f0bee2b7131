#pragma once

#include "ThumbRules.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace qv
{
// Shows one parameter w on a two-value slider as the mirrored thumb pair (-w, +w), in both
// directions: the width mirror applies to parameter changes and to changes made on the slider.
class MirrorSliderAttachment : public juce::Slider::Listener
{
public:
    MirrorSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider);
    ~MirrorSliderAttachment() override;

    void sliderValueChanged (juce::Slider* changed) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

private:
    void placeThumbs (ThumbPair pair);

    std::function<void (float)> parameterChanged;
    juce::Slider& slider;
    juce::ParameterAttachment attachment;
    ThumbPair lastThumbs; // as this attachment last placed them

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MirrorSliderAttachment)
};
} // namespace qv
