#pragma once

#include "AudioDeviceWatcher.h"
#include "StandaloneStateSaver.h"
#include "../ui/StatusBanner.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

// The wrapper's window, with banners above the plug-in's editor for what the editor cannot know:
// that the audio device has stopped (until it plays again), and a notice the app has for the user.
// It also saves the plug-in's state into the settings file soon after every change.
class QuenvaleStandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    QuenvaleStandaloneWindow (const juce::String& title, juce::PropertySet* settings, int stateCheckIntervalMs);
    ~QuenvaleStandaloneWindow() override;

    // Shows a message until the user dismisses it.
    void showNotice (const juce::String& message);

    void paint (juce::Graphics& g) override;
    void resized() override;
#if JUCE_MAJOR_VERSION >= 8
    juce::BorderSize<int> getContentComponentBorder() const override;
#else
    juce::BorderSize<int> getContentComponentBorder() override;
#endif

private:
    int getBannersHeight() const;
    void bannersChanged();
    void saveState();

    StatusBanner deviceBanner { "Settings...", [this] { pluginHolder->showAudioSettingsDialog(); } };
    StatusBanner noticeBanner { "OK", [this] { noticeBanner.setVisible (false); bannersChanged(); }, 2 };
    std::unique_ptr<AudioDeviceWatcher> deviceWatcher;
    StandaloneStateSaver stateSaver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenvaleStandaloneWindow)
};
