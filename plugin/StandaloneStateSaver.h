#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Saves the processor's state shortly after it changes. JUCE's standalone wrapper writes the state
// only on a clean quit, so a terminated or crashed app would otherwise forget every change.
class StandaloneStateSaver : private juce::Timer
{
public:
    StandaloneStateSaver (juce::AudioProcessor& processorToWatch, std::function<void()> saveState, int checkIntervalMs = 1000);
    ~StandaloneStateSaver() override;

    // Message thread: calls the save function if the state differs from the last one saved.
    void saveIfChanged();

    // Persists the state through the standalone wrapper's own settings file, if there is one.
    static void saveThroughStandaloneWrapper();

private:
    void timerCallback() override;

    juce::AudioProcessor& processor;
    std::function<void()> save;
    juce::MemoryBlock lastSavedState;
};
