/*
 * A timer periodically serialises the processor's state, compares it with the last saved bytes and
 * calls the supplied save function only when they differ. The static function is one such way to
 * save, through the standalone wrapper.
 */
#include "StandaloneStateSaver.h"

#if JucePlugin_Build_Standalone
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

StandaloneStateSaver::StandaloneStateSaver (juce::AudioProcessor& processorToWatch, std::function<void()> saveState, int checkIntervalMs)
    : processor (processorToWatch),
      save (std::move (saveState))
{
    startTimer (checkIntervalMs);
}

StandaloneStateSaver::~StandaloneStateSaver()
{
    stopTimer();
}

void StandaloneStateSaver::saveIfChanged()
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // The remembered state starts empty, so the first check saves any non-empty state.
    if (state == lastSavedState)
        return;

    save();
    lastSavedState = std::move (state);
}

void StandaloneStateSaver::saveThroughStandaloneWrapper()
{
#if JucePlugin_Build_Standalone
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
    {
        holder->savePluginState();

        // The holder only sets a value in its settings; this writes them to disk now.
        if (auto* settingsFile = dynamic_cast<juce::PropertiesFile*> (holder->settings.get()))
            settingsFile->saveIfNeeded();
    }
#endif
}

void StandaloneStateSaver::timerCallback()
{
    saveIfChanged();
}
