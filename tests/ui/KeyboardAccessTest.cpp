/*
 * Opens the plugin editor on a real desktop window, drives it with key presses, mouse clicks and
 * accessibility calls, and checks what comes out in parameters, focus and drawn pixels. The
 * fixture puts the editor on the desktop before a test body runs; a test then focuses a component
 * and sends input through the window's peer, so it travels the framework's own focus and key
 * handling. Slider results can be read straight after a key, but choice boxes and button clicks
 * report through the message loop. That loop can run once per test, so such tests send all their
 * posted input first, run it, then check.
 */
#include "UiTestHelpers.h"
#include "plugin/ParameterIDs.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

// These tests need an X display: the framework creates accessibility handlers and delivers keys
// only for components on a desktop window. CTest runs them on its virtual display
// (KeyboardAccessOnDisplay); without a display they are skipped.
namespace
{
class KeyboardAccessTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so no test meets an editor
        // without a window.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display; CTest runs these tests on a virtual one";

        auto& e = openEditor();
        // Gives the editor its own native window. Without a peer, press() and click() would have
        // nothing to send to, so the check below stops the test here instead.
        e.addToDesktop (0);
        e.setVisible (true);
        ASSERT_NE (e.getPeer(), nullptr);
    }

    QuenvaleAudioProcessorEditor& e() { return *editor; }

    // The false asks for focus on the component itself, not on one of its children. A failed
    // assertion leaves only this helper; the calling test is marked as failed but carries on.
    void focus (juce::Component& component)
    {
        component.grabKeyboardFocus();
        ASSERT_TRUE (component.hasKeyboardFocus (false)) << component.getTitle();
    }

    // A key as the window receives it from the system.
    void press (int keyCode, juce::ModifierKeys modifiers = {})
    {
        // The peer is looked up at each call, from whatever window the editor is in at that
        // moment. That lets the same helper work once a test has moved the editor into another
        // window.
        e().getTopLevelComponent()->getPeer()->handleKeyPress (juce::KeyPress (keyCode, modifiers, 0));
    }

    // A left click in the middle of a component, as the window receives it from the system.
    void click (juce::Component& component)
    {
        auto* peer = e().getTopLevelComponent()->getPeer();
        // The peer expects positions relative to its own component, so the centre is converted
        // from the clicked component's coordinates.
        const auto position = peer->getComponent().getLocalPoint (&component, component.getLocalBounds().getCentre()).toFloat();
        const auto send = [&] (juce::ModifierKeys buttons) {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        };

        // The button state goes from left down to none at the same spot, which the framework takes
        // as a press and a release.
        send (juce::ModifierKeys::leftButtonModifier);
        send ({});
    }

    // The returned reference belongs to the component's accessibility handler, so it is good only
    // as long as that handler lives. The function throws because GoogleTest's ASSERT macros need a
    // function that returns void.
    juce::AccessibilityValueInterface& valueOf (juce::Component& component)
    {
        auto* handler = component.getAccessibilityHandler();
        auto* value = handler != nullptr ? handler->getValueInterface() : nullptr;

        // GoogleTest reports the exception as this test's failure.
        if (value == nullptr)
            throw std::runtime_error ((component.getTitle() + " has no accessible value").toStdString());

        return *value;
    }

    // Lists the direct children in the accessibility tree, which is what a screen reader walks.
    // The component must already have a handler, so it has to be on a desktop window.
    std::vector<juce::String> childTitles (juce::Component& component)
    {
        std::vector<juce::String> titles;

        for (auto* child : component.getAccessibilityHandler()->getChildren())
            titles.push_back (child->getTitle());

        return titles;
    }

    // Delivers the messages posted so far, the way the app's loop does. A message manager's loop
    // stops for good, so this works once per test.
    void runPostedMessages()
    {
        auto* messageManager = juce::MessageManager::getInstance();
        // The stop request goes into the queue behind the messages already posted, so the loop
        // handles those first and then returns. Running the loop without it would block the test.
        // A message posted while the loop is running lands behind the stop and is not delivered.
        messageManager->stopDispatchLoop();
        messageManager->runDispatchLoop();
    }

    void setRange (float low, float high)
    {
        // Low to the bottom first: the slider keeps its lower thumb at or below the upper one.
        setParameter (ParameterIDs::freqRangeMin, 80.0f);
        // With low at 80, any high in the range fits above it. Going from 500-500 to 300-320 in
        // the other order would put high at 320 while low was still at 500.
        setParameter (ParameterIDs::freqRangeMax, high);
        setParameter (ParameterIDs::freqRangeMin, low);
    }

    // Checks the slider and the parameters, so a thumb that moved without telling its parameter,
    // or the reverse, fails. The slider values are compared exactly, which works because the tests
    // use whole numbers of Hz.
    void expectRange (double low, double high, const char* name)
    {
        EXPECT_EQ (e().rangeSlider.getMinValue(), low) << name;
        EXPECT_EQ (e().rangeSlider.getMaxValue(), high) << name;
        EXPECT_FLOAT_EQ (getParameter (ParameterIDs::freqRangeMin), static_cast<float> (low)) << name;
        EXPECT_FLOAT_EQ (getParameter (ParameterIDs::freqRangeMax), static_cast<float> (high)) << name;
    }

    // How many pixels of a rectangle of the editor have exactly the theme's text colour, which
    // draws the focus marks.
    int textColouredPixelsIn (juce::Rectangle<int> area)
    {
        // The area is in editor coordinates, as the snapshot covers the whole editor. Blended edge
        // pixels differ from the exact colour and are not counted, so callers compare with zero or
        // a rough share and not with an exact size.
        const auto image = snapshotOf (e());
        const auto colour = e().customLookAndFeel.findColour (juce::Label::textColourId);
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y) == colour ? 1 : 0;

        return count;
    }

    juce::Rectangle<int> aroundThumb (qv::SliderThumb& thumb)
    {
        // The thumb's centre is relative to its slider; adding the slider's position gives editor
        // coordinates, provided the slider is a direct child of the editor.
        const auto centre = thumb.getThumbCentre() + thumb.getParentComponent()->getPosition().toFloat();
        return juce::Rectangle<int> (40, 30).withCentre (centre.toInt());
    }
};
} // namespace

