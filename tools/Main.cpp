// quenvale-render: the drone, rendered offline into a WAV file. See --help.
#include "OfflineRender.h"
#include "RenderOptions.h"
#include "RenderProgress.h"
#include "plugin/PluginProcessor.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace
{
constexpr int exitBadArguments = 2;
constexpr int exitRenderFailed = 1;
constexpr int exitAfterSignal = 128; // plus the signal's number, as shells report it

// Set by the signal handler and read between blocks, so Ctrl-C stops the render cleanly instead of
// killing it mid-write.
std::atomic<int> stopSignal { 0 };
static_assert (std::atomic<int>::is_always_lock_free, "read and written from a signal handler");

void requestStop (int signalNumber)
{
    stopSignal.store (signalNumber);
}

void installSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);

    // Past a file-size limit a write then fails and says why, instead of the signal killing us.
    std::signal (SIGXFSZ, SIG_IGN);
}

double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

void printError (const juce::String& message)
{
    std::cerr << "quenvale-render: " << message << std::endl;
}

juce::String describeFormat (const RenderOptions& options)
{
    return juce::String (options.sampleRate) + " Hz, " + juce::String (options.bitDepth) + (options.bitDepth == 32 ? "-bit float" : "-bit");
}
} // namespace

int main (int argc, char* argv[])
{
    installSignalHandlers();

    // The parameter tree needs the message manager; no window or display is involved.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    QuenvaleAudioProcessor processor;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    RenderOptions options;

    if (const auto parsed = RenderOptions::parse (arguments, processor, options); parsed.failed())
    {
        printError (parsed.getErrorMessage() + " (see --help)");
        return exitBadArguments;
    }

    if (options.showHelp)
    {
        std::cout << RenderOptions::getHelpText (processor);
        return 0;
    }

    // A fresh seed by default, as in the plug-in, but printed so a render worth keeping can be repeated.
    if (! options.seed)
        options.seed = juce::Random().nextInt64();

    const auto startSeconds = nowSeconds();

    // Progress only on a terminal, so logs and pipes get just the summary.
    std::optional<RenderProgress> progress;

    if (isatty (STDERR_FILENO) != 0)
        progress.emplace (std::cerr, options.sampleRate, startSeconds);

    const auto outcome = renderToFile (options, [&progress] (juce::int64 framesDone, juce::int64 totalFrames) {
        if (progress)
            progress->update (framesDone, totalFrames, nowSeconds());

        return stopSignal.load() == 0;
    });

    if (progress)
        progress->finish();

    if (outcome.status == RenderOutcome::Status::interrupted)
    {
        printError ("interrupted; \"" + options.outputFile.getFullPathName() + "\" was left as it was");
        return exitAfterSignal + stopSignal.load();
    }

    if (outcome.status == RenderOutcome::Status::failed)
    {
        printError (outcome.error);
        return exitRenderFailed;
    }

    const auto renderSeconds = nowSeconds() - startSeconds;

    std::cout << "Wrote " << options.outputFile.getFullPathName() << ": " << options.lengthSeconds << " s, "
              << describeFormat (options) << ", seed " << *options.seed
              << ", peak " << LevelMeter::toDecibelsText (outcome.levels.getPeak())
              << ", RMS " << LevelMeter::toDecibelsText (outcome.levels.getRms())
              << ", rendered in " << juce::String (renderSeconds, 2) << " s ("
              << juce::String (options.lengthSeconds / juce::jmax (renderSeconds, 0.001), 1) << "x real time)" << std::endl;
    return 0;
}
