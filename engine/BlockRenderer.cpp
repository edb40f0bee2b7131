#include "BlockRenderer.h"

#include "FaderPair.h"
#include "FaderPairs.h"
#include "SinePlateaus.h"
#include "VoiceMix.h"

#include <algorithm>

namespace
{
bool isSilent (const FaderPairs::FaderPair& pair) noexcept
{
    return pair.fadeGain.getCurrentValue() == 0.0f && pair.fadeGain.getTargetValue() == 0.0f;
}
} // namespace

BlockRenderer::BlockRenderer (FaderPairs& engineToRender)
    : engine (engineToRender),
      tier (EngineTiers::chosen()),
      sines (tier)
{
}

void BlockRenderer::prepare (int numPairs)
{
    // Worked out on first use; here, rather than on the audio thread.
    SinePlateaus::get();

    const auto numLanes = 2 * static_cast<size_t> (numPairs);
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
    redraws.resize (numLanes * maxChunk);
    numRedraws.resize (numLanes);
    startPans.resize (numLanes);
}

void BlockRenderer::setTier (EngineTier newTier)
{
    if (! EngineTiers::cpuRuns (newTier))
        return;

    tier = newTier;
    sines = VectorSine (tier);

    // The lanes' phases are loaded from the voices before every chunk, so resizing loses nothing.
    if (! engine.pairs.empty())
    {
        faderLanes.resize (static_cast<int> (engine.pairs.size()), tier);
        oscillatorLanes.resize (2 * static_cast<int> (engine.pairs.size()), tier);
    }
}

void BlockRenderer::render (float* left, float* right, int numSamples) noexcept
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

int BlockRenderer::chunkLength() const noexcept
{
    // Much of a chunk's work is for every voice, its columns only for the sounding ones: with few
    // sounding voices a longer chunk spreads that work thinner and its columns still fit in the cache.
    const auto& pairs = engine.pairs;
    const auto numSounding = std::count_if (pairs.begin(), pairs.end(), [] (const FaderPairs::FaderPair& pair) { return ! isSilent (pair); });
    return numSounding <= fewSoundingVoices ? maxChunk : maxChunk / 2;
}

bool BlockRenderer::canRenderInBlocks() const noexcept
{
    if (! engine.allPairsPrepared || numRedraws.size() != 2 * engine.pairs.size())
        return false;

    // Every frequency change sets value and target together; a gliding frequency would need the
    // per-sample path.
    for (const auto& pair : engine.pairs)
        if (pair.fader.frequency.isSmoothing() || pair.oscillators[0].frequency.isSmoothing()
            || pair.oscillators[1].frequency.isSmoothing())
            return false;

    return true;
}

int BlockRenderer::samplesBeforeNextRestart (int limit) const noexcept
{
    auto count = limit;

    for (const auto& pair : engine.pairs)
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

void BlockRenderer::renderOneByOne (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto sample = engine.getNextStereoSample();
        left[i] = sample.left;
        right[i] = sample.right;
    }
}

void BlockRenderer::renderChunk (float* left, float* right, int numSamples) noexcept
{
    auto& loudness = engine.loudness;
    auto gain = engine.voiceGain;

    // With no fade and no loudness ramp, every sample's gain is the same.
    if (const auto anyFading = sumSquaredFades (numSamples); ! anyFading && ! loudness.isSmoothing())
    {
        gain = engine.voiceGainFor (loudness.getNextValue(), true, sounding[0]);
        std::fill (halfGains.begin(), halfGains.begin() + numSamples, gain * 0.5f);
    }
    else
    {
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        {
            const auto currentLoudness = loudness.getNextValue();
            gain = engine.voiceGainFor (currentLoudness, ! loudness.isSmoothing(), sounding[i]);
            halfGains[i] = gain * 0.5f;
        }
    }

    engine.setVoiceGain (gain);
    stepPhases (numSamples);

    // The sines of every voice's last sample, which its state keeps, in one go: most voices are silent.
    sines.process (faderRow.data(), lastFaderSines.data(), faderLanes.paddedSize());
    sines.process (oscillatorRow.data(), lastOscillatorSines.data(), oscillatorLanes.paddedSize());

    std::fill (sumLeft.begin(), sumLeft.end(), 0.0f);
    std::fill (sumRight.begin(), sumRight.end(), 0.0f);

    for (size_t v = 0; v < engine.pairs.size(); ++v)
        renderVoice (v, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto index = static_cast<size_t> (i);
        engine.lastOutput = { sumLeft[index] * engine.outputLevel, sumRight[index] * engine.outputLevel };
        left[i] = engine.lastOutput.left;
        right[i] = engine.lastOutput.right;
    }
}

