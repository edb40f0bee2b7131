/*
 * Two functions choose a rate and a buffer size from the lists a device offers, each falling back
 * to the value it was given. applyTo feeds them from the open device and chooses the rate first,
 * because the buffer's length in frames depends on it. The device is reopened only if one of the
 * two results differs from the setup in force.
 */
#include "FirstStartDeviceSetup.h"

#include <cmath>
#include <limits>

juce::AudioDeviceManager::AudioDeviceSetup FirstStartDeviceSetup::preferred()
{
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.sampleRate = preferredSampleRate;
    // The size nearest bufferSeconds at that rate that devices commonly offer.
    setup.bufferSize = 2048;
    return setup;
}

double FirstStartDeviceSetup::chooseSampleRate (const juce::Array<double>& available, double current)
{
    return available.contains (preferredSampleRate) ? preferredSampleRate : current;
}

int FirstStartDeviceSetup::chooseBufferSize (const juce::Array<int>& available, double sampleRate, int current)
{
    // At 48000 Hz this is 2160 frames: 2048 is 112 away, 1024 is 1136 and 4096 is 1936, so 2048
    // wins.
    const auto wanted = bufferSeconds * sampleRate;
    auto chosen = current;
    auto chosenDistance = std::numeric_limits<double>::max();

    for (const auto size : available)
    {
        const auto distance = std::abs (size - wanted);

        if (distance < chosenDistance)
        {
            chosen = size;
            chosenDistance = distance;
        }
    }

    return chosen;
}

void FirstStartDeviceSetup::applyTo (juce::AudioDeviceManager& deviceManager)
{
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    const auto sampleRate = chooseSampleRate (device->getAvailableSampleRates(), setup.sampleRate);
    const auto bufferSize = chooseBufferSize (device->getAvailableBufferSizes(), sampleRate, setup.bufferSize);

    if (sampleRate == setup.sampleRate && bufferSize == setup.bufferSize)
        return;

    setup.sampleRate = sampleRate;
    setup.bufferSize = bufferSize;
    deviceManager.setAudioDeviceSetup (setup, false);
}