TEST_F (KeyboardAccessTest, TabReachesEveryControlAndEveryThumbInOrder)
{
    // The two thumbs of a range are separate stops, lower before upper. A control added to the
    // editor's Tab order needs its place in this list too.
    const std::vector<juce::Component*> order = { &e().gainSlider, &e().numVoicesSlider, &e().rangeSlider.lowerThumb,
                                                  &e().rangeSlider.upperThumb, &e().lockRangeButton, &e().rateSlider,
                                                  &e().stereoWidthSlider.lowerThumb, &e().stereoWidthSlider.upperThumb,
                                                  &e().scaleBox, &e().rootBox, &e().loadScalaButton, &e().darkModeButton };

    focus (*order.front());

    for (size_t i = 1; i <= order.size(); ++i)
    {
        press (juce::KeyPress::tabKey);
        // The remainder makes the last Tab wrap round: with twelve stops, i = 12 gives index 0,
        // the gain slider again. Shift-Tab from there must then land on the last stop.
        const auto* expected = order[i % order.size()];
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), expected) << "Tab " << i << ": " << expected->getTitle();
    }

    press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order.back()) << "Shift-Tab goes back round";
}

TEST_F (KeyboardAccessTest, ArrowKeysMoveEachSingleValueSlider)
{
    struct Case
    {
        juce::Slider& slider;
        juce::Identifier parameter;
        float start;
        int key;
        float expected;
    };

    // Up and right raise the value by one step, left and down lower it: 0.01 for gain and rate, so
    // 0.5 becomes 0.51 or 0.49, and 1 for the voices, so 3 becomes 4 or 2.
    const Case cases[] = {
        { e().gainSlider, ParameterIDs::gain, 0.5f, juce::KeyPress::upKey, 0.51f },
        { e().gainSlider, ParameterIDs::gain, 0.5f, juce::KeyPress::leftKey, 0.49f },
        { e().numVoicesSlider, ParameterIDs::numVoices, 3.0f, juce::KeyPress::rightKey, 4.0f },
        { e().numVoicesSlider, ParameterIDs::numVoices, 3.0f, juce::KeyPress::downKey, 2.0f },
        { e().rateSlider, ParameterIDs::rate, 0.5f, juce::KeyPress::upKey, 0.51f },
        { e().rateSlider, ParameterIDs::rate, 0.5f, juce::KeyPress::downKey, 0.49f },
    };

    for (const auto& c : cases)
    {
        // Each row sets its own start value, so the result of an earlier row on the same slider
        // does not carry over.
        setParameter (c.parameter, c.start);
        focus (c.slider);
        press (c.key);
        // The tolerance absorbs float rounding but is far smaller than the finest step of 0.01, so
        // a missed or doubled step still fails.
        EXPECT_NEAR (getParameter (c.parameter), c.expected, 1.0e-5f) << c.slider.getTitle() << " key " << c.key;
    }
}

