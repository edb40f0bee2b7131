#include "MirrorSliderAttachment.h"

#include <cmath>

namespace qv
{
MirrorSliderAttachment::MirrorSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& s)
    : parameterChanged ([this] (float v) {
          const auto w = juce::jlimit (0.0f, static_cast<float> (slider.getMaximum()), std::abs (v));
          slider.setMaxValue (w, juce::dontSendNotification, false);
          slider.setMinValue (-w, juce::dontSendNotification, false);
          rememberThumbs();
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
    const auto v = lowerThumbMoved()
                       ? std::abs (juce::jlimit (static_cast<float> (slider.getMinimum()), 0.0f, static_cast<float> (slider.getMinValue())))
                       : juce::jlimit (0.0f, static_cast<float> (slider.getMaximum()), static_cast<float> (slider.getMaxValue()));

    slider.setMinAndMaxValues (-v, v, juce::dontSendNotification);
    rememberThumbs();
    attachment.setValueAsPartOfGesture (v);
}

bool MirrorSliderAttachment::lowerThumbMoved() const
{
    if (const auto dragged = slider.getThumbBeingDragged(); dragged >= 0)
        return dragged == 1;

    // Keys and screen readers move a thumb without dragging it: the lower one moved if only its
    // value changed.
    return slider.getMinValue() != lastMin && slider.getMaxValue() == lastMax;
}

void MirrorSliderAttachment::rememberThumbs()
{
    lastMin = slider.getMinValue();
    lastMax = slider.getMaxValue();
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
