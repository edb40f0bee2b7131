#pragma once

// One sample of the stereo drone, as the engine and each voice return it.
struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};
