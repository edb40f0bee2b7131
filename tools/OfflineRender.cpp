#include "OfflineRender.h"

#include "FadeEnvelope.h"
#include "WavFileWriter.h"

namespace
{
constexpr int blockSize = 4096; // frames

// False when the stream refused some of the audio.
bool renderToStream (QuenvaleAudioProcessor& processor, const RenderOptions& options, juce::OutputStream& stream)
{
    // The engine has no voices, and so draws nothing, until it is prepared: this seed decides every draw.
    if (options.seed)
        processor.faderPairs.random.setSeed (*options.seed);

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
    WavFileWriter writer (stream, options.sampleRate, options.bitDepth, numFrames);

    // Sized after construction: GCC 12 takes the sizing constructor, inlined here, for a use after free.
    juce::AudioBuffer<float> buffer;
    buffer.setSize (WavFileWriter::numChannels, blockSize);
    juce::MidiBuffer midi;
    auto written = true;

    for (juce::int64 frame = 0; frame < numFrames && written; frame += blockSize)
    {
        const auto numSamples = static_cast<int> (juce::jmin<juce::int64> (blockSize, numFrames - frame));
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);

        processor.processBlock (block, midi);
        fades.apply (block, frame);

        written = writer.write (block);
    }

    processor.releaseResources();
    return written;
}
} // namespace

juce::Result renderToFile (QuenvaleAudioProcessor& processor, const RenderOptions& options)
{
    const auto& target = options.outputFile;
    const auto cannotWrite = [&target] (const juce::String& reason) {
        return juce::Result::fail ("cannot write \"" + target.getFullPathName() + "\": " + reason);
    };

    if (target.isDirectory())
        return cannotWrite ("it is a folder");

    // Deletes the temporary file on every early return.
    const juce::TemporaryFile temporary (target);

    {
        juce::FileOutputStream stream (temporary.getFile());

        if (stream.failedToOpen())
            return cannotWrite (stream.getStatus().getErrorMessage());

        const auto written = renderToStream (processor, options, stream);
        stream.flush();

        if (! written || stream.getStatus().failed())
            return cannotWrite (stream.getStatus().getErrorMessage());
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return cannotWrite ("the finished file could not be moved into place");

    return juce::Result::ok();
}
