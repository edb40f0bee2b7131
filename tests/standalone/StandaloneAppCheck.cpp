/*
 * Runs one named end-to-end check of the standalone app on an X display with a JACK server. A case
 * writes settings into a temporary home, starts the app there, then judges it by its window, its
 * log, its saved settings and what it plays. startApp() has to come before anything that uses
 * process or appWindow, and quitApp() clears both. Helpers report a failure by throwing
 * CheckFailed, which unwinds the case to run(). A watchdog thread shares the current step under
 * stepLock, so a run that hangs can say where.
 */
#include "StandaloneAppCheck.h"

#include "AppSettingsFile.h"
#include "JackRecorder.h"
#include "support/LevelCheck.h"
#include "support/X11ImageCounter.h"
#include "support/RecordingCheck.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace
{
// For the recording after the server's return; plays() passes its own 5 s.
constexpr double recordSeconds = 8.0;

struct CheckFailed : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Marked noreturn, so code after a failed check may rely on what was checked, as readSettings()
// does when it dereferences its optional.
[[noreturn]] void fail (const juce::String& what)
{
    throw CheckFailed (what.toStdString());
}

// std::endl flushes, so these lines are out even if the run is killed later.
void pass (const juce::String& what)
{
    std::cout << "ok:   " << what << std::endl;
}

// Waits up to that many seconds for the condition; the bound is on the clock, not a count of tries,
// since on a loaded machine one try (a screenshot, a JACK client) can itself take a second.
template <typename Condition>
bool waitFor (double seconds, Condition condition)
{
    // The clock is looked at after a failed try, so the condition gets at least one go however
    // slow it is. The last try may begin up to about 100 ms past the deadline.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;

        juce::Thread::sleep (100);
    }

    return true;
}

// The subtraction is unsigned, so it stays right when the millisecond counter wraps round to 0.
// 1234 ms reads "1.23".
juce::String secondsSince (juce::uint32 start)
{
    return juce::String ((juce::Time::getMillisecondCounter() - start) / 1000.0, 2);
}

// The same "x,y" form in which signals() joins the saved windowX and windowY, so the two compare
// as text.
juce::String toString (juce::Point<int> position)
{
    return juce::String (position.x) + "," + juce::String (position.y);
}

// The strips getStrips() should read: a banner of that height (if any) above the wrapper's own.
juce::String expectedStrips (int bannerHeight = 0)
{
    // Heights stand top to bottom with a space between: a banner of 40 over a muted strip of 24
    // would read "40 24", and the strip alone "24".
    const auto muted = juce::String (AppWindow::mutedStripHeight);
    return bannerHeight > 0 ? juce::String (bannerHeight) + " " + muted : muted;
}

juce::String percent (double share)
{
    return juce::String (100.0 * share, 1) + " %";
}

// A folder of this run's own: checks of two build trees may run at the same time.
juce::File makeWorkFolder()
{
    // mkdtemp() writes the unique name over the X's in place, hence the mutable string. On failure
    // the empty File goes back, and run() reports it since it is no directory.
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quenvale-standalone-XXXXXX").getFullPathName().toStdString();
    return mkdtemp (path.data()) != nullptr ? juce::File (path) : juce::File();
}

// Matched as the start of a log line, so whatever follows on the line is left open.
const juce::String stoppedLine = "Quenvale: audio device stopped";
// Serves both to find the kept copies and to recognise the app's message about them.
const juce::String damagedFilePrefix = "Quenvale.settings.damaged-";
} // namespace

