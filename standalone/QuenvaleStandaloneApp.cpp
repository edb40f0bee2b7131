#include "QuenvaleStandaloneApp.h"

#include "DamagedSettingsFile.h"

#include <iostream>

namespace
{
// Also the start of the man page, which help2man makes from it (packaging/CMakeLists.txt).
constexpr const char* helpText = R"(Usage: quenvale [--help]

Opens Quenvale's window and plays its drone: up to 50 voices, each a pair of sine oscillators
that a slow fader cross-fades, an endless stereo texture. The window's Options button chooses
the audio device (JACK or ALSA) and saves and loads states.

Options:
  --help    show this text
)";

// How often the state is checked for a change to save, in milliseconds. Only the tests set it: a
// long interval leaves the save at a quit the only one, so a check of that save races nothing.
int findStateCheckIntervalMs (const juce::StringArray& arguments)
{
    const auto index = arguments.indexOf ("--state-check-interval-ms");
    const auto intervalMs = index >= 0 ? arguments[index + 1].getIntValue() : 0;
    return intervalMs > 0 ? intervalMs : StandaloneStateSaver::defaultCheckIntervalMs;
}

juce::PropertiesFile::Options makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#else
    options.folderName = "";
#endif
    return options;
}
} // namespace

QuenvaleStandaloneApp::QuenvaleStandaloneApp()
{
    appProperties.setStorageParameters (makeSettingsOptions());
}

const juce::String QuenvaleStandaloneApp::getApplicationName()
{
    return JucePlugin_Name;
}

const juce::String QuenvaleStandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

bool QuenvaleStandaloneApp::moreThanOneInstanceAllowed()
{
    return true;
}

void QuenvaleStandaloneApp::anotherInstanceStarted (const juce::String&)
{
}

void QuenvaleStandaloneApp::initialise (const juce::String&)
{
    // Answered before anything opens, so a terminal without a display gets it too.
    if (getCommandLineParameterArray().contains ("--help"))
    {
        std::cout << helpText;
        quit();
        return;
    }

    quitSignalHandler = std::make_unique<QuitSignalHandler> ([this] { systemRequestedQuit(); });

    auto options = makeSettingsOptions();
    const auto settingsFile = options.getDefaultFile();
    const auto keptAs = DamagedSettingsFile::moveAsideIfUnreadable (settingsFile, options);
    juce::String notice;

    if (keptAs != juce::File())
    {
        notice = DamagedSettingsFile::describe (settingsFile, keptAs);
        std::cerr << "Quenvale: " << notice.replace ("\n", " ") << std::endl;

        if (keptAs == settingsFile)
        {
            // It could not be moved aside: leave it exactly as it is.
            options.doNotSave = true;
            appProperties.setStorageParameters (options);
        }
    }

    mainWindow = std::make_unique<QuenvaleStandaloneWindow> (getApplicationName(), appProperties.getUserSettings(),
                                                             findStateCheckIntervalMs (getCommandLineParameterArray()));

    if (notice.isNotEmpty())
        mainWindow->showNotice (notice);

    mainWindow->setVisible (true);
}

void QuenvaleStandaloneApp::shutdown()
{
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
    quitSignalHandler = nullptr;
}

void QuenvaleStandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}

// The framework's standalone wrapper starts this application in place of its own.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new QuenvaleStandaloneApp();
}
