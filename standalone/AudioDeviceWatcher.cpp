#include "AudioDeviceWatcher.h"
#include "FirstStartDeviceSetup.h"
#include "RealtimeAudioThread.h"

#include <iostream>
#include <unistd.h>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace
{
// libjack prints several lines for every failed attempt to reach a server that is not there, and
// JUCE quiets it only once a client has connected. While the device is stopped, the one line of
// our own says it all.
void keepJackQuiet()
{
#if JUCE_LINUX
    if (auto* jack = dlopen ("libjack.so.0", RTLD_LAZY | RTLD_NOLOAD))
    {
        using SetPrintFunction = void (*) (void (*) (const char*));

        for (const auto* name : { "jack_set_error_function", "jack_set_info_function" })
            if (auto* setPrintFunction = reinterpret_cast<SetPrintFunction> (dlsym (jack, name)))
                setPrintFunction ([] (const char*) {});

        dlclose (jack);
    }
#endif
}
} // namespace

AudioDeviceWatcher::AudioDeviceWatcher (juce::AudioDeviceManager& deviceManagerToWatch, int numInputChannels, int numOutputChannels, StateChanged onStateChanged)
    : deviceManager (deviceManagerToWatch),
      numInputs (numInputChannels),
      numOutputs (numOutputChannels),
      stateChanged (std::move (onStateChanged))
{
    deviceManager.addAudioCallback (this);
    countAtLastCheck = callbackCount.load();
    startTimer (checkIntervalMs);
}

AudioDeviceWatcher::~AudioDeviceWatcher()
{
    stopTimer();
    deviceManager.removeAudioCallback (this);
}

void AudioDeviceWatcher::audioDeviceIOCallbackWithContext (const float* const*,
                                                           int,
                                                           float* const* outputChannelData,
                                                           int numOutputChannels,
                                                           int numSamples,
                                                           const juce::AudioIODeviceCallbackContext&)
{
    // The device manager adds what every callback writes; this one only listens.
    for (int channel = 0; channel < numOutputChannels; ++channel)
        if (outputChannelData[channel] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[channel], numSamples);

    if (! threadPromoted.exchange (true, std::memory_order_relaxed) && ! RealtimeAudioThread::promoteCurrentThread())
        threadAwaitingRealtime.store (gettid(), std::memory_order_relaxed);

    callbackCount.fetch_add (1, std::memory_order_relaxed);
}

void AudioDeviceWatcher::checkDevice()
{
    // A refusal leaves the thread at normal priority, where it plays on as before.
    if (const auto threadId = threadAwaitingRealtime.exchange (0, std::memory_order_relaxed); threadId != 0)
        realtimeKit.makeThreadRealtime (threadId, RealtimeAudioThread::priority);

    const auto count = callbackCount.load (std::memory_order_relaxed);
    const auto calledBack = count != countAtLastCheck;
    checksWithoutCallback = calledBack ? 0 : checksWithoutCallback + 1;
    countAtLastCheck = count;

    // Sound is back only once the device calls back, and gone once it stops or stalls. No device
    // because the user picked none is a choice, not a fault.
    const auto nowPlaying = (deviceRunning && (calledBack || (playing && checksWithoutCallback < checksUntilStalled)))
                            || userChoseNoDevice();

    if (nowPlaying != playing)
    {
        playing = nowPlaying;
        checksUntilRetry = 0;

        if (! playing)
        {
            std::cerr << "Quenvale: audio device stopped, retrying every "
                      << checkIntervalMs * checksBetweenRetries / 1000 << " s" << std::endl;
            keepJackQuiet();
        }

        if (stateChanged != nullptr)
            stateChanged (playing);
    }

    if (playing)
        return;

    if (checksUntilRetry-- <= 0)
    {
        checksUntilRetry = checksBetweenRetries - 1;
        reopenChosenDevice();
    }
}

bool AudioDeviceWatcher::userChoseNoDevice() const
{
    if (auto chosen = deviceManager.createStateXml())
        return chosen->getStringAttribute ("audioDeviceName").isEmpty()
               && chosen->getStringAttribute ("audioOutputDeviceName").isEmpty()
               && chosen->getStringAttribute ("audioInputDeviceName").isEmpty();

    return false;
}

void AudioDeviceWatcher::reopenChosenDevice()
{
    const auto chosen = deviceManager.createStateXml();
    const auto typeName = chosen != nullptr ? chosen->getStringAttribute ("deviceType") : deviceManager.getCurrentAudioDeviceType();

    // The device manager scans for devices only once; a server that came back must be seen anew.
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (chosen == nullptr || type->getTypeName() == typeName)
            type->scanForDevices();

    deviceManager.closeAudioDevice();
    const auto firstStartSetup = FirstStartDeviceSetup::preferred();
    deviceManager.initialise (numInputs, numOutputs, chosen.get(), false, {}, chosen == nullptr ? &firstStartSetup : nullptr);

    if (chosen == nullptr)
        openAnyDefaultDevice (deviceManager);
}

void AudioDeviceWatcher::openAnyDefaultDevice (juce::AudioDeviceManager& deviceManager)
{
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        if (deviceManager.getCurrentAudioDevice() != nullptr)
            break;

        // Not as the user's choice: the next start looks again for a default device that opens.
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), false);
    }

    FirstStartDeviceSetup::applyTo (deviceManager);
}