bool BlockRenderer::sumSquaredFades (int numSamples) noexcept
{
    // Voice by voice, each sample's sum in the order soundingVoices adds it; a silent voice adds
    // exactly nothing, so it is left out.
    std::fill (sounding.begin(), sounding.begin() + numSamples, 0.0f);
    auto anyFading = false;

    for (const auto& pair : engine.pairs)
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

void BlockRenderer::stepPhases (int numSamples) noexcept
{
    auto& pairs = engine.pairs;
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
            const auto lane = oscillatorLane (v, o);
            oscillatorLanes.phases[lane] = oscillator.phase;
            oscillatorLanes.increments[lane] = oscillator.getPhaseIncrement (oscillator.frequency.getTargetValue());
            startPans[lane] = pair.pans[o];
            numRedraws[lane] = 0;
        }

        // Only sounding voices are mixed from every sample's phases.
        if (! isSilent (pair))
        {
            faderColumnsWanted[v / PhaseLanes::wantedRun] = 1;
            oscillatorColumnsWanted[oscillatorLane (v, 0) / PhaseLanes::wantedRun] = 1; // both oscillators: wantedRun is even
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
            pairs[v].oscillators[o].phase = oscillatorLanes.phases[oscillatorLane (v, o)];
    }
}

void BlockRenderer::copyToColumns (const std::vector<float>& row, const std::vector<char>& wanted, std::vector<float>& columns,
                                   int sample) noexcept
{
    for (size_t lane = 0; lane < row.size(); ++lane)
        if (wanted[lane / PhaseLanes::wantedRun] != 0)
            column (columns, lane)[sample] = row[lane];
}

void BlockRenderer::drawAtFaderExtremes (int sample) noexcept
{
    // Voice by voice, the order of the random draws in the per-sample path.
    for (size_t v = 0; v < engine.pairs.size(); ++v)
    {
        const auto extreme = faderExtremes[v];

        if (extreme == 0)
            continue;

        auto& pair = engine.pairs[v];
        pair.redrawAtExtreme (extreme);

        const auto o = extreme > 0 ? size_t { 1 } : size_t { 0 };
        const auto lane = oscillatorLane (v, o);
        const auto& oscillator = pair.oscillators[o];
        oscillatorLanes.increments[lane] = oscillator.getPhaseIncrement (oscillator.frequency.getTargetValue());

        auto& count = numRedraws[lane];
        redrawsOf (lane)[count] = { sample, pair.pans[o] };
        ++count;
    }
}

void BlockRenderer::renderVoice (size_t v, int numSamples) noexcept
{
    auto& pair = engine.pairs[v];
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

    sines.process (column (faderColumns, v), faderValues.data(), numSamples);

    for (size_t o = 0; o < 2; ++o)
        sines.process (column (oscillatorColumns, oscillatorLane (v, o)), oscillatorSines[o].data(), numSamples);

    VoiceMix::Voice voice;
    voice.faderSines = faderValues.data();
    voice.halfGains = halfGains.data();
    voice.numSamples = numSamples;

    for (size_t o = 0; o < 2; ++o)
    {
        voice.oscillatorSines[o] = oscillatorSines[o].data();
        voice.steadyPans[o] = startPans[oscillatorLane (v, o)];
    }

    voice.steadyGain = pair.fadeGain.getCurrentValue();

    const auto anyRedraw = numRedraws[oscillatorLane (v, 0)] != 0 || numRedraws[oscillatorLane (v, 1)] != 0;

    if (anyRedraw || pair.fadeGain.isSmoothing())
    {
        for (size_t o = 0; o < 2; ++o)
            voice.pans[o] = steppedPans (v, o, numSamples);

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

const float* BlockRenderer::steppedPans (size_t v, size_t o, int numSamples) noexcept
{
    // The start pan until the first redraw, each redraw's pan from its sample on.
    const auto lane = oscillatorLane (v, o);
    auto* pans = panValues[o].data();
    auto pan = startPans[lane];
    auto from = 0;

    const auto* redraw = redrawsOf (lane);

    for (const auto* end = redraw + numRedraws[lane]; redraw != end; ++redraw)
    {
        std::fill (pans + from, pans + redraw->sample, pan);
        from = redraw->sample;
        pan = redraw->pan;
    }

    std::fill (pans + from, pans + numSamples, pan);
    return pans;
}

void BlockRenderer::keepLastSample (size_t v, size_t last) noexcept
{
    // By now the voice's pans and fade are where its last sample left them.
    auto& pair = engine.pairs[v];
    pair.crossfadeOffset = lastFaderSines[v] * halfGains[last];
    pair.lastOutput = FaderPairs::FaderPair::mix (pair.crossfadeOffset, halfGains[last], lastOscillatorSines[oscillatorLane (v, 0)],
                                                  lastOscillatorSines[oscillatorLane (v, 1)], pair.pans[0], pair.pans[1],
                                                  pair.fadeGain.getCurrentValue());
}
