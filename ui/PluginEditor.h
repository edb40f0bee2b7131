#pragma once

#include "../plugin/PluginProcessor.h"
#include "CustomLookAndFeel.h"
#include "DarkModeButton.h"
#include "LockingTwoHeadedSlider.h"
#include "MirrorSliderAttachment.h"
#include "OscillatorVisualiser.h"
#include "TwoHeadedSliderAttachment.h"
#include "TwoThumbSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The plug-in window: a control per parameter, the range lock, the theme toggle and the
// oscillator view, refreshed from a copy of the voices 24 times a second. Every control, each
// thumb of the two-value sliders included, can be reached with Tab and used from the keyboard.
class QuenvaleAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Timer,
                                     public juce::Button::Listener,
                                     private juce::FocusChangeListener,
                                     private juce::KeyListener
{
public:
    explicit QuenvaleAudioProcessorEditor (QuenvaleAudioProcessor& processorToEdit);
    ~QuenvaleAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;

    qv::CustomLookAndFeel customLookAndFeel;
    juce::Slider numVoicesSlider { juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow };
    juce::Slider gainSlider { juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow };
    juce::Slider rateSlider { juce::Slider::LinearVertical, juce::Slider::TextBoxBelow };
    qv::TwoThumbSlider stereoWidthSlider { juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox };
    qv::LockingTwoHeadedSlider rangeSlider { juce::Slider::TwoValueVertical, juce::Slider::TextBoxBelow, [] { return false; } };
    juce::Label numVoicesLabel, rateLabel, rangeLabel, gainLabel, stereoWidthLabel;
    juce::ToggleButton lockRangeButton { "Lock Range" };
    qv::DarkModeButton darkModeButton;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::unique_ptr<SliderAttachment> gainAttachment, rateAttachment, numVoicesAttachment;
    std::unique_ptr<qv::MirrorSliderAttachment> stereoWidthAttachment;
    std::unique_ptr<qv::TwoHeadedSliderAttachment> rangeAttachment;
    std::unique_ptr<ButtonAttachment> lockRangeAttachment, darkModeAttachment;

    qv::OscillatorVisualiser visualiser { customLookAndFeel };
    QuenvaleAudioProcessor& audioProcessor;

private:
    void setupSlider (juce::Slider& slider, juce::Label& label, const juce::String& labelText);
    void setupSlider (juce::Slider& slider, juce::Label& label, const juce::String& labelText, double minimum,
                      double maximum, double interval);
    bool isRangeLocked() const;
    void setupKeyboardAccess();
    void globalFocusChanged (juce::Component* focusedComponent) override;
    juce::Rectangle<float> getFocusOutline (juce::Component& control) const;

    // The window whose keys pass by here, to let Tab into the controls.
    juce::Component::SafePointer<juce::Component> keyWindow;
    // Focus is outlined only while it is moved with the keyboard, not after a click.
    bool outlineFocus = false;
    // Whether the view is on screen, asked of the window only now and then (see timerCallback).
    bool viewShowing = true;
    int ticksUntilShowingCheck = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenvaleAudioProcessorEditor)
};
