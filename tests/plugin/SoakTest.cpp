// Ten simulated minutes (QUENVALE_SOAK_MINUTES for longer) of seeded hostile automation of all
// eight parameters, listened to as a whole: no bad sample, no click, no swell or dip across any
// change, no silence while the gain is up, no pitch outside the range in force.
#include "ClickMeter.h"
#include "TestHelpers.h"
#include "plugin/ParameterTable.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <numeric>
#include <sstream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double blockSeconds = blockSize / sampleRate;
constexpr int windowSamples = 480; // 10 ms

// One render's level wobbles by a few dB with the beats of its random pitches and the swing of its
// faders; the level is taken over renders of other seeds too, which follow the same automation at an
// eighth of the rate (enough for pitches up to 2 kHz), so only what the changes do stays.
constexpr int numLevelHelpers = 15;
constexpr int helperRateDivisor = 8;

constexpr double toleranceDb = 1.0;
constexpr int smoothingWindows = 5; // the level across a change, over 50 ms
constexpr double referenceSeconds = 0.3, settleSeconds = 0.45;

// Hz, both ends of the range parameters
float lowestFrequency()
{
    return Parameters::get (ParameterIDs::freqRangeMin).minimum;
}

float highestFrequency()
{
    return Parameters::get (ParameterIDs::freqRangeMax).maximum;
}

int blocksIn (double seconds)
{
    return static_cast<int> (std::lround (seconds / blockSeconds));
}

struct ParameterChange
{
    int block;
    juce::Identifier id;
    float value;
};

// A change of settings and the stretch after it that must have settled: the level across it is
// judged against the steady stretches around it, unless the range is collapsed before or after it.
// Then every pitch is one and the same, and the sound is one tone whose level wobbles by itself by
// a few dB as its many copies drift in and out of phase.
struct Event
{
    int startBlock, settledBlock, endBlock;
    std::string description;
    bool levelJudged;
};

constexpr float collapsedRangeHz = 100.0f;

// Seeded hostile automation: one event after another, each one step, a burst of steps within a
// fade or a ramp, of one parameter that sets the level (voice count or gain) or of the others,
// often with a switch flipped at the same time, followed by a hold.
class Automation
{
public:
    Automation (juce::int64 seed, int numBlocks)
        : random (seed)
    {
        for (const auto& definition : Parameters::all)
            current[definition.id.toString()] = definition.defaultValue;

        for (int block = blocksIn (1.0); block < numBlocks - blocksIn (3.0);)
            block = addEvent (block);

        std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.block < b.block; });
    }

    std::vector<ParameterChange> changes;
    std::vector<Event> events;

