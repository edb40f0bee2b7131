#pragma once

#include "FaderPairs.h"
#include "SineOsc.h"

// One voice: two sine oscillators cross-faded by a slow sine fader. Whenever the fader reaches an
// extreme, the oscillator that is silent at that moment gets a new random frequency and pan.
class FaderPairs::FaderPair
{
public:
    explicit FaderPair (FaderPairs& ownerEngine);

    void prepare (float newSampleRate, bool startSwitchedOff);
    void setSampleRate (float newSampleRate) noexcept;
    StereoSample getNextStereoSample() noexcept;

    void turnOn() noexcept;
    void turnOff() noexcept;
    void updateFaderFrequency() noexcept;
    bool isPrepared() const noexcept { return prepared; }

    void randomise() noexcept;
    float faderFrequencyFor (float factor) const noexcept;
    void redrawFrequency (int oscillatorIndex) noexcept;
    void redrawPan (int oscillatorIndex) noexcept;
    void addOscillators (float newSampleRate);
    float processFader() noexcept; // no caller: getNextStereoSample needs the half gain alone too, so it scales advanceFader itself

    // One sample of the voice from its parts: the fader cross-fades the oscillators (gains half +-
    // the offset), the linear pans place them, the voice's fade scales the sum.
    static StereoSample mix (float crossfade, float half, float osc0, float osc1, float pan0, float pan1, float gain) noexcept
    {
        const auto a0 = (half + crossfade) * osc0;
        const auto a1 = (half - crossfade) * osc1;
        const auto left = (1.0f - pan0) * a0 + (1.0f - pan1) * a1;
        const auto right = pan0 * a0 + pan1 * a1;
        return { gain * left, gain * right };
    }

    FaderPairs* owner;
    SineOsc fader;
    std::vector<SineOsc> oscillators;
    Smoother fadeGain;
    bool switchedOff = false;
    bool restartPending = false;
    float speedFactor = 0.0f;
    StereoSample lastOutput { 0.5f, 0.5f };
    std::vector<float> pans { 0.5f, 0.5f };
    bool prepared = false;
    float crossfadeOffset = 0.0f;

    // Draws a new frequency and pan for the oscillator that is silent at this fader extreme.
    void redrawAtExtreme (int extreme) noexcept;

private:
    float advanceFader() noexcept;
    float drawFrequency() noexcept;
};
