// Renders the full 50-voice bank through processBlock and reports how many seconds of audio one
// second of CPU time renders (the realtime factor).
#include "plugin/ParameterIDs.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

static void renderFiftyVoices (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    QuenvaleAudioProcessor processor;

    auto* numVoices = processor.apvts.getParameter (ParameterIDs::numVoices.toString());
    numVoices->setValueNotifyingHost (numVoices->convertTo0to1 (50.0f));

    constexpr double sampleRate = 48000.0;
    const auto blockSize = static_cast<int> (state.range (0));
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["realtime_factor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK (renderFiftyVoices)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK_MAIN();
