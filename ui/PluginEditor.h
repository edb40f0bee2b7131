#pragma once

#include "../plugin/PluginProcessor.h"
#include "CustomLookAndFeel.h"
#include "DarkModeButton.h"
#include "LockingTwoHeadedSlider.h"
#include "MirrorSliderAttachment.h"
#include "OscillatorVisualiser.h"
#include "ScalaFileLoader.h"
#include "StatusBanner.h"
#include "TwoHeadedSliderAttachment.h"
#include "TwoThumbSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

// The plug-in window: a control per parameter, the range lock, the Scala loader, the theme toggle
// and the oscillator view, refreshed from a copy of the voices 24 times a second. Every control, each
// thumb of the two-value sliders included, can be reached with Tab and used from the keyboard.
class QuenvaleAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Timer,
                                     public juce::Button::Listener,
                                     private juce::FocusChangeListener,
                                     private juce::ChangeListener,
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
    // Asked only once the editor is built.
    qv::LockingTwoHeadedSlider rangeSlider { juce::Slider::TwoValueVertical, juce::Slider::TextBoxBelow, [this] { return isRangeLocked(); } };
    juce::ComboBox scaleBox, rootBox;
    juce::Label numVoicesLabel, rateLabel, rangeLabel, gainLabel, stereoWidthLabel, scaleLabel, rootLabel;
    juce::ToggleButton lockRangeButton { "Lock Range" };
    juce::TextButton loadScalaButton { "Load Scala..." };
    juce::Label tuningDescription; // the loaded Scala tuning's, beside its loader
    qv::DarkModeButton darkModeButton;
    // Why the files last chosen are no tuning, over the tuning row until dismissed.
    StatusBanner tuningNotice { "OK", [this] { dismissTuningNotice(); } };

    qv::OscillatorVisualiser visualiser { customLookAndFeel };
    QuenvaleAudioProcessor& audioProcessor;

    qv::ScalaFileLoader scalaLoader {
        [this] (const juce::String& scaleText, const juce::String& mappingText) { return audioProcessor.loadCustomTuning (scaleText, mappingText); },
        [this] { return audioProcessor.getCustomTuningScaleText(); },
        [this] (const juce::String& refusal) { showTuningNotice (refusal); }
    };

private:
    // How a control is bound to its parameters. Each binding names the kind of component it
    // works on, so a control bound to the wrong kind does not compile.
    struct SliderValue // a slider's value
    {
        juce::Slider& component;
        juce::Identifier parameter;
    };

    struct ButtonToggle // a button's toggle state
    {
        juce::Button& component;
        juce::Identifier parameter;
    };

    struct ThumbRange // the two thumbs to two parameters, under the range lock
    {
        qv::LockingTwoHeadedSlider& component;
        juce::Identifier lowerThumbParameter;
        juce::Identifier upperThumbParameter;
    };

    struct MirroredThumbs // the two thumbs mirrored about the centre, to one parameter
    {
        qv::TwoThumbSlider& component;
        juce::Identifier parameter;
    };

    struct ChoiceBox // a combo box's item to a choice parameter, listed in the choice's order
    {
        juce::ComboBox& component;
        juce::Identifier parameter;
    };

    struct ButtonAction // a button that does something rather than set a parameter
    {
        juce::Button& component;
        std::function<void()> action;
    };

    using Binding = std::variant<SliderValue, ButtonToggle, ThumbRange, MirroredThumbs, ChoiceBox, ButtonAction>;

    // What every control has in common: its name, shown and announced, what a screen reader tells
    // of it, and its binding.
    struct Control
    {
        Control (Binding bindingToUse, juce::Label* labelAbove, juce::String titleText, juce::String descriptionText);

        Binding binding;
        juce::Component& component; // the binding's
        juce::Label* label; // above a slider, left of a combo box; a button shows its own text
        juce::String title, description;
    };

    std::vector<Control> listControls();
    void setupControl (const Control& control);
    void attach (const SliderValue& binding);
    void attach (const ButtonToggle& binding);
    void attach (const ThumbRange& binding);
    void attach (const MirroredThumbs& binding);
    void attach (const ChoiceBox& binding);
    void attach (const ButtonAction& binding);
    void describeThumbs();
    bool isRangeLocked() const;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    juce::Rectangle<float> getFocusOutline (juce::Component& control) const;
    bool isViewOnScreen();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void showTuningDescription();
    void showTuningNotice (const juce::String& refusal);
    void dismissTuningNotice();

    // Every control, in tab order.
    const std::vector<Control> controls = listControls();

    // Made from the list; declared after the controls, so destroyed before them.
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<qv::TwoHeadedSliderAttachment>> rangeAttachments;
    std::vector<std::unique_ptr<qv::MirrorSliderAttachment>> mirrorAttachments;
    std::vector<std::unique_ptr<juce::ComboBoxParameterAttachment>> choiceAttachments;

    // The window whose keys pass by here, to let Tab into the controls.
    juce::Component::SafePointer<juce::Component> keyWindow;
    // Focus is outlined only while it is moved with the keyboard, not after a click.
    bool outlineFocus = false;
    // Whether the view was on screen at the last tick, and so whether voices are copied for it.
    bool viewShowing = true;
    bool windowMinimised = false;
    int ticksUntilMinimisedCheck = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenvaleAudioProcessorEditor)
};
