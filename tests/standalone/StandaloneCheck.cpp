// Helper for the standalone-on-JACK test (run by test-standalone.sh):
//   settings FILE           writes the app's settings file: JACK's "system" device and a state with
//                           a stereo width of 1
//   check RECORDING SECONDS checks what jack_capture recorded: about that long, both channels
//                           sounding and different, every spectral peak inside the default range
// Prints one line per finding; exits non-zero when a check fails.
#include "plugin/ParameterIDs.h"
#include "plugin/PluginProcessor.h"
#include "support/RecordingCheck.h"

#include <iostream>

namespace
{
int writeSettings (const juce::File& file)
{
    QuenvaleAudioProcessor processor;
    auto* width = processor.apvts.getParameter (ParameterIDs::stereoWidth.toString());
    width->setValueNotifyingHost (width->convertTo0to1 (1.0f));

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    juce::XmlElement audioSetup ("DEVICESETUP");
    audioSetup.setAttribute ("deviceType", "JACK");
    audioSetup.setAttribute ("audioOutputDeviceName", "system");
    audioSetup.setAttribute ("audioInputDeviceName", "system");
    audioSetup.setAttribute ("audioDeviceRate", 48000.0);
    audioSetup.setAttribute ("audioDeviceBufferSize", 1024);

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile settings (file, options);
    settings.setValue ("audioSetup", &audioSetup);
    settings.setValue ("filterState", state.toBase64Encoding());

    if (! file.getParentDirectory().createDirectory() || ! settings.save())
    {
        std::cout << "cannot write " << file.getFullPathName() << std::endl;
        return 1;
    }

    return 0;
}

} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto command = juce::String (argc > 1 ? argv[1] : "");

    if (command == "settings" && argc == 3)
        return writeSettings (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    if (command == "check" && argc == 4)
        return checkRecording (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), juce::String (argv[3]).getDoubleValue()) ? 0 : 1;

    std::cerr << "usage: QuenvaleStandaloneCheck settings FILE | check RECORDING SECONDS" << std::endl;
    return 2;
}
