#include "PluginEditor.h"

#include "../plugin/ParameterTable.h"
#include "WindowVisibility.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
constexpr int refreshIntervalMs = 41; // about 24 frames a second
// Whether the window manager marks a window minimised costs round trips to the X server of its
// own: asked twice a second while the view is drawn, not at every frame.
constexpr int ticksPerMinimisedCheck = 12;
constexpr double widthStep = 0.01;
constexpr double rangeStepHz = 5.0;
constexpr float focusOutlineThickness = 2.0f; // pixels
constexpr float focusOutlineCorner = 6.0f; // pixels
constexpr float focusOutlineGap = 4.0f; // pixels between a toggle's content and its outline

// The look-and-feels of the open editors, oldest first. Two plug-in instances can show their
// editors at once, and the framework finds the default typeface through the application-wide
// default look-and-feel only, so closing one editor must hand that default to another one.
std::vector<juce::LookAndFeel*>& openEditorLooks()
{
    static std::vector<juce::LookAndFeel*> looks;
    return looks;
}

juce::RangedAudioParameter& getParameter (juce::AudioProcessorValueTreeState& apvts, const juce::Identifier& id)
{
    return *apvts.getParameter (id.toString());
}
} // namespace

QuenvaleAudioProcessorEditor::QuenvaleAudioProcessorEditor (QuenvaleAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&customLookAndFeel);
    openEditorLooks().push_back (&customLookAndFeel);

    int focusOrder = 0;

    for (const auto& control : controls)
    {
        setupControl (control);
        control.component.setExplicitFocusOrder (++focusOrder);
    }

    // The width w shows as the thumbs (-w, w).
    const auto& width = Parameters::get (ParameterIDs::stereoWidth);
    const auto& range = Parameters::get (ParameterIDs::freqRangeMin);
    stereoWidthSlider.setRange (-width.maximum, width.maximum, widthStep);
    rangeSlider.setRange (range.minimum, range.maximum, rangeStepHz);

    // Both thumbs in one text, whichever value the slider asks about.
    rangeSlider.textFromValueFunction = [this] (double) {
        return juce::String (rangeSlider.getMinValue()) + "Hz - " + juce::String (rangeSlider.getMaxValue()) + "Hz";
    };
    rangeSlider.thumbTextFromValue = [] (double v) { return juce::String (juce::roundToInt (v)) + " Hz"; };
    describeThumbs();

    // The range slider draws its track in another colour while locked.
    lockRangeButton.onClick = [this] { rangeSlider.repaint(); };
    // Listening before the attachment exists lets its first update open the editor in dark mode.
    darkModeButton.addListener (this);

    for (const auto& control : controls)
        std::visit ([this] (const auto& binding) { attach (binding); }, control.binding);

    audioProcessor.addVoiceViewer();
    visualiser.setFaderPairs (audioProcessor.getFaderPairsCopy());
    addAndMakeVisible (visualiser);

    tuningDescription.setMinimumHorizontalScale (0.8f);
    tuningDescription.setTitle ("Custom tuning");
    addChildComponent (tuningDescription);
    showTuningDescription();
    audioProcessor.customTuningChanges.addChangeListener (this);
    addChildComponent (tuningNotice);

    setSize (600, 500);
    startTimer (refreshIntervalMs);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    addMouseListener (this, true);
}

QuenvaleAudioProcessorEditor::~QuenvaleAudioProcessorEditor()
{
    auto& looks = openEditorLooks();
    looks.erase (std::remove (looks.begin(), looks.end(), &customLookAndFeel), looks.end());

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &customLookAndFeel)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (looks.empty() ? nullptr : looks.back());

        // Cached fonts would otherwise keep this look's typeface after it has stopped being the default.
        juce::Typeface::clearTypefaceCache();
    }

    removeMouseListener (this);

    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (this);

    juce::Desktop::getInstance().removeFocusChangeListener (this);
    audioProcessor.customTuningChanges.removeChangeListener (this);
    stopTimer();

    if (viewShowing)
        audioProcessor.removeVoiceViewer();
}

void QuenvaleAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (customLookAndFeel.getBackgroundColour());
}

void QuenvaleAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // Neither the framework's sliders nor this look's buttons show keyboard focus; the thumbs of
    // the two-value sliders ring themselves.
    if (! outlineFocus)
        return;

    for (const auto& control : controls)
    {
        if (control.component.hasKeyboardFocus (false))
        {
            g.setColour (customLookAndFeel.findColour (juce::Label::textColourId));
            g.drawRoundedRectangle (getFocusOutline (control.component), focusOutlineCorner, focusOutlineThickness);
        }
    }
}

juce::Rectangle<float> QuenvaleAudioProcessorEditor::getFocusOutline (juce::Component& control) const
{
    if (&control != &lockRangeButton)
        return control.getBounds().toFloat().reduced (0.5f * focusOutlineThickness);

    // The lock's tick box and text fill a fraction of its width; the outline closes round them,
    // placed as juce::LookAndFeel_V4 draws them (its font is the labels' at another height).
    const auto height = static_cast<float> (control.getHeight());
    const auto fontSize = juce::jmin (15.0f, 0.75f * height);
    const auto tickSize = 1.1f * fontSize;
    juce::GlyphArrangement text;
    text.addLineOfText (rangeLabel.getFont().withHeight (fontSize), lockRangeButton.getButtonText(), 0.0f, 0.0f);
    const auto contentWidth = static_cast<float> (juce::roundToInt (tickSize) + 10) + text.getBoundingBox (0, -1, true).getWidth();

    return juce::Rectangle<float> (0.0f, 0.5f * (height - tickSize), contentWidth, tickSize)
        .expanded (focusOutlineGap)
        .translated (static_cast<float> (control.getX()), static_cast<float> (control.getY()));
}

void QuenvaleAudioProcessorEditor::resized()
{
    numVoicesSlider.setBoundsRelative (0.55f, 0.1f, 0.25f, 0.25f);
    gainSlider.setBoundsRelative (0.2f, 0.1f, 0.25f, 0.25f);
    rangeSlider.setBoundsRelative (0.02f, 0.1f, 0.2f, 0.65f);
    rateSlider.setBoundsRelative (0.78f, 0.1f, 0.2f, 0.65f);
    lockRangeButton.setBoundsRelative (0.03f, 0.75f, 0.4f, 0.1f);
    stereoWidthSlider.setBoundsRelative (0.02f, 0.9f, 0.96f, 0.1f);
    visualiser.setBoundsRelative (0.25f, 0.33f, 0.5f, 0.5f);
    darkModeButton.setBoundsRelative (0.92f, 0.0f, 0.08f, 0.08f);

    // The tuning row runs along the top, above the labels, up to the theme toggle.
    scaleBox.setBoundsRelative (0.1f, 0.008f, 0.25f, 0.044f);
    rootBox.setBoundsRelative (0.43f, 0.008f, 0.1f, 0.044f);
    loadScalaButton.setBoundsRelative (0.55f, 0.008f, 0.16f, 0.044f);
    tuningDescription.setBoundsRelative (0.72f, 0.008f, 0.19f, 0.044f);
    tuningNotice.setBounds (0, 0, darkModeButton.getX(), tuningNotice.getBannerHeight());
}

void QuenvaleAudioProcessorEditor::parentHierarchyChanged()
{
    auto* window = getTopLevelComponent();

    if (window == keyWindow.getComponent())
        return;

    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (this);

    keyWindow = window;
    keyWindow->addKeyListener (this);
}

void QuenvaleAudioProcessorEditor::mouseDown (const juce::MouseEvent&)
{
    if (std::exchange (outlineFocus, false))
        repaint();
}

bool QuenvaleAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! key.isKeyCode (juce::KeyPress::tabKey))
        return false;

    outlineFocus = true;
    repaint();

    // A window that holds the focus itself (the standalone app's does) has nowhere to Tab to, and
    // nor has one where nothing has the focus: Tab then enters the controls here.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr && focused != keyWindow.getComponent())
        return false;

    const auto& entered = key.getModifiers().isShiftDown() ? controls.back() : controls.front();
    entered.component.grabKeyboardFocus();

    return true;
}

void QuenvaleAudioProcessorEditor::timerCallback()
{
    const auto wasShowing = viewShowing;
    viewShowing = isViewOnScreen();

    // A hidden view needs no voices, so the audio thread stops copying them until it shows again.
    if (viewShowing != wasShowing)
    {
        if (viewShowing)
            audioProcessor.addVoiceViewer();
        else
            audioProcessor.removeVoiceViewer();
    }

    if (! viewShowing)
        return;

    visualiser.setFaderPairs (audioProcessor.getFaderPairsCopy());
    visualiser.setVoiceCount (static_cast<int> (numVoicesSlider.getValue()));
    visualiser.repaintDots();
}

