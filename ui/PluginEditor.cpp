#include "PluginEditor.h"

#include "../plugin/ParameterTable.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace
{
constexpr int refreshIntervalMs = 41; // about 24 frames a second
// Whether a window is minimised is a round trip to the X server: asked twice a second, not at
// every frame.
constexpr int ticksPerShowingCheck = 12;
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

    setupSlider (numVoicesSlider, numVoicesLabel, "Num Voices");
    setupSlider (gainSlider, gainLabel, "Master Gain");
    setupSlider (rateSlider, rateLabel, "Rate");
    // The width w shows as the thumbs (-w, w).
    const auto& width = Parameters::get (ParameterIDs::stereoWidth);
    const auto& range = Parameters::get (ParameterIDs::freqRangeMin);
    setupSlider (stereoWidthSlider, stereoWidthLabel, "Stereo Width", -width.maximum, width.maximum, widthStep);
    setupSlider (rangeSlider, rangeLabel, "Range", range.minimum, range.maximum, rangeStepHz);

    // What a screen reader announces for each control.
    numVoicesSlider.setDescription ("Number of voices, each a pair of sine oscillators; the value shows the oscillators");
    gainSlider.setDescription ("Output level of the drone");
    rateSlider.setDescription ("Speed of the slow faders that cross-fade each voice's two oscillators");
    rangeSlider.setDescription ("Lowest and highest frequency that new pitches are drawn from");
    stereoWidthSlider.setDescription ("How far the oscillators spread across the stereo field");
    lockRangeButton.setTitle ("Lock Range");
    lockRangeButton.setDescription ("Keeps the distance between the two range thumbs while one is dragged");
    darkModeButton.setTitle ("Dark Mode");
    darkModeButton.setDescription ("Switches between the light and the dark theme");

    // Both thumbs in one text, whichever value the slider asks about.
    rangeSlider.textFromValueFunction = [this] (double) {
        return juce::String (rangeSlider.getMinValue()) + "Hz - " + juce::String (rangeSlider.getMaxValue()) + "Hz";
    };
    rangeSlider.isLocked = [this] { return isRangeLocked(); };
    rangeSlider.thumbTextFromValue = [] (double v) { return juce::String (juce::roundToInt (v)) + " Hz"; };
    setupKeyboardAccess();

    auto& apvts = audioProcessor.apvts;
    gainAttachment = std::make_unique<SliderAttachment> (apvts, ParameterIDs::gain.toString(), gainSlider);
    rateAttachment = std::make_unique<SliderAttachment> (apvts, ParameterIDs::rate.toString(), rateSlider);
    numVoicesAttachment = std::make_unique<SliderAttachment> (apvts, ParameterIDs::numVoices.toString(), numVoicesSlider);
    stereoWidthAttachment = std::make_unique<qv::MirrorSliderAttachment> (getParameter (apvts, ParameterIDs::stereoWidth),
                                                                          stereoWidthSlider);
    rangeAttachment = std::make_unique<qv::TwoHeadedSliderAttachment> (getParameter (apvts, ParameterIDs::freqRangeMin),
                                                                       getParameter (apvts, ParameterIDs::freqRangeMax),
                                                                       rangeSlider, [this] { return isRangeLocked(); });

    lockRangeButton.sendLookAndFeelChange();
    // The range slider draws its track in another colour while locked.
    lockRangeButton.onClick = [this] { rangeSlider.repaint(); };
    addAndMakeVisible (lockRangeButton);

    // Listening before the attachment exists lets its first update open the editor in dark mode.
    darkModeButton.addListener (this);
    addAndMakeVisible (darkModeButton);

    lockRangeAttachment = std::make_unique<ButtonAttachment> (apvts, ParameterIDs::lockRange.toString(), lockRangeButton);
    darkModeAttachment = std::make_unique<ButtonAttachment> (apvts, ParameterIDs::darkMode.toString(), darkModeButton);

    audioProcessor.addVoiceViewer();
    visualiser.setFaderPairs (audioProcessor.getFaderPairsCopy());
    addAndMakeVisible (visualiser);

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
    stopTimer();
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

    for (auto* control : std::initializer_list<juce::Component*> { &gainSlider, &numVoicesSlider, &rateSlider, &lockRangeButton, &darkModeButton })
    {
        if (control->hasKeyboardFocus (false))
        {
            g.setColour (customLookAndFeel.findColour (juce::Label::textColourId));
            g.drawRoundedRectangle (getFocusOutline (*control), focusOutlineCorner, focusOutlineThickness);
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

    if (key.getModifiers().isShiftDown())
        darkModeButton.grabKeyboardFocus();
    else
        gainSlider.grabKeyboardFocus();

    return true;
}

void QuenvaleAudioProcessorEditor::timerCallback()
{
    // Nothing to draw in a hidden or minimised window. An editor drawn without a window of its own
    // (a snapshot) has nothing to be hidden in, and keeps refreshing.
    if (getPeer() != nullptr && --ticksUntilShowingCheck < 0)
    {
        viewShowing = visualiser.isShowing();
        ticksUntilShowingCheck = ticksPerShowingCheck - 1;
    }

    if (! viewShowing)
        return;

    visualiser.setFaderPairs (audioProcessor.getFaderPairsCopy());
    visualiser.setVoiceCount (static_cast<int> (numVoicesSlider.getValue()));
    visualiser.repaintDots();
}

void QuenvaleAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button != &darkModeButton)
        return;

    customLookAndFeel.setDarkMode (darkModeButton.getToggleState());

    for (juce::Component* c : std::initializer_list<juce::Component*> { &lockRangeButton, &rangeSlider, &rateSlider, &numVoicesSlider,
                                                                        &gainSlider, &stereoWidthSlider, &numVoicesLabel, &rateLabel,
                                                                        &rangeLabel, &gainLabel, &stereoWidthLabel })
        c->sendLookAndFeelChange();

    repaint();
}

