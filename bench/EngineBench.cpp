// The engine's cost per stereo sample at 48 kHz, side by side: the per-sample path, then for every
// tier this CPU runs (up to QUENVALE_ENGINE_TIER, if set) the block path and that tier's sine-bound
// limit (150 of its vector sines per sample, the three sines of 50 voices, results used). Reports
// CPU time per sample, the share of one core it takes to keep up in real time, and how the block
// path compares with the other two (ratios on the block path's rows). Then each tier's worst block:
// ten minutes of hostile automation in small blocks, each block's CPU time against its deadline.
// The block path and the worst block run again in a scale (D minor pentatonic), reporting their
// cost against the free draw's ("inKey_per_free"). The CPU's model is in the context, as "cpu_model".
#include "engine/FaderPairs.h"
#include "engine/ScaleNotes.h"
#include "engine/SinePlateaus.h"
#include "engine/VectorSine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace
{
constexpr float sampleRate = 48000.0f;
constexpr int blockSize = 512;

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

// CPU seconds per sample of the last run of each benchmark, by name and voice count.
std::map<std::string, double>& secondsPerSample()
{
    static std::map<std::string, double> results;
    return results;
}

void report (benchmark::State& state, const std::string& name, double cpuSeconds)
{
    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    const auto perSample = cpuSeconds / samples;
    secondsPerSample()[name + "/" + std::to_string (state.range (0))] = perSample;

    state.counters["ns_per_sample"] = perSample * 1.0e9;
    state.counters["core_percent"] = perSample * sampleRate * 100.0;
    state.counters["x_realtime"] = 1.0 / (perSample * sampleRate);
}

// The scale of the in-key cases, over the whole span of the frequency parameters.
const NoteTable& scaleNotes()
{
    static const auto table = ScaleNotes::build (ScaleKind::minorPentatonic, 2, {}, 80.0, 2000.0);
    return table;
}

// The name of a case in key, and its ratio to the same case drawn freely.
std::string inKeyName (const std::string& name, const NoteTable* notes)
{
    return notes == nullptr ? name : name + "InKey";
}

void reportAgainstFree (benchmark::State& state, const std::string& name, const NoteTable* notes, int numVoices)
{
    if (notes == nullptr)
        return;

    const auto voices = "/" + std::to_string (numVoices);
    state.counters["inKey_per_free"] = secondsPerSample()[inKeyName (name, notes) + voices] / secondsPerSample()[name + voices];
}

void prepareEngine (FaderPairs& engine, int numVoices, EngineTier tier, const NoteTable* notes = nullptr)
{
    engine.setTier (tier);
    engine.setNoteTable (notes);
    engine.random.setSeed (1);
    engine.setStereoWidth (1.0f);
    engine.prepare (numVoices, sampleRate, 50);

    // Past the fade-in, so the ramps are settled as they are most of the time.
    std::vector<float> left (blockSize), right (blockSize);
    for (int i = 0; i < 48000 / blockSize; ++i)
        engine.render (left.data(), right.data(), blockSize);
}
std::string cpuModel()
{
    std::ifstream cpuInfo ("/proc/cpuinfo");

    for (std::string line; std::getline (cpuInfo, line);)
        if (line.rfind ("model name", 0) == 0)
            return line.substr (line.find (':') + 2);

    return "unknown";
}

void sineLimit (benchmark::State& state, EngineTier tier)
{
    const VectorSine vectorSine (tier);
    std::vector<float> phases (150 * blockSize), sines (phases.size());
    for (size_t i = 0; i < phases.size(); ++i)
        phases[i] = static_cast<float> (i) / static_cast<float> (phases.size());

    const auto start = threadCpuSeconds();

    // The sines are used as far as the compiler can tell, without a serial sum that would cost
    // more than they do.
    for (auto _ : state)
    {
        vectorSine.process (phases.data(), sines.data(), static_cast<int> (phases.size()));
        benchmark::DoNotOptimize (sines.data());
        benchmark::ClobberMemory();
    }

    report (state, std::string ("limit/") + EngineTiers::getName (tier), threadCpuSeconds() - start);
    state.SetLabel (vectorSine.getName());
}

void perSamplePath (benchmark::State& state)
{
    FaderPairs engine;
    prepareEngine (engine, static_cast<int> (state.range (0)), EngineTiers::chosen());
    std::vector<float> left (blockSize), right (blockSize);
    const auto start = threadCpuSeconds();

    for (auto _ : state)
    {
        for (size_t i = 0; i < blockSize; ++i)
        {
            const auto sample = engine.getNextStereoSample();
            left[i] = sample.left;
            right[i] = sample.right;
        }

        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    report (state, "perSample", threadCpuSeconds() - start);
}

void blockPath (benchmark::State& state, EngineTier tier, const NoteTable* notes)
{
    FaderPairs engine;
    prepareEngine (engine, static_cast<int> (state.range (0)), tier, notes);
    std::vector<float> left (blockSize), right (blockSize);
    const auto start = threadCpuSeconds();

    for (auto _ : state)
    {
        engine.render (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    const std::string tierName = EngineTiers::getName (tier);
    report (state, inKeyName ("block/" + tierName, notes), threadCpuSeconds() - start);

    const auto voices = std::to_string (state.range (0));
    const auto block = secondsPerSample()[inKeyName ("block/" + tierName, notes) + "/" + voices];
    state.counters["block_per_perSample"] = block / secondsPerSample()["perSample/" + voices];
    state.counters["block_per_limit"] = block / secondsPerSample()["limit/" + tierName + "/50"];
    reportAgainstFree (state, "block/" + tierName, notes, static_cast<int> (state.range (0)));
}

// Every block, one change drawn at random: voices switched on and off before their fades end (so
// restarts wait mid-chunk), fader rate, pitch range and width; two faders rest on their peaks and
// redraw on every sample. Reports the median, 99.9th percentile and largest block time as a
// percentage of the block's deadline. The same ten minutes run three times and each block keeps its
// least time: on a shared machine, interrupts and other programs charge a few blocks of any one run.
void worstBlock (benchmark::State& state, EngineTier tier, const NoteTable* notes)
{
    constexpr int smallBlock = 64;
    constexpr int numBlocks = 10 * 60 * static_cast<int> (sampleRate) / smallBlock;
    constexpr double deadline = smallBlock / static_cast<double> (sampleRate);
    const auto& plateaus = SinePlateaus::get();

    std::vector<double> blockSeconds (numBlocks, deadline * 1000.0);
    std::vector<float> left (smallBlock), right (smallBlock);

    for (auto _ : state)
    {
        juce::Random automation (42);
        const std::vector<std::function<void (FaderPairs&)>> changes {
            [&] (FaderPairs& e) { e.setNumPairs (automation.nextInt ({ 0, 51 })); },
            [&] (FaderPairs& e) { e.setNumPairs (automation.nextBool() ? 50 : 1); },
            [&] (FaderPairs& e) { e.setRate (automation.nextFloat()); },
            [&] (FaderPairs& e) { e.setMinFrequency (20.0f + 500.0f * automation.nextFloat()); },
            [&] (FaderPairs& e) { e.setMaxFrequency (200.0f + 5000.0f * automation.nextFloat()); },
            [&] (FaderPairs& e) { e.setStereoWidth (automation.nextFloat()); },
        };

        FaderPairs engine;
        prepareEngine (engine, 50, tier, notes);

        for (auto& least : blockSeconds)
        {
            changes[static_cast<size_t> (automation.nextInt (static_cast<int> (changes.size())))](engine);

            // Brought back to the start of their peak whenever they have passed it.
            for (const auto v : { size_t { 3 }, size_t { 41 } })
                if (auto& phase = engine.pairs[v].fader.phase; phase > plateaus.topEnd)
                    phase = plateaus.topStart;

            const auto start = threadCpuSeconds();
            engine.render (left.data(), right.data(), smallBlock);
            least = std::min (least, threadCpuSeconds() - start);
            benchmark::DoNotOptimize (left.data());
        }
    }

    std::sort (blockSeconds.begin(), blockSeconds.end());
    const auto percentOfDeadline = [&] (double fraction) {
        const auto index = static_cast<size_t> (fraction * static_cast<double> (blockSeconds.size() - 1));
        return 100.0 * blockSeconds[index] / deadline;
    };

    state.counters["median_percent"] = percentOfDeadline (0.5);
    state.counters["p999_percent"] = percentOfDeadline (0.999);
    state.counters["max_percent"] = percentOfDeadline (1.0);

    // The ratio compares the mean block, which the rare slow blocks do not sway.
    const auto total = std::accumulate (blockSeconds.begin(), blockSeconds.end(), 0.0);
    const auto name = inKeyName (std::string ("worstBlock/") + EngineTiers::getName (tier), notes);
    secondsPerSample()[name + "/50"] = total / (numBlocks * static_cast<double> (smallBlock));
    reportAgainstFree (state, std::string ("worstBlock/") + EngineTiers::getName (tier), notes, 50);
}

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // Registered in this order: the block path's ratios need the other two measured first.
    benchmark::RegisterBenchmark ("perSamplePath", perSamplePath)->Arg (3)->Arg (50)->Unit (benchmark::kMicrosecond);

    std::vector<EngineTier> tiers;
    for (const auto tier : EngineTiers::runnableOnThisCpu())
        if (tier <= EngineTiers::chosen())
            tiers.push_back (tier);

    for (const auto tier : tiers)
    {
        const std::string name = EngineTiers::getName (tier);
        benchmark::RegisterBenchmark (("sineLimit/" + name).c_str(), sineLimit, tier)->Arg (50)->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark (("blockPath/" + name).c_str(), blockPath, tier, nullptr)->Arg (3)->Arg (50)->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark (("blockPathInKey/" + name).c_str(), blockPath, tier, &scaleNotes())->Arg (3)->Arg (50)->Unit (benchmark::kMicrosecond);
    }

    for (const auto tier : tiers)
    {
        const std::string name = EngineTiers::getName (tier);

        for (const auto* notes : { static_cast<const NoteTable*> (nullptr), &scaleNotes() })
            benchmark::RegisterBenchmark ((inKeyName ("worstBlock", notes) + "/" + name).c_str(), worstBlock, tier, notes)
                ->Iterations (3)
                ->Unit (benchmark::kMillisecond);
    }

    benchmark::AddCustomContext ("cpu_model", cpuModel());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