private:
    int addEvent (int start)
    {
        using namespace ParameterIDs;
        std::ostringstream description;
        const auto kind = random.nextInt (100);
        const auto spanBefore = rangeSpan();
        auto last = start;

        if (kind < 30)
            last = changeVoices (start, description);
        else if (kind < 45)
            last = stepOrRamp (start, gain, endOrBetween (gain), description);
        else if (kind < 60)
            last = stepOrRamp (start, rate, endOrBetween (rate), description);
        else if (kind < 80)
            last = changeRange (start, description);
        else if (kind < 95)
            last = stepOrRamp (start, stereoWidth, endOrBetween (stereoWidth), description);

        if (kind >= 95 || random.nextInt (10) < 3)
            flipSwitch (start, random.nextBool() ? lockRange : darkMode, description);

        const auto settled = last + blocksIn (settleSeconds);
        const auto end = settled + blocksIn (referenceSeconds);
        events.push_back ({ start, settled, end, description.str(), std::min (spanBefore, rangeSpan()) >= collapsedRangeHz });
        return end;
    }

    float pickOf (std::initializer_list<float> values)
    {
        return *(values.begin() + random.nextInt (static_cast<int> (values.size())));
    }

    // Either end of the parameter's range, or anywhere between them.
    float endOrBetween (const juce::Identifier& id)
    {
        const auto& definition = Parameters::get (id);
        return pickOf ({ definition.minimum, definition.maximum, definition.minimum + (definition.maximum - definition.minimum) * random.nextFloat() });
    }

    void set (int block, const juce::Identifier& id, float value)
    {
        changes.push_back ({ block, id, value });
        current[id.toString()] = value;
    }

    float valueOf (const juce::Identifier& id) { return current.at (id.toString()); }
    float rangeSpan() { return std::abs (valueOf (ParameterIDs::freqRangeMax) - valueOf (ParameterIDs::freqRangeMin)); }

    // A jump, or a ramp of up to 1.5 s set block by block. Returns the block of the last change.
    int stepOrRamp (int start, const juce::Identifier& id, float target, std::ostringstream& description, float from = -1.0f)
    {
        const auto origin = from >= 0.0f ? from : valueOf (id);

        if (random.nextBool())
        {
            set (start, id, target);
            description << id.toString() << " " << origin << " -> " << target << "; ";
            return start;
        }

        const auto length = blocksIn (0.1 + 1.4 * random.nextDouble());

        for (int i = 1; i <= length; ++i)
            set (start + i - 1, id, origin + (target - origin) * static_cast<float> (i) / static_cast<float> (length));

        description << id.toString() << " " << origin << " -> " << target << " over " << length * blockSeconds << " s; ";
        return start + length - 1;
    }

    int changeVoices (int start, std::ostringstream& description)
    {
        const auto& voices = Parameters::get (ParameterIDs::numVoices);
        const auto fewest = static_cast<int> (voices.minimum), most = static_cast<int> (voices.maximum);
        const auto from = static_cast<int> (valueOf (ParameterIDs::numVoices));
        // Mostly to either end.
        auto target = random.nextBool() ? voices.minimum : voices.maximum;

        if (random.nextInt (3) == 0)
            target = static_cast<float> (fewest + random.nextInt (most - fewest + 1));

        const auto kind = random.nextInt (3);

        if (kind < 2)
            return stepOrRamp (start, ParameterIDs::numVoices, target, description, static_cast<float> (from));

        // Several steps within one fade: towards the target, or down and up again while the voices
        // switched off still fade out, so they restart when the fade is over.
        std::vector<int> steps;

        if (from >= 10 && random.nextBool())
            steps = { 5 + random.nextInt (from - 5), 5 + random.nextInt (most - 4) };
        else
            for (int i = 1; i <= 3; ++i)
                steps.push_back (from + (static_cast<int> (target) - from) * i / 3);

        auto block = start;
        description << "numVoices " << from;

        for (const auto step : steps)
        {
            set (block, ParameterIDs::numVoices, static_cast<float> (step));
            description << " -> " << step;
            block += 1 + random.nextInt (5);
        }

        description << " within a fade; ";
        return block;
    }

    int changeRange (int start, std::ostringstream& description)
    {
        // Collapsed (anywhere, or at either end) a third of the time; else wide, or reversed.
        const auto lowest = lowestFrequency(), highest = highestFrequency();
        const auto f = lowest + (highest - lowest) * random.nextFloat();
        const std::pair<float, float> collapsed[] = { { f, f }, { lowest, lowest }, { highest, highest } };
        const std::pair<float, float> wide[] = {
            { lowest, highest },
            { highest, lowest + f / 4.0f },
            { lowest + f / 2.0f, highest },
            { lowest, 120.0f + f },
        };

        const auto [low, high] = random.nextInt (3) == 0 ? collapsed[random.nextInt (3)] : wide[random.nextInt (4)];
        const auto lastLow = stepOrRamp (start, ParameterIDs::freqRangeMin, low, description);
        return std::max (lastLow, stepOrRamp (start, ParameterIDs::freqRangeMax, high, description));
    }

    void flipSwitch (int block, const juce::Identifier& id, std::ostringstream& description)
    {
        const auto value = valueOf (id) > 0.5f ? 0.0f : 1.0f;
        set (block, id, value);
        description << id.toString() << " " << value << "; ";
    }

    juce::Random random;
    std::map<juce::String, float> current; // every parameter's value, from its default on
};

struct Soaked
{
    Soaked (double rate, juce::int64 seed)
        : buffer (2, static_cast<int> (std::lround (blockSeconds * rate)))
    {
        processor.faderPairs.random.setSeed (seed);
        processor.prepareToPlay (rate, buffer.getNumSamples());
    }

    void set (const juce::Identifier& id, float valueInItsUnits)
    {
        auto* parameter = processor.apvts.getParameter (id.toString());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (valueInItsUnits));
    }

    float valueOf (const juce::Identifier& id) const { return processor.apvts.getRawParameterValue (id.toString())->load(); }

    // Renders a block and adds each sample's power, left^2 + right^2, to its 10 ms window.
    void render (std::vector<double>& windowPower, long long& position, int samplesPerWindow)
    {
        processor.processBlock (buffer, midi);

        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        {
            const auto left = static_cast<double> (buffer.getSample (0, i));
            const auto right = static_cast<double> (buffer.getSample (1, i));
            const auto window = static_cast<size_t> (position / samplesPerWindow);

            if (window < windowPower.size())
                windowPower[window] += (left * left + right * right) / samplesPerWindow;
        }
    }

    QuenvaleAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

double decibels (double powerRatio)
{
    return 10.0 * std::log10 (std::max (powerRatio, 1.0e-30));
}

struct Extremes
{
    double loudest = 0.0, quietest = std::numeric_limits<double>::max();
};