// Members are initialised in the order the class declares them, so workFolder has to be declared
// ahead of home and appLog, and home ahead of settingsFile.
StandaloneAppCheck::StandaloneAppCheck (const juce::File& appToRun, const juce::File& serviceScriptToUse, const juce::File& screenshotFolderToUse)
    : app (appToRun),
      serviceScript (serviceScriptToUse),
      screenshotFolder (screenshotFolderToUse),
      workFolder (makeWorkFolder()),
      home (workFolder.getChildFile ("home")),
      settingsFile (home.getChildFile (".config/Quenvale.settings")),
      appLog (workFolder.getChildFile ("Quenvale.log")),
      layout (AppWindow::getLayout())
{
    // The report comes 10 s before the timeout: with 120 it is printed after 110 s. An unset
    // variable reads as 0 and starts no thread.
    if (const auto timeout = juce::SystemStats::getEnvironmentVariable ("QUENVALE_TEST_TIMEOUT", {}).getIntValue(); timeout > 10)
        watchdog = std::thread ([this, timeout] {
            std::unique_lock lock (stepLock);

            // Waiting releases the lock, so setStep() can go on meanwhile. The predicate covers
            // spurious wake-ups and a finish that came before the wait began. On a timeout the
            // lock is held again while currentStep is printed.
            if (! finished.wait_for (lock, std::chrono::seconds (timeout - 10), [this] { return isFinished; }))
                std::cerr << "still running after " << timeout - 10 << " s, at: " << currentStep
                          << "; the app's threads: " << AppProcess::describeThreads (appProcessId) << std::endl;
        });
}

StandaloneAppCheck::~StandaloneAppCheck()
{
    process.reset();

    {
        // Set under the lock, so the watchdog cannot miss it between testing the predicate and
        // going to sleep. The block ends before the server is started below, because
        // controlServer() takes the same lock through setStep().
        std::scoped_lock lock (stepLock);
        isFinished = true;
    }

    finished.notify_all();

    // Without a timeout there is no thread to join. Destroying a std::thread that is still
    // joinable would terminate the program.
    if (watchdog.joinable())
        watchdog.join();

    // For the tests after this one.
    try
    {
        // controlServer() throws when it fails, and an exception leaving a destructor would end
        // the program, so it is caught and printed here.
        if (serverStopped)
            controlServer ("start");
    }
    catch (const CheckFailed& failure)
    {
        std::cout << "FAIL: " << failure.what() << std::endl;
    }

    // The log and any recording go with the folder; screenshots are written to screenshotFolder
    // instead.
    workFolder.deleteRecursively();
}

bool StandaloneAppCheck::run (const juce::String& caseName)
{
    const std::map<juce::String, void (StandaloneAppCheck::*)()> runners {
        { "plays", &StandaloneAppCheck::plays },
        { "window", &StandaloneAppCheck::window },
        { "device-lost", &StandaloneAppCheck::deviceLost },
        { "no-server", &StandaloneAppCheck::noServer },
        { "signals", &StandaloneAppCheck::signals },
        { "damaged", &StandaloneAppCheck::damaged },
        { "hidden", &StandaloneAppCheck::hidden },
    };

    // Asked first because at() would throw std::out_of_range for an unknown name, which the
    // handler below does not catch.
    if (runners.count (caseName) == 0)
    {
        std::cout << "unknown case: " << caseName << std::endl;
        return false;
    }

    auto passed = false;

    try
    {
        // These preconditions are tested inside the try block, so they are reported as failures
        // like any other.
        if (! workFolder.isDirectory())
            fail ("cannot make a temporary folder");

        if (! screen.isConnected())
            fail ("no X display at \"" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) + "\"");

        (this->*runners.at (caseName))();
        // Reached only if the case returned without throwing.
        passed = true;
    }
    catch (const CheckFailed& failure)
    {
        std::cout << "FAIL: " << failure.what() << std::endl;
    }

    // A case that threw may not have got as far as quitApp(), so the process is let go here before
    // its log is printed.
    process.reset();
    std::cout << getAppOutput();

    if (passed)
        std::cout << "passed: " << caseName << std::endl;

    return passed;
}

// The watchdog reads the step from its own thread, hence the lock.
void StandaloneAppCheck::setStep (const juce::String& step)
{
    std::scoped_lock lock (stepLock);
    currentStep = step;
}

//==============================================================================
void StandaloneAppCheck::plays()
{
    // The recording needs no wait of its own: startPlaying() returns 3 s after the app has
    // connected.
    writeSettings ({});
    startPlaying();
    recordAndCheck (5.0);
}

