/*
 * Adds one voice's chunk of samples to the engine's left and right sums. addTo picks the loop
 * compiled for the tier, which then tests once per chunk whether pans and gain hold still, so the
 * sample loop itself needs no such test.
 */
#include "VoiceMix.h"

#include "FaderPair.h"
#include "WideVectors.h"

namespace
{
// With steady true the per-sample pans and gains are never read, so their pointers may be null.
template <bool steady>
[[gnu::always_inline]] inline void addVoice (const VoiceMix::Voice& voice, float* __restrict left, float* __restrict right) noexcept
{
    const auto* __restrict faderSines = voice.faderSines;
    const auto* __restrict halfGains = voice.halfGains;
    const auto* __restrict sines0 = voice.oscillatorSines[0];
    const auto* __restrict sines1 = voice.oscillatorSines[1];
    const auto* __restrict pans0 = voice.pans[0];
    const auto* __restrict pans1 = voice.pans[1];
    const auto* __restrict gains = voice.gains;

    for (int i = 0; i < voice.numSamples; ++i)
    {
        const auto pan0 = steady ? voice.steadyPans[0] : pans0[i];
        const auto pan1 = steady ? voice.steadyPans[1] : pans1[i];
        const auto gain = steady ? voice.steadyGain : gains[i];
        const auto sample = FaderPairs::FaderPair::mix (faderSines[i] * halfGains[i], halfGains[i], sines0[i], sines1[i], pan0, pan1, gain);
        left[i] += sample.left;
        right[i] += sample.right;
    }
}

// Most chunks of a voice have no redraw and no fade, and need no per-sample pans or gains.
[[gnu::always_inline]] inline void addVoiceSteadyOrNot (const VoiceMix::Voice& voice, float* left, float* right) noexcept
{
    // Only gains is tested, so a voice with per-sample pans must bring per-sample gains too, even
    // if its gain holds.
    if (voice.gains == nullptr)
        addVoice<true> (voice, left, right);
    else
        addVoice<false> (voice, left, right);
}
} // namespace

void VoiceMix::addTo (EngineTier tier, const Voice& voice, float* left, float* right) noexcept
{
    kernelForTier<addVoiceSteadyOrNot> (tier) (voice, left, right);
}
