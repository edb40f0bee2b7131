#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace qv
{
// Hands every change of the parameter it is registered for to a function object. It does not
// unregister itself: its owner does, before the parameter tree goes.
class ApvtsListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit ApvtsListener (std::function<void (float)> callbackToUse);
    ~ApvtsListener() override = default;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    std::function<void (float)> callback;
};
} // namespace qv