// Takes the theme from light to dark and back, with a restart after each change: the first follows
// the close button, the second SIGTERM. Both ways of quitting must keep the theme.
void StandaloneAppCheck::window()
{
    // The default state, as the README's screenshots show it.
    AppSettingsOptions defaults;
    defaults.defaultWidth = true;
    writeSettings (defaults);
    startPlaying();

    if (! waitFor (20, [&] { return appWindow->isMostly (layout.lightBackground); }))
        fail ("the light background does not fill most of the window (" + percent (AppWindow::getShare (appWindow->capture(), layout.lightBackground)) + ")");

    keepScreenshot ("window-light.png");
    pass ("light window, " + percent (AppWindow::getShare (appWindow->capture(), layout.lightBackground)) + " of it background");
    appWindow->clickThemeToggle();

    // Getting through startApp() proves nothing about the theme, as it accepts either background;
    // waits like this one tell which it is.
    if (! waitFor (10, [&] { return appWindow->isMostly (layout.darkBackground); }))
        fail ("a click on the theme toggle did not turn the window dark");

    quitApp ("close");
    pass ("dark at a click on the theme toggle; quit through the close button");

    startPlaying();

    if (! waitFor (20, [&] { return appWindow->isMostly (layout.darkBackground); }))
        fail ("the dark theme did not come back after a restart");

    keepScreenshot ("window-dark.png");
    pass ("dark again after a restart, " + percent (AppWindow::getShare (appWindow->capture(), layout.darkBackground)) + " of it background");
    appWindow->clickThemeToggle();

    if (! waitFor (10, [&] { return appWindow->isMostly (layout.lightBackground); }))
        fail ("a second click on the theme toggle did not turn the window light");

    // The app saves its state within a second of a change, so being stopped loses nothing.
    juce::Thread::sleep (2000);
    quitApp ("TERM");

    // Only the theme matters from here on, so this start does not wait for JACK.
    startApp();

    if (! waitFor (20, [&] { return appWindow->isMostly (layout.lightBackground); }))
        fail ("the light theme chosen before SIGTERM did not come back");

    pass ("light again after SIGTERM and a restart");
    quitApp ("close");
}

// The server dies under a playing app. The app must show the device strip above an editor that
// stays whole, retry quietly, then play again once the server is back.
void StandaloneAppCheck::deviceLost()
{
    writeSettings ({});
    startPlaying();

    if (! waitFor (10, [&] { return appWindow->getStrips() == expectedStrips(); }))
        fail ("strips before the fault: \"" + appWindow->getStrips() + "\", expected only the wrapper's");

    // Taken before the fault as the measure for the growth checked below. Bounds that cannot be
    // read count as height 0.
    const auto heightBefore = appWindow->getScreenBounds().value_or (juce::Rectangle<int>()).getHeight();
    pass ("playing, CPU " + juce::String (measureCpuPercent (4.0), 1) + " % of a core");

    // The framework asserts on the server's shutdown report; this case kills the server on purpose.
    serverShutdownExcused = true;
    // Read before the script runs, so the reported delay includes the time the script takes.
    const auto crashedAt = juce::Time::getMillisecondCounter();
    controlServer ("crash");
    expectDeviceStrip (crashedAt, "the server died");

    // The strip takes room of its own: the window grows by it, and the editor below is whole.
    const auto height = appWindow->getScreenBounds().value_or (juce::Rectangle<int>()).getHeight();

    // The growth must be exact: a window 600 high with a banner of 40 has to become 640.
    if (height != heightBefore + layout.deviceBannerHeight || ! appWindow->editorIsMostly (layout.lightBackground))
        fail ("the device strip covers the editor (window height " + juce::String (height) + ", was " + juce::String (heightBefore) + ")");

    // Has to come before the server's start, since it expects the strip to be still there.
    expectQuietRetries();
    controlServer ("start");
    expectPlayingAgain();
}

