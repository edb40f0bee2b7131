#include "MirrorSliderAttachment.h"

#include <cmath>

namespace qv
{
MirrorSliderAttachment::MirrorSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& s)
    : parameterChanged ([this] (float v) {
          const auto w = juce::jlimit (0.0f, static_cast<float> (slider.getMaximum()), std::abs (v));
          slider.setMaxValue (w, juce::dontSendNotification, false);
          slider.setMinValue (-w, juce::dontSendNotification, false);
      }),
      slider (s),
      attachment (parameter, parameterChanged)
{
    slider.addListener (this);
    attachment.sendInitialUpdate();
}

MirrorSliderAttachment::~MirrorSliderAttachment()
{
    slider.removeListener (this);
}

void MirrorSliderAttachment::sliderValueChanged (juce::Slider* changed)
{
    if (changed != &slider)
        return;

    // A thumb dragged across the centre counts as no width at all.
    const auto v = slider.getThumbBeingDragged() == 1
                       ? std::abs (juce::jlimit (static_cast<float> (slider.getMinimum()), 0.0f, static_cast<float> (slider.getMinValue())))
                       : juce::jlimit (0.0f, static_cast<float> (slider.getMaximum()), static_cast<float> (slider.getMaxValue()));

    slider.setMinAndMaxValues (-v, v, juce::dontSendNotification);
    attachment.setValueAsPartOfGesture (v);
}

void MirrorSliderAttachment::sliderDragStarted (juce::Slider*)
{
    attachment.beginGesture();
}

void MirrorSliderAttachment::sliderDragEnded (juce::Slider*)
{
    attachment.endGesture();
}
} // namespace qv
