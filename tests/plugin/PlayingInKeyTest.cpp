// Played in a scale, the drone's pitches are the scale's notes: the peaks of its spectrum lie on
// them, inside the range. The expected notes are worked out here from the scales' definitions.
#include "TestHelpers.h"
#include "engine/ScaleNotes.h"
#include "plugin/ParameterIDs.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <set>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int fftOrder = 16; // 65536 samples, 0.73 Hz a bin
constexpr int fftSize = 1 << fftOrder;
constexpr float rangeLowHz = 300.0f, rangeHighHz = 1200.0f;
// At 300 Hz this is about 0.52 Hz, less than one bin, which is why peaks have to be placed between
// bins.
constexpr double toleranceCents = 3.0;
constexpr double peakFloorDb = 40.0; // below the loudest peak: the quietest pitch still counted

// Note 69 is 440 Hz; note 62, seven semitones lower, comes to about 293.66 Hz.
double equalTemperedHz (int midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}

// The distance has no sign and does not depend on the order of the arguments: 440 and 880 are 1200
// cents apart either way. Both frequencies must be above zero.
double centsBetween (double a, double b)
{
    return 1200.0 * std::abs (std::log2 (a / b));
}

// Pitch classes count semitones up from C, so { 2, 5, 7, 9, 0 } selects D, F, G, A and C in every
// octave of the MIDI range.
std::vector<double> equalTemperedNotes (std::set<int> pitchClasses)
{
    std::vector<double> notes;
    for (int midiNote = 0; midiNote < 128; ++midiNote)
        if (pitchClasses.count (midiNote % 12) != 0)
            notes.push_back (equalTemperedHz (midiNote));
    return notes;
}

// Stops below 4000 Hz, well above the played range: 55 Hz gives 72 notes, the last at 3960 Hz.
std::vector<double> multiplesOf (double fundamentalHz)
{
    std::vector<double> notes;
    for (int n = 1; n * fundamentalHz < 4000.0; ++n)
        notes.push_back (n * fundamentalHz);
    return notes;
}

// Four octaves either way cover the played range with room to spare: a root of 293.66 Hz is
// repeated from about 18.4 Hz up to about 4699 Hz, each time with all its ratios.
std::vector<double> octavesOfRatios (double rootHz, std::initializer_list<double> ratios)
{
    std::vector<double> notes;
    for (int octave = -4; octave <= 4; ++octave)
        for (const auto ratio : ratios)
            notes.push_back (rootHz * ratio * std::pow (2.0, octave));
    return notes;
}

// Frequencies of the spectrum's peaks within the floor of the loudest, Blackman-Harris windowed
// and placed between bins by a parabola through the decibels.
std::vector<double> spectrumPeaks (const std::vector<float>& samples)
{
    juce::dsp::FFT fft (fftOrder);
    // The transform works in place and needs twice its size as room. The samples go into the first
    // half, and the magnitudes are read back from the start of the same array.
    std::vector<float> data (2 * fftSize, 0.0f);

    for (int n = 0; n < fftSize; ++n)
    {
        const auto x = juce::MathConstants<double>::twoPi * n / fftSize;
        const auto window = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x);
        data[static_cast<size_t> (n)] = static_cast<float> (samples[static_cast<size_t> (n)] * window);
    }

    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    std::vector<double> db (fftSize / 2);
    // The lower limit keeps a bin of exactly zero from becoming minus infinity; it ends at -240 dB
    // instead.
    for (size_t bin = 0; bin < db.size(); ++bin)
        db[bin] = 20.0 * std::log10 (std::max (static_cast<double> (data[bin]), 1.0e-12));

    const auto loudest = *std::max_element (db.begin(), db.end());
    const auto binHz = sampleRate / fftSize;
    std::vector<double> peaks;

    // Four bins are left out at each end so that the neighbours read below stay inside the array.
    for (size_t bin = 4; bin + 4 < db.size(); ++bin)
    {
        if (db[bin] < loudest - peakFloorDb)
            continue;

        // Higher than every bin across the window's main lobe on either side.
        auto isPeak = true;
        // Strict on the lower side and not on the upper, so two equal neighbouring bins count as
        // one peak, at the lower bin, instead of two or none.
        for (size_t offset = 1; offset <= 4 && isPeak; ++offset)
            isPeak = db[bin] > db[bin - offset] && db[bin] >= db[bin + offset];

        if (! isPeak)
            continue;

        const auto below = db[bin - 1], at = db[bin], above = db[bin + 1];
        // The top of the parabola through three points, in bins from the middle one. With -3, 0
        // and -1 dB the shift is 0.25, towards the louder neighbour. The divisor cannot be zero,
        // because the middle bin is strictly above the one below it and no lower than the one
        // above.
        const auto shift = 0.5 * (below - above) / (below - 2.0 * at + above);
        peaks.push_back ((static_cast<double> (bin) + shift) * binHz);
    }

    return peaks;
}

