#pragma once

// Where SineOsc::roundedSine is exactly +1 or -1: one run of float phases around each peak, found
// once by stepping outwards from the peaks. Silent voices find their fader's extremes, which draw
// random numbers, from the phase alone, without taking the sine.
class SinePlateaus
{
public:
    // +1 or -1 where the rounded sine of this phase is at that extreme, else 0.
    static int extremeAt (float phase) noexcept
    {
        const auto& plateaus = get();

        if (phase >= plateaus.topStart && phase <= plateaus.topEnd)
            return 1;

        if (phase >= plateaus.bottomStart && phase <= plateaus.bottomEnd)
            return -1;

        return 0;
    }

    // extremeAt for count phases (a multiple of PhaseLanes::width); true if any is at an extreme.
    static bool findExtremes (const float* phases, signed char* extremes, int count) noexcept;

    static const SinePlateaus& get() noexcept;

    using FindExtremesFunction = bool (*) (const float*, signed char*, int, const SinePlateaus&) noexcept;

    float topStart = 0.0f, topEnd = 0.0f, bottomStart = 0.0f, bottomEnd = 0.0f;
    FindExtremesFunction findExtremesFunction = nullptr; // the version for this CPU
};
