#include "TwoHeadedSliderAttachment.h"

namespace qv
{
namespace
{
float getPlainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.getNormalisableRange().convertFrom0to1 (parameter.getValue());
}
} // namespace

TwoHeadedSliderAttachment::TwoHeadedSliderAttachment (juce::RangedAudioParameter& minParameter,
                                                      juce::RangedAudioParameter& maxParameter, juce::Slider& s,
                                                      std::function<bool()> predicate)
    : slider (s),
      minParameterChanged ([this] (float v) {
          slider.setMinValue (v, juce::dontSendNotification, false);
          lastMin = static_cast<float> (slider.getMinValue());
          slider.updateText();
      }),
      maxParameterChanged ([this] (float v) {
          slider.setMaxValue (v, juce::dontSendNotification, false);
          lastMax = static_cast<float> (slider.getMaxValue());
          slider.updateText();
      }),
      minAttachment (minParameter, minParameterChanged),
      maxAttachment (maxParameter, maxParameterChanged),
      isLocked (std::move (predicate)),
      lastMin (getPlainValue (minParameter)),
      lastMax (getPlainValue (maxParameter))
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
        const auto distance = static_cast<double> (lastMax - lastMin);

        if (getMovedThumb() == 1)
        {
            // A step that would push the partner past the top of the range is undone.
            if (slider.getMaximum() >= slider.getMinValue() + distance)
                slider.setMaxValue (slider.getMinValue() + distance, juce::dontSendNotification, false);
            else
                slider.setMinValue (lastMin, juce::dontSendNotification, false);

            slider.setMaxValue (slider.getMinValue() + distance, juce::sendNotificationAsync, false);
        }
        else
        {
            if (slider.getMaxValue() - distance >= slider.getMinimum())
                slider.setMinValue (slider.getMaxValue() - distance, juce::dontSendNotification, false);
            else
                slider.setMaxValue (lastMax, juce::dontSendNotification, false);

            slider.setMinValue (slider.getMaxValue() - distance, juce::sendNotificationAsync, false);
        }
    }

    minAttachment.setValueAsPartOfGesture (static_cast<float> (slider.getMinValue()));
    maxAttachment.setValueAsPartOfGesture (static_cast<float> (slider.getMaxValue()));
    slider.updateText();

    lastMin = static_cast<float> (slider.getMinValue());
    lastMax = static_cast<float> (slider.getMaxValue());
}

int TwoHeadedSliderAttachment::getMovedThumb() const
{
    if (const auto dragged = slider.getThumbBeingDragged(); dragged >= 0)
        return dragged;

    // Keys and screen readers move a thumb without dragging it: the lower one moved if only its
    // value changed.
    const auto minChanged = static_cast<float> (slider.getMinValue()) != lastMin;
    const auto maxChanged = static_cast<float> (slider.getMaxValue()) != lastMax;
    return minChanged && ! maxChanged ? 1 : 2;
}

void TwoHeadedSliderAttachment::sliderDragStarted (juce::Slider*)
{
    minAttachment.beginGesture();
    maxAttachment.beginGesture();
}

void TwoHeadedSliderAttachment::sliderDragEnded (juce::Slider*)
{
    minAttachment.endGesture();
    maxAttachment.endGesture();
}
} // namespace qv
