/*
 * Opens the plug-in's editor on a real processor and checks its layout, texts, colours and
 * parameter links from outside. Tests change a control and read the parameter, or change the
 * processor and read the control; where a colour or drawing matters, they take a snapshot and
 * compare pixels. No message loop runs here, so anything that would arrive later, such as a timer
 * tick or a tuning change, is delivered by hand before it is checked. The default look and feel is
 * shared by the whole program, so closing editors must leave it as it was.
 */
#include "UiTestHelpers.h"
#include "plugin/ParameterIDs.h"

namespace
{
const juce::Colour lightBackground { 0xFFF9F5F1 }, darkBackground { 0xFF474D5B }, lightAccent { 0xFF9686AC };

// A slider does not expose its text box, so this takes the first label among its children. Without
// one it returns an empty string, and a comparison with the expected text fails instead of
// crashing.
juce::String textBoxText (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText();

    return {};
}

// A new label has the default font, whose typeface is resolved through the default look and feel,
// so the name tells which look supplies the program's fonts.
juce::String defaultTypefaceName()
{
    return juce::Label().getFont().getTypefacePtr()->getName();
}

// The pointer cast gives null for a look of another class, so this is true while the look of some
// editor, whichever one, is the program's default.
bool programLookIsDefault()
{
    return dynamic_cast<qv::CustomLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}

using PluginEditorTest = EditorTest;
} // namespace

TEST_F (PluginEditorTest, PlacesEveryControlOnItsRectangle)
{
    auto& e = openEditor();
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 600, 500));

    // Rectangles are x, y, width and height within the parent. The notice lies over the tuning
    // row: the row covers y 4 to 26 and ends at x 546, inside the notice's 552 by 30.
    const std::pair<juce::Component*, juce::Rectangle<int>> layout[] = {
        { &e.numVoicesSlider, { 330, 50, 150, 125 } },
        { &e.gainSlider, { 120, 50, 150, 125 } },
        { &e.rangeSlider, { 12, 50, 120, 325 } },
        { &e.rateSlider, { 468, 50, 120, 325 } },
        { &e.lockRangeButton, { 18, 375, 240, 50 } },
        { &e.stereoWidthSlider, { 12, 450, 576, 50 } },
        { &e.visualiser, { 150, 165, 300, 250 } },
        { &e.darkModeButton, { 552, 0, 48, 40 } },
        { &e.scaleBox, { 60, 4, 150, 22 } },
        { &e.rootBox, { 258, 4, 60, 22 } },
        { &e.loadScalaButton, { 330, 4, 96, 22 } },
        { &e.tuningDescription, { 432, 4, 114, 22 } },
        { &e.tuningNotice, { 0, 0, 552, 30 } },
    };

    for (const auto& [child, rectangle] : layout)
        EXPECT_EQ (child->getBounds(), rectangle) << child->getTitle();

    // The tuning row keeps clear of every other control and of the labels above the sliders.
    const juce::Component* tuningRow[] = { &e.scaleBox, &e.scaleLabel, &e.rootBox, &e.rootLabel, &e.loadScalaButton, &e.tuningDescription };
    // These are not checked against one another, because some do overlap: the knobs at the top end
    // at y 175 (50 + 125), while the visualiser starts at 165.
    const juce::Component* others[] = { &e.numVoicesSlider, &e.gainSlider, &e.rangeSlider, &e.rateSlider, &e.lockRangeButton,
                                        &e.stereoWidthSlider, &e.visualiser, &e.darkModeButton, &e.numVoicesLabel, &e.gainLabel,
                                        &e.rateLabel, &e.rangeLabel, &e.stereoWidthLabel };

    // The row ends at y 26 and the upper sliders start at 50, which leaves their labels 24 pixels.
    // Rectangles that only share an edge do not count as intersecting.
    for (const auto* row : tuningRow)
        for (const auto* other : others)
            EXPECT_FALSE (row->getBounds().intersects (other->getBounds())) << row->getTitle() << " on " << other->getTitle();

    // The notice ends at x 552, exactly where the button starts, so the theme can still be
    // switched while a refusal is showing.
    EXPECT_FALSE (e.tuningNotice.getBounds().intersects (e.darkModeButton.getBounds()));

    // The combo boxes' labels sit on their left, as high as they are.
    for (auto* label : { &e.scaleLabel, &e.rootLabel })
    {
        // Null unless the label was attached to a component, so the assertion has to come before
        // the box is used.
        auto* box = label->getAttachedComponent();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (label->getRight(), box->getX()) << label->getText();
        EXPECT_EQ (label->getY(), box->getY()) << label->getText();
        EXPECT_EQ (label->getHeight(), box->getHeight()) << label->getText();
        // The scale box starts at x 60, so a label wider than 60 pixels would run off the editor's
        // left edge.
        EXPECT_GE (label->getX(), 0) << label->getText();
    }

    EXPECT_FALSE (e.scaleLabel.getBounds().intersects (e.rootLabel.getBounds().getUnion (e.rootBox.getBounds())));

    // Labels sit directly above their sliders, as wide as they are.
    for (auto* label : { &e.numVoicesLabel, &e.gainLabel, &e.rateLabel, &e.rangeLabel, &e.stereoWidthLabel })
    {
        auto* slider = label->getAttachedComponent();
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (label->getBottom(), slider->getY()) << label->getText();
        EXPECT_EQ (label->getX(), slider->getX()) << label->getText();
        EXPECT_EQ (label->getWidth(), slider->getWidth()) << label->getText();
    }

    EXPECT_EQ (e.lockRangeButton.getButtonText(), "Lock Range");
    EXPECT_EQ (e.numVoicesLabel.getText(), "Num Voices");
    EXPECT_EQ (e.gainLabel.getText(), "Master Gain");
    EXPECT_EQ (e.rateLabel.getText(), "Rate");
    EXPECT_EQ (e.rangeLabel.getText(), "Range");
    EXPECT_EQ (e.stereoWidthLabel.getText(), "Stereo Width");
    EXPECT_EQ (e.scaleLabel.getText(), "Scale");
    EXPECT_EQ (e.rootLabel.getText(), "Root");
    EXPECT_EQ (e.loadScalaButton.getButtonText(), "Load Scala...");
}

