// Helper for the standalone-on-JACK test (run by test-standalone.sh):
//   settings FILE           writes the app's settings file: JACK's "system" device and a state with
//                           a stereo width of 1
//   check RECORDING SECONDS checks what jack_capture recorded: about that long, both channels
//                           sounding and different, every spectral peak inside the default range
// Prints one line per finding; exits non-zero when a check fails.
#include "plugin/ParameterIDs.h"
#include "plugin/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr int spectrumSize = 8192; // samples, about 6 Hz per bin at 48 kHz
constexpr float peakThresholdDb = -30.0f; // below the loudest bin: quieter bumps are window leakage
constexpr double rangeMargin = 20.0; // Hz, for the window's main lobe around a range end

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

// Magnitudes of a Hann-windowed plain DFT of one channel, bins 0 to spectrumSize / 2.
std::vector<double> getSpectrum (const float* samples)
{
    std::vector<double> magnitudes (spectrumSize / 2 + 1);

    for (size_t bin = 0; bin < magnitudes.size(); ++bin)
    {
        double re = 0.0, im = 0.0;

        for (int n = 0; n < spectrumSize; ++n)
        {
            const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * n / spectrumSize);
            const auto phase = juce::MathConstants<double>::twoPi * static_cast<double> (bin) * n / spectrumSize;
            re += window * samples[n] * std::cos (phase);
            im -= window * samples[n] * std::sin (phase);
        }

        magnitudes[bin] = std::hypot (re, im);
    }

    return magnitudes;
}

int checkRecording (const juce::File& file, double expectedSeconds)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr || reader->numChannels != 2)
    {
        std::cout << "FAIL: " << file.getFullPathName() << " is not a stereo WAV file" << std::endl;
        return 1;
    }

    juce::AudioBuffer<float> audio (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    auto failures = 0;
    const auto check = [&failures] (bool ok, const juce::String& what) {
        std::cout << (ok ? "ok:   " : "FAIL: ") << what << std::endl;
        failures += ok ? 0 : 1;
    };

    const auto seconds = audio.getNumSamples() / reader->sampleRate;
    check (std::abs (seconds - expectedSeconds) < 0.5, "length " + juce::String (seconds, 2) + " s, asked for " + juce::String (expectedSeconds));

    if (audio.getNumSamples() < 2 * spectrumSize)
        return 1;

    const auto numSamples = audio.getNumSamples();
    const auto leftRms = audio.getRMSLevel (0, 0, numSamples);
    const auto rightRms = audio.getRMSLevel (1, 0, numSamples);
    check (leftRms > 1.0e-4f && rightRms > 1.0e-4f, "both channels sound: RMS " + juce::String (leftRms) + ", " + juce::String (rightRms));

    juce::AudioBuffer<float> side (1, numSamples);
    side.copyFrom (0, 0, audio, 0, 0, numSamples);
    side.addFrom (0, 0, audio, 1, 0, numSamples, -1.0f);
    const auto sideRms = side.getRMSLevel (0, 0, numSamples);
    check (sideRms > 0.1f * juce::jmax (leftRms, rightRms), "left and right differ: RMS of their difference " + juce::String (sideRms));

    // From the middle of the recording, past the voices' fade-in.
    const auto start = numSamples / 2 - spectrumSize / 2;
    const auto binHz = reader->sampleRate / spectrumSize;

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto magnitudes = getSpectrum (audio.getReadPointer (channel, start));
        const auto loudest = *std::max_element (magnitudes.begin(), magnitudes.end());
        const auto threshold = loudest * juce::Decibels::decibelsToGain (peakThresholdDb);
        juce::StringArray peaks, outside;

        for (size_t bin = 1; bin + 1 < magnitudes.size(); ++bin)
        {
            if (magnitudes[bin] > threshold && magnitudes[bin] >= magnitudes[bin - 1] && magnitudes[bin] > magnitudes[bin + 1])
            {
                const auto hz = static_cast<double> (bin) * binHz;
                peaks.add (juce::String (juce::roundToInt (hz)));

                if (hz < 120.0 - rangeMargin || hz > 1200.0 + rangeMargin)
                    outside.add (juce::String (juce::roundToInt (hz)));
            }
        }

        check (! peaks.isEmpty() && outside.isEmpty(), "channel " + juce::String (channel) + " peaks (Hz) " + peaks.joinIntoString (" ")
                                                           + (outside.isEmpty() ? "" : ", outside 120 to 1200 Hz: " + outside.joinIntoString (" ")));
    }

    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto command = juce::String (argc > 1 ? argv[1] : "");

    if (command == "settings" && argc == 3)
        return writeSettings (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    if (command == "check" && argc == 4)
        return checkRecording (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), juce::String (argv[3]).getDoubleValue());

    std::cerr << "usage: QuenvaleStandaloneCheck settings FILE | check RECORDING SECONDS" << std::endl;
    return 2;
}
