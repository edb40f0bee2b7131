#pragma once

#include "BlockRenderer.h"
#include "EngineTier.h"
#include "NoteTable.h"
#include "StereoSample.h"

#include <juce_audio_basics/juce_audio_basics.h>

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
    // what they would hold then. Renders many samples per call, with vector sines (BlockRenderer).
    void render (float* left, float* right, int numSamples) noexcept;

    // The instruction sets the block path's kernels use: EngineTiers::chosen() unless set here, for
    // benchmarks and tests. A tier this CPU cannot run is ignored. Not while another thread renders.
    void setTier (EngineTier newTier);
    EngineTier getTier() const noexcept { return blockRenderer.getTier(); }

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
    // The block path follows the engine's gain rules and reads and writes its state.
    friend class BlockRenderer;

    static float levelFor (int count) noexcept;
    static float gainFor (int count) noexcept;
    void updateLevels() noexcept;
    float soundingVoices() const noexcept;
    float voiceGainFor (float currentLoudness, bool loudnessSettled, float soundingNow) const noexcept;
    void setVoiceGain (float gain) noexcept;

    BlockRenderer blockRenderer;

    // Tests compare two engines' whole state, member by member.
    friend struct EngineState;

    // Voices keep a pointer to their engine, so it must never be copied or moved.
    JUCE_DECLARE_NON_COPYABLE (FaderPairs)
};

#include "FaderPair.h"