// Like deviceLost(), except that the app starts with no server at all. It uses startApp() because
// startPlaying() would fail waiting for a JACK connection.
void StandaloneAppCheck::noServer()
{
    controlServer ("stop");
    writeSettings ({});
    // Read before the launch, so the reported delay includes the app's own start.
    const auto startedAt = juce::Time::getMillisecondCounter();
    startApp();
    expectDeviceStrip (startedAt, "the app started");
    expectQuietRetries();
    controlServer ("start");
    expectPlayingAgain();
}

// Each round takes one signal through a fresh home, a theme change, the quit, a look at the saved
// file and a restart that must bring back theme and position.
void StandaloneAppCheck::signals()
{
    for (const auto* signal : { "TERM", "INT", "HUP" })
    {
        const auto name = "SIG" + juce::String (signal) + ": ";

        // The settings hold no window position, so only a save at the quit can put it there.
        home.deleteRecursively();
        // The round before left darkMode On in its file; starting from a new one makes the click
        // below turn the theme dark again.
        writeSettings ({});
        // With the periodic save an hour away, only the save at the quit can keep the change.
        startApp ({ "--state-check-interval-ms", "3600000" });
        appWindow->clickThemeToggle();
        const auto changedAt = juce::Time::getMillisecondCounter();

        // The background at the editor's top edge, where nothing else is drawn.
        if (! waitFor (10, [&] { return appWindow->captureEditor().getPixelAt (300, 10) == layout.darkBackground; }))
            fail (name + "the click on the theme toggle did not take");

        // Guards the test itself: had the change been saved already, finding it in the file after
        // the quit would prove nothing about the signal.
        if (readSettings (name)["darkMode"] != "Off")
            fail (name + "the change was saved before the signal");

        // Read now because quitApp() discards appWindow.
        const auto position = appWindow->getScreenBounds().value_or (juce::Rectangle<int>()).getPosition();
        // Turned into text before the quit, so the time the app takes to exit is not counted in
        // it.
        const auto beforeSignal = secondsSince (changedAt);
        quitApp (signal);
        pass (name + "theme changed " + beforeSignal + " s before the signal, quit " + juce::String (quitSeconds, 2) + " s after it, exit status 0");

        const auto saved = readSettings (name);

        if (saved["darkMode"] != "On")
            fail (name + "the change before the signal was lost (darkMode " + saved["darkMode"] + ", expected On)");

        // Missing keys give a bare ",", which matches no position.
        const auto savedPosition = saved["windowX"] + "," + saved["windowY"];

        if (savedPosition != toString (position))
            fail (name + "window position " + toString (position) + " not saved: " + savedPosition);

        pass (name + "settings file holds darkMode On and the window position " + toString (position));

        startApp();

        // Needs no wait: startApp() returns once one of the two backgrounds fills most of the
        // editor.
        if (! appWindow->editorIsMostly (layout.darkBackground))
            fail (name + "the theme did not come back on a restart");

        const auto restartedAt = appWindow->getScreenBounds().value_or (juce::Rectangle<int>()).getPosition();

        if (restartedAt != position)
            fail (name + "the window opened at " + toString (restartedAt) + ", not at " + toString (position));

        pass (name + "restart in that theme, at that position");
        // The app has to be gone before the next round deletes its home.
        quitApp ("TERM");
    }
}

