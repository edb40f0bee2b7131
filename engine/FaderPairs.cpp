#include "FaderPairs.h"

#include "SinePlateaus.h"
#include "VectorSine.h"
#include "VoiceMix.h"

#include <algorithm>
#include <cmath>

FaderPairs::FaderPairs()
    : tier (EngineTiers::chosen()),
      sines (tier)
{
}

FaderPairs::~FaderPairs() = default;

void FaderPairs::prepare (int numActive, float newSampleRate, int maxPairs)
{
    if (! (newSampleRate > 0.0f))
        return;

    // Worked out on first use; here, rather than on the audio thread.
    SinePlateaus::get();

    sampleRate = newSampleRate;
    loudness.reset (sampleRate, fadeTime);

    if (! pairs.empty())
    {
        for (auto& pair : pairs)
            pair.setSampleRate (sampleRate);

        return;
    }

    const auto numPairs = juce::jmax (0, maxPairs);
    const auto active = juce::jlimit (0, numPairs, numActive);

    pairs.reserve (static_cast<size_t> (numPairs));

    faderLanes.resize (numPairs, tier);
    oscillatorLanes.resize (2 * numPairs, tier);
    faderColumns.resize (static_cast<size_t> (faderLanes.paddedSize() * maxChunk));
    oscillatorColumns.resize (static_cast<size_t> (oscillatorLanes.paddedSize() * maxChunk));
    faderRow.resize (static_cast<size_t> (faderLanes.paddedSize()));
    oscillatorRow.resize (static_cast<size_t> (oscillatorLanes.paddedSize()));
    faderExtremes.resize (static_cast<size_t> (faderLanes.paddedSize()));
    faderColumnsWanted.resize (static_cast<size_t> (faderLanes.paddedSize() / PhaseLanes::wantedRun));
    oscillatorColumnsWanted.resize (static_cast<size_t> (oscillatorLanes.paddedSize() / PhaseLanes::wantedRun));
    lastFaderSines.resize (static_cast<size_t> (faderLanes.paddedSize()));
    lastOscillatorSines.resize (static_cast<size_t> (oscillatorLanes.paddedSize()));
    redraws.resize (2 * static_cast<size_t> (numPairs) * maxChunk);
    numRedraws.resize (2 * static_cast<size_t> (numPairs));
    startPans.resize (2 * static_cast<size_t> (numPairs));

    for (int i = 0; i < numPairs; ++i)
    {
        pairs.emplace_back (*this);
        pairs.back().prepare (sampleRate, i >= active);
    }

    // The loudness rises from silence while the voices fade in.
    numActivePairs = active;
    updateLevels();
}

void FaderPairs::setTier (EngineTier newTier)
{
    if (! EngineTiers::cpuRuns (newTier))
        return;

    tier = newTier;
    sines = VectorSine (tier);

    // The lanes' phases are loaded from the voices before every chunk, so resizing loses nothing.
    if (! pairs.empty())
    {
        faderLanes.resize (static_cast<int> (pairs.size()), tier);
        oscillatorLanes.resize (2 * static_cast<int> (pairs.size()), tier);
    }
}

StereoSample FaderPairs::getNextStereoSample() noexcept
{
    lastOutput = {};

    if (! allPairsPrepared)
    {
        for (const auto& pair : pairs)
            if (! pair.isPrepared())
                return lastOutput;

        allPairsPrepared = true;
    }

    const auto currentLoudness = loudness.getNextValue();
    setVoiceGain (voiceGainFor (currentLoudness, ! loudness.isSmoothing(), soundingVoices()));

    for (auto& pair : pairs)
    {
        const auto sample = pair.getNextStereoSample();
        lastOutput.left += sample.left;
        lastOutput.right += sample.right;
    }

    lastOutput.left *= outputLevel;
    lastOutput.right *= outputLevel;
    return lastOutput;
}