TEST_F (KeyboardAccessTest, ArrowKeysStepEachChoiceBoxFromItsDefault)
{
    struct Case
    {
        juce::ComboBox& box;
        juce::Identifier parameter;
        int key;
        float expected; // the choice's index
    };

    // No start value is set, so the expected indices depend on the parameters' defaults: down goes
    // from index 0 to 1, up from index 9 to 8. A changed default changes these numbers.
    const Case cases[] = {
        { e().scaleBox, ParameterIDs::scale, juce::KeyPress::downKey, 1.0f }, // Free to Chromatic
        { e().rootBox, ParameterIDs::rootNote, juce::KeyPress::upKey, 8.0f }, // A to G#
    };

    // Both boxes get their key before the messages run, because a second run in the same test
    // would deliver nothing.
    for (const auto& c : cases)
    {
        focus (c.box);
        press (c.key);
    }

    // A box tells its attachment of a new choice through the message loop.
    runPostedMessages();

    for (const auto& c : cases)
        EXPECT_EQ (getParameter (c.parameter), c.expected) << c.box.getTitle() << " key " << c.key;
}

TEST_F (KeyboardAccessTest, TheTuningNoticeIsReachedAndDismissedFromTheKeyboard)
{
    // The file must not exist in the temporary directory: the failed load is what brings up the
    // notice.
    e().scalaLoader.loadFiles ({ juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such-tuning.scl") });
    ASSERT_TRUE (e().tuningNotice.isVisible());
    // Relies on the button being the last child added to the notice. If another component takes
    // that place, the cast gives null and the next line stops the test.
    auto* ok = dynamic_cast<juce::Button*> (e().tuningNotice.getChildren().getLast());
    ASSERT_NE (ok, nullptr);

    // Last in the order, after the theme toggle.
    focus (e().darkModeButton);
    // While the notice is showing, its button comes between the theme toggle and the wrap back to
    // the gain slider.
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), ok);

    // Return only posts the click, so the notice is still there until the messages have run.
    press (juce::KeyPress::returnKey);
    runPostedMessages();
    EXPECT_FALSE (e().tuningNotice.isVisible());
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &e().loadScalaButton) << "back at the loader";
}

