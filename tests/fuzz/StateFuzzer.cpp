// Feeds arbitrary bytes to setStateInformation, as a host restoring a damaged session would:
// nothing may crash or trip a sanitizer, every parameter must stay inside its range and a tuning
// kept must be one that reads.
#include "engine/CustomTuning.h"
#include "plugin/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// The processor needs JUCE running, so it is created second and destroyed first.
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
std::unique_ptr<QuenvaleAudioProcessor> processor;

void shutDown()
{
    processor.reset();
    juceInitialiser.reset();
}

void abortUnlessEveryParameterIsInRange()
{
    for (auto* parameter : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto& range = ranged->getNormalisableRange();
        // This is the value in the parameter's own units, not 0 to 1, so it can be compared with
        // the ends of its range.
        const auto value = processor->apvts.getRawParameterValue (ranged->getParameterID())->load();

        // A NaN compares false with both ends, so only the isfinite test catches it.
        if (! std::isfinite (value) || value < range.start || value > range.end)
        {
            std::fprintf (stderr, "parameter %s out of range: %f\n", ranged->getParameterID().toRawUTF8(), static_cast<double> (value));
            // The abort is what makes the fuzzer count this input as a crash and save it.
            std::abort();
        }
    }
}

void abortUnlessTheTuningReads()
{
    if (! processor->hasCustomTuning())
        return;

    // The kept texts are read again from scratch, so this check does not rely on the processor's
    // own verdict when it restored them.
    const auto reading = CustomTuning::read (processor->getCustomTuningScaleText().toStdString(),
                                             processor->getCustomTuningMappingText().toStdString());

    if (! reading.refusal.empty())
    {
        std::fprintf (stderr, "kept a tuning that does not read: %s\n", reading.refusal.c_str());
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    processor = std::make_unique<QuenvaleAudioProcessor>();
    // Exit handlers run in reverse order of registration, so this one runs before the destructors
    // of statics built before main.
    std::atexit (shutDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One processor serves every input, so each restore starts from the state the previous input
    // left.
    processor->setStateInformation (data, static_cast<int> (size));
    abortUnlessEveryParameterIsInRange();
    abortUnlessTheTuningReads();
    return 0;
}