TEST_F (PluginEditorTest, EveryControlHasAnAccessibleTitleAndDescription)
{
    auto& e = openEditor();

    // Titles are kept apart from the visible text: the load button shows "Load Scala..." but its
    // title has no dots.
    const std::pair<juce::Component*, const char*> controls[] = {
        { &e.numVoicesSlider, "Num Voices" },
        { &e.gainSlider, "Master Gain" },
        { &e.rateSlider, "Rate" },
        { &e.rangeSlider, "Range" },
        { &e.stereoWidthSlider, "Stereo Width" },
        { &e.lockRangeButton, "Lock Range" },
        { &e.darkModeButton, "Dark Mode" },
        { &e.scaleBox, "Scale" },
        { &e.rootBox, "Root" },
        { &e.loadScalaButton, "Load Scala" },
    };

    // What JUCE's accessibility handlers announce; the handlers themselves exist only on a desktop window.
    for (const auto& [control, title] : controls)
    {
        EXPECT_TRUE (control->isAccessible()) << title;
        EXPECT_EQ (control->getTitle(), title);
        EXPECT_FALSE (control->getDescription().isEmpty()) << title;
    }
}

TEST_F (PluginEditorTest, RangeTextShowsBothThumbs)
{
    auto& e = openEditor();
    EXPECT_EQ (textBoxText (e.rangeSlider), "120Hz - 1200Hz");

    // A change from elsewhere (a host, a restored state) shows at once.
    setParameter (ParameterIDs::freqRangeMin, 80.0f);
    setParameter (ParameterIDs::freqRangeMax, 2000.0f);
    EXPECT_EQ (textBoxText (e.rangeSlider), "80Hz - 2000Hz");
    // The value passed in is ignored: 555 is neither thumb's value, yet the text still gives both
    // ends of the range.
    EXPECT_EQ (e.rangeSlider.getTextFromValue (555.0), "80Hz - 2000Hz");
}