// The loudest and the quietest 50 ms between two windows.
Extremes smoothedExtremes (const std::vector<double>& level, int begin, int end)
{
    Extremes extremes;

    for (auto w = begin; w + smoothingWindows <= end; ++w)
    {
        const auto smoothed = std::accumulate (level.begin() + w, level.begin() + w + smoothingWindows, 0.0) / smoothingWindows;
        extremes.loudest = std::max (extremes.loudest, smoothed);
        extremes.quietest = std::min (extremes.quietest, smoothed);
    }

    return extremes;
}

// The share of the power of 8192 samples that lies outside the given band, Hann-windowed.
double powerOutside (const float* samples, float lowHz, float highHz)
{
    constexpr int order = 13;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size, 0.0f);

    for (int n = 0; n < size; ++n)
        data[static_cast<size_t> (n)] = samples[n] * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * static_cast<float> (n) / size));

    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    double inside = 0.0, outside = 0.0;

    for (int bin = 1; bin <= size / 2; ++bin)
    {
        const auto hz = static_cast<float> (bin * sampleRate / size);
        const auto power = static_cast<double> (data[static_cast<size_t> (bin)]) * data[static_cast<size_t> (bin)];
        (hz >= lowHz && hz <= highHz ? inside : outside) += power;
    }

    return outside / std::max (inside + outside, 1.0e-30);
}

double soakMinutes()
{
    const auto* minutes = std::getenv ("QUENVALE_SOAK_MINUTES");
    return minutes != nullptr ? std::max (10.0, std::atof (minutes)) : 10.0;
}
} // namespace

class SoakTest : public JuceTest
{
};

