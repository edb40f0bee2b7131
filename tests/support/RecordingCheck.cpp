/*
 * Loads a whole WAV recording into memory and measures its length, the level of each channel, the
 * level of their difference and, from one block in the middle, the spectral peaks of each channel.
 * The findings go through a single CheckReport, so a failed measurement is printed and the later
 * ones still run. Only a file that gives no stereo reader, or one too short for the spectrum, ends
 * the check early.
 */
#include "RecordingCheck.h"

#include "CheckReport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
constexpr int spectrumSize = 8192; // samples, about 6 Hz per bin at 48 kHz
constexpr float peakThresholdDb = -30.0f; // below the loudest bin: quieter bumps are window leakage
constexpr double rangeMargin = 20.0; // Hz, for the window's main lobe around a range end

// Magnitudes of a Hann-windowed plain DFT of one channel, bins 0 to spectrumSize / 2.
std::vector<double> getSpectrum (const float* samples)
{
    // The spectrum of a real signal is mirrored above half the sample rate, so 4097 bins tell
    // everything.
    std::vector<double> magnitudes (spectrumSize / 2 + 1);

    for (size_t bin = 0; bin < magnitudes.size(); ++bin)
    {
        double re = 0.0, im = 0.0;

        for (int n = 0; n < spectrumSize; ++n)
        {
            // The window is 0 at n = 0 and 1 at n = 4096, which keeps a tone that doesn't fit the
            // block in whole periods from spreading far.
            const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * n / spectrumSize);
            const auto phase = juce::MathConstants<double>::twoPi * static_cast<double> (bin) * n / spectrumSize;
            re += window * samples[n] * std::cos (phase);
            im -= window * samples[n] * std::sin (phase);
        }

        // Left unscaled: the caller compares bins only with others of the same spectrum.
        magnitudes[bin] = std::hypot (re, im);
    }

    return magnitudes;
}

} // namespace

bool checkRecording (const juce::File& file, double expectedSeconds)
{
    // The reader takes over the released stream; true has the stream deleted if no reader comes of
    // it.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));

    CheckReport report;

    if (! report.check (reader != nullptr && reader->numChannels == 2, file.getFullPathName() + " is a stereo WAV file"))
        return false;

    juce::AudioBuffer<float> audio (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    const auto seconds = audio.getNumSamples() / reader->sampleRate;
    report.check (std::abs (seconds - expectedSeconds) < 0.5, "length " + juce::String (seconds, 2) + " s, asked for " + juce::String (expectedSeconds));

    // With 16384 samples or more the block starts at 4096 or later and ends inside the recording.
    if (audio.getNumSamples() < 2 * spectrumSize)
        return false;

    const auto numSamples = audio.getNumSamples();
    const auto leftRms = audio.getRMSLevel (0, 0, numSamples);
    const auto rightRms = audio.getRMSLevel (1, 0, numSamples);
    report.check (leftRms > 1.0e-4f && rightRms > 1.0e-4f, "both channels sound: RMS " + juce::String (leftRms) + ", " + juce::String (rightRms));

    juce::AudioBuffer<float> side (1, numSamples);
    side.copyFrom (0, 0, audio, 0, 0, numSamples);
    // Adding the right channel at gain -1 leaves left minus right, which is silence for a mono
    // recording.
    side.addFrom (0, 0, audio, 1, 0, numSamples, -1.0f);
    const auto sideRms = side.getRMSLevel (0, 0, numSamples);
    // Measured against the louder channel, so the recording's volume doesn't matter: an RMS of 0.2
    // asks for a difference above 0.02.
    report.check (sideRms > 0.1f * juce::jmax (leftRms, rightRms), "left and right differ: RMS of their difference " + juce::String (sideRms));

    // From the middle of the recording, past the voices' fade-in.
    const auto start = numSamples / 2 - spectrumSize / 2;
    const auto binHz = reader->sampleRate / spectrumSize;

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto magnitudes = getSpectrum (audio.getReadPointer (channel, start));
        const auto loudest = *std::max_element (magnitudes.begin(), magnitudes.end());
        const auto threshold = loudest * juce::Decibels::decibelsToGain (peakThresholdDb);
        juce::StringArray peaks, outside;

        // The first and last bins are left out because a peak is compared with both its
        // neighbours.
        for (size_t bin = 1; bin + 1 < magnitudes.size(); ++bin)
        {
            // With >= on one side and > on the other, two equal bins at the top count as one peak,
            // the upper.
            if (magnitudes[bin] > threshold && magnitudes[bin] >= magnitudes[bin - 1] && magnitudes[bin] > magnitudes[bin + 1])
            {
                const auto hz = static_cast<double> (bin) * binHz;
                peaks.add (juce::String (juce::roundToInt (hz)));

                // At 48 kHz bin 17 (99.6 Hz) is outside and bin 18 (105.5 Hz) inside.
                if (hz < 120.0 - rangeMargin || hz > 1200.0 + rangeMargin)
                    outside.add (juce::String (juce::roundToInt (hz)));
            }
        }

        report.check (! peaks.isEmpty() && outside.isEmpty(), "channel " + juce::String (channel) + " peaks (Hz) " + peaks.joinIntoString (" ")
                                                                  + (outside.isEmpty() ? "" : ", outside 120 to 1200 Hz: " + outside.joinIntoString (" ")));
    }

    return report.passed();
}
