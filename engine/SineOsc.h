#pragma once

#include "Phasor.h"

#include <cmath>

// A sine oscillator: the phasor's ramp through a double-precision sine, rounded to float.
class SineOsc : public Phasor
{
public:
    using Phasor::Phasor;

    float process (float phaseToShape) const noexcept override;

    // Rounded to float, the output sits at exactly +-1 for a run of samples around each peak;
    // the fader's redraws at its extremes depend on that.
    static float roundedSine (float phaseToShape) noexcept
    {
        return static_cast<float> (std::sin (static_cast<double> (phaseToShape) * twoPi));
    }

    static constexpr double twoPi = 6.28318; // 2 pi cut to six figures (pitches 0.8 ppm flat, inaudible); every sample and plateau is made with it
};