TEST_F (PluginEditorTest, ChoiceBoxesListTheChoicesAndSetTheirParameters)
{
    auto& e = openEditor();

    struct Case
    {
        juce::ComboBox& box;
        juce::Identifier parameter;
        const char* defaultText;
        // Zero-based, unlike a combo box's item IDs, and also the choice parameter's value before
        // normalising.
        int index;
        const char* text;
    };

    const Case cases[] = {
        { e.scaleBox, ParameterIDs::scale, "Free", 7, "Minor Pentatonic" },
        { e.rootBox, ParameterIDs::rootNote, "A", 2, "D" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter.toString());
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (c.parameter.toString()));
        ASSERT_NE (choice, nullptr);
        // The loop below runs over the box's items only, so without equal counts a box lacking its
        // last choices would pass.
        ASSERT_EQ (c.box.getNumItems(), choice->choices.size());

        for (int i = 0; i < c.box.getNumItems(); ++i)
            EXPECT_EQ (c.box.getItemText (i), choice->choices[i]);

        EXPECT_EQ (c.box.getText(), c.defaultText);

        // A change from elsewhere (a host, a restored state) shows at once; a pick sets the parameter.
        setParameter (c.parameter, static_cast<float> (c.index));
        EXPECT_EQ (c.box.getText(), c.text);
        // The synchronous notification reaches the listeners before the call returns, so the
        // parameter can be read on the next line. Index 1 differs from the 7 or 2 set above;
        // picking the item already selected would notify nobody.
        c.box.setSelectedItemIndex (1, juce::sendNotificationSync);
        // Values are in the parameter's own units, so the second choice reads as 1, not as a
        // fraction of the number of choices.
        EXPECT_EQ (getParameter (c.parameter), 1.0f);
    }
}

TEST_F (PluginEditorTest, TuningRowShowsTheLoadedTuningAndARefusalUntilDismissed)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenvale-editor-scala", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto good = folder.getChildFile ("thirds.scl"), bad = folder.getChildFile ("bad.scl");
    ASSERT_TRUE (good.replaceWithText ("Pure thirds\n2\n5/4\n2/1\n", false, false, "\n"));
    // Announces two degrees but lists one, which gives the refusal text expected below.
    ASSERT_TRUE (bad.replaceWithText ("Pure thirds\n2\n5/4\n", false, false, "\n"));

    auto& e = openEditor();
    // Tuning changes reach the editor as messages that wait for the message loop. Each load or
    // restore below has to be followed by this call, or the checks would see the row as it was
    // before.
    const auto deliverTuningChanges = [this] { processor.customTuningChanges.dispatchPendingMessages(); };
    EXPECT_FALSE (e.tuningDescription.isVisible());
    EXPECT_FALSE (e.tuningNotice.isVisible());

    e.scalaLoader.loadFiles ({ good });
    deliverTuningChanges();
    EXPECT_TRUE (e.tuningDescription.isVisible());
    EXPECT_EQ (e.tuningDescription.getText(), "Pure thirds");
    EXPECT_FALSE (e.tuningNotice.isVisible());

    e.scalaLoader.loadFiles ({ bad });
    deliverTuningChanges();
    EXPECT_TRUE (e.tuningNotice.isVisible());
    EXPECT_EQ (e.tuningNotice.getMessage(), "The tuning lists 2 degrees but holds only 1");
    EXPECT_EQ (e.tuningDescription.getText(), "Pure thirds") << "the tuning in use stays";

    // A tuning restored with a state shows too, and a state without one hides it.
    juce::MemoryBlock withTuning;
    // Saved while the good tuning is in use, because the restore below replaces it; the later
    // restore needs this copy to bring it back.
    processor.getStateInformation (withTuning);
    {
        // A processor that never loaded a tuning supplies a state without one.
        QuenvaleAudioProcessor plain;
        juce::MemoryBlock withoutTuning;
        plain.getStateInformation (withoutTuning);
        processor.setStateInformation (withoutTuning.getData(), static_cast<int> (withoutTuning.getSize()));
    }
    deliverTuningChanges();
    EXPECT_FALSE (e.tuningDescription.isVisible());
    processor.setStateInformation (withTuning.getData(), static_cast<int> (withTuning.getSize()));
    deliverTuningChanges();
    EXPECT_EQ (e.tuningDescription.getText(), "Pure thirds");
    EXPECT_TRUE (e.tuningDescription.isVisible());

    // Finds the button by position: a child added to the notice after it would make this cast fail
    // or find another button.
    auto* ok = dynamic_cast<juce::Button*> (e.tuningNotice.getChildren().getLast());
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->getButtonText(), "OK");
    // Calls the handler directly, since JUCE's triggerClick only posts a message, which would not
    // arrive here.
    ok->onClick();
    EXPECT_FALSE (e.tuningNotice.isVisible());

    folder.deleteRecursively();
}

