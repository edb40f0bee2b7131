// Helper for the standalone-on-JACK test (run by test-standalone.sh):
//   settings FILE [VOICES]  writes the app's settings file: JACK's "system" device and a state with
//                           a stereo width of 1 (and that many voices)
//   check RECORDING SECONDS checks what jack_capture recorded: about that long, both channels
//                           sounding and different, every spectral peak inside the default range
// Prints one line per finding; exits non-zero when a check fails.
#include "plugin/ParameterIDs.h"
#include "plugin/PluginProcessor.h"
#include "support/RecordingCheck.h"

#include <iostream>

namespace
{
void setParameter (QuenvaleAudioProcessor& processor, const juce::Identifier& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id.toString());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

int writeSettings (const juce::File& file, int numVoices)
{
    QuenvaleAudioProcessor processor;
    setParameter (processor, ParameterIDs::stereoWidth, 1.0f);

    if (numVoices > 0)
        setParameter (processor, ParameterIDs::numVoices, static_cast<float> (numVoices));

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

    if (command == "settings" && (argc == 3 || argc == 4))
        return writeSettings (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]),
                              argc == 4 ? juce::String (argv[3]).getIntValue() : 0);

    if (command == "check" && argc == 4)
        return checkRecording (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), juce::String (argv[3]).getDoubleValue()) ? 0 : 1;

    std::cerr << "usage: QuenvaleStandaloneCheck settings FILE [VOICES] | check RECORDING SECONDS" << std::endl;
    return 2;
}
