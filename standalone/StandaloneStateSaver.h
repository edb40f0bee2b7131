#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Saves the processor's state shortly after it changes. JUCE's standalone wrapper writes the state
// only on a clean quit, so a terminated or crashed app would otherwise forget every change.
class StandaloneStateSaver : private juce::Timer
{
public:
    static constexpr int defaultCheckIntervalMs = 1000;

    // The wrapper makes a new processor when the user resets its state, so the processor to watch
    // is asked for at every check.
    StandaloneStateSaver (std::function<juce::AudioProcessor*()> currentProcessor, std::function<void()> saveState,
                          int checkIntervalMs = defaultCheckIntervalMs);
    ~StandaloneStateSaver() override;

    // Message thread: calls the save function if the state differs from the last one saved.
    void saveIfChanged();

private:
    void timerCallback() override;

    std::function<juce::AudioProcessor*()> getProcessor;
    std::function<void()> save;
    juce::MemoryBlock lastSavedState;
};
