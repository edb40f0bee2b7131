// The oscillator view painting the 50-voice bank as the editor refreshes it, 24 frames a second,
// reported as the share of one core that rate costs.
#include "plugin/ParameterIDs.h"
#include "plugin/PluginProcessor.h"
#include "ui/CustomLookAndFeel.h"
#include "ui/OscillatorVisualiser.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double framesPerSecond = 1000.0 / 41.0; // the editor's refresh

void paintFiftyVoices (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    QuenvaleAudioProcessor processor;
    auto* numVoices = processor.apvts.getParameter (ParameterIDs::numVoices.toString());
    numVoices->setValueNotifyingHost (numVoices->convertTo0to1 (50.0f));
    processor.prepareToPlay (sampleRate, blockSize);
    processor.addVoiceViewer();

    // Two seconds of frames, taken as the editor takes them, past the voices' fade-in.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<std::shared_ptr<std::vector<FaderPairs::FaderPair>>> frames;

    for (int block = 0; frames.size() < 48; ++block)
    {
        processor.processBlock (buffer, midi);

        if (block > 5 * static_cast<int> (sampleRate) / blockSize && block % 4 == 0)
            frames.push_back (processor.getFaderPairsCopy());
    }

    processor.removeVoiceViewer();

    // The view's size in the editor.
    qv::CustomLookAndFeel lookAndFeel;
    qv::OscillatorVisualiser view (lookAndFeel);
    view.setBounds (0, 0, 300, 250);
    view.setVoiceCount (50);
    juce::Image window (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    size_t frame = 0;

    for (auto _ : state)
    {
        view.setFaderPairs (frames[frame++ % frames.size()]);
        juce::Graphics g (window);
        view.paint (g);
    }

    // CPU seconds per frame times frames per second, in percent.
    state.counters["percent_of_a_core"] = benchmark::Counter (static_cast<double> (state.iterations()) / (100.0 * framesPerSecond),
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (paintFiftyVoices)->Unit (benchmark::kMicrosecond)->MeasureProcessCPUTime();
