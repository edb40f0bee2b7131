/*
 * Compares the processor's whole state with a remembered copy at each timer tick, and calls the
 * save function only when they differ.
 */
#include "StandaloneStateSaver.h"

StandaloneStateSaver::StandaloneStateSaver (std::function<juce::AudioProcessor*()> currentProcessor,
                                            std::function<void()> saveState, int checkIntervalMs)
    : getProcessor (std::move (currentProcessor)),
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
    auto* processor = getProcessor();

    if (processor == nullptr)
        return;

    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // The copy starts empty, so the first check that gets a non-empty state saves it.
    if (state == lastSavedState)
        return;

    save();
    lastSavedState = std::move (state);
}

void StandaloneStateSaver::timerCallback()
{
    saveIfChanged();
}
