#pragma once

#include "Phasor.h"

// A sine oscillator: the phasor's ramp through a double-precision sine, rounded to float.
class SineOsc : public Phasor
{
public:
    using Phasor::Phasor;

    float process (float phaseToShape) const noexcept override;
};
