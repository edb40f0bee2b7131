#include "SineOsc.h"

#include <cmath>

float SineOsc::process (float phaseToShape) const noexcept
{
    // Rounded to float, the output sits at exactly +-1 for a run of samples around each peak;
    // the fader's redraws at its extremes depend on that.
    return static_cast<float> (std::sin (static_cast<double> (phaseToShape) * 6.28318));
}
