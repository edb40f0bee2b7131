// Renders a second of the drone through the engine alone and fails unless it sounds.
#include "engine/FaderPairs.h"

#include <cmath>
#include <cstdio>
#include <vector>

int main()
{
    FaderPairs engine;
    engine.prepare (3, 48000.0f, 50);

    std::vector<float> left (48000), right (48000);
    engine.render (left.data(), right.data(), static_cast<int> (left.size()));

    double sumOfSquares = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
        sumOfSquares += static_cast<double> (left[i]) * left[i] + static_cast<double> (right[i]) * right[i];

    const auto rms = std::sqrt (sumOfSquares / static_cast<double> (2 * left.size()));
    std::printf ("RMS of a second of 3 voices: %g\n", rms);
    return std::isfinite (rms) && rms > 1.0e-4 ? 0 : 1;
}
