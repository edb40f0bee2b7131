// quenvale-render: the drone, rendered offline into a WAV file or stream. See --help.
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
// The status a shell shows for a program that a closed pipe stopped.
constexpr int exitReaderGone = exitAfterSignal + SIGPIPE;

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

    // Past a file-size limit, or once a stream's reader has gone, a write then fails and says why,
    // instead of the signal killing us.
    std::signal (SIGXFSZ, SIG_IGN);
    std::signal (SIGPIPE, SIG_IGN);
}

bool isStopRequested()
{
    return stopSignal.load() != 0;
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

    // Audio on a terminal is noise on the screen, and can leave the terminal in a strange state.
    if (options.toStandardOutput && isatty (STDOUT_FILENO) != 0)
    {
        printError ("--output - writes audio to standard output, which is a terminal here: pipe it into a player (| aplay)");
        return exitBadArguments;
    }

    // A fresh seed by default, as in the plug-in, but printed so a render worth keeping can be repeated.
    if (! options.seed)
        options.seed = juce::Random().nextInt64();

    const auto startSeconds = nowSeconds();

    // Progress only on a terminal, so logs and pipes get just the summary.
    std::optional<RenderProgress> progress;

    if (isatty (STDERR_FILENO) != 0)
        progress.emplace (std::cerr, options.sampleRate, startSeconds);

    const auto keepGoing = [&progress] (juce::int64 framesDone, juce::int64 totalFrames) {
        if (progress)
            progress->update (framesDone, totalFrames, nowSeconds());

        return ! isStopRequested();
    };

    const auto outcome = options.toStandardOutput ? renderToStandardOutput (options, keepGoing, isStopRequested)
                                                  : renderToFile (options, keepGoing);

    if (progress)
        progress->finish();

    if (outcome.status == RenderOutcome::Status::interrupted)
    {
        printError (options.toStandardOutput ? juce::String ("interrupted")
                                             : "interrupted; \"" + options.outputFile.getFullPathName() + "\" was left as it was");
        return exitAfterSignal + stopSignal.load();
    }

    if (outcome.status == RenderOutcome::Status::readerGone)
    {
        printError ("stopped: the stream's reader has closed it");
        return exitReaderGone;
    }

    if (outcome.status == RenderOutcome::Status::failed)
    {
        printError (outcome.error);
        return exitRenderFailed;
    }

    const auto renderSeconds = nowSeconds() - startSeconds;

    // Standard output carries the stream itself.
    auto& summary = options.toStandardOutput ? std::cerr : std::cout;
    summary << (options.toStandardOutput ? juce::String ("Streamed to standard output") : "Wrote " + options.outputFile.getFullPathName())
            << ": " << options.lengthSeconds << " s, "
            << describeFormat (options) << ", seed " << *options.seed
            << ", peak " << LevelMeter::toDecibelsText (outcome.levels.getPeak())
            << ", RMS " << LevelMeter::toDecibelsText (outcome.levels.getRms())
            << ", rendered in " << juce::String (renderSeconds, 2) << " s ("
            << juce::String (options.lengthSeconds / juce::jmax (renderSeconds, 0.001), 1) << "x real time)" << std::endl;
    return 0;
}