// What each key moves, and that a key reaches the lock rule (whose cases are in ThumbRulesTest),
// also where the jump is longer than the distance between the thumbs.
TEST_F (KeyboardAccessTest, KeysOnTheRangeThumbsFollowTheLockRule)
{
    struct Case
    {
        const char* name;
        bool locked;
        float startLow, startHigh;
        bool lower; // the focused thumb
        int key;
        double expectedLow, expectedHigh;
    };

    // An arrow moves a thumb by 5 Hz, a page key by 50, and Home and End aim for 80 and 2000.
    // Unlocked, a thumb stops at the other one. Locked, both move by the same amount: 300-320 with
    // a page up becomes 350-370, although 350 lies beyond the old high. Locked End on low would
    // need high at 2000 + 200 = 2200, so the whole move is refused and 300-500 stays.
    const Case cases[] = {
        { "unlocked, low up", false, 300.0f, 500.0f, true, juce::KeyPress::upKey, 305.0, 500.0 },
        { "unlocked, high down", false, 300.0f, 500.0f, false, juce::KeyPress::downKey, 300.0, 495.0 },
        { "unlocked, low page up", false, 300.0f, 500.0f, true, juce::KeyPress::pageUpKey, 350.0, 500.0 },
        { "unlocked, low home", false, 300.0f, 500.0f, true, juce::KeyPress::homeKey, 80.0, 500.0 },
        { "unlocked, high end", false, 300.0f, 500.0f, false, juce::KeyPress::endKey, 300.0, 2000.0 },
        { "unlocked, low end stops at the high thumb", false, 300.0f, 500.0f, true, juce::KeyPress::endKey, 500.0, 500.0 },
        { "locked, low up", true, 300.0f, 500.0f, true, juce::KeyPress::upKey, 305.0, 505.0 },
        { "locked, low page up, gap shorter than the jump", true, 300.0f, 320.0f, true, juce::KeyPress::pageUpKey, 350.0, 370.0 },
        { "locked, low end would push high past the top", true, 300.0f, 500.0f, true, juce::KeyPress::endKey, 300.0, 500.0 },
    };

    for (const auto& c : cases)
    {
        setParameter (ParameterIDs::lockRange, c.locked ? 1.0f : 0.0f);
        // Every case starts from its own range, because the previous one has left the thumbs
        // elsewhere.
        setRange (c.startLow, c.startHigh);
        focus (c.lower ? e().rangeSlider.lowerThumb : e().rangeSlider.upperThumb);
        press (c.key);
        expectRange (c.expectedLow, c.expectedHigh, c.name);
    }
}

TEST_F (KeyboardAccessTest, ScreenReaderValuesOfTheRangeThumbsFollowTheLockRule)
{
    auto& low = valueOf (e().rangeSlider.lowerThumb);
    auto& high = valueOf (e().rangeSlider.upperThumb);
    setRange (300.0f, 500.0f);

    // The first half of this test needs the lock on and takes it from the parameter's default, so
    // this guards the numbers that follow.
    EXPECT_EQ (getParameter (ParameterIDs::lockRange), 1.0f);
    // Low rises by 700, from 300 to 1000, and takes high from 500 to 1200, keeping the gap of 200.
    low.setValue (1000.0);
    expectRange (1000.0, 1200.0, "locked, low set past the high thumb");
    // Text with its unit is accepted as well. High rises by 700 to 1900, so low follows from 1000
    // to 1700.
    high.setValueAsString ("1900 Hz");
    expectRange (1700.0, 1900.0, "locked, high set as text");
    // Low would rise by 150, which would put high at 2050, above the top of 2000. Neither thumb
    // moves; low is not set to the nearest value that would fit.
    low.setValue (1850.0);
    expectRange (1700.0, 1900.0, "locked, low set so that high would pass the top");

    // With the lock off, each thumb moves alone and the gap may change.
    setParameter (ParameterIDs::lockRange, 0.0f);
    low.setValue (400.0);
    expectRange (400.0, 1900.0, "unlocked, low set");
    high.setValue (600.0);
    expectRange (400.0, 600.0, "unlocked, high set");
}