// Cuts a settings file in half and expects the app to say so, keep the damaged file unchanged,
// start on its defaults and save those as a new file.
void StandaloneAppCheck::damaged()
{
    // Dark differs from the default, so a light window later shows that nothing of the damaged
    // file was used.
    AppSettingsOptions dark;
    dark.dark = true;
    writeSettings (dark);
    juce::MemoryBlock half;
    settingsFile.loadFileAsData (half);
    // Rounds down, so 1001 bytes become 500. The block then doubles as the reference that the kept
    // copy is compared with.
    half.setSize (half.getSize() / 2);
    settingsFile.replaceWithData (half.getData(), half.getSize());

    const auto noticeStrips = expectedStrips (layout.noticeBannerHeight);
    const auto mutedStrip = expectedStrips();
    const auto findDamagedCopies = [&] { return settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, damagedFilePrefix + "*"); };
    // Exactly one copy will do: none means the damaged file was lost, two that another file was
    // moved aside as well.
    const auto keptIntact = [&] (const juce::Array<juce::File>& copies) {
        juce::MemoryBlock kept;
        return copies.size() == 1 && copies[0].loadFileAsData (kept) && kept == half;
    };

    startApp();

    if (! waitFor (10, [&] { return appWindow->getStrips() == noticeStrips; }))
        fail ("the window does not say that the settings could not be read (strips: \"" + appWindow->getStrips() + "\")");

    // Only the beginning of the name is looked for; what follows the prefix is left open, as in
    // the search for copies.
    if (! appLog.loadFileAsString().contains ("The old file is kept as ~/.config/" + damagedFilePrefix))
        fail ("no word on stderr of where the damaged file went");

    const auto copies = findDamagedCopies();

    if (! keptIntact (copies))
        fail (juce::String (copies.size()) + " damaged copies kept, expected one, byte for byte as the damaged file");

    pass ("damaged file kept byte for byte as " + copies[0].getFileName() + ", notice shown");

    if (! appWindow->editorIsMostly (layout.lightBackground))
        fail ("the app did not start on its default (light) theme");

    appWindow->clickNoticeButton();

    // The list must equal the wrapper's strip alone, so a notice that merely shrank would fail
    // too.
    if (! waitFor (10, [&] { return appWindow->getStrips() == mutedStrip; }))
        fail ("the notice stayed after its OK button was clicked (strips: \"" + appWindow->getStrips() + "\")");

    if (! appWindow->editorIsMostly (layout.lightBackground))
        fail ("the editor is not whole once the notice went");

    pass ("notice gone at a click on its OK button");
    quitApp ("TERM");

    const auto saved = readSettings ("the new settings file: ");

    // The damaged file was written as dark, so Off shows a fresh start. A width still at 1.00
    // counts as not being the default.
    if (saved["darkMode"] != "Off" || saved["stereoWidth"] == "1.00")
        fail ("the new settings file does not hold the defaults: " + saved.getDescription());

    pass ("started on defaults, and saved them");

    // The new file reads well: a restart shows no notice and moves nothing aside.
    startApp();

    if (! waitFor (10, [&] { return appWindow->getStrips() == mutedStrip; }))
        fail ("a restart on a good file shows strips \"" + appWindow->getStrips() + "\"");

    quitApp ("TERM");

    // The same test as before the restart: a second copy or a single changed byte fails it.
    if (! keptIntact (findDamagedCopies()))
        fail ("a readable file was moved aside, or the kept copy changed");

    pass ("restart on the new file: no notice, nothing more moved aside");
}

//==============================================================================
// Started as a terminal starts it, and returns once the editor has painted.
void StandaloneAppCheck::hidden()
{
    // Compares how many images the app sends while its window is shown, minimised and restored: a
    // steady stream, none at all, then a stream again.
    writeSettings ({});
    startPlaying();
    // Made after the start, since it needs the id of an existing window. A missing id becomes 0,
    // which names no window in X.
    X11ImageCounter images (appWindow->getId().value_or (0));

    if (images.getError().isNotEmpty())
        fail ("cannot count what the app draws: " + images.getError());

    // Images the app sends in that many seconds, and its CPU meanwhile.
    const auto countFor = [&] (double seconds, const juce::String& when) {
        setStep ("counting the images the app sends " + when);
        const auto before = images.getCount();
        // This call is also the wait: it sleeps for the given seconds, so the two counts around it
        // span that stretch. 72 images in 3 s give 24.0 a second.
        const auto cpu = measureCpuPercent (seconds);
        const auto sent = images.getCount() - before;
        pass (when + ": " + juce::String (sent / seconds, 1) + " images a second, CPU " + juce::String (cpu, 1) + " % of a core");
        return sent / seconds;
    };
    // 24 frames a second; a loaded machine may miss some of them.
    constexpr double fewestPerSecond = 10.0;

    // Over 3 s the limit comes to 30 images.
    if (countFor (3.0, "shown") < fewestPerSecond)
        fail ("the shown window gets fewer than " + juce::String (fewestPerSecond) + " images a second");

    if (! appWindow->minimise())
        fail ("the window could not be minimised");

    // A frame already on its way when the window went.
    juce::Thread::sleep (200);

    // No image is tolerated here: a single one in 5 s gives 0.2 a second and fails.
    if (const auto perSecond = countFor (5.0, "minimised"); perSecond > 0.0)
        fail ("the minimised window is sent " + juce::String (perSecond, 1) + " images a second");

    if (! appWindow->restore())
        fail ("the window could not be restored");

    // Time and count are both taken once restore() has returned, so the reported delay runs from
    // there.
    const auto restoredAt = juce::Time::getMillisecondCounter();
    const auto before = images.getCount();

    if (! waitFor (1.0, [&] { return images.getCount() > before; }))
        fail ("the restored window got no image within a second");

    pass ("first image " + secondsSince (restoredAt) + " s after the window was restored");

    if (countFor (3.0, "restored") < fewestPerSecond)
        fail ("the restored window gets fewer than " + juce::String (fewestPerSecond) + " images a second");

    quitApp ("close");
}