bool QuenvaleAudioProcessorEditor::isViewOnScreen()
{
    // An editor drawn without a window of its own (a snapshot) has nothing to be hidden in.
    auto* peer = getPeer();

    if (peer == nullptr)
        return true;

    // As Component::isShowing, without its round trip at every tick.
    for (const auto* component = static_cast<const juce::Component*> (&visualiser); component != nullptr;
         component = component->getParentComponent())
        if (! component->isVisible())
            return false;

    // While hidden, every check runs at each tick, so the view is drawn again at the first tick
    // the window is back on screen.
    if (! viewShowing || --ticksUntilMinimisedCheck < 0)
    {
        windowMinimised = qv::isWindowMarkedMinimised (*peer);
        ticksUntilMinimisedCheck = ticksPerMinimisedCheck - 1;
    }

    return ! windowMinimised && qv::isWindowViewable (*peer);
}

void QuenvaleAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button != &darkModeButton)
        return;

    customLookAndFeel.setDarkMode (darkModeButton.getToggleState());

    for (const auto& control : controls)
    {
        control.component.sendLookAndFeelChange();

        if (control.label != nullptr)
            control.label->sendLookAndFeelChange();
    }

    tuningDescription.sendLookAndFeelChange();
    repaint();
}

void QuenvaleAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showTuningDescription();
}

void QuenvaleAudioProcessorEditor::showTuningDescription()
{
    const auto description = audioProcessor.getCustomTuningDescription();
    tuningDescription.setText (description.isNotEmpty() ? description : juce::String ("Scala tuning"), juce::dontSendNotification);
    tuningDescription.setDescription ("Scala tuning the Custom scale plays: " + tuningDescription.getText());
    tuningDescription.setVisible (audioProcessor.hasCustomTuning());
}

void QuenvaleAudioProcessorEditor::showTuningNotice (const juce::String& refusal)
{
    tuningNotice.setMessage (refusal);
    tuningNotice.setVisible (true);
    juce::AccessibilityHandler::postAnnouncement (refusal, juce::AccessibilityHandler::AnnouncementPriority::high);
}

void QuenvaleAudioProcessorEditor::dismissTuningNotice()
{
    const auto hadFocus = tuningNotice.hasKeyboardFocus (true);
    tuningNotice.setVisible (false);

    // Back where the keyboard left for the notice.
    if (hadFocus)
        loadScalaButton.grabKeyboardFocus();
}

QuenvaleAudioProcessorEditor::Control::Control (Binding bindingToUse, juce::Label* labelAbove, juce::String titleText, juce::String descriptionText)
    : binding (bindingToUse),
      component (std::visit ([] (const auto& b) -> juce::Component& { return b.component; }, binding)),
      label (labelAbove),
      title (std::move (titleText)),
      description (std::move (descriptionText))
{
}

std::vector<QuenvaleAudioProcessorEditor::Control> QuenvaleAudioProcessorEditor::listControls()
{
    using namespace ParameterIDs;

    // Tab goes from the two knobs to the range column, the rate, the width along the bottom, the
    // tuning row along the top and last the theme toggle at its end.
    return {
        { SliderValue { gainSlider, gain }, &gainLabel, "Master Gain", "Output level of the drone" },
        { SliderValue { numVoicesSlider, numVoices }, &numVoicesLabel, "Num Voices", "Number of voices, each a pair of sine oscillators; the value shows the oscillators" },
        { ThumbRange { rangeSlider, freqRangeMin, freqRangeMax }, &rangeLabel, "Range", "Lowest and highest frequency that new pitches are drawn from" },
        { ButtonToggle { lockRangeButton, lockRange }, nullptr, "Lock Range", "Keeps the distance between the two range thumbs while one is dragged" },
        { SliderValue { rateSlider, rate }, &rateLabel, "Rate", "Speed of the slow faders that cross-fade each voice's two oscillators" },
        { MirroredThumbs { stereoWidthSlider, stereoWidth }, &stereoWidthLabel, "Stereo Width", "How far the oscillators spread across the stereo field" },
        { ChoiceBox { scaleBox, scale }, &scaleLabel, "Scale", "Scale whose notes new pitches land on; Free draws any pitch, Custom plays the loaded Scala tuning" },
        { ChoiceBox { rootBox, rootNote }, &rootLabel, "Root", "Note the scale is built on" },
        { ButtonAction { loadScalaButton, [this] { scalaLoader.chooseFiles(); } }, nullptr, "Load Scala",
          "Opens a Scala tuning file (.scl, with or without a .kbm keyboard mapping) for the Custom scale" },
        { ButtonToggle { darkModeButton, darkMode }, nullptr, "Dark Mode", "Switches between the light and the dark theme" },
    };
}