// The mid of a seeded render with the faders all but still, so every pitch holds through the window.
std::vector<float> renderMono (int scale, int root, const char* scalaText)
{
    QuenvaleAudioProcessor processor;
    // A fixed seed makes every run draw the same pitches, so the peak counts and distances are
    // repeatable.
    processor.faderPairs.random.setSeed (777);

    const auto set = [&processor] (const juce::Identifier& id, float value) {
        auto* parameter = processor.apvts.getParameter (id.toString());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    set (ParameterIDs::numVoices, 12.0f);
    set (ParameterIDs::rate, 0.0f);
    set (ParameterIDs::freqRangeMin, rangeLowHz);
    set (ParameterIDs::freqRangeMax, rangeHighHz);
    set (ParameterIDs::scale, static_cast<float> (scale));
    set (ParameterIDs::rootNote, static_cast<float> (root));

    if (scalaText != nullptr)
    {
        // A refused tuning is reported here, where the refusal text is visible, and not only later
        // as peaks in the wrong places.
        EXPECT_EQ (processor.loadCustomTuning (scalaText, {}), juce::String());
    }

    processor.prepareToPlay (sampleRate, fftSize);
    juce::AudioBuffer<float> buffer (2, fftSize);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi); // past the fade-in
    // Overwrites the first block, so only this one is analysed.
    processor.processBlock (buffer, midi);

    std::vector<float> mono (fftSize);
    // The sum is not halved: peaks are judged relative to the loudest, so the overall level has no
    // effect.
    for (int i = 0; i < fftSize; ++i)
        mono[static_cast<size_t> (i)] = buffer.getSample (0, i) + buffer.getSample (1, i);
    return mono;
}

// With no notes to compare, the huge starting value is returned, which fails any tolerance.
double centsToNearest (double hz, const std::vector<double>& notes)
{
    auto nearest = 1.0e9;
    for (const auto note : notes)
        nearest = std::min (nearest, centsBetween (hz, note));
    return nearest;
}

// The root is implied and the last entry is the octave, so seven entries describe seven notes. The
// expected ratios in the test therefore start at 1 and leave out 2.
const char* const justMajor = "! just.scl\n"
                              "!\n"
                              "Five-limit just major\n"
                              " 7\n"
                              "!\n"
                              " 9/8\n"
                              " 5/4\n"
                              " 4/3\n"
                              " 3/2\n"
                              " 5/3\n"
                              " 15/8\n"
                              " 2/1\n";

// The root is a pitch class from 0 for C, scalaText is null for the built-in scales, and notes
// holds the expected frequencies in Hz.
struct KeyCase
{
    const char* name;
    ScaleKind scale;
    int root;
    const char* scalaText;
    std::vector<double> notes;
};

class PlayingInKeyTest : public JuceTest
{
};
} // namespace

TEST_F (PlayingInKeyTest, SpectrumPeaksLieOnTheScaleNotesInsideTheRange)
{
    const KeyCase cases[] = {
        { "minor pentatonic on D", ScaleKind::minorPentatonic, 2, nullptr, equalTemperedNotes ({ 2, 5, 7, 9, 0 }) },
        { "harmonic series of A1", ScaleKind::harmonicSeries, 9, nullptr, multiplesOf (55.0) },
        { "just major from a Scala file, on D", ScaleKind::custom, 2, justMajor,
          octavesOfRatios (equalTemperedHz (62), { 1.0, 9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 5.0 / 3, 15.0 / 8 }) },
    };

    for (const auto& c : cases)
    {
        const auto peaks = spectrumPeaks (renderMono (static_cast<int> (c.scale), c.root, c.scalaText));
        // Silence gives no peaks at all, and the checks in the loop would then pass without having
        // looked at anything.
        ASSERT_GE (peaks.size(), 4u) << c.name;

        auto worstCents = 0.0;

        for (const auto peak : peaks)
        {
            // The range is widened by the same tolerance as the notes, to about 299.48 Hz here and
            // 1202.08 Hz at the top, because a pitch on the very edge may be measured slightly
            // outside.
            EXPECT_GE (peak, rangeLowHz * std::pow (2.0, -toleranceCents / 1200)) << c.name;
            EXPECT_LE (peak, rangeHighHz * std::pow (2.0, toleranceCents / 1200)) << c.name;
            worstCents = std::max (worstCents, centsToNearest (peak, c.notes));
        }

        std::cout << c.name << ": " << peaks.size() << " peaks, the farthest " << worstCents << " cents from a note\n";
        EXPECT_LE (worstCents, toleranceCents) << c.name;
    }
}

// Without a scale the pitches lie anywhere: most peaks are off every equal-tempered note.
TEST_F (PlayingInKeyTest, FreePeaksMissTheNotes)
{
    const auto chromatic = equalTemperedNotes ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 });
    const auto peaks = spectrumPeaks (renderMono (static_cast<int> (ScaleKind::free), ScaleNotes::defaultRoot, nullptr));
    ASSERT_GE (peaks.size(), 4u);

    // Notes a semitone apart with 3 cents either side cover about 6 of every 100 cents, so few
    // freely chosen pitches should land on one by chance.
    const auto onNotes = std::count_if (peaks.begin(), peaks.end(), [&] (double peak) { return centsToNearest (peak, chromatic) <= toleranceCents; });
    std::cout << "free: " << onNotes << " of " << peaks.size() << " peaks within " << toleranceCents << " cents of a note\n";
    // Strictly less than half: of 20 peaks, 9 on notes pass and 10 fail.
    EXPECT_LT (2 * onNotes, static_cast<long> (peaks.size()));
}