TEST_F (KeyboardAccessTest, TheWidthThumbsKeepTheMirror)
{
    struct Case
    {
        const char* name;
        bool left;
        // Used only when key is 0; the rows with a key leave it at 0.0.
        double value; // set through the thumb's accessibility value, or
        int key; // pressed on the focused thumb when not 0
        float expectedWidth;
    };

    // The left thumb sits at minus the width and the right one at plus the width. From 0.5, the
    // left arrow takes the left thumb from -0.5 to -0.51, a width of 0.51. A thumb stops at the
    // centre: the left one set to 0.2, or the right one sent Home towards -1, gives a width of 0.
    const Case cases[] = {
        { "left set outwards", true, -0.8, 0, 0.8f },
        { "left set across the centre", true, 0.2, 0, 0.0f },
        { "left key outwards", true, 0.0, juce::KeyPress::leftKey, 0.51f },
        { "left key inwards", true, 0.0, juce::KeyPress::rightKey, 0.49f },
        { "right key outwards", false, 0.0, juce::KeyPress::rightKey, 0.51f },
        { "left home", true, 0.0, juce::KeyPress::homeKey, 1.0f },
        { "right home, across the centre", false, 0.0, juce::KeyPress::homeKey, 0.0f },
    };

    for (const auto& c : cases)
    {
        setParameter (ParameterIDs::stereoWidth, 0.5f);
        auto& thumb = c.left ? e().stereoWidthSlider.lowerThumb : e().stereoWidthSlider.upperThumb;

        if (c.key != 0)
        {
            focus (thumb);
            press (c.key);
        }
        else
        {
            valueOf (thumb).setValue (c.value);
        }

        // The parameter and both thumbs are checked, so a move that leaves the other thumb behind
        // fails even when the width itself is right.
        EXPECT_NEAR (getParameter (ParameterIDs::stereoWidth), c.expectedWidth, 1.0e-5f) << c.name;
        EXPECT_NEAR (valueOf (e().stereoWidthSlider.lowerThumb).getCurrentValue(), -c.expectedWidth, 1.0e-5) << c.name;
        EXPECT_NEAR (valueOf (e().stereoWidthSlider.upperThumb).getCurrentValue(), c.expectedWidth, 1.0e-5) << c.name;
    }
}

TEST_F (KeyboardAccessTest, ScreenReadersFindTheThumbsInsideTheirSliders)
{
    const auto editorChildren = childTitles (e());

    for (const auto* title : { "Master Gain", "Num Voices", "Range", "Lock Range", "Rate", "Stereo Width", "Dark Mode" })
        EXPECT_NE (std::find (editorChildren.begin(), editorChildren.end(), juce::String (title)), editorChildren.end()) << title;

    // A thumb listed directly under the editor would be read out away from its slider, so these
    // titles must be missing here and turn up in the slider's own children below.
    for (const auto* thumbTitle : { "Range low", "Range high", "Stereo Width left", "Stereo Width right" })
        EXPECT_EQ (std::find (editorChildren.begin(), editorChildren.end(), juce::String (thumbTitle)), editorChildren.end())
            << thumbTitle << " belongs inside its slider";

    struct Case
    {
        qv::TwoThumbSlider& slider;
        const char *lowTitle, *highTitle;
    };

    const Case cases[] = {
        { e().rangeSlider, "Range low", "Range high" },
        { e().stereoWidthSlider, "Stereo Width left", "Stereo Width right" },
    };

    for (const auto& c : cases)
    {
        auto* group = c.slider.getAccessibilityHandler();
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (group->getRole(), juce::AccessibilityRole::group) << c.slider.getTitle();
        // With two thumbs there are two values, so the slider acts as a plain group and leaves the
        // announcing to its thumbs.
        EXPECT_EQ (group->getValueInterface(), nullptr) << c.slider.getTitle() << " has no single value to announce";

        const auto titles = childTitles (c.slider);
        EXPECT_NE (std::find (titles.begin(), titles.end(), juce::String (c.lowTitle)), titles.end()) << c.lowTitle;
        EXPECT_NE (std::find (titles.begin(), titles.end(), juce::String (c.highTitle)), titles.end()) << c.highTitle;

        // Each thumb has to look like a slider of its own to a screen reader: with that role, a
        // description, and able to take the focus.
        for (auto* thumb : { &c.slider.lowerThumb, &c.slider.upperThumb })
        {
            auto* handler = thumb->getAccessibilityHandler();
            ASSERT_NE (handler, nullptr);
            EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider) << thumb->getTitle();
            EXPECT_FALSE (handler->getDescription().isEmpty()) << thumb->getTitle();
            EXPECT_TRUE (handler->getCurrentState().isFocusable()) << thumb->getTitle();
        }
    }
}

