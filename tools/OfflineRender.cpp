#include "OfflineRender.h"

#include "FadeEnvelope.h"
#include "FileDescriptorOutputStream.h"
#include "WavFileWriter.h"
#include "plugin/PluginProcessor.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int blockSize = 4096; // frames

using BlockConsumer = std::function<bool (juce::AudioBuffer<float>& block)>;

// Plays a freshly constructed processor through the whole length and hands every finished block to
// consume, which returns false to stop early. False when stopped.
bool renderBlocks (const RenderOptions& options, const BlockConsumer& consume)
{
    QuenvaleAudioProcessor processor;

    // The engine has no voices, and so draws nothing, until it is prepared: this seed decides every draw.
    if (options.seed)
        processor.faderPairs.random.setSeed (*options.seed);

    // Checked when the options were read.
    if (options.scaleText)
    {
        [[maybe_unused]] const auto refusal = processor.loadCustomTuning (*options.scaleText, options.keyboardMappingText.value_or (""));
        jassert (refusal.isEmpty());
    }

    // Set before preparation, which applies every parameter value at once: no ramps at the start.
    for (const auto& parameterValue : options.parameterValues)
    {
        auto* parameter = processor.apvts.getParameter (parameterValue.parameterID);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (parameterValue.value));
    }

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (options.sampleRate, blockSize);
    processor.prepareToPlay (options.sampleRate, blockSize);

    const auto numFrames = options.getNumFrames();
    const FadeEnvelope fades (numFrames, options.getFadeInFrames(), options.getFadeOutFrames());

    std::vector<float> samples (static_cast<size_t> (WavFileWriter::numChannels * blockSize));
    const std::array<float*, WavFileWriter::numChannels> channels { samples.data(), samples.data() + blockSize };
    juce::MidiBuffer midi;
    auto keepGoing = true;

    for (juce::int64 frame = 0; frame < numFrames && keepGoing; frame += blockSize)
    {
        const auto numSamples = static_cast<int> (juce::jmin<juce::int64> (blockSize, numFrames - frame));
        juce::AudioBuffer<float> block (channels.data(), WavFileWriter::numChannels, numSamples);

        processor.processBlock (block, midi);
        fades.apply (block, frame);

        keepGoing = consume (block);
    }

    processor.releaseResources();
    return keepGoing;
}

// The OS's reason for a failed write. A write that the disk takes only in part reports no error, so
// when the stream has none yet, one more write makes the OS say why; the file is discarded anyway.
juce::String describeWriteFailure (juce::FileOutputStream& stream)
{
    if (stream.getStatus().wasOk())
    {
        stream.writeByte (0);
        stream.flush();
    }

    const auto reason = stream.getStatus().getErrorMessage();
    return reason.isNotEmpty() ? reason : "the disk took only part of the audio";
}

// Plays the render into the stream, measuring its peak first when asked to. Failed when the
// stream refuses a write.
RenderOutcome::Status renderInto (const RenderOptions& options,
                                  const RenderProgressCallback& keepGoing,
                                  juce::OutputStream& stream,
                                  RenderOutcome& outcome)
{
    const auto numFrames = options.getNumFrames();
    const auto totalFrames = options.endless ? 0 : (options.peakDecibels ? 2 * numFrames : numFrames);
    juce::int64 framesDone = 0;

    const auto advance = [&] (const juce::AudioBuffer<float>& block) {
        framesDone += block.getNumSamples();
        return keepGoing (framesDone, totalFrames);
    };

    auto gain = 1.0f;

    if (options.peakDecibels)
    {
        LevelMeter measured;

        if (! renderBlocks (options, [&] (juce::AudioBuffer<float>& block) { measured.add (block); return advance (block); }))
            return RenderOutcome::Status::interrupted;

        // Silence stays silence.
        if (measured.getPeak() > 0.0f)
            gain = juce::Decibels::decibelsToGain (static_cast<float> (*options.peakDecibels)) / measured.getPeak();
    }

    const auto fitsTheHeader = ! options.endless && numFrames <= WavFileWriter::getMaxFrames (options.bitDepth);
    WavFileWriter writer (stream, options.sampleRate, options.bitDepth, fitsTheHeader ? std::optional (numFrames) : std::nullopt);
    auto written = true;

    const auto finished = renderBlocks (options, [&] (juce::AudioBuffer<float>& block) {
        block.applyGain (gain);
        outcome.levels.add (block);
        written = writer.write (block);
        return written && advance (block);
    });

    if (! written)
        return RenderOutcome::Status::failed;

    if (! finished)
        return RenderOutcome::Status::interrupted;

    stream.flush();
    return RenderOutcome::Status::written;
}
} // namespace

RenderOutcome renderToFile (const RenderOptions& options, const RenderProgressCallback& keepGoing)
{
    RenderOutcome outcome;
    const auto& target = options.outputFile;
    const auto fail = [&outcome, &target] (const juce::String& reason) {
        outcome.status = RenderOutcome::Status::failed;
        outcome.error = "cannot write \"" + target.getFullPathName() + "\": " + reason;
        return outcome;
    };

    if (target.isDirectory())
        return fail ("it is a folder");

    // Both passes of a measured render must play the same drone.
    auto seeded = options;

    if (! seeded.seed)
        seeded.seed = juce::Random().nextInt64();

    // Deletes the temporary file on every early return.
    const juce::TemporaryFile temporary (target);

    {
        juce::FileOutputStream stream (temporary.getFile());

        if (stream.failedToOpen())
            return fail (stream.getStatus().getErrorMessage());

        outcome.status = renderInto (seeded, keepGoing, stream, outcome);

        // The disk can also refuse what was buffered, at the flush.
        if (outcome.status == RenderOutcome::Status::failed || stream.getStatus().failed())
            return fail (describeWriteFailure (stream));
    }

    if (outcome.status == RenderOutcome::Status::written && ! temporary.overwriteTargetFileWithTemporary())
        return fail ("the finished file could not be moved into place");

    return outcome;
}

RenderOutcome renderToStandardOutput (const RenderOptions& options,
                                      const RenderProgressCallback& keepGoing,
                                      const std::function<bool()>& stopRequested)
{
    jassert (! options.peakDecibels);

    RenderOutcome outcome;
    FileDescriptorOutputStream stream (STDOUT_FILENO, stopRequested);
    outcome.status = renderInto (options, keepGoing, stream, outcome);

    if (outcome.status == RenderOutcome::Status::failed)
    {
        if (stream.getError() == EPIPE)
            outcome.status = RenderOutcome::Status::readerGone;
        else if (stream.getError() == EINTR)
            outcome.status = RenderOutcome::Status::interrupted;
        else
            outcome.error = "cannot write to standard output: " + juce::String (std::strerror (stream.getError()));
    }

    return outcome;
}
