#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// What the app opens where the user has chosen no device setup: the desktop's own rate, so the
// sound server need not resample it, and a long buffer. A drone has no input to answer and no
// notes to play on time, and its knobs ramp over a tenth of a second or more, so it trades the
// latency it does not need for room to ride out a busy machine.
namespace FirstStartDeviceSetup
{
// PipeWire's and most desktops' rate; a device that takes any rate takes it.
constexpr double preferredSampleRate = 48000.0;
// About 45 ms, the middle of what a drone can afford: 2048 frames at 48 kHz or 44.1 kHz.
constexpr double bufferSeconds = 0.045;

// The setup the framework tries first; the device may not offer it exactly.
juce::AudioDeviceManager::AudioDeviceSetup preferred();

// The preferred rate where the device offers it, else the rate it opened at.
double chooseSampleRate (const juce::Array<double>& available, double current);

// The offered buffer size nearest to bufferSeconds at that rate; the current one where the device
// lists none.
int chooseBufferSize (const juce::Array<int>& available, double sampleRate, int current);

// Reopens the open device at the chosen rate and buffer size where it runs otherwise; not as the
// user's choice, so nothing of it is saved.
void applyTo (juce::AudioDeviceManager& deviceManager);
} // namespace FirstStartDeviceSetup
