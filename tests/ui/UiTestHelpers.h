#pragma once

#include "TestHelpers.h"
#include "ui/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

// What the user would see of a component: its own and its children's painting, on transparent pixels.
inline juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

inline juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

// How many pixels of exactly this colour lie in one unbroken line through (x, y).
inline int runLength (const juce::Image& image, int x, int y, bool vertical, juce::Colour colour)
{
    const auto matches = [&] (int px, int py) {
        return px >= 0 && py >= 0 && px < image.getWidth() && py < image.getHeight() && image.getPixelAt (px, py) == colour;
    };

    if (! matches (x, y))
        return 0;

    const auto dx = vertical ? 0 : 1;
    const auto dy = vertical ? 1 : 0;
    int count = 1;

    for (int i = 1; matches (x + i * dx, y + i * dy); ++i)
        ++count;

    for (int i = 1; matches (x - i * dx, y - i * dy); ++i)
        ++count;

    return count;
}

// Presses a thumb of a slider and moves it through values the way a mouse drag does. The slider
// reports a dragged thumb's change through the message loop, which unit tests do not run, so the
// drag hands that message to the given listener itself.
class SliderDrag
{
public:
    SliderDrag (juce::Slider& sliderToDrag, juce::Slider::Listener& listenerToNotify, double fromValue)
        : slider (sliderToDrag), listener (listenerToNotify), downPosition (positionOf (fromValue))
    {
        deliver ([&] { slider.mouseDown (eventAt (downPosition, false)); });
    }

    ~SliderDrag() { slider.mouseUp (eventAt (lastPosition, true)); }

    void to (double value)
    {
        lastPosition = positionOf (value);
        deliver ([&] { slider.mouseDrag (eventAt (lastPosition, true)); });
    }

    int thumb() const { return slider.getThumbBeingDragged(); }

private:
    template <typename MouseAction>
    void deliver (MouseAction action)
    {
        const auto before = std::make_pair (slider.getMinValue(), slider.getMaxValue());
        action();

        if (std::make_pair (slider.getMinValue(), slider.getMaxValue()) != before)
            listener.sliderValueChanged (&slider);
    }

    juce::Point<float> positionOf (double value) const
    {
        const auto along = slider.getPositionOfValue (value);
        const auto across = 0.5f * static_cast<float> (slider.isVertical() ? slider.getWidth() : slider.getHeight());
        return slider.isVertical() ? juce::Point<float> (across, along) : juce::Point<float> (along, across);
    }

    juce::MouseEvent eventAt (juce::Point<float> position, bool dragged) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &slider, &slider, now, downPosition, now, 1, dragged };
    }

    juce::Slider& slider;
    juce::Slider::Listener& listener;
    juce::Point<float> downPosition;
    juce::Point<float> lastPosition = downPosition;
};

// Counts the change gestures that reach the host, per parameter index.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

    std::map<int, int> begins, ends;
};

inline int parameterIndex (QuenvaleAudioProcessor& processor, const juce::Identifier& id)
{
    return processor.apvts.getParameter (id.toString())->getParameterIndex();
}

// Opens and closes the editor the way a plug-in wrapper does.
class EditorTest : public ProcessorTest
{
protected:
    ~EditorTest() override { closeEditor(); }

    QuenvaleAudioProcessorEditor& openEditor()
    {
        editor.reset (dynamic_cast<QuenvaleAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        return *editor;
    }

    void closeEditor()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
    }

    std::unique_ptr<QuenvaleAudioProcessorEditor> editor;
};
