#include "standalone/FirstStartDeviceSetup.h"

#include <gtest/gtest.h>

namespace
{
// The buffer sizes JUCE's ALSA device offers: 16 to 6144 frames, in steps that widen as they grow.
juce::Array<int> alsaBufferSizes()
{
    juce::Array<int> sizes;

    for (int size = 16; sizes.size() < 50; size += size < 64 ? 16 : size < 512 ? 32
                                                                : size < 1024  ? 64
                                                                : size < 2048  ? 128
                                                                               : 256)
        sizes.add (size);

    return sizes;
}
} // namespace

TEST (FirstStartDeviceSetupTest, TakesTheDesktopRateWhereOfferedElseTheDevicesOwn)
{
    struct Case
    {
        juce::Array<double> available;
        double current, chosen;
    };

    const Case cases[] = {
        { { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 }, 44100.0, 48000.0 }, // takes any rate
        { { 44100.0, 48000.0, 96000.0 }, 96000.0, 48000.0 },
        { { 44100.0 }, 44100.0, 44100.0 }, // a card with one clock
        { { 44100.0, 88200.0 }, 88200.0, 88200.0 },
        { { 96000.0 }, 96000.0, 96000.0 }, // a JACK server's one rate
        { {}, 0.0, 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FirstStartDeviceSetup::chooseSampleRate (c.available, c.current), c.chosen) << "opened at " << c.current;
}

TEST (FirstStartDeviceSetupTest, TakesTheOfferedBufferNearestFortyFiveMilliseconds)
{
    struct Case
    {
        juce::Array<int> available;
        double sampleRate;
        int current, chosen;
    };

    const Case cases[] = {
        { alsaBufferSizes(), 48000.0, 512, 2048 }, // 42.7 ms
        { alsaBufferSizes(), 44100.0, 512, 2048 }, // 46.4 ms
        { alsaBufferSizes(), 96000.0, 512, 4352 }, // 45.3 ms
        { alsaBufferSizes(), 8000.0, 512, 352 },
        { { 64, 128, 256, 512, 1024 }, 48000.0, 256, 1024 }, // the longest where none is long enough
        { { 4096, 8192 }, 48000.0, 4096, 4096 },
        { { 1024 }, 48000.0, 1024, 1024 }, // a JACK server's one period
        { {}, 48000.0, 512, 512 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FirstStartDeviceSetup::chooseBufferSize (c.available, c.sampleRate, c.current), c.chosen) << "at " << c.sampleRate << " Hz";
}

// The framework opens this before the device says what it offers; on the desktop's own rate it
// needs no second opening.
TEST (FirstStartDeviceSetupTest, PrefersWhatItWouldChooseOnAnAlsaDevice)
{
    const auto preferred = FirstStartDeviceSetup::preferred();

    EXPECT_EQ (preferred.sampleRate, FirstStartDeviceSetup::preferredSampleRate);
    EXPECT_EQ (preferred.bufferSize, FirstStartDeviceSetup::chooseBufferSize (alsaBufferSizes(), preferred.sampleRate, 0));
}
