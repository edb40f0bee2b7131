#include "MirrorSliderAttachment.h"

#include <cmath>

namespace qv
{
MirrorSliderAttachment::MirrorSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& s)
    : parameterChanged ([this] (float v) {
          // A width places the thumbs as the right thumb moved there would.
          placeThumbs (mirror (SliderThumb::Which::upper, std::abs (v), slider.getMaximum()));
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

    const auto move = findThumbMove (slider, lastThumbs);
    placeThumbs (mirror (move.which, move.value, slider.getMaximum()));
    // As the slider placed it: a value asked for by a key may lie off the slider's steps.
    attachment.setValueAsPartOfGesture (static_cast<float> (slider.getMaxValue()));
}

void MirrorSliderAttachment::placeThumbs (ThumbPair pair)
{
    slider.setMinAndMaxValues (pair.lower, pair.upper, juce::dontSendNotification);
    lastThumbs = getThumbs (slider);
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
