// Reads the plug-in state that an LV2 host saved (a state.ttl holding the wrapper's state string),
// restores it into a new processor and prints every parameter as "ID VALUE", in the parameter's
// own units. Exits non-zero when the file holds no state that the processor takes.
// Usage: QuenvaleSavedStateReader STATE_TTL
#include "plugin/PluginProcessor.h"

#include <iostream>

namespace
{
// The wrapper saves its state as one string property whose key ends in "StateString".
juce::String findStateString (const juce::String& turtle)
{
    const auto afterKey = turtle.fromFirstOccurrenceOf ("StateString>", false, false).trimStart();

    if (! afterKey.startsWithChar ('"'))
        return {};

    return afterKey.substring (1).upToFirstOccurrenceOf ("\"", false, false);
}

} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (argc != 2)
    {
        std::cerr << "usage: QuenvaleSavedStateReader STATE_TTL" << std::endl;
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::MemoryBlock state;

    if (! state.fromBase64Encoding (findStateString (file.loadFileAsString())))
    {
        std::cout << "no plug-in state in " << file.getFullPathName() << std::endl;
        return 1;
    }

    // The processor ignores a state it cannot read, which would show as defaults: refuse it here.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));

    if (xml == nullptr || ! xml->hasTagName ("PARAMETERS"))
    {
        std::cout << "the state in " << file.getFullPathName() << " is not this plug-in's" << std::endl;
        return 1;
    }

    QuenvaleAudioProcessor processor;
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            std::cout << ranged->getParameterID() << " " << ranged->convertFrom0to1 (ranged->getValue()) << std::endl;

    return 0;
}