void QuenvaleAudioProcessorEditor::setupSlider (juce::Slider& slider, juce::Label& label, const juce::String& labelText)
{
    // Set once, while the look is still light: the track keeps the light accent in both themes.
    slider.setColour (juce::Slider::trackColourId, customLookAndFeel.getAccentColour());
    slider.setTextBoxIsEditable (false);
    // A two-value slider leaves the focus to its thumbs.
    slider.setWantsKeyboardFocus (! slider.isTwoValue());
    slider.sendLookAndFeelChange();
    slider.setTitle (labelText);
    addAndMakeVisible (slider);

    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredTop);
    label.attachToComponent (&slider, false);
}

void QuenvaleAudioProcessorEditor::setupSlider (juce::Slider& slider, juce::Label& label, const juce::String& labelText,
                                                double minimum, double maximum, double interval)
{
    setupSlider (slider, label, labelText);
    slider.setRange (minimum, maximum, interval);
}

void QuenvaleAudioProcessorEditor::setupKeyboardAccess()
{
    rangeSlider.lowerThumb.setTitle ("Range low");
    rangeSlider.lowerThumb.setDescription ("Lowest frequency that new pitches are drawn from");
    rangeSlider.upperThumb.setTitle ("Range high");
    rangeSlider.upperThumb.setDescription ("Highest frequency that new pitches are drawn from");
    stereoWidthSlider.lowerThumb.setTitle ("Stereo Width left");
    stereoWidthSlider.lowerThumb.setDescription ("Left edge of the stereo field; the right edge mirrors it");
    stereoWidthSlider.upperThumb.setTitle ("Stereo Width right");
    stereoWidthSlider.upperThumb.setDescription ("Right edge of the stereo field; the left edge mirrors it");

    // Tab goes from the two knobs to the range column, the rate, the width along the bottom and
    // last the theme toggle in the corner.
    juce::Component* const tabOrder[] = { &gainSlider, &numVoicesSlider, &rangeSlider, &lockRangeButton,
                                          &rateSlider, &stereoWidthSlider, &darkModeButton };

    for (size_t i = 0; i < std::size (tabOrder); ++i)
        tabOrder[i]->setExplicitFocusOrder (static_cast<int> (i) + 1);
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
