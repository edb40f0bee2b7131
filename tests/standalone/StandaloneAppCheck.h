#pragma once

#include "AppProcess.h"
#include "AppWindow.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// The standalone app in real use, on the tests' virtual display and JACK server (CTest's fixtures),
// seen through its window and heard through the checks' own JACK client. Each case starts the app
// as a terminal does, in a home folder of its own, and stops on its first failed check:
//   plays          it plays: a recording passes the recording checks
//   window         the window opens light, turns dark at a click on the theme toggle, quits through
//                  its close button and opens dark again; turned light and stopped with SIGTERM, it
//                  opens light. Its screenshots go into the folder: window-light.png, window-dark.png
//   device-lost    the JACK server dies under the playing app: the window says so; the server comes
//                  back and the app plays again by itself
//   no-server      the app starts with no JACK server: the window says so; once a server starts,
//                  the app plays
//   signals        for SIGTERM, SIGINT and SIGHUP: a change just before the signal and the window
//                  position are saved, and come back on a restart
//   damaged        a settings file cut in half: the app starts on defaults, keeps the damaged file
//                  and says where it went
//   hidden         minimised, the window is sent no frame; restored, it gets its frames again at once
// The JACK server is stopped and started through the tests' service script, in $QUENVALE_SERVICES.
class StandaloneAppCheck
{
public:
    StandaloneAppCheck (const juce::File& app, const juce::File& serviceScript, const juce::File& screenshotFolder);
    ~StandaloneAppCheck();

    // Runs one case; prints what it measured, "ok:" lines and a "FAIL:" line on the first failure.
    bool run (const juce::String& caseName);

private:
    void plays();
    void window();
    void deviceLost();
    void noServer();
    void signals();
    void damaged();
    void hidden();

    void startApp (const juce::StringArray& arguments = {});
    void startPlaying();
    void quitApp (const juce::String& how);
    void recordAndCheck (double seconds);
    double measureCpuPercent (double seconds);
    int countStoppedLines() const;
    void expectDeviceStrip (juce::uint32 since, const juce::String& what);
    void expectQuietRetries();
    void expectPlayingAgain();
    void controlServer (const juce::String& action);
    void writeSettings (const struct AppSettingsOptions& options);
    juce::StringPairArray readSettings (const juce::String& when) const;
    void keepScreenshot (const juce::String& name) const;
    juce::String getAppOutput() const;
    void setStep (const juce::String& step);
    void watch();

    const juce::File app, serviceScript, screenshotFolder;
    const juce::File workFolder;
    const juce::File home, settingsFile, appLog;
    X11Screen screen;
    const AppWindow::Layout layout;
    std::unique_ptr<AppProcess> process;
    std::unique_ptr<AppWindow> appWindow;
    bool serverStopped = false;
    bool serverShutdownExcused = false;
    double quitSeconds = 0.0;

    // Says, shortly before CTest's timeout, which step the check is waiting in.
    std::mutex stepLock;
    std::condition_variable finished;
    bool isFinished = false;
    juce::String currentStep;
    std::atomic<int> appProcessId { 0 };
    std::thread watchdog;
};
