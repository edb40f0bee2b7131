// The audio thread never allocates, frees, locks or waits, whatever the host's sample rate and
// block size and however the parameters and the tuning move. Built twice: with the call counter, and under
// RealtimeSanitizer, which aborts on any such call inside a nonblocking function.
#include "TestHelpers.h"
#include "plugin/ParameterIDs.h"

#if defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#define QUENVALE_REALTIME_SANITIZER 1
#endif
#endif

#if ! QUENVALE_REALTIME_SANITIZER
#include "RealtimeCallCounter.h"
#endif

namespace
{
#if QUENVALE_REALTIME_SANITIZER
void renderInRealtimeContext (QuenvaleAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) [[clang::nonblocking]]
{
    processor.processBlock (buffer, midi);
}
#else
long renderAndCountForbiddenCalls (QuenvaleAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    ScopedRealtimeCallCounter counter;
    processor.processBlock (buffer, midi);
    return counter.counts().total();
}
#endif

// Every parameter to a new random value; the voice count swings between 1 and 50.
void moveEveryParameter (QuenvaleAudioProcessor& processor, juce::Random& random, int round)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    auto* numVoices = processor.apvts.getParameter (ParameterIDs::numVoices.toString());
    numVoices->setValueNotifyingHost (round % 2 == 0 ? 1.0f : 0.0f);

    // Every few rounds a new tuning, played at once: its tables reach the audio thread in the next block.
    if (round % 4 == 0)
    {
        processor.loadCustomTuning (round % 8 == 0 ? "Thirds\n2\n5/4\n3/2\n" : "Sixths\n2\n5/3\n2/1\n", {});
        processor.apvts.getParameter (ParameterIDs::scale.toString())->setValueNotifyingHost (1.0f); // "Custom", the last
    }
}
} // namespace

using RealtimeSafetyTest = JuceTest;

TEST_F (RealtimeSafetyTest, ProcessBlockMakesNoForbiddenCallsAtAnyRateOrBlockSize)
{
    constexpr int announcedBlockSize = 512;

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto blockSize : { 1, 17, 64, 512, 4096 })
        {
            QuenvaleAudioProcessor processor;
            processor.prepareToPlay (sampleRate, announcedBlockSize);

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (blockSize);
            long forbiddenCalls = 0;

            // About two seconds of audio, with everything moving every few blocks.
            const auto numBlocks = juce::jmax (60, static_cast<int> (2.0 * sampleRate) / blockSize / 8);

            for (int block = 0; block < numBlocks; ++block)
            {
                if (block % 3 == 0)
                    moveEveryParameter (processor, random, block / 3);

#if QUENVALE_REALTIME_SANITIZER
                renderInRealtimeContext (processor, buffer, midi);
#else
                forbiddenCalls += renderAndCountForbiddenCalls (processor, buffer, midi);
#endif
            }

            EXPECT_EQ (forbiddenCalls, 0) << sampleRate << " Hz, blocks of " << blockSize;
        }
    }
}

#if ! QUENVALE_REALTIME_SANITIZER
// Not the audio thread, but the view's refresh runs 30 times a second for as long as a window is
// open: once warmed up, taking each new copy of the voices and dropping the last allocates nothing.
TEST_F (RealtimeSafetyTest, AViewRefreshingItsVoiceCopyAllocatesNothing)
{
    QuenvaleAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.addVoiceViewer();

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto shown = processor.getFaderPairsCopy();

    const auto refresh = [&] {
        processor.processBlock (buffer, midi);
        shown = processor.getFaderPairsCopy();
    };

    refresh();
    refresh();

    ScopedRealtimeCallCounter counter;
    const auto phaseBefore = shown->front().fader.phase;

    for (int tick = 0; tick < 10; ++tick)
        refresh();

    EXPECT_EQ (counter.counts().allocations, 0);
    EXPECT_EQ (counter.counts().frees, 0);
    EXPECT_NE (shown->front().fader.phase, phaseBefore) << "each copy still shows the latest block";
    processor.removeVoiceViewer();
}

TEST (RealtimeCallCounterTest, SeesAllocationsFreesAndLocks)
{
    std::mutex mutex;
    ScopedRealtimeCallCounter counter;

    auto* block = new std::vector<int> (100);
    delete block;
    {
        const std::lock_guard<std::mutex> lock (mutex);
    }

    const auto counts = counter.counts();
    EXPECT_GE (counts.allocations, 2);
    EXPECT_GE (counts.frees, 2);
    EXPECT_EQ (counts.locks, 1);
}
#endif
