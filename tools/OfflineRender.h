#pragma once

#include "LevelMeter.h"
#include "RenderOptions.h"

#include <functional>

// How a render ended, and the level of the audio it wrote.
struct RenderOutcome
{
    enum class Status
    {
        written,
        interrupted,
        readerGone, // the stream's reader closed it
        failed
    };

    Status status = Status::failed;
    juce::String error; // one line saying what went wrong, when failed
    LevelMeter levels;
};

// Called after every block with the frames done so far out of all the render will process (twice
// the length when the level is measured first; 0 for an endless stream); returning false stops the
// render.
using RenderProgressCallback = std::function<bool (juce::int64 framesDone, juce::int64 totalFrames)>;

// Renders freshly constructed processors into the options' WAV file, block by block, so memory stays
// the same whatever the length. With a peak level asked for, the seeded render runs twice: once to
// measure its peak, then again, scaled, into the file. The audio goes to a temporary file beside the
// target, which replaces the target only when complete; otherwise it is removed and the target is
// untouched.
RenderOutcome renderToFile (const RenderOptions& options, const RenderProgressCallback& keepGoing);

// Renders into standard output as it goes, for a pipe. stopRequested is asked while a write waits for
// the reader, so that a stop never waits for it. No --peak: the stream has one pass.
RenderOutcome renderToStandardOutput (const RenderOptions& options,
                                      const RenderProgressCallback& keepGoing,
                                      const std::function<bool()>& stopRequested);