// Replaces whatever process and window the members held and returns once the editor has painted in
// either theme. Finding the window and painting have 30 s each.
void StandaloneAppCheck::startApp (const juce::StringArray& arguments)
{
    setStep ("starting the app");
    appWindow.reset();
    process = std::make_unique<AppProcess> (app, arguments, home, appLog);
    // The watchdog describes the app by this number, so it need not touch process, which is
    // replaced and reset while that thread runs.
    appProcessId = process->getProcessId();
    appWindow = std::make_unique<AppWindow> (screen, layout, process->getProcessId());

    if (! waitFor (30, [&] { return appWindow->find(); }))
        fail ("no Quenvale window appeared");

    setStep ("waiting for the window to paint");

    // The saved settings decide the theme, so both backgrounds count as painted, and callers check
    // for the one they expect.
    if (! waitFor (30, [&] { return appWindow->editorIsMostly (layout.lightBackground) || appWindow->editorIsMostly (layout.darkBackground); }))
    {
        // One capture serves both percentages in the message, so they describe the same moment.
        const auto editor = appWindow->captureEditor();
        keepScreenshot ("unpainted.png");
        fail ("the window did not paint its editor: light " + percent (AppWindow::getShare (editor, layout.lightBackground)) + ", dark "
              + percent (AppWindow::getShare (editor, layout.darkBackground)) + " of the editor area; the app's threads: "
              + AppProcess::describeThreads (process->getProcessId()));
    }
}

// Started and playing, with the voices faded in (so the oscillator view shows its dots) and the
// pointer off the window.
void StandaloneAppCheck::startPlaying()
{
    startApp();
    setStep ("waiting for the app to play on JACK");

    // Being connected is not yet being heard, which is why a fixed wait follows.
    if (! waitFor (30, [] { return JackRecorder::clientPlays ("Quenvale"); }))
        fail ("the app did not connect to JACK");

    screen.movePointer ({ 1399, 799 });
    juce::Thread::sleep (3000);
}

// Quits the app by a signal ("TERM", "INT", "HUP") or by its window's close button ("close"), and
// waits for it to exit with 0 and without an assertion or a leak report.
void StandaloneAppCheck::quitApp (const juce::String& how)
{
    setStep ("quitting the app: " + how);
    const auto sentAt = juce::Time::getMillisecondCounter();
    const auto what = how == "close" ? juce::String ("a click on the close button") : "SIG" + how;

    if (how == "close")
        appWindow->clickCloseButton();
    else
        process->sendSignal (how == "TERM" ? SIGTERM : (how == "INT" ? SIGINT : SIGHUP));

    // In milliseconds. An empty result means the app was still running when the time was up.
    const auto status = process->waitForExit (20000);

    if (! status)
        fail ("the app did not quit within 20 s of " + what);

    // Taken before the objects are released, so only the exit itself is timed; signals() prints
    // it.
    quitSeconds = (juce::Time::getMillisecondCounter() - sentAt) / 1000.0;
    process.reset();
    appWindow.reset();

    // The status is held in a local, so it can still be read after process has been reset.
    if (*status != 0)
        fail ("the app exited with status " + juce::String (*status) + " on " + what);

    // Read after the exit, when the log is complete. Excused assertion lines are already filtered
    // out, so one that remains is a failure.
    const auto output = getAppOutput();

    if (output.contains ("JUCE Assertion failure") || output.contains ("Leaked objects detected"))
        fail ("the app reported an assertion or a leak");
}

