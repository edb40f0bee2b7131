// Whole processors through processBlock, reporting how many seconds of audio one second of CPU time
// renders (the realtime factor): the full 50-voice bank; and a session's many small instances, 8
// processors of 3 voices rendered side by side block by block as a host does, against one
// processor holding their 24 voices.
#include "plugin/ParameterIDs.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

// Seconds of audio per second of CPU time, for every processor's blocks together.
void renderSideBySide (benchmark::State& state, int numProcessors, float voicesEach)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto blockSize = static_cast<int> (state.range (0));
    std::vector<std::unique_ptr<QuenvaleAudioProcessor>> processors;

    for (int i = 0; i < numProcessors; ++i)
    {
        auto& processor = *processors.emplace_back (std::make_unique<QuenvaleAudioProcessor>());
        auto* numVoices = processor.apvts.getParameter (ParameterIDs::numVoices.toString());
        numVoices->setValueNotifyingHost (numVoices->convertTo0to1 (voicesEach));
        processor.prepareToPlay (sampleRate, blockSize);
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (auto& processor : processors)
        {
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }

    const auto audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["realtime_factor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
} // namespace

static void renderFiftyVoices (benchmark::State& state)
{
    renderSideBySide (state, 1, 50.0f);
}

static void renderEightInstancesOfThreeVoices (benchmark::State& state)
{
    renderSideBySide (state, 8, 3.0f);
}

static void renderOneInstanceOfTwentyFourVoices (benchmark::State& state)
{
    renderSideBySide (state, 1, 24.0f);
}

BENCHMARK (renderFiftyVoices)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK (renderEightInstancesOfThreeVoices)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK (renderOneInstanceOfTwentyFourVoices)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK_MAIN();