TEST_F (PluginEditorTest, OpensInDarkModeFromAStateWithDarkModeOn)
{
    {
        QuenvaleAudioProcessor saver;
        auto* darkMode = saver.apvts.getParameter (ParameterIDs::darkMode.toString());
        darkMode->setValueNotifyingHost (1.0f);
        juce::MemoryBlock state;
        saver.getStateInformation (state);
        // The state goes in before the editor exists, so the editor has to read the theme while it
        // opens; no later change will tell it.
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    auto& e = openEditor();
    EXPECT_TRUE (e.darkModeButton.getToggleState());
    // This pixel is bare background: the tuning row starts at y 4, and the notice covering that
    // corner is hidden until a refusal.
    EXPECT_EQ (pixel (snapshotOf (e), 2, 2), darkBackground);
    EXPECT_EQ (e.numVoicesLabel.findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (e.rateSlider.findColour (juce::Slider::textBoxTextColourId), juce::Colours::white);
    EXPECT_EQ (e.lockRangeButton.findColour (juce::ToggleButton::textColourId), juce::Colours::white);
}

TEST_F (PluginEditorTest, TwoClicksOnTheThemeToggleReturnToTheLightColours)
{
    auto& e = openEditor();
    juce::Slider* sliders[] = { &e.numVoicesSlider, &e.gainSlider, &e.rateSlider, &e.stereoWidthSlider, &e.rangeSlider };

    const auto expectTheme = [&] (bool dark) {
        const auto text = dark ? juce::Colours::white : juce::Colours::black;
        EXPECT_EQ (getParameter (ParameterIDs::darkMode), dark ? 1.0f : 0.0f);
        EXPECT_EQ (pixel (snapshotOf (e), 2, 2), dark ? darkBackground : lightBackground);
        EXPECT_EQ (e.rangeLabel.findColour (juce::Label::textColourId), text);
        EXPECT_EQ (e.lockRangeButton.findColour (juce::ToggleButton::tickColourId), text);

        for (auto* box : { &e.scaleBox, &e.rootBox })
        {
            EXPECT_EQ (box->findColour (juce::ComboBox::backgroundColourId), dark ? darkBackground : lightBackground);
            // The box's text is drawn by a label of its own, which takes the colour only when told of the change.
            auto* shownText = dynamic_cast<juce::Label*> (box->getChildren().getFirst());
            // A failed assertion leaves only this lambda, so the test itself goes on to its next
            // step.
            ASSERT_NE (shownText, nullptr);
            EXPECT_EQ (shownText->findColour (juce::Label::textColourId), text);
        }

        for (auto* slider : sliders)
        {
            EXPECT_EQ (slider->findColour (juce::Slider::textBoxTextColourId), text);
            // The accent is the same in both themes. It also holds for the range slider, although
            // the lock is on by default: the locked colour shows in the painted track, not under
            // this colour ID.
            EXPECT_EQ (slider->findColour (juce::Slider::trackColourId), lightAccent);
        }
    };

    // The light theme is checked first as a baseline, so that the last check catches a colour
    // which the dark theme set and the way back did not restore.
    expectTheme (false);
    e.darkModeButton.setToggleState (true, juce::sendNotification);
    expectTheme (true);
    e.darkModeButton.setToggleState (false, juce::sendNotification);
    expectTheme (false);
}

TEST_F (PluginEditorTest, LockToggleRecoloursTheRangeTrack)
{
    auto& e = openEditor();
    // 660 is midway between the default thumbs at 120 and 1200, so the sampled point lies on the
    // track between them, clear of both.
    const auto y = juce::roundToInt (e.rangeSlider.getPositionOfValue (660.0));
    const auto trackColour = [&] { return pixel (snapshotOf (e.rangeSlider), e.rangeSlider.getWidth() / 2, y); };

    EXPECT_EQ (getParameter (ParameterIDs::lockRange), 1.0f);
    EXPECT_EQ (trackColour(), juce::Colour (0xFF6895A1));

    e.lockRangeButton.setToggleState (false, juce::sendNotification);
    EXPECT_EQ (getParameter (ParameterIDs::lockRange), 0.0f);
    EXPECT_EQ (trackColour(), lightAccent);
    EXPECT_EQ (getParameter (ParameterIDs::darkMode), 0.0f);
}

TEST_F (PluginEditorTest, TheViewGetsTheVoicesAndTheKnobsVoiceCountAtEachTick)
{
    prepare();
    auto& e = openEditor();
    // Voices are copied for the view only while an editor is open.
    render (512);

    // Paints the view twice with nothing happening in between. One voice is expected to give
    // identical pictures and three voices different ones, so the result shows which voice count
    // the view is using.
    const auto paintsDiffer = [&] {
        const auto first = snapshotOf (e.visualiser);
        const auto second = snapshotOf (e.visualiser);
        int differing = 0;

        for (int y = 0; y < first.getHeight(); ++y)
            for (int x = 0; x < first.getWidth(); ++x)
                differing += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;

        return differing > 0;
    };

    e.numVoicesSlider.setValue (1.0);
    // Stands in for the timer, which does not fire without a message loop.
    e.timerCallback();
    EXPECT_FALSE (paintsDiffer());

    e.numVoicesSlider.setValue (3.0);
    EXPECT_FALSE (paintsDiffer()) << "nothing changes before the next tick";
    e.timerCallback();
    EXPECT_TRUE (paintsDiffer());
}

TEST_F (PluginEditorTest, ClosingAnEditorHandsTheDefaultLookToAnotherOpenOne)
{
    EXPECT_FALSE (programLookIsDefault());

    for (const bool closeNewerFirst : { true, false })
    {
        // A processor has one active editor at a time, so a second open editor needs a processor
        // of its own.
        QuenvaleAudioProcessor otherProcessor;
        auto& first = openEditor();
        std::unique_ptr<juce::AudioProcessorEditor> second (otherProcessor.createEditorIfNeeded());
        auto& secondLook = dynamic_cast<QuenvaleAudioProcessorEditor&> (*second).customLookAndFeel;

        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &secondLook);
        EXPECT_EQ (defaultTypefaceName(), "Work Sans");

        if (closeNewerFirst)
        {
            // The processor keeps a pointer to its editor, so it must be told before the editor is
            // destroyed.
            otherProcessor.editorBeingDeleted (second.get());
            second.reset();
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first.customLookAndFeel);
            EXPECT_EQ (defaultTypefaceName(), "Work Sans");
            closeEditor();
        }
        else
        {
            // Closing the older editor must leave the newer one's look in place. The reference to
            // the first editor is dangling from here on.
            closeEditor();
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &secondLook);
            EXPECT_EQ (defaultTypefaceName(), "Work Sans");
            otherProcessor.editorBeingDeleted (second.get());
            second.reset();
        }

        // With both closed, no editor's look may stay the default, as it would point into a
        // destroyed editor.
        EXPECT_FALSE (programLookIsDefault()) << closeNewerFirst;
        EXPECT_NE (defaultTypefaceName(), "Work Sans") << closeNewerFirst;
    }
}
