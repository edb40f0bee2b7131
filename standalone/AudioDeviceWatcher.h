#pragma once

#include "RealtimeKit.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>

// Notices when the audio device stops calling back (its server died, or it never opened) and keeps
// trying to reopen the device setup the user chose (or, if none, any default device), until sound
// is back. Lives on the message thread; the audio thread only counts its callbacks, and at the
// first callback of each start moves itself to real-time scheduling where it can. Where it cannot,
// it leaves its thread id for the watcher's next check, which asks RTKit instead.
class AudioDeviceWatcher : private juce::AudioIODeviceCallback,
                           private juce::Timer
{
public:
    // Called on the message thread whenever the device stops or plays again.
    using StateChanged = std::function<void (bool isPlaying)>;

    // The channel counts are those the device is opened with, as the standalone wrapper does.
    AudioDeviceWatcher (juce::AudioDeviceManager& deviceManagerToWatch, int numInputChannels, int numOutputChannels, StateChanged onStateChanged);
    ~AudioDeviceWatcher() override;

    bool isPlaying() const noexcept { return playing; }

    // Where the user has chosen no device, the framework opens the default device of the first
    // device type that lists any, and tries no other when that one does not open. ALSA lists
    // PipeWire's default device wherever PipeWire's ALSA plug-in is installed, whether PipeWire runs
    // or not (a JACK user may have stopped it), so this tries the default device of each device
    // type in turn until one opens, then gives it the first start's rate and buffer.
    static void openAnyDefaultDevice (juce::AudioDeviceManager& deviceManager);

    // Looks at the device once; the watcher's timer calls it every checkIntervalMs. A device
    // counts as stopped once it says so (as JACK's does when its server goes) or once it has not
    // called back for checksUntilStalled checks in a row: a running device that is only late, as
    // on a loaded machine, is not taken for a stopped one.
    void checkDevice();

    static constexpr int checkIntervalMs = 500;
    static constexpr int checksUntilStalled = 4;
    static constexpr int checksBetweenRetries = 4;

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override
    {
        threadPromoted = false;
        deviceRunning = true;
    }
    void audioDeviceStopped() override
    {
        deviceRunning = false;
        threadAwaitingRealtime = 0;
    }

    void timerCallback() override { checkDevice(); }
    bool userChoseNoDevice() const;
    void reopenChosenDevice();

    juce::AudioDeviceManager& deviceManager;
    const int numInputs, numOutputs;
    StateChanged stateChanged;
    std::atomic<std::uint32_t> callbackCount { 0 };
    std::uint32_t countAtLastCheck = 0;
    int checksWithoutCallback = 0;
    // Set by the device manager when the device starts and stops, from whichever thread does that.
    std::atomic<bool> deviceRunning { false };
    std::atomic<bool> threadPromoted { false };
    // The id of an audio thread that could not make itself real-time, until the next check asks.
    std::atomic<pid_t> threadAwaitingRealtime { 0 };
    RealtimeKit realtimeKit;
    bool playing = true;
    int checksUntilRetry = 0;
};