TEST_F (KeyboardAccessTest, TheThumbsAnnounceTheirOwnValues)
{
    setRange (300.0f, 500.0f);
    setParameter (ParameterIDs::stereoWidth, 0.25f);

    struct Case
    {
        qv::SliderThumb& thumb;
        double value;
        const char* text;
        double minimum, maximum, step;
    };

    // Minimum and maximum are those of the whole slider, not how far the thumb can go at present:
    // the low thumb reports 2000 although the high one stands at 500, and the left width thumb
    // reports 1.0 although it stops at the centre. The left thumb announces the width as a
    // negative number.
    const Case cases[] = {
        { e().rangeSlider.lowerThumb, 300.0, "300 Hz", 80.0, 2000.0, 5.0 },
        { e().rangeSlider.upperThumb, 500.0, "500 Hz", 80.0, 2000.0, 5.0 },
        { e().stereoWidthSlider.lowerThumb, -0.25, "-0.25", -1.0, 1.0, 0.01 },
        { e().stereoWidthSlider.upperThumb, 0.25, "0.25", -1.0, 1.0, 0.01 },
    };

    for (const auto& c : cases)
    {
        auto& value = valueOf (c.thumb);
        EXPECT_FALSE (value.isReadOnly()) << c.thumb.getTitle();
        EXPECT_DOUBLE_EQ (value.getCurrentValue(), c.value) << c.thumb.getTitle();
        EXPECT_EQ (value.getCurrentValueAsString(), c.text) << c.thumb.getTitle();

        const auto range = value.getRange();
        EXPECT_EQ (range.getMinimumValue(), c.minimum) << c.thumb.getTitle();
        EXPECT_EQ (range.getMaximumValue(), c.maximum) << c.thumb.getTitle();
        EXPECT_DOUBLE_EQ (range.getInterval(), c.step) << c.thumb.getTitle();
    }

    // The single-value sliders keep the framework's own handler and value.
    setParameter (ParameterIDs::numVoices, 4.0f);
    EXPECT_EQ (valueOf (e().numVoicesSlider).getCurrentValue(), 4.0);
}

TEST_F (KeyboardAccessTest, TheToggleActionAndReturnFlipTheButtons)
{
    struct Case
    {
        juce::Button& button;
        juce::Identifier parameter;
    };

    const Case cases[] = {
        { e().lockRangeButton, ParameterIDs::lockRange },
        { e().darkModeButton, ParameterIDs::darkMode },
    };

    // Remembers the starting states, so the test holds whichever way the two parameters default.
    float before[std::size (cases)];

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        auto& button = cases[i].button;
        before[i] = getParameter (cases[i].parameter);
        auto* handler = button.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << button.getTitle();
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton) << button.getTitle();

        ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle)) << button.getTitle();
        // The toggle action reaches the parameter at once, without the message loop; 1 - before
        // turns 0 into 1 and 1 into 0.
        EXPECT_EQ (getParameter (cases[i].parameter), 1.0f - before[i]) << button.getTitle();

        focus (button);
        // Both buttons get their Return before the one run of the message loop.
        press (juce::KeyPress::returnKey);
    }

    // Return clicks a button through the message loop.
    runPostedMessages();

    // The action left each parameter flipped, so finding the old value again shows that Return
    // flipped it once more.
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (getParameter (cases[i].parameter), before[i]) << cases[i].button.getTitle() << " back after Return";
}