void QuenvaleAudioProcessorEditor::setupControl (const Control& control)
{
    auto& component = control.component;

    if (auto* slider = dynamic_cast<juce::Slider*> (&component))
    {
        // Set once, while the look is still light: the track keeps the light accent in both themes.
        slider->setColour (juce::Slider::trackColourId, customLookAndFeel.getAccentColour());
        slider->setTextBoxIsEditable (false);
        // A two-value slider leaves the focus to its thumbs.
        slider->setWantsKeyboardFocus (! slider->isTwoValue());
    }

    component.sendLookAndFeelChange();
    component.setTitle (control.title);
    component.setDescription (control.description);
    addAndMakeVisible (component);

    if (auto* label = control.label)
    {
        // A combo box is too low for a label above it.
        const auto onLeft = std::holds_alternative<ChoiceBox> (control.binding);
        label->setText (control.title, juce::dontSendNotification);
        label->setJustificationType (onLeft ? juce::Justification::centredRight : juce::Justification::centredTop);
        label->attachToComponent (&component, onLeft);
    }
}

void QuenvaleAudioProcessorEditor::attach (const SliderValue& binding)
{
    sliderAttachments.push_back (std::make_unique<SliderAttachment> (audioProcessor.apvts, binding.parameter.toString(), binding.component));
}

void QuenvaleAudioProcessorEditor::attach (const ButtonToggle& binding)
{
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (audioProcessor.apvts, binding.parameter.toString(), binding.component));
}

void QuenvaleAudioProcessorEditor::attach (const ThumbRange& binding)
{
    auto& apvts = audioProcessor.apvts;
    rangeAttachments.push_back (std::make_unique<qv::TwoHeadedSliderAttachment> (getParameter (apvts, binding.lowerThumbParameter),
                                                                                 getParameter (apvts, binding.upperThumbParameter),
                                                                                 binding.component, binding.component.isLocked));
}

void QuenvaleAudioProcessorEditor::attach (const MirroredThumbs& binding)
{
    mirrorAttachments.push_back (std::make_unique<qv::MirrorSliderAttachment> (getParameter (audioProcessor.apvts, binding.parameter), binding.component));
}

void QuenvaleAudioProcessorEditor::attach (const ChoiceBox& binding)
{
    auto& parameter = getParameter (audioProcessor.apvts, binding.parameter);

    // The attachment selects items by index, so the items follow the choices' order.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        binding.component.addItemList (choice->choices, 1);

    choiceAttachments.push_back (std::make_unique<juce::ComboBoxParameterAttachment> (parameter, binding.component));
}

void QuenvaleAudioProcessorEditor::attach (const ButtonAction& binding)
{
    binding.component.onClick = binding.action;
}

void QuenvaleAudioProcessorEditor::describeThumbs()
{
    rangeSlider.lowerThumb.setTitle ("Range low");
    rangeSlider.lowerThumb.setDescription ("Lowest frequency that new pitches are drawn from");
    rangeSlider.upperThumb.setTitle ("Range high");
    rangeSlider.upperThumb.setDescription ("Highest frequency that new pitches are drawn from");
    stereoWidthSlider.lowerThumb.setTitle ("Stereo Width left");
    stereoWidthSlider.lowerThumb.setDescription ("Left edge of the stereo field; the right edge mirrors it");
    stereoWidthSlider.upperThumb.setTitle ("Stereo Width right");
    stereoWidthSlider.upperThumb.setDescription ("Right edge of the stereo field; the left edge mirrors it");
}

void QuenvaleAudioProcessorEditor::globalFocusChanged (juce::Component*)
{
    // The focus outline may have to move.
    repaint();
}

bool QuenvaleAudioProcessorEditor::isRangeLocked() const
{
    // A NaN counts as locked.
    return audioProcessor.apvts.getRawParameterValue (ParameterIDs::lockRange.toString())->load() != 0.0f;
}
