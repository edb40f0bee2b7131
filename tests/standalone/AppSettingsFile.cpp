/*
 * Makes and reads the app's settings file by way of a real processor, so the saved state is in the
 * form the plugin itself writes. Writing sets parameters on a temporary processor and stores its
 * state, as base64, beside a JACK audio setup. Reading takes the same path backwards: the state
 * goes into a fresh processor, whose parameters are then listed as text. The two directions meet
 * in the "filterState" key, so both must keep the same name and encoding.
 */
#include "AppSettingsFile.h"

#include "plugin/ParameterTable.h"
#include "plugin/PluginProcessor.h"

namespace
{
void setParameter (QuenvaleAudioProcessor& processor, const juce::Identifier& id, float value)
{
    // Hosts set parameters on a 0 to 1 scale, so the plain value first goes through the
    // parameter's own range.
    auto* parameter = processor.apvts.getParameter (id.toString());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

juce::Result writeAppSettings (const juce::File& file, const AppSettingsOptions& options)
{
    QuenvaleAudioProcessor processor;

    if (! options.defaultWidth)
        setParameter (processor, ParameterIDs::stereoWidth, 1.0f);

    if (options.numVoices > 0)
        setParameter (processor, ParameterIDs::numVoices, static_cast<float> (options.numVoices));

    if (options.dark)
        setParameter (processor, ParameterIDs::darkMode, 1.0f);

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    juce::XmlElement audioSetup ("DEVICESETUP");
    audioSetup.setAttribute ("deviceType", "JACK");
    audioSetup.setAttribute ("audioOutputDeviceName", "system");
    audioSetup.setAttribute ("audioInputDeviceName", "system");
    audioSetup.setAttribute ("audioDeviceRate", 48000.0);
    audioSetup.setAttribute ("audioDeviceBufferSize", 1024);

    juce::PropertiesFile::Options fileOptions;
    fileOptions.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile settings (file, fileOptions);
    settings.setValue ("audioSetup", &audioSetup);
    settings.setValue ("filterState", state.toBase64Encoding());

    // The folder comes first, since a fresh home has none yet for the file to be saved in.
    if (! file.getParentDirectory().createDirectory() || ! settings.save())
        return juce::Result::fail ("cannot write " + file.getFullPathName());

    return juce::Result::ok();
}

std::optional<juce::StringPairArray> readAppSettings (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    // Reading must leave the file as it is: the app may be running and own it.
    options.doNotSave = true;
    juce::PropertiesFile settings (file, options);
    juce::MemoryBlock state;

    // A missing file has to be asked about by itself, as a properties file counts one as valid and
    // merely empty.
    if (! file.existsAsFile() || ! settings.isValidFile() || ! state.fromBase64Encoding (settings.getValue ("filterState"))
        || state.getSize() == 0)
        return {};

    juce::StringPairArray values;

    for (const auto* key : { "windowX", "windowY" })
        values.set (key, settings.getValue (key, "none"));

    QuenvaleAudioProcessor processor;
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (auto* parameter : processor.getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            values.set (withID->getParameterID(), withID->getCurrentValueAsText());

    return values;
}