TEST_F (KeyboardAccessTest, OnlyTheFocusedControlOrThumbIsMarked)
{
    auto& low = e().rangeSlider.lowerThumb;
    auto& high = e().rangeSlider.upperThumb;
    // A strip 3 pixels high along the slider's top edge, with 10 pixels cut off at either end to
    // stay clear of the corners. The focus mark of a whole control is looked for here.
    const auto gainTopEdge = e().gainSlider.getBounds().withHeight (3).reduced (10, 0);
    setRange (300.0f, 500.0f);

    // Without focus neither area holds a pixel of the text colour, so whatever is counted there
    // later comes from the focus mark.
    EXPECT_EQ (textColouredPixelsIn (aroundThumb (low)), 0);
    EXPECT_EQ (textColouredPixelsIn (gainTopEdge), 0);

    focus (low);
    EXPECT_GT (textColouredPixelsIn (aroundThumb (low)), 0);
    EXPECT_EQ (textColouredPixelsIn (aroundThumb (high)), 0);

    // The ring follows its thumb.
    press (juce::KeyPress::pageDownKey);
    // The area is worked out again from the thumb's new position; the one from before the key
    // would show where the ring used to be.
    EXPECT_GT (textColouredPixelsIn (aroundThumb (low)), 0);

    // Two steps back from the low thumb: first to the number of voices, then to the gain slider.
    press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE (e().gainSlider.hasKeyboardFocus (false));
    EXPECT_EQ (textColouredPixelsIn (aroundThumb (low)), 0);
    // Asking for more than half the slider's width means a line along the edge, which a few stray
    // pixels of text could not make up.
    EXPECT_GT (textColouredPixelsIn (gainTopEdge), e().gainSlider.getWidth() / 2);

    // A click moves the focus without marking it.
    click (e().rateSlider);
    ASSERT_TRUE (e().rateSlider.hasKeyboardFocus (false));
    EXPECT_EQ (textColouredPixelsIn (gainTopEdge), 0);
    // The same strip on the clicked slider: it holds the focus, as asserted above, yet shows no
    // mark.
    EXPECT_EQ (textColouredPixelsIn (e().rateSlider.getBounds().withHeight (3).reduced (10, 0)), 0);
}

TEST_F (KeyboardAccessTest, TabEntersTheControlsFromAWindowThatHoldsTheFocus)
{
    // Like the standalone app's window, which takes the focus itself when it opens.
    juce::Component window;
    window.setWantsKeyboardFocus (true);
    window.setSize (e().getWidth(), e().getHeight());
    // The editor gives up its own desktop window to become a child of this one, so press() now
    // sends its keys to the outer window's peer. The fixture still owns the editor; the local
    // window only holds it as a child and goes away first.
    e().removeFromDesktop();
    window.addAndMakeVisible (e());
    window.addToDesktop (0);
    window.setVisible (true);

    for (const bool backwards : { false, true })
    {
        // The first round leaves the focus on a control, so the window has to take it back before
        // the second.
        focus (window);
        press (juce::KeyPress::tabKey, backwards ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys());
        // Tab enters at the first stop and Shift-Tab at the last. The cast is needed because the
        // two branches point to different classes, which the conditional operator cannot bring to
        // a common type by itself.
        juce::Component* expected = backwards ? static_cast<juce::Component*> (&e().darkModeButton) : &e().gainSlider;
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), expected) << "backwards " << backwards;
    }

    // Only Tab enters; other keys stay with the window.
    focus (window);
    press (juce::KeyPress::upKey);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &window);
}
