/*
 * Ties the two thumbs of a slider to two parameters, in both directions. A parameter change places
 * its thumb silently, while a slider change goes through sliderValueChanged, which applies the
 * lock and then writes both values out. Both paths keep lastThumbs up to date, because the lock
 * measures its shift from the pair as it stood before the change.
 */
#include "TwoHeadedSliderAttachment.h"

namespace qv
{
namespace
{
double getPlainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.getNormalisableRange().convertFrom0to1 (parameter.getValue());
}
} // namespace

TwoHeadedSliderAttachment::TwoHeadedSliderAttachment (juce::RangedAudioParameter& minParameter,
                                                      juce::RangedAudioParameter& maxParameter, juce::Slider& s,
                                                      std::function<bool()> predicate)
    : slider (s),
      minParameterChanged ([this] (float v) {
          // Without notification the change does not come back through sliderValueChanged. The
          // false keeps the partner from being pushed along: a minimum of 500 against an upper
          // thumb at 400 stops at 400, which is why the value is read back below.
          slider.setMinValue (v, juce::dontSendNotification, false);
          lastThumbs.lower = slider.getMinValue();
          slider.updateText();
      }),
      maxParameterChanged ([this] (float v) {
          slider.setMaxValue (v, juce::dontSendNotification, false);
          lastThumbs.upper = slider.getMaxValue();
          slider.updateText();
      }),
      minAttachment (minParameter, minParameterChanged),
      maxAttachment (maxParameter, maxParameterChanged),
      isLocked (std::move (predicate)),
      lastThumbs { getPlainValue (minParameter), getPlainValue (maxParameter) }
{
    slider.addListener (this);

    // Upper thumb first: the slider keeps the lower thumb at or below the upper one, so placing
    // the lower thumb against an upper thumb still at its old place could cut it short.
    maxAttachment.sendInitialUpdate();
    minAttachment.sendInitialUpdate();
}

TwoHeadedSliderAttachment::~TwoHeadedSliderAttachment()
{
    slider.removeListener (this);
}

void TwoHeadedSliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (isLocked())
    {
        // The slider has already moved by now; lastThumbs still holds the pair from before.
        const auto move = findThumbMove (slider, lastThumbs);
        const auto pair = moveLocked (lastThumbs, move.which, move.value, slider.getRange());
        // Silent, since a notification would lead back into this method.
        slider.setMinAndMaxValues (pair.lower, pair.upper, juce::dontSendNotification);
    }

    minAttachment.setValueAsPartOfGesture (static_cast<float> (slider.getMinValue()));
    maxAttachment.setValueAsPartOfGesture (static_cast<float> (slider.getMaxValue()));
    slider.updateText();
    lastThumbs = getThumbs (slider);
}

void TwoHeadedSliderAttachment::sliderDragStarted (juce::Slider*)
{
    // Both parameters get a gesture, as dragging one thumb can move the other under the lock.
    minAttachment.beginGesture();
    maxAttachment.beginGesture();
}

void TwoHeadedSliderAttachment::sliderDragEnded (juce::Slider*)
{
    minAttachment.endGesture();
    maxAttachment.endGesture();
}
} // namespace qv
