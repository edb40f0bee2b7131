#include "TestHelpers.h"
#include "standalone/AudioDeviceWatcher.h"
#include "standalone/RealtimeAudioThread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace
{
// A device whose callbacks the test makes, one block at a time, and which it can close under the
// app as a JACK server that goes away closes its device.
class ManualDevice final : public juce::AudioIODevice
{
public:
    ManualDevice()
        : AudioIODevice ("Manual", "Manual") {}
    ~ManualDevice() override { close(); }

    void callBack()
    {
        std::array<float, blockSize> left {}, right {};
        std::array<float*, 2> channels { left.data(), right.data() };

        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (nullptr, 0, channels.data(), 2, blockSize, {});
    }

    juce::StringArray getOutputChannelNames() override { return { "1", "2" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        isDeviceOpen = true;
        return {};
    }
    void close() override
    {
        stop();
        isDeviceOpen = false;
    }
    bool isOpen() override { return isDeviceOpen; }
    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);

        callback = newCallback;
    }
    void stop() override
    {
        if (auto* stopped = std::exchange (callback, nullptr))
            stopped->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    static constexpr int blockSize = 64;
    juce::AudioIODeviceCallback* callback = nullptr;
    bool isDeviceOpen = false;
};

class ManualDeviceType final : public juce::AudioIODeviceType
{
public:
    ManualDeviceType()
        : AudioIODeviceType ("Manual") {}

    ManualDevice* lastDevice = nullptr;

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Manual" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return lastDevice = new ManualDevice(); }
};

// The app's device manager on the manual device, watched; the test makes the watcher's checks.
class AudioDeviceWatcherTest : public JuceTest
{
protected:
    AudioDeviceWatcherTest()
    {
        auto type = std::make_unique<ManualDeviceType>();
        deviceType = type.get();
        deviceManager.addAudioDeviceType (std::move (type));
        // With the app's channels: its processor has an input bus, whose audio it never reads.
        deviceManager.initialise (2, 2, nullptr, true);
        watcher = std::make_unique<AudioDeviceWatcher> (deviceManager, 2, 2, [this] (bool playing) { changes.add (playing); });
    }

    // Checks as the watcher's timer would, with the given callbacks before each check.
    void check (int numChecks, int callbacksPerCheck)
    {
        for (int i = 0; i < numChecks; ++i)
        {
            for (int j = 0; j < callbacksPerCheck; ++j)
                deviceType->lastDevice->callBack();

            watcher->checkDevice();
        }
    }

    // The scheduling policy and priority of a thread that starts with the given ones and makes
    // the device's first callbacks, as the framework's ALSA thread does.
    std::pair<int, int> schedulingAfterCallbacks (int startPolicy, int startPriority)
    {
        std::pair<int, int> after { -1, -1 };
        std::thread audioThread ([&] {
            sched_param parameters {};
            parameters.sched_priority = startPriority;

            if (pthread_setschedparam (pthread_self(), startPolicy, &parameters) != 0)
                return;

            deviceType->lastDevice->callBack();
            deviceType->lastDevice->callBack();
            pthread_getschedparam (pthread_self(), &after.first, &parameters);
            after.second = parameters.sched_priority;
        });
        audioThread.join();
        return after;
    }

    juce::AudioDeviceManager deviceManager;
    ManualDeviceType* deviceType = nullptr;
    std::unique_ptr<AudioDeviceWatcher> watcher;
    juce::Array<bool> changes;
};
} // namespace

// On a loaded machine the audio thread can fall behind for a moment: that is no stopped device.
TEST_F (AudioDeviceWatcherTest, ARunningDeviceThatIsLateIsNotTakenForStopped)
{
    ASSERT_NE (deviceType->lastDevice, nullptr);
    check (3, 10);
    check (AudioDeviceWatcher::checksUntilStalled - 1, 0);
    check (3, 10);

    EXPECT_TRUE (watcher->isPlaying());
    EXPECT_TRUE (changes.isEmpty()) << "the banner would flash";
}

TEST_F (AudioDeviceWatcherTest, ADeviceThatStopsIsReportedAtTheNextCheckAndPlaysAgainOnceReopened)
{
    check (2, 10);
    auto* gone = deviceType->lastDevice;
    gone->close();
    check (1, 0);

    ASSERT_FALSE (watcher->isPlaying()) << "the device said it stopped";
    EXPECT_EQ (changes, juce::Array<bool> { false });

    // The watcher retries at its first check without sound, then every few checks.
    check (AudioDeviceWatcher::checksBetweenRetries, 0);
    ASSERT_NE (deviceType->lastDevice, gone) << "the watcher reopened the device";
    check (1, 10);

    EXPECT_TRUE (watcher->isPlaying());
    EXPECT_EQ (changes, (juce::Array<bool> { false, true }));
}

TEST_F (AudioDeviceWatcherTest, ARunningDeviceThatNeverCallsBackIsStoppedOnceStalled)
{
    check (2, 10);
    check (AudioDeviceWatcher::checksUntilStalled, 0);

    EXPECT_FALSE (watcher->isPlaying());
    EXPECT_EQ (changes, juce::Array<bool> { false });
}

// The framework's ALSA thread runs at normal priority, where busy programs can hold it back until
// the sound server finds the buffer empty. Where the system allows (as root, or with a real-time
// limit), the first callback makes it real-time; a thread the sound server made real-time keeps
// the server's priority.
TEST_F (AudioDeviceWatcherTest, TheAudioThreadTurnsRealtimeWherePermitted)
{
    rlimit limit {};
    const auto permitted = geteuid() == 0
                           || (getrlimit (RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur >= RealtimeAudioThread::priority);

    if (! permitted)
    {
        EXPECT_EQ (schedulingAfterCallbacks (SCHED_OTHER, 0), std::make_pair (SCHED_OTHER, 0)) << "the thread stays as it was";
        return;
    }

    EXPECT_EQ (schedulingAfterCallbacks (SCHED_OTHER, 0), std::make_pair (SCHED_FIFO, RealtimeAudioThread::priority));

    // Each start of the device looks again, as a new device gets a new thread.
    deviceManager.closeAudioDevice();
    deviceManager.restartLastAudioDevice();
    EXPECT_EQ (schedulingAfterCallbacks (SCHED_FIFO, 70), std::make_pair (SCHED_FIFO, 70));
}
