// Voices that have faded to silence keep running; their cost must stay flat however long they
// have been silent (no slow denormal arithmetic creeping in). Reports the CPU time per block in
// the first second after 49 of 50 voices are switched off and again minutes later.
#include "plugin/ParameterIDs.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
double averageNanosecondsPerBlock (QuenvaleAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int numBlocks)
{
    juce::MidiBuffer midi;
    const auto start = std::chrono::steady_clock::now();

    for (int block = 0; block < numBlocks; ++block)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / numBlocks;
}
} // namespace

static void silentVoicesStayCheap (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int blocksPerSecond = static_cast<int> (sampleRate) / blockSize;
    const auto silentMinutes = static_cast<int> (state.range (0));

    for (auto _ : state)
    {
        QuenvaleAudioProcessor processor;
        auto* numVoices = processor.apvts.getParameter (ParameterIDs::numVoices.toString());
        numVoices->setValueNotifyingHost (numVoices->convertTo0to1 (50.0f));
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        averageNanosecondsPerBlock (processor, buffer, blocksPerSecond);

        numVoices->setValueNotifyingHost (numVoices->convertTo0to1 (1.0f));
        const auto firstSecond = averageNanosecondsPerBlock (processor, buffer, blocksPerSecond);
        averageNanosecondsPerBlock (processor, buffer, blocksPerSecond * 60 * silentMinutes);
        const auto afterSilence = averageNanosecondsPerBlock (processor, buffer, blocksPerSecond);

        state.counters["ns_per_block_first_second"] = firstSecond;
        state.counters["ns_per_block_after_silence"] = afterSilence;
        state.counters["later_to_first_ratio"] = afterSilence / firstSecond;
    }
}

BENCHMARK (silentVoicesStayCheap)->Arg (2)->Iterations (1)->Unit (benchmark::kMillisecond);