void FaderPairs::render (float* left, float* right, int numSamples) noexcept
{
    if (! canRenderInBlocks())
    {
        renderOneByOne (left, right, numSamples);
        return;
    }

    for (int done = 0; done < numSamples;)
    {
        columnLength = chunkLength();
        const auto count = samplesBeforeNextRestart (juce::jmin (numSamples - done, columnLength));

        // A restart draws in the middle of its sample, before the voices after it: that one
        // sample takes the per-sample path.
        if (count == 0)
        {
            renderOneByOne (left + done, right + done, 1);
            ++done;
            continue;
        }

        renderChunk (left + done, right + done, count);
        done += count;
    }
}

int FaderPairs::chunkLength() const noexcept
{
    // Much of a chunk's work is for every voice, its columns only for the sounding ones: with few
    // sounding voices a longer chunk spreads that work thinner and its columns still fit in the cache.
    const auto numSounding = std::count_if (pairs.begin(), pairs.end(), [] (const FaderPair& pair) { return ! isSilent (pair); });
    return numSounding <= fewSoundingVoices ? maxChunk : maxChunk / 2;
}

bool FaderPairs::canRenderInBlocks() const noexcept
{
    if (! allPairsPrepared || numRedraws.size() != 2 * pairs.size())
        return false;

    // Every frequency change sets value and target together; a gliding frequency would need the
    // per-sample path.
    for (const auto& pair : pairs)
        if (pair.fader.frequency.isSmoothing() || pair.oscillators[0].frequency.isSmoothing()
            || pair.oscillators[1].frequency.isSmoothing())
            return false;

    return true;
}

int FaderPairs::samplesBeforeNextRestart (int limit) const noexcept
{
    auto count = limit;

    for (const auto& pair : pairs)
    {
        if (! pair.restartPending)
            continue;

        auto fade = pair.fadeGain;
        int steps = 0;

        while (steps < count && fade.getCurrentValue() != 0.0f)
        {
            fade.getNextValue();
            ++steps;
        }

        count = steps;
    }

    return count;
}

void FaderPairs::renderOneByOne (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto sample = getNextStereoSample();
        left[i] = sample.left;
        right[i] = sample.right;
    }
}

void FaderPairs::renderChunk (float* left, float* right, int numSamples) noexcept
{
    auto gain = voiceGain;

    // With no fade and no loudness ramp, every sample's gain is the same.
    if (const auto anyFading = sumSquaredFades (numSamples); ! anyFading && ! loudness.isSmoothing())
    {
        gain = voiceGainFor (loudness.getNextValue(), true, sounding[0]);
        std::fill (halfGains.begin(), halfGains.begin() + numSamples, gain * 0.5f);
    }
    else
    {
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        {
            const auto currentLoudness = loudness.getNextValue();
            gain = voiceGainFor (currentLoudness, ! loudness.isSmoothing(), sounding[i]);
            halfGains[i] = gain * 0.5f;
        }
    }

    setVoiceGain (gain);
    stepPhases (numSamples);

    // The sines of every voice's last sample, which its state keeps, in one go: most voices are silent.
    const auto numFaders = faderLanes.paddedSize();
    const auto numOscillators = oscillatorLanes.paddedSize();
    sines.process (faderRow.data(), lastFaderSines.data(), numFaders);
    sines.process (oscillatorRow.data(), lastOscillatorSines.data(), numOscillators);

    std::fill (sumLeft.begin(), sumLeft.end(), 0.0f);
    std::fill (sumRight.begin(), sumRight.end(), 0.0f);

    for (size_t v = 0; v < pairs.size(); ++v)
        renderVoice (v, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto index = static_cast<size_t> (i);
        lastOutput = { sumLeft[index] * outputLevel, sumRight[index] * outputLevel };
        left[i] = lastOutput.left;
        right[i] = lastOutput.right;
    }
}

