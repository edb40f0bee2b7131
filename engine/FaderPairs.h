#pragma once

#include "EngineTier.h"
#include "NoteTable.h"
#include "PhaseLanes.h"
#include "StereoSample.h"
#include "VectorSine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// The drone engine: a fixed bank of cross-fading voices and everything they share (random source,
// frequency range, stereo width, fader speeds, per-voice gain and level compensation).
// Single-threaded: whoever owns it makes every call from one thread at a time.
class FaderPairs
{
public:
    class FaderPair;

    FaderPairs();
    ~FaderPairs();

    void prepare (int numActive, float newSampleRate, int maxPairs);
    StereoSample getNextStereoSample() noexcept;

    // The next numSamples stereo samples, bit for bit those that getNextStereoSample would give one
    // after the other, drawing the same random numbers in the same order; afterwards `pairs` hold
    // what they would hold then. Renders many samples per call, with vector sines.
    void render (float* left, float* right, int numSamples) noexcept;

    // The instruction sets the block path's kernels use: EngineTiers::chosen() unless set here, for
    // benchmarks and tests. A tier this CPU cannot run is ignored. Not while another thread renders.
    void setTier (EngineTier newTier);
    EngineTier getTier() const noexcept { return tier; }

    void setNumPairs (int count) noexcept;
    void setRate (float value) noexcept;
    void setStereoWidth (float value) noexcept;
    void setMinFrequency (float value) noexcept;
    void setMaxFrequency (float value) noexcept;
    // The notes every frequency drawn from now on moves to; null (or an empty table) for the free
    // draw. The table must outlive its use here.
    void setNoteTable (const NoteTable* table) noexcept { noteTable = table; }

    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    std::vector<FaderPair> pairs;
    float sampleRate = 0.0f; // Hz
    int numActivePairs = 0;
    float outputLevel = 0.0f; // level compensation for numActivePairs, applied to the sum of all voices
    // How loud the sum of the voices is held: (outputLevel x voiceGain)^2 times the voices sounding.
    // It ramps over fadeTime, from silence at the first preparation and from one count's loudness to
    // the next's; the voice gain follows from it every sample, whatever the fades are doing.
    Smoother loudness;
    StereoSample lastOutput;
    bool allPairsPrepared = false;
    float fadeTime = 0.2f; // seconds
    juce::Random random;
    float faderRate = 0.0f;
    float minFaderFrequency = 0.01f; // Hz
    float maxFaderFrequency = 5.0f; // Hz
    float minFrequency = 120.0f; // Hz
    float maxFrequency = 1200.0f; // Hz
    const NoteTable* noteTable = nullptr;
    float panWidth = 0.0f;
    float voiceGain = 0.0f; // gain of one voice, worked out every sample from the voices sounding
    Smoother halfVoiceGain; // half of voiceGain: each oscillator's gain while its fader is at 0; set, never ramped
    float smoothedVoiceCount = 1.0f; // 1 / voiceGain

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

    static float levelFor (int count) noexcept;
    static float gainFor (int count) noexcept;
    void updateLevels() noexcept;
    float soundingVoices() const noexcept;
    float voiceGainFor (float currentLoudness, bool loudnessSettled, float soundingNow) const noexcept;
    void setVoiceGain (float gain) noexcept;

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
    void renderVoice (size_t voiceIndex, int numSamples) noexcept;
    static bool isSilent (const FaderPair& pair) noexcept;
    void keepLastSample (size_t voiceIndex, size_t lastSample) noexcept;

    EngineTier tier;
    VectorSine sines;

    // Block path scratch, sized at the first preparation. The fader and oscillator phases of the
    // chunk, a column of maxChunk samples per lane (voice v's fader is lane v, its oscillators 2v,
    // 2v+1), filled for the voices that sound; one sample of every lane; and per oscillator, its
    // redraws (at most one per sample) and the pan it started with.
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

    // Voices keep a pointer to their engine, so it must never be copied or moved.
    JUCE_DECLARE_NON_COPYABLE (FaderPairs)
};

#include "FaderPair.h"
