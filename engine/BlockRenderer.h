#pragma once

#include "EngineTier.h"
#include "PhaseLanes.h"
#include "VectorSine.h"

#include <array>
#include <cstddef>
#include <vector>

class FaderPairs;

// The engine's block path: many samples per call, bit for bit the samples of
// FaderPairs::getNextStereoSample one after the other, with the same random draws in the same order.
//
// A call is cut into chunks of up to maxChunk samples; a chunk ends before any sample in which a
// voice restarts, and that sample takes the per-sample path. Each chunk, in order:
//  1. Gains (sumSquaredFades): each sample's voice gain from the loudness ramp and the squared
//     fades summed voice by voice, as FaderPairs::soundingVoices adds them, through voiceGainFor.
//  2. Phases (stepPhases): all faders and oscillators as lanes of doubles. Where no fader can reach
//     an extreme (SinePlateaus::stepsBeforeExtremes) they step many samples at once
//     (PhaseLanes::run); near one, sample by sample (PhaseLanes::step), finding the faders at +1 or
//     -1 (SinePlateaus::findExtremes) and redrawing those voices in voice order, between the
//     faders' step and the oscillators', as FaderPair::getNextStereoSample does. The sounding
//     voices' lanes keep every sample's phase, rounded to float, in one column per lane.
//  3. Last samples: every voice's last sines in one VectorSine call, for the state it keeps.
//  4. Voices (renderVoice): each sounding voice's sines from its columns (VectorSine), its pans
//     and fades per sample where they change, mixed and added to the sum in voice order
//     (VoiceMix); silent voices add exactly nothing and are left out.
//
// Why the bits match: every step is the per-sample path's own arithmetic, in the same order and
// precision. PhaseLanes repeats Phasor::advancePhase, VectorSine gives SineOsc::roundedSine
// exactly, VoiceMix is FaderPair::mix, redraws are FaderPair::redrawAtExtreme, and the ramps are the
// same juce::SmoothedValues stepped once per sample. The engine is built without fused
// multiply-adds, so every tier's kernels round alike.
class BlockRenderer
{
public:
    explicit BlockRenderer (FaderPairs& engineToRender);

    // Sizes the scratch for this many voices; not on the audio thread.
    void prepare (int numPairs);

    void render (float* left, float* right, int numSamples) noexcept;

    void setTier (EngineTier newTier);
    EngineTier getTier() const noexcept { return tier; }

private:
    static constexpr int maxChunk = 256; // samples rendered at once, so the scratch stays in cache
    static constexpr int fewSoundingVoices = 8; // up to this many, chunks of maxChunk; else half that
    static constexpr int samplesNearExtremes = 16; // stepped one by one once a fader may be at an extreme

    // A fader extreme's new pan for one oscillator, kept for mixing the voice afterwards.
    struct Redraw
    {
        int sample;
        float pan;
    };

    // Voice v's fader is fader lane v; its oscillators are these two oscillator lanes.
    static size_t oscillatorLane (size_t voice, size_t oscillator) noexcept { return 2 * voice + oscillator; }
    float* column (std::vector<float>& columns, size_t lane) noexcept { return columns.data() + lane * static_cast<size_t> (columnLength); }
    Redraw* redrawsOf (size_t lane) noexcept { return redraws.data() + lane * maxChunk; }

    int chunkLength() const noexcept;
    bool canRenderInBlocks() const noexcept;
    int samplesBeforeNextRestart (int limit) const noexcept;
    void renderOneByOne (float* left, float* right, int numSamples) noexcept;
    void renderChunk (float* left, float* right, int numSamples) noexcept;
    bool sumSquaredFades (int numSamples) noexcept; // true if any voice is fading
    void stepPhases (int numSamples) noexcept;
    void drawAtFaderExtremes (int sample) noexcept;
    void copyToColumns (const std::vector<float>& row, const std::vector<char>& wanted, std::vector<float>& columns,
                        int sample) noexcept;
    void renderVoice (size_t voice, int numSamples) noexcept;
    const float* steppedPans (size_t voice, size_t oscillator, int numSamples) noexcept;
    void keepLastSample (size_t voice, size_t lastSample) noexcept;

    FaderPairs& engine;
    EngineTier tier;
    VectorSine sines;

    // Sized at the first preparation. The fader and oscillator phases of the chunk, a column of
    // columnLength samples per lane, filled for the voices that sound; one sample of every lane; and
    // per oscillator lane, its redraws (at most one per sample) and the pan it started with.
    PhaseLanes faderLanes, oscillatorLanes;
    std::vector<float> faderColumns, oscillatorColumns;
    int columnLength = maxChunk; // this chunk's longest, and the distance from one column to the next
    std::vector<signed char> faderExtremes;
    std::vector<char> faderColumnsWanted, oscillatorColumnsWanted; // per run of PhaseLanes::wantedRun lanes
    std::vector<float> faderRow, oscillatorRow; // one sample of every lane
    std::vector<float> lastFaderSines, lastOscillatorSines;
    std::vector<Redraw> redraws;
    std::vector<int> numRedraws;
    std::vector<float> startPans;

    // Per chunk, shared by all voices, and per voice while it renders.
    std::array<float, maxChunk> sounding {}, halfGains {}, sumLeft {}, sumRight {};
    std::array<float, maxChunk> faderValues {}, gains {};
    std::array<std::array<float, maxChunk>, 2> oscillatorSines {}, panValues {};
};