bool FaderPairs::sumSquaredFades (int numSamples) noexcept
{
    // Voice by voice, each sample's sum in the order soundingVoices adds it; a silent voice adds
    // exactly nothing, so it is left out.
    std::fill (sounding.begin(), sounding.begin() + numSamples, 0.0f);
    auto anyFading = false;

    for (const auto& pair : pairs)
    {
        auto fade = pair.fadeGain;

        if (fade.isSmoothing())
        {
            anyFading = true;

            for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
            {
                const auto gain = fade.getCurrentValue();
                sounding[i] += gain * gain;
                fade.getNextValue();
            }
        }
        else if (const auto square = fade.getCurrentValue() * fade.getCurrentValue(); square != 0.0f)
        {
            for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
                sounding[i] += square;
        }
    }

    return anyFading;
}

void FaderPairs::stepPhases (int numSamples) noexcept
{
    std::fill (faderColumnsWanted.begin(), faderColumnsWanted.end(), char { 0 });
    std::fill (oscillatorColumnsWanted.begin(), oscillatorColumnsWanted.end(), char { 0 });

    for (size_t v = 0; v < pairs.size(); ++v)
    {
        const auto& pair = pairs[v];
        faderLanes.phases[v] = pair.fader.phase;
        faderLanes.increments[v] = pair.fader.getPhaseIncrement (pair.fader.frequency.getTargetValue());

        for (size_t o = 0; o < 2; ++o)
        {
            const auto& oscillator = pair.oscillators[o];
            oscillatorLanes.phases[2 * v + o] = oscillator.phase;
            oscillatorLanes.increments[2 * v + o] = oscillator.getPhaseIncrement (oscillator.frequency.getTargetValue());
            startPans[2 * v + o] = pair.pans[o];
            numRedraws[2 * v + o] = 0;
        }

        // Only sounding voices are mixed from every sample's phases.
        if (! isSilent (pair))
        {
            faderColumnsWanted[v / PhaseLanes::wantedRun] = 1;
            oscillatorColumnsWanted[2 * v / PhaseLanes::wantedRun] = 1; // both oscillators: wantedRun is even
        }
    }

    for (int i = 0; i < numSamples;)
    {
        // Most of the time no fader is near an extreme: no redraw can come, every increment stays,
        // and all lanes step the samples before the next possible extreme in one go.
        if (const auto safe = SinePlateaus::stepsBeforeExtremes (faderLanes.phases.data(), faderLanes.increments.data(),
                                                                 faderLanes.paddedSize(), numSamples - i);
            safe > 0)
        {
            faderLanes.run (faderColumns.data(), columnLength, i, safe, faderColumnsWanted);
            oscillatorLanes.run (oscillatorColumns.data(), columnLength, i, safe, oscillatorColumnsWanted);
            i += safe;
            continue;
        }

        // Near an extreme, sample by sample for a while; a fader may rest on its peak for many samples.
        for (const auto end = std::min (i + samplesNearExtremes, numSamples); i < end; ++i)
        {
            faderLanes.step (faderRow.data());

            // As in the per-sample path: a fader's redraw sets the new pitch before its oscillators step.
            if (SinePlateaus::findExtremes (tier, faderRow.data(), faderExtremes.data(), faderLanes.paddedSize()))
                drawAtFaderExtremes (i);

            oscillatorLanes.step (oscillatorRow.data());
            copyToColumns (faderRow, faderColumnsWanted, faderColumns, i);
            copyToColumns (oscillatorRow, oscillatorColumnsWanted, oscillatorColumns, i);
        }
    }

    // The last sample's phases, for the sines every voice keeps.
    for (size_t lane = 0; lane < faderRow.size(); ++lane)
        faderRow[lane] = static_cast<float> (faderLanes.phases[lane]);

    for (size_t lane = 0; lane < oscillatorRow.size(); ++lane)
        oscillatorRow[lane] = static_cast<float> (oscillatorLanes.phases[lane]);

    for (size_t v = 0; v < pairs.size(); ++v)
    {
        pairs[v].fader.phase = faderLanes.phases[v];

        for (size_t o = 0; o < 2; ++o)
            pairs[v].oscillators[o].phase = oscillatorLanes.phases[2 * v + o];
    }
}