TEST_F (SoakTest, HostileAutomationOfEveryParameter)
{
    const auto numBlocks = static_cast<int> (soakMinutes() * 60.0 / blockSeconds);
    const Automation automation (20261216, numBlocks);

    Soaked main (sampleRate, 1);
    std::vector<std::unique_ptr<Soaked>> helpers;

    for (int i = 0; i < numLevelHelpers; ++i)
        helpers.push_back (std::make_unique<Soaked> (sampleRate / helperRateDivisor, 100 + i));

    const auto numWindows = static_cast<size_t> (numBlocks * blockSize / windowSamples);
    std::vector<double> level (numWindows, 0.0), mainLevel (numWindows, 0.0);
    std::vector<long long> positions (helpers.size() + 1, 0);
    std::vector<float> gainByBlock (static_cast<size_t> (numBlocks));
    const auto lowest = lowestFrequency(), highest = highestFrequency();
    ClickMeter clicks (sampleRate, highest);

    // What each oscillator played after the last block, and the band the sounding ones span since
    // the last event settled, for the spectrum.
    std::vector<float> lastFrequencies (2 * static_cast<size_t> (main.processor.maxVoices), 0.0f);
    float bandLow = highest, bandHigh = lowest;
    juce::AudioBuffer<float> settledAudio (1, 1 << 13);
    int settledSamples = 0;
    double worstOutsideShare = 0.0;
    size_t nextChange = 0, nextEvent = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (; nextChange < automation.changes.size() && automation.changes[nextChange].block == block; ++nextChange)
        {
            const auto& change = automation.changes[nextChange];
            main.set (change.id, change.value);

            for (auto& helper : helpers)
                helper->set (change.id, change.value);
        }

        // As the parameters hold them, which is not always to the last digit what was set.
        const auto rangeLow = main.valueOf (ParameterIDs::freqRangeMin), rangeHigh = main.valueOf (ParameterIDs::freqRangeMax);
        const auto gain = main.valueOf (ParameterIDs::gain);

        gainByBlock[static_cast<size_t> (block)] = gain;
        main.render (mainLevel, positions[0], windowSamples);

        for (size_t h = 0; h < helpers.size(); ++h)
            helpers[h]->render (level, positions[h + 1], windowSamples / helperRateDivisor);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_FALSE (isBadSample (main.buffer.getSample (channel, i))) << "block " << block;

        ASSERT_TRUE (clicks.push (main.buffer, blockSize)) << *clicks.failure;

        // Once an event has settled, the spectrum holds nothing outside the pitches sounding.
        const auto capturing = nextEvent < automation.events.size() && block >= automation.events[nextEvent].settledBlock;

        if (capturing && settledSamples == 0)
        {
            bandLow = highest;
            bandHigh = lowest;
        }

        // Every pitch drawn in this block lies inside the range in force.
        const auto& pairs = main.processor.faderPairs.pairs;

        for (size_t v = 0; v < pairs.size(); ++v)
        {
            for (size_t o = 0; o < 2; ++o)
            {
                const auto frequency = pairs[v].oscillators[o].frequency.getCurrentValue();
                auto& last = lastFrequencies[2 * v + o];

                if (frequency != last)
                {
                    ASSERT_GE (frequency, std::min (rangeLow, rangeHigh)) << "block " << block << ", voice " << v;
                    ASSERT_LE (frequency, std::max (rangeLow, rangeHigh)) << "block " << block << ", voice " << v;
                    last = frequency;
                }

                if (pairs[v].fadeGain.getCurrentValue() > 0.0f)
                {
                    bandLow = std::min (bandLow, frequency);
                    bandHigh = std::max (bandHigh, frequency);
                }
            }
        }

        if (capturing)
        {
            const auto count = std::min (blockSize, settledAudio.getNumSamples() - settledSamples);
            settledAudio.copyFrom (0, settledSamples, main.buffer, 0, 0, count);
            settledAudio.addFrom (0, settledSamples, main.buffer, 1, 0, count);
            settledSamples += count;

            if (settledSamples == settledAudio.getNumSamples())
            {
                if (gain > 0.05f)
                {
                    const auto share = powerOutside (settledAudio.getReadPointer (0), bandLow - 30.0f, bandHigh + 30.0f);
                    worstOutsideShare = std::max (worstOutsideShare, share);
                    EXPECT_LT (share, 1.0e-4) << "between " << bandLow << " and " << bandHigh << " Hz after "
                                              << automation.events[nextEvent].description;
                }

                settledSamples = 0;
                ++nextEvent;
            }
        }
    }

    for (size_t w = 0; w < numWindows; ++w)
        level[w] += mainLevel[w];

    // No silence while the gain is up: past the fade-in from silence, every 10 ms window after
    // 0.15 s at a gain of 0.1 or more sounds, at least 60 dB under what the gain lets through.
    const auto windowsPerBlock = static_cast<double> (blockSize) / windowSamples;

    for (size_t w = 30; w < numWindows; ++w)
    {
        const auto lastBlock = std::min (numBlocks - 1, static_cast<int> ((static_cast<double> (w) + 1.0) / windowsPerBlock));
        const auto firstBlock = std::max (0, lastBlock - blocksIn (0.15) - 2);
        const auto lowestGain = *std::min_element (gainByBlock.begin() + firstBlock, gainByBlock.begin() + lastBlock + 1);

        if (lowestGain >= 0.1f)
        {
            ASSERT_GT (std::sqrt (mainLevel[w] / 2.0), 1.0e-3 * main.processor.maxGain * lowestGain) << "silence in window " << w;
        }
    }

    // Across every change, the level (over the seeds, 50 ms at a time) stays within what the
    // steady sound before and after it reaches, give or take the tolerance.
    const auto windowOf = [] (int block) { return static_cast<int> (static_cast<long long> (block) * blockSize / windowSamples); };
    const auto referenceWindows = static_cast<int> (std::lround (referenceSeconds / 0.01));
    double worstAboveDb = -100.0, worstBelowDb = -100.0;
    int numJudged = 0;

    for (const auto& event : automation.events)
    {
        const auto start = windowOf (event.startBlock), settled = windowOf (event.settledBlock), end = windowOf (event.endBlock);

        if (! event.levelJudged || start < referenceWindows || end > static_cast<int> (numWindows))
            continue;

        ++numJudged;
        const auto before = smoothedExtremes (level, start - referenceWindows, start);
        const auto after = smoothedExtremes (level, settled, end);
        const auto across = smoothedExtremes (level, start, settled);
        const auto loudSteady = std::max (before.loudest, after.loudest), quietSteady = std::min (before.quietest, after.quietest);
        constexpr auto silence = 1.0e-12;

        const auto aboveDb = decibels (std::max (across.loudest, silence) / std::max (loudSteady, silence));
        const auto belowDb = quietSteady > silence ? decibels (quietSteady / across.quietest) : -100.0;
        worstAboveDb = std::max (worstAboveDb, aboveDb);
        worstBelowDb = std::max (worstBelowDb, belowDb);
        EXPECT_LE (aboveDb, toleranceDb) << "swell at " << event.startBlock * blockSeconds << " s: " << event.description;
        EXPECT_LE (belowDb, toleranceDb) << "dip at " << event.startBlock * blockSeconds << " s: " << event.description;
    }

    EXPECT_GT (numJudged, static_cast<int> (automation.events.size()) / 2);
    std::cout << automation.events.size() << " changes in " << numBlocks * blockSeconds / 60.0 << " minutes; across the " << numJudged
              << " of them with a range wider than " << collapsedRangeHz << " Hz, the level at most " << worstAboveDb
              << " dB above the steady sound around a change, " << worstBelowDb << " dB below it; largest step "
              << clicks.worstStepRatio << " of the allowed; at most " << worstOutsideShare << " of the power outside the pitches sounding\n";
}
