/*
 * Passes a phase to the shared rounded sine, keeping no state.
 */
#include "SineOsc.h"

float SineOsc::process (float phaseToShape) const noexcept
{
    return roundedSine (phaseToShape);
}