void StandaloneAppCheck::recordAndCheck (double seconds)
{
    setStep ("recording");
    const auto recording = workFolder.getChildFile ("recording.wav");
    JackRecorder recorder;

    // With no source ports given, it records what feeds the server's first two playback ports.
    if (auto recorded = recorder.record ({}, seconds, recording); recorded.failed())
        fail (recorded.getErrorMessage());

    // Both checks, so a failure shows all that is wrong.
    const auto wholeRecordingPasses = checkRecording (recording, seconds);

    // checkRecording() ran above, not in this condition, because || would skip it whenever
    // checkLevels() fails.
    if (! checkLevels (recording) || ! wholeRecordingPasses)
        fail ("the recording failed its checks");
}

// The share of one core the app uses over that many seconds.
double StandaloneAppCheck::measureCpuPercent (double seconds)
{
    setStep ("measuring the app's CPU");
    // Blocks for the whole stretch, and callers use it as their wait. At 100 ticks a second, 30
    // ticks over 6 s make 5 %.
    const auto before = process->getCpuTicks();
    juce::Thread::sleep (juce::roundToInt (seconds * 1000.0));
    return 100.0 * static_cast<double> (process->getCpuTicks() - before) / static_cast<double> (sysconf (_SC_CLK_TCK)) / seconds;
}

// Counts over the whole log, so callers can tell one report of the stopped device from one at each
// retry.
int StandaloneAppCheck::countStoppedLines() const
{
    auto count = 0;

    for (const auto& line : juce::StringArray::fromLines (appLog.loadFileAsString()))
        count += line.startsWith (stoppedLine) ? 1 : 0;

    return count;
}

// The device banner appears above the wrapper's strip.
void StandaloneAppCheck::expectDeviceStrip (juce::uint32 since, const juce::String& what)
{
    setStep ("waiting for the device strip");
    // Compared as a whole, so a further strip or one of another height does not pass.
    const auto deviceStrips = expectedStrips (layout.deviceBannerHeight);

    if (! waitFor (20, [&] { return appWindow->getStrips() == deviceStrips; }))
        fail ("the window does not say that the device stopped (strips: \"" + appWindow->getStrips() + "\")");

    pass ("device strip shown " + secondsSince (since) + " s after " + what);
}

// Retries go by with the server away, quietly and without busy waiting.
void StandaloneAppCheck::expectQuietRetries()
{
    // The 6 s of measuring are also the time in which retries go by, so it comes before the count
    // below. The CPU share is reported, not judged.
    pass ("CPU while retrying: " + juce::String (measureCpuPercent (6.0), 1) + " % of a core");

    if (countStoppedLines() != 1)
        fail ("expected one stderr line about the stopped device, got " + juce::String (countStoppedLines()));

    // Asked once, without waiting: the strip should have stayed up throughout.
    if (appWindow->getStrips() != expectedStrips (layout.deviceBannerHeight))
        fail ("the device strip went while the server was away (strips: \"" + appWindow->getStrips() + "\")");
}