void FaderPairs::copyToColumns (const std::vector<float>& row, const std::vector<char>& wanted, std::vector<float>& columns,
                                int sample) noexcept
{
    for (size_t lane = 0; lane < row.size(); ++lane)
        if (wanted[lane / PhaseLanes::wantedRun] != 0)
            columns[lane * static_cast<size_t> (columnLength) + static_cast<size_t> (sample)] = row[lane];
}

void FaderPairs::drawAtFaderExtremes (int sample) noexcept
{
    // Voice by voice, the order of the random draws in the per-sample path.
    for (size_t v = 0; v < pairs.size(); ++v)
    {
        const auto extreme = faderExtremes[v];

        if (extreme == 0)
            continue;

        auto& pair = pairs[v];
        pair.redrawAtExtreme (extreme);

        const auto o = extreme > 0 ? size_t { 1 } : size_t { 0 };
        const auto& oscillator = pair.oscillators[o];
        oscillatorLanes.increments[2 * v + o] = oscillator.getPhaseIncrement (oscillator.frequency.getTargetValue());

        auto& count = numRedraws[2 * v + o];
        redraws[(2 * v + o) * maxChunk + static_cast<size_t> (count)] = { sample, pair.pans[o] };
        ++count;
    }
}

void FaderPairs::renderVoice (size_t v, int numSamples) noexcept
{
    auto& pair = pairs[v];
    const auto last = static_cast<size_t> (numSamples - 1);

    // A silent voice adds exactly nothing to the sum; only its last sample is kept.
    if (isSilent (pair))
    {
        if (pair.fadeGain.isSmoothing())
            for (int i = 0; i < numSamples; ++i)
                pair.fadeGain.getNextValue();

        keepLastSample (v, last);
        return;
    }

    const auto* faderColumn = faderColumns.data() + v * static_cast<size_t> (columnLength);
    const auto* oscillatorColumn = oscillatorColumns.data() + 2 * v * static_cast<size_t> (columnLength);
    sines.process (faderColumn, faderValues.data(), numSamples);
    sines.process (oscillatorColumn, oscillatorSines[0].data(), numSamples);
    sines.process (oscillatorColumn + columnLength, oscillatorSines[1].data(), numSamples);

    VoiceMix::Voice voice { faderValues.data(),
                            halfGains.data(),
                            { oscillatorSines[0].data(), oscillatorSines[1].data() },
                            { nullptr, nullptr },
                            nullptr,
                            { startPans[2 * v], startPans[2 * v + 1] },
                            pair.fadeGain.getCurrentValue(),
                            numSamples };

    if (numRedraws[2 * v] != 0 || numRedraws[2 * v + 1] != 0 || pair.fadeGain.isSmoothing())
    {
        for (size_t o = 0; o < 2; ++o)
        {
            const auto* redraw = redraws.data() + (2 * v + o) * maxChunk;
            const auto* redrawsEnd = redraw + numRedraws[2 * v + o];
            auto* pans = panValues[o].data();
            auto pan = startPans[2 * v + o];
            auto from = 0;

            for (; redraw != redrawsEnd; ++redraw)
            {
                std::fill (pans + from, pans + redraw->sample, pan);
                from = redraw->sample;
                pan = redraw->pan;
            }

            std::fill (pans + from, pans + numSamples, pan);
            voice.pans[o] = pans;
        }

        if (pair.fadeGain.isSmoothing())
            for (size_t i = 0; i <= last; ++i)
                gains[i] = pair.fadeGain.getNextValue();
        else
            std::fill (gains.begin(), gains.begin() + numSamples, pair.fadeGain.getCurrentValue());

        voice.gains = gains.data();
    }

    VoiceMix::addTo (tier, voice, sumLeft.data(), sumRight.data());
    keepLastSample (v, last);
}

