// Helper for the scripts that test the standalone app or check a recording:
//   settings FILE [dark] [default] [VOICES]
//                           writes the app's settings file: JACK's "system" device and a state with
//                           a stereo width of 1 (and the dark theme, or the default width, and that
//                           many voices)
//   check RECORDING SECONDS checks what jack_capture recorded: about that long, both channels
//                           sounding and different, every spectral peak inside the default range
//   show FILE               prints what the app's settings file holds, one "name value" a line: the
//                           window position and every parameter of the saved state; fails if the
//                           file cannot be read or holds no state
//   layout                  prints, as shell assignments, the colours and places the scripts look
//                           for in the window: the themes' backgrounds, the editor's size, the
//                           theme toggle's centre and the status banners' colours, heights and
//                           button
//   parameters              prints every parameter's ID, one a line, in the processor's order
// Prints one line per finding; exits non-zero when a check fails.
#include "plugin/ParameterTable.h"
#include "plugin/PluginProcessor.h"
#include "standalone/StatusBanner.h"
#include "ui/PluginEditor.h"
#include "support/RecordingCheck.h"

#include <iostream>

namespace
{
void setParameter (QuenvaleAudioProcessor& processor, const juce::Identifier& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id.toString());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

int writeSettings (const juce::File& file, bool dark, bool defaultWidth, int numVoices)
{
    QuenvaleAudioProcessor processor;

    if (! defaultWidth)
        setParameter (processor, ParameterIDs::stereoWidth, 1.0f);

    if (numVoices > 0)
        setParameter (processor, ParameterIDs::numVoices, static_cast<float> (numVoices));

    if (dark)
        processor.apvts.getParameter (ParameterIDs::darkMode.toString())->setValueNotifyingHost (1.0f);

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

int showSettings (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    juce::PropertiesFile settings (file, options);

    if (! file.existsAsFile() || ! settings.isValidFile())
    {
        std::cout << "cannot read " << file.getFullPathName() << std::endl;
        return 1;
    }

    for (const auto* key : { "windowX", "windowY" })
        std::cout << key << " " << settings.getValue (key, "none") << std::endl;

    juce::MemoryBlock state;

    if (! state.fromBase64Encoding (settings.getValue ("filterState")) || state.getSize() == 0)
    {
        std::cout << "no saved state" << std::endl;
        return 1;
    }

    QuenvaleAudioProcessor processor;
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (auto* parameter : processor.getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            std::cout << withID->getParameterID() << " " << withID->getCurrentValueAsText() << std::endl;

    return 0;
}
int printLayout()
{
    const auto hex = [] (juce::Colour colour) { return "#" + colour.toDisplayString (false); };
    const auto print = [] (const char* name, const juce::String& value) { std::cout << name << "=" << value << std::endl; };

    QuenvaleAudioProcessor processor;
    QuenvaleAudioProcessorEditor editor (processor);
    print ("lightBackground", hex (editor.customLookAndFeel.lightBackgroundColour));
    print ("darkBackground", hex (editor.customLookAndFeel.darkBackgroundColour));
    print ("editorWidth", juce::String (editor.getWidth()));
    print ("editorHeight", juce::String (editor.getHeight()));
    print ("themeToggleX", juce::String (editor.darkModeButton.getBounds().getCentreX()));
    print ("themeToggleY", juce::String (editor.darkModeButton.getBounds().getCentreY()));

    StatusBanner deviceBanner ("Settings...", {});
    StatusBanner noticeBanner ("OK", {}, 2);
    noticeBanner.setSize (editor.getWidth(), noticeBanner.getBannerHeight());
    print ("bannerColour", hex (StatusBanner::getFillColour()));
    print ("bannerLineColour", hex (StatusBanner::getLineColour()));
    print ("deviceBannerHeight", juce::String (deviceBanner.getBannerHeight()));
    print ("noticeBannerHeight", juce::String (noticeBanner.getBannerHeight()));
    // The notice's button, from the banner's right edge and top.
    print ("noticeButtonFromRight", juce::String (noticeBanner.getWidth() - noticeBanner.getButtonBounds().getCentreX()));
    print ("noticeButtonY", juce::String (noticeBanner.getButtonBounds().getCentreY()));
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto command = juce::String (argc > 1 ? argv[1] : "");

    if (command == "settings" && argc >= 3 && argc <= 6)
    {
        auto dark = false;
        auto defaultWidth = false;
        auto numVoices = 0;

        for (int i = 3; i < argc; ++i)
        {
            const auto option = juce::String (argv[i]);
            dark = dark || option == "dark";
            defaultWidth = defaultWidth || option == "default";
            numVoices = option.containsOnly ("0123456789") ? option.getIntValue() : numVoices;
        }

        return writeSettings (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), dark, defaultWidth, numVoices);
    }

    if (command == "show" && argc == 3)
        return showSettings (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    if (command == "parameters" && argc == 2)
    {
        for (const auto& definition : Parameters::all)
            std::cout << definition.id.toString() << std::endl;

        return 0;
    }

    if (command == "check" && argc == 4)
        return checkRecording (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), juce::String (argv[3]).getDoubleValue()) ? 0 : 1;

    if (command == "layout" && argc == 2)
        return printLayout();

    std::cerr << "usage: QuenvaleStandaloneCheck settings FILE [dark] [default] [VOICES] | show FILE | parameters | check RECORDING SECONDS | layout"
              << std::endl;
    return 2;
}