// The server has just started: the app plays again by itself, with no banner of its own.
void StandaloneAppCheck::expectPlayingAgain()
{
    setStep ("waiting for the app to play again");
    // Read after the start script has returned, so the times below leave out how long the script
    // ran.
    const auto serverAt = juce::Time::getMillisecondCounter();

    if (! waitFor (30, [] { return JackRecorder::clientPlays ("Quenvale"); }))
        fail ("the app did not connect within 30 s of the server's start");

    pass ("playing " + secondsSince (serverAt) + " s after the server started");

    // A separate wait, as the strip may go a little later than the connection comes.
    if (! waitFor (10, [&] { return appWindow->getStrips() == expectedStrips(); }))
        fail ("the device strip stayed once the device played (strips: \"" + appWindow->getStrips() + "\")");

    pass ("device strip gone " + secondsSince (serverAt) + " s after the server started");

    // The voices fade in after the device starts.
    juce::Thread::sleep (2000);
    recordAndCheck (recordSeconds);

    // Still one: neither the retries nor the recovery may have added another.
    if (countStoppedLines() != 1)
        fail ("expected one stderr line about the stopped device, got " + juce::String (countStoppedLines()));

    // The exit is judged too, so an assertion or leak during the recovery fails the case here.
    quitApp ("TERM");
}

void StandaloneAppCheck::controlServer (const juce::String& action)
{
    setStep ("JACK server: " + action);
    juce::ChildProcess service;
    const auto folder = juce::SystemStats::getEnvironmentVariable ("QUENVALE_SERVICES", {});

    // Tested from left to right: without a folder the script is not started, and the exit code is
    // asked for only once it has finished within 30 s.
    if (folder.isEmpty() || ! service.start (juce::StringArray { serviceScript.getFullPathName(), action, "jack", folder })
        || ! service.waitForProcessToFinish (30000) || service.getExitCode() != 0)
        fail ("the JACK server did not " + action + ": " + service.readAllProcessOutput());

    // Reached only when the script succeeded. Both "stop" and "crash" set the flag, which makes
    // the destructor start the server again.
    serverStopped = action != "start";
}

// The callers do this before they start the app, so it finds the file in place.
void StandaloneAppCheck::writeSettings (const AppSettingsOptions& options)
{
    if (const auto written = writeAppSettings (settingsFile, options); written.failed())
        fail (written.getErrorMessage());
}

// The text in "when" goes in front of the message, so a failure names the signal or the file it
// belongs to.
juce::StringPairArray StandaloneAppCheck::readSettings (const juce::String& when) const
{
    const auto settings = readAppSettings (settingsFile);

    if (! settings)
        fail (when + "the settings file cannot be read or holds no state");

    return *settings;
}

void StandaloneAppCheck::keepScreenshot (const juce::String& name) const
{
    const auto image = appWindow->capture();
    const auto file = screenshotFolder.getChildFile (name);

    // A screenshot is an extra, so trouble in keeping one does not fail the case. An old file must
    // go first because FileOutputStream appends to an existing one.
    if (! image.isValid() || ! screenshotFolder.createDirectory() || ! file.deleteFile())
        return;

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

// What the app printed, without the framework's assertions that the machine or the case excuse:
// JUCE 8's device manager opens an ALSA MIDI client and asserts where the machine has no ALSA
// sequencer (a container has no /dev/snd/seq); JUCE's JACK device asserts on the server's shutdown
// report, which always carries an error code when the server goes away under the app.
juce::String StandaloneAppCheck::getAppOutput() const
{
    // Lines are compared whole, so an assertion from another place in that source file still
    // shows.
    const auto excusedMidi = juce::File ("/dev/snd/seq").exists() ? juce::String() : "JUCE Assertion failure in juce_Midi_linux.cpp:539";
    // Applies once deviceLost() has set the flag; until then a JACK assertion is kept in the
    // output and makes quitApp() fail.
    const auto excusedJack = serverShutdownExcused ? juce::SystemStats::getEnvironmentVariable ("QUENVALE_JACK_SHUTDOWN_ASSERTION", {}) : juce::String();
    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (appLog.loadFileAsString()))
        if (line.isNotEmpty() && line != excusedMidi && line != excusedJack)
            lines.add (line);

    return lines.isEmpty() ? juce::String() : "Output of the app:\n" + lines.joinIntoString ("\n") + "\n";
}
