#pragma once

#include "QuenvaleStandaloneWindow.h"
#include "QuitSignalHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The desktop app: JUCE's stock standalone application, with the same settings file and window,
// plus what a user needs when things go wrong: a settings file it cannot read is kept, not
// overwritten; SIGTERM, SIGINT and SIGHUP quit as cleanly as closing the window, saving the
// state and the window position; and the window says when the audio device has stopped.
class QuenvaleStandaloneApp : public juce::JUCEApplication
{
public:
    QuenvaleStandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String&) override;

    void initialise (const juce::String&) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<QuitSignalHandler> quitSignalHandler;
    std::unique_ptr<QuenvaleStandaloneWindow> mainWindow;
};
