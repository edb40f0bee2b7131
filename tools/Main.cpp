// quenvale-render: the drone, rendered offline into a WAV file. See --help.
#include "OfflineRender.h"
#include "RenderOptions.h"

#include <iostream>

namespace
{
constexpr int exitBadArguments = 2;
constexpr int exitRenderFailed = 1;

void printError (const juce::String& message)
{
    std::cerr << "quenvale-render: " << message << std::endl;
}
} // namespace

int main (int argc, char* argv[])
{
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

    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    if (const auto rendered = renderToFile (processor, options); rendered.failed())
    {
        printError (rendered.getErrorMessage());
        return exitRenderFailed;
    }

    const auto renderSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    std::cout << "Wrote " << options.outputFile.getFullPathName() << ": " << options.lengthSeconds << " s, "
              << options.sampleRate << " Hz, " << options.bitDepth << (options.bitDepth == 32 ? "-bit float" : "-bit")
              << ", seed " << *options.seed << ", rendered in " << juce::String (renderSeconds, 2) << " s ("
              << juce::String (options.lengthSeconds / juce::jmax (renderSeconds, 0.001), 1) << "x real time)" << std::endl;
    return 0;
}
