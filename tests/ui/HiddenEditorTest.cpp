#include "UiTestHelpers.h"
#include "support/X11Screen.h"

#include <functional>

// These tests need an X display: they hide the editor's window on the server as a window manager
// or a host does. CTest runs them on its virtual display (HiddenEditorOnDisplay); without a display
// they are skipped.
namespace
{
// Counts the view's repaints: a transparent cover over the whole view is painted whenever any
// part of the view is.
class PaintCounter : public juce::Component
{
public:
    void paint (juce::Graphics&) override { ++paints; }

    int paints = 0;
};

struct Hiding
{
    const char* name;
    bool inHostWindow; // the editor's window sits in a window of the test's own, as in a host
    int settleMs; // how long after hiding a frame may still be sent
    std::function<bool (X11Screen&, X11Screen::WindowId editorWindow, X11Screen::WindowId hostWindow)> hide, show;
};

void PrintTo (const Hiding& hiding, std::ostream* stream)
{
    *stream << hiding.name;
}

// The view is asked whether it is marked hidden only twice a second while it draws.
constexpr int markedHiddenSettleMs = 1000;

const Hiding hidings[] = {
    { "MinimisedByTheWindowManager", false, 100, [] (X11Screen& s, auto editor, auto) { return s.minimise (editor); },
      [] (X11Screen& s, auto editor, auto) { return s.restore (editor); } },
    { "InAHostWindowThatIsHidden", true, 100, [] (X11Screen& s, auto, auto host) { return s.setMapped (host, false); },
      [] (X11Screen& s, auto, auto host) { return s.setMapped (host, true); } },
    { "MarkedHiddenButLeftMapped", false, markedHiddenSettleMs,
      [] (X11Screen& s, auto editor, auto) { return s.markHidden (editor, true); },
      [] (X11Screen& s, auto editor, auto) { return s.markHidden (editor, false); } },
};

class HiddenEditorTest : public EditorTest, public ::testing::WithParamInterface<Hiding>
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display; CTest runs these tests on a virtual one";

        ASSERT_TRUE (screen.isConnected());
        // Before the framework connects: the virtual display has no window manager to make them.
        screen.makeWindowStateNames();
        prepare();
        auto& e = openEditor();
        // Voices are copied for the view only while an editor is open.
        render (4096);
        e.visualiser.addAndMakeVisible (paintCounter);
        paintCounter.setBounds (e.visualiser.getLocalBounds());
        paintCounter.setInterceptsMouseClicks (false, false);
    }

    void TearDown() override
    {
        closeEditor();

        if (hostWindow != 0)
            screen.destroyWindow (hostWindow);
    }

    void putOnScreen (bool inHostWindow)
    {
        auto& e = *editor;

        if (inHostWindow)
        {
            hostWindow = screen.createWindow (e.getLocalBounds().withPosition (20, 20)).value_or (0);
            ASSERT_NE (hostWindow, 0u);
        }

        e.addToDesktop (0, inHostWindow ? reinterpret_cast<void*> (hostWindow) : nullptr);
        e.setVisible (true);
        ASSERT_NE (e.getPeer(), nullptr);
        // A round trip of the framework's connection: once it returns, the server has mapped the window.
        e.getPeer()->isMinimised();
    }

    X11Screen::WindowId editorWindow() const
    {
        return reinterpret_cast<X11Screen::WindowId> (editor->getPeer()->getNativeHandle());
    }

    // Runs the message loop, as the app and the hosts do, and calls each step after the time
    // before it; the last step ends the loop. A message manager's loop stops for good, so this
    // works once per test.
    void runSteps (std::vector<std::pair<int, std::function<void()>>> steps)
    {
        auto* messageManager = juce::MessageManager::getInstance();
        std::function<void (size_t)> runFrom = [&] (size_t index) {
            juce::Timer::callAfterDelay (steps[index].first, [&, index] {
                steps[index].second();

                if (index + 1 < steps.size())
                    runFrom (index + 1);
                else
                    messageManager->stopDispatchLoop();
            });
        };

        runFrom (0);
        messageManager->runDispatchLoop();
    }

    X11Screen screen;
    X11Screen::WindowId hostWindow = 0;
    PaintCounter paintCounter;
};

TEST_P (HiddenEditorTest, DrawsNothingWhileHiddenAndDrawsAgainAtOnceWhenShown)
{
    const auto& hiding = GetParam();
    putOnScreen (hiding.inHostWindow);
    constexpr int shownMs = 600, hiddenMs = 1000, backMs = 300;
    int shown = 0, hiddenFrom = 0, hidden = 0, backFrom = 0, back = 0;
    bool hid = false, showed = false;

    runSteps ({
        { 100, [&] { shown = paintCounter.paints; } },
        { shownMs, [&] {
             shown = paintCounter.paints - shown;
             hid = hiding.hide (screen, editorWindow(), hostWindow);
         } },
        { hiding.settleMs, [&] { hiddenFrom = paintCounter.paints; } },
        { hiddenMs, [&] {
             hidden = paintCounter.paints - hiddenFrom;
             showed = hiding.show (screen, editorWindow(), hostWindow);
             backFrom = paintCounter.paints;
         } },
        { backMs, [&] { back = paintCounter.paints - backFrom; } },
    });

    ASSERT_TRUE (hid && showed);
    // 24 frames a second; a loaded machine may miss some of them, never all.
    EXPECT_GE (shown, 5) << "frames in " << shownMs << " ms on screen";
    EXPECT_EQ (hidden, 0) << "frames in " << hiddenMs << " ms hidden";
    EXPECT_GE (back, 3) << "frames in the first " << backMs << " ms on screen again";
}

INSTANTIATE_TEST_SUITE_P (Hidings, HiddenEditorTest, ::testing::ValuesIn (hidings),
                          [] (const ::testing::TestParamInfo<Hiding>& hidingInfo) { return std::string (hidingInfo.param.name); });

using HiddenEditorVoicesTest = HiddenEditorTest;

TEST_F (HiddenEditorVoicesTest, AHiddenViewLetsTheAudioThreadStopCopyingVoicesAndShownGetsThemAgain)
{
    putOnScreen (false);
    auto& e = *editor;

    // The voices' last output samples, as the processor hands them out now: they change at every sample.
    const auto latestVoices = [&] {
        std::vector<float> outputs;

        for (const auto& voice : *processor.getFaderPairsCopy())
            outputs.push_back (voice.lastOutput.left);

        return outputs;
    };
    const auto renderASecond = [&] {
        for (int i = 0; i < 100; ++i)
            render (480);
    };

    ASSERT_TRUE (screen.minimise (editorWindow()));
    e.timerCallback();
    render (480);
    const auto whenHidden = latestVoices();
    ASSERT_FALSE (whenHidden.empty());
    renderASecond();
    EXPECT_EQ (latestVoices(), whenHidden) << "voices were copied for a hidden view";

    ASSERT_TRUE (screen.restore (editorWindow()));
    e.timerCallback();
    renderASecond();
    EXPECT_NE (latestVoices(), whenHidden) << "the view shown again gets no new voices";
}
} // namespace