bool FaderPairs::isSilent (const FaderPair& pair) noexcept
{
    return pair.fadeGain.getCurrentValue() == 0.0f && pair.fadeGain.getTargetValue() == 0.0f;
}

void FaderPairs::keepLastSample (size_t v, size_t last) noexcept
{
    // By now the voice's pans and fade are where its last sample left them.
    auto& pair = pairs[v];
    pair.crossfadeOffset = lastFaderSines[v] * halfGains[last];
    pair.lastOutput = FaderPair::mix (pair.crossfadeOffset, halfGains[last], lastOscillatorSines[2 * v],
                                      lastOscillatorSines[2 * v + 1], pair.pans[0], pair.pans[1], pair.fadeGain.getCurrentValue());
}

void FaderPairs::setNumPairs (int count) noexcept
{
    if (pairs.empty() || count == numActivePairs)
        return;

    const auto numPairs = static_cast<int> (pairs.size());
    const auto active = juce::jlimit (0, numPairs, count);

    for (auto i = numActivePairs - 1; i >= active; --i)
        pairs[static_cast<size_t> (i)].turnOff();

    for (auto i = numActivePairs; i < active; ++i)
        pairs[static_cast<size_t> (i)].turnOn();

    numActivePairs = active;
    updateLevels();
}

void FaderPairs::setRate (float value) noexcept
{
    faderRate = juce::jlimit (0.0f, 1.0f, value);

    for (auto& pair : pairs)
        pair.updateFaderFrequency();
}

void FaderPairs::setStereoWidth (float value) noexcept
{
    panWidth = juce::jlimit (0.0f, 1.0f, value);
}

void FaderPairs::setMinFrequency (float value) noexcept
{
    minFrequency = value;
}

void FaderPairs::setMaxFrequency (float value) noexcept
{
    maxFrequency = value;
}

float FaderPairs::levelFor (int count) noexcept
{
    // Louder with more voices, but by far less than the voice count.
    const auto n = static_cast<float> (count);
    return 0.3f + 0.2f * juce::jlimit (0.0f, 1.0f, (n - 1.0f) / 7.0f) + 0.5f * juce::jlimit (0.0f, 1.0f, (n - 10.0f) / 40.0f);
}

float FaderPairs::gainFor (int count) noexcept
{
    // A count of 0 would ask for a gain of 1/0: silence instead.
    return count > 0 ? 0.5f / static_cast<float> (count) : 0.0f;
}

void FaderPairs::updateLevels() noexcept
{
    // Settled, count voices at gainFor (count) under outputLevel; no voices, silence.
    outputLevel = levelFor (numActivePairs);
    const auto amplitude = outputLevel * gainFor (numActivePairs);
    loudness.setTargetValue (amplitude * amplitude * static_cast<float> (numActivePairs));
}

float FaderPairs::soundingVoices() const noexcept
{
    // Their squared fades: uncorrelated voices add up by power.
    auto sum = 0.0f;

    for (const auto& pair : pairs)
    {
        const auto gain = pair.fadeGain.getCurrentValue();
        sum += gain * gain;
    }

    return sum;
}

float FaderPairs::voiceGainFor (float currentLoudness, bool loudnessSettled, float soundingNow) const noexcept
{
    // Settled, the count's own gain, exactly the one the first preparation gives.
    if (loudnessSettled && soundingNow == static_cast<float> (numActivePairs))
        return gainFor (numActivePairs);

    // While voices fade in and out, the gain that keeps the sum at this sample's loudness. Less than
    // one voice's worth is a voice fading from or to silence, which keeps one voice's gain.
    return std::sqrt (currentLoudness / std::max (soundingNow, 1.0f)) / outputLevel;
}

void FaderPairs::setVoiceGain (float gain) noexcept
{
    voiceGain = gain;
    halfVoiceGain.setCurrentAndTargetValue (gain * 0.5f);
    smoothedVoiceCount = gain > 0.0f ? 1.0f / gain : 0.0f;
}
