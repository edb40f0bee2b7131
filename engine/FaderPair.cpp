/*
 * Runs one voice sample by sample, with its starts, stops and random redraws. Each sample first
 * settles a waiting restart, then steps the fader, which may redraw an oscillator, then both
 * oscillators, and last the fade that scales their mix. The half gain, ranges and random source
 * belong to the owner, which sets the half gain before it asks for the sample. Voices share that
 * one source, so an added, dropped or reordered draw changes what every later draw gives.
 */
#include "FaderPair.h"

FaderPairs::FaderPair::FaderPair (FaderPairs& ownerEngine)
    : owner (&ownerEngine)
{
}

void FaderPairs::FaderPair::prepare (float newSampleRate, bool startSwitchedOff)
{
    switchedOff = startSwitchedOff;

    // The reset comes first because it sets the ramp length that setTargetValue then uses. A voice
    // that starts switched off has its target at its current value, so it doesn't ramp.
    fadeGain.reset (newSampleRate, owner->fadeTime);
    fadeGain.setCurrentAndTargetValue (0.0f);
    fadeGain.setTargetValue (startSwitchedOff ? 0.0f : 1.0f);

    fader.setSampleRate (newSampleRate);
    speedFactor = owner->random.nextFloat();
    updateFaderFrequency();

    // The pans are drawn once the oscillators exist, so a new voice has its place in the stereo
    // field from its first sample instead of waiting for its fader's first extreme.
    addOscillators (newSampleRate);
    redrawPan (0);
    redrawPan (1);

    prepared = true;
}

void FaderPairs::FaderPair::setSampleRate (float newSampleRate) noexcept
{
    // A reset also jumps to the target, so a fade under way ends at once when the sample rate
    // changes.
    fadeGain.reset (newSampleRate, owner->fadeTime);
    fader.setSampleRate (newSampleRate);

    for (auto& oscillator : oscillators)
        oscillator.setSampleRate (newSampleRate);
}

StereoSample FaderPairs::FaderPair::getNextStereoSample() noexcept
{
    if (oscillators.empty())
        return lastOutput;

    // The linear ramp ends exactly on its target, so a finished fade-out does equal 0. turnOn then
    // takes its full path and can't set restartPending again.
    if (fadeGain.getCurrentValue() == 0.0f && restartPending)
    {
        restartPending = false;
        turnOn();
    }

    const auto faderValue = advanceFader();

    const auto half = owner->halfVoiceGain.getCurrentValue();
    // With half at 0.25 and the fader at +1 the offset is 0.25, so mix gives oscillator 0 a gain
    // of 0.5 and oscillator 1 a gain of 0.
    crossfadeOffset = faderValue * half;

    const auto osc0 = oscillators[0].getNextSample();
    const auto osc1 = oscillators[1].getNextSample();
    lastOutput = mix (crossfadeOffset, half, osc0, osc1, pans[0], pans[1], fadeGain.getNextValue());
    return lastOutput;
}

void FaderPairs::FaderPair::turnOn() noexcept
{
    // A voice still fading out finishes its fade first, so its fade is never reversed half-way.
    if (fadeGain.getCurrentValue() != 0.0f)
    {
        // A voice still fading in is on already and needs no restart.
        if (switchedOff)
            restartPending = true;

        return;
    }

    // The fade is at 0 here, so the jump to new frequencies is not heard. The pans stay as they
    // were.
    randomise();
    fadeGain.setTargetValue (1.0f);
    switchedOff = false;
}

void FaderPairs::FaderPair::turnOff() noexcept
{
    if (! switchedOff)
    {
        fadeGain.setTargetValue (0.0f);
        switchedOff = true;
    }

    // Done even for a voice already switched off: a restart asked for during its fade-out would
    // otherwise bring it back once silent.
    restartPending = false;
}

void FaderPairs::FaderPair::updateFaderFrequency() noexcept
{
    fader.setFrequency (faderFrequencyFor (speedFactor));
}

void FaderPairs::FaderPair::randomise() noexcept
{
    for (auto& oscillator : oscillators)
        oscillator.setFrequency (drawFrequency());

    speedFactor = owner->random.nextFloat();
    updateFaderFrequency();
}

float FaderPairs::FaderPair::faderFrequencyFor (float factor) const noexcept
{
    // From 0.01 to 5 Hz, a rate of 0.5 and a factor of 0.5 give (2.5 - 0.01) * 0.5 + 0.01 = 1.255
    // Hz.
    return (owner->maxFaderFrequency * owner->faderRate - owner->minFaderFrequency)
               * juce::jlimit (0.0f, 1.0f, factor)
           + owner->minFaderFrequency;
}

void FaderPairs::FaderPair::redrawFrequency (int oscillatorIndex) noexcept
{
    if (oscillatorIndex < 0 || oscillatorIndex >= static_cast<int> (oscillators.size()))
        return;

    oscillators[static_cast<size_t> (oscillatorIndex)].setFrequency (drawFrequency());
}

void FaderPairs::FaderPair::redrawPan (int oscillatorIndex) noexcept
{
    if (oscillatorIndex < 0 || oscillatorIndex >= static_cast<int> (oscillators.size()))
        return;

    const auto r = owner->random.nextFloat();
    // A width of 0.5 keeps pans within 0.25 to 0.75; a width of 0 gives the centre, yet still uses
    // up a draw.
    pans[static_cast<size_t> (oscillatorIndex)] = (r - 0.5f) * owner->panWidth + 0.5f;
}

void FaderPairs::FaderPair::addOscillators (float newSampleRate)
{
    if (oscillators.size() == 2)
        return;

    oscillators.reserve (2);
    oscillators.emplace_back (newSampleRate, drawFrequency());
    oscillators.emplace_back (newSampleRate, drawFrequency());
}

float FaderPairs::FaderPair::processFader() noexcept
{
    return advanceFader() * owner->halfVoiceGain.getCurrentValue();
}

float FaderPairs::FaderPair::advanceFader() noexcept
{
    const auto value = fader.getNextSample();
    // Tested on every sample, so a slow fader that stays at an extreme for several samples redraws
    // on each of them.
    redrawAtExtreme (value >= 1.0f ? 1 : (value <= -1.0f ? -1 : 0));
    return value;
}

void FaderPairs::FaderPair::redrawAtExtreme (int extreme) noexcept
{
    if (extreme == 0)
        return;

    // The oscillator that is silent at this extreme is the one that gets a new pitch and place.
    const auto silentOscillator = extreme > 0 ? 1 : 0;
    redrawFrequency (silentOscillator);
    redrawPan (silentOscillator);
}

float FaderPairs::FaderPair::drawFrequency() noexcept
{
    const auto r = owner->random.nextFloat();
    const auto drawn = r * (owner->maxFrequency - owner->minFrequency) + owner->minFrequency;
    // The draw comes before the table is looked at, so a table changes the pitch but not the
    // number of draws.
    return owner->noteTable == nullptr ? drawn : owner->noteTable->nearest (drawn, owner->minFrequency, owner->maxFrequency);
}
