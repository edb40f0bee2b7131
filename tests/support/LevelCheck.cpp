/*
 * Judges a stereo WAV recording for dropouts in two ways. checkLevels loads all of it, finds where
 * the sound begins, and from there holds each channel's quietest window against a gap threshold,
 * then its peak against full scale. checkGaps reads piece by piece and feeds three GapLogs, one
 * for quiet windows in either channel and one per channel for exact zeros; they carry open runs
 * across piece borders. Both report through a CheckReport and return early when the file itself is
 * unsuitable.
 */
#include "LevelCheck.h"

#include "CheckReport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <limits>
#include <optional>

namespace
{
// Windows do not overlap, so silence is sure to fill one only from 959 samples on at 48 kHz: two
// windows of 480, less one.
constexpr double windowSeconds = 0.01; // a lost period of the servers' 1024 samples at 48 kHz holds one whole
constexpr float gapLevelDb = -70.0f; // dBFS; the drone's quietest windows are some 20 dB above it
constexpr float fullScale = 1.0f;
constexpr double recorderStartSeconds = 0.1; // most a recorder's first buffers may miss of the sound
constexpr float silenceLevelDb = -90.0f; // dBFS; far below the drone, above nothing a dropout leaves
constexpr int shortestPeriod = 32; // samples; PipeWire's shortest quantum
constexpr double settleSeconds = 1.0; // what a long recording's checks leave to the start
constexpr int gapsPrinted = 100;

// Runs of silence in a recording read in pieces: each run is printed once, when it ends.
class GapLog
{
public:
    GapLog (juce::String whatIsSilentToUse, double sampleRateToUse, juce::int64 shortestToUse)
        : whatIsSilent (std::move (whatIsSilentToUse)), sampleRate (sampleRateToUse), shortest (shortestToUse) {}

    // Calls must come in rising order without holes, since a run is taken to last until the next
    // position that is not silent. For windows, the position is the window's first sample, so
    // lengths come out in whole windows.
    void add (juce::int64 position, bool silent)
    {
        if (silent && ! start)
            start = position;

        if (! silent)
            end (position);
    }

    // Closes the run before position, which is itself outside it; without an open run nothing
    // happens. Silence from 48000 to 49024 at 48 kHz is 1024 samples, printed as 21.3 ms at 1.000
    // s.
    void end (juce::int64 position)
    {
        if (start && position - *start >= shortest)
            longest = std::max (longest, position - *start);

        // The increment comes last in the condition, so only runs that are long enough count, and
        // counting goes on after printing stops at gapsPrinted.
        if (start && position - *start >= shortest && ++count <= gapsPrinted)
            std::cout << "gap:  " << whatIsSilent << " at " << juce::String (static_cast<double> (*start) / sampleRate, 3) << " s for "
                      << juce::String (1000.0 * static_cast<double> (position - *start) / sampleRate, 1) << " ms" << std::endl;

        start.reset();
    }

    int getCount() const { return count; }
    double getLongestMs() const { return 1000.0 * static_cast<double> (longest) / sampleRate; }

private:
    juce::String whatIsSilent;
    double sampleRate;
    juce::int64 shortest;
    std::optional<juce::int64> start;
    int count = 0;
    juce::int64 longest = 0;
};

// The first sample where either channel is not digital silence.
int findFirstSound (const juce::AudioBuffer<float>& audio)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (audio.getSample (0, i) != 0.0f || audio.getSample (1, i) != 0.0f)
            return i;

    // For pure silence this is the length, which checkLevels rejects as too late a start, having
    // made sure of a second or more.
    return audio.getNumSamples();
}

} // namespace

bool checkLevels (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    CheckReport report;

    if (! report.check (reader != nullptr && reader->numChannels == 2 && static_cast<double> (reader->lengthInSamples) >= reader->sampleRate,
                        file.getFullPathName() + " is a stereo WAV file of a second or more"))
        return false;

    juce::AudioBuffer<float> audio (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    const auto windowSize = juce::roundToInt (windowSeconds * reader->sampleRate);
    const auto toDb = [] (float level) { return juce::String (juce::Decibels::gainToDecibels (level), 1) + " dBFS"; };

    // A recorder's stream may run a buffer or two before the sound reaches it: silence a person
    // would not hear as a gap, only as the recording's start.
    const auto firstSound = findFirstSound (audio);
    if (! report.check (firstSound < recorderStartSeconds * reader->sampleRate,
                        "sound from " + juce::String (1000.0 * firstSound / reader->sampleRate, 1) + " ms into the recording on"))
        return false;

    for (int channel = 0; channel < 2; ++channel)
    {
        auto quietest = std::numeric_limits<float>::max();
        auto quietestAt = firstSound;

        // Starts at the first sound so that the recorder's lead-in is not taken for a gap. A last
        // stretch shorter than a window is left out.
        for (int start = firstSound; start + windowSize <= audio.getNumSamples(); start += windowSize)
        {
            const auto rms = audio.getRMSLevel (channel, start, windowSize);

            if (rms < quietest)
            {
                quietest = rms;
                quietestAt = start;
            }
        }

        report.check (quietest > juce::Decibels::decibelsToGain (gapLevelDb),
                      "channel " + juce::String (channel) + " has no gap: its quietest " + juce::String (juce::roundToInt (windowSeconds * 1000)) + " ms at "
                          + juce::String (quietestAt / reader->sampleRate, 2) + " s read " + toDb (quietest) + ", a gap below " + juce::String (gapLevelDb, 1) + " dBFS");

        const auto peak = audio.getMagnitude (channel, 0, audio.getNumSamples());
        report.check (peak < fullScale, "channel " + juce::String (channel) + " is not clipped: peak " + toDb (peak));
    }

    return report.passed();
}

bool checkGaps (const juce::File& file, double seconds, std::optional<double> longestAllowedMs)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    CheckReport report;
    const auto lengthSeconds = reader != nullptr ? static_cast<double> (reader->lengthInSamples) / reader->sampleRate : 0.0;

    // Only too short a recording fails here: with 60 s expected, anything above 59 s passes.
    if (! report.check (reader != nullptr && reader->numChannels == 2 && lengthSeconds > seconds - 1.0,
                        file.getFullPathName() + " is a stereo WAV file of about " + juce::String (seconds, 0) + " s: " + juce::String (lengthSeconds, 1) + " s"))
        return false;

    const auto windowSize = juce::roundToInt (windowSeconds * reader->sampleRate);
    // A whole number of windows, so that they join up across pieces; at 48 kHz, 100 windows of 480
    // samples make one second.
    const auto pieceSize = 100 * windowSize;
    const auto silence = juce::Decibels::decibelsToGain (silenceLevelDb);
    const auto from = static_cast<juce::int64> (settleSeconds * reader->sampleRate);
    juce::AudioBuffer<float> piece (2, pieceSize);
    GapLog quiet ("windows below " + juce::String (silenceLevelDb, 0) + " dBFS", reader->sampleRate, windowSize);
    std::array<GapLog, 2> zeros { GapLog ("exact zeros in channel 0", reader->sampleRate, shortestPeriod),
                                  GapLog ("exact zeros in channel 1", reader->sampleRate, shortestPeriod) };
    auto position = from;

    for (; position + windowSize <= reader->lengthInSamples; position += pieceSize)
    {
        // Rounds down to whole windows: with 1000 samples left at 48 kHz, 960 are read and the
        // last 40 stay unchecked. The loop's condition keeps this at one window or more.
        const auto length = static_cast<int> (std::min<juce::int64> (pieceSize, reader->lengthInSamples - position)) / windowSize * windowSize;
        reader->read (&piece, 0, length, position, true, true);

        for (int start = 0; start < length; start += windowSize)
            quiet.add (position + start, piece.getRMSLevel (0, start, windowSize) < silence || piece.getRMSLevel (1, start, windowSize) < silence);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                zeros[static_cast<size_t> (channel)].add (position + i, piece.getSample (channel, i) == 0.0f);

        // A short piece is the last. Position moves by what was read, not by pieceSize, so that it
        // marks where checking stopped for the calls to end() and the summary.
        if (length < pieceSize)
        {
            position += length;
            break;
        }
    }

    // A run still open at the end has no sound after it to close it, and would otherwise go
    // uncounted.
    quiet.end (position);
    auto count = quiet.getCount();
    auto longestMs = quiet.getLongestMs();

    // The logs are added up, so one dropout can count more than once: 1024 zeros in both channels
    // at 48 kHz count three times, once as quiet windows and once per channel.
    for (auto& log : zeros)
    {
        log.end (position);
        count += log.getCount();
        longestMs = std::max (longestMs, log.getLongestMs());
    }

    const auto found = juce::String (count) + " gaps in " + juce::String (static_cast<double> (position - from) / reader->sampleRate, 1) + " s from "
                       + juce::String (settleSeconds, 0) + " s on";

    if (! longestAllowedMs)
        return report.check (count == 0, found);

    return report.check (longestMs <= *longestAllowedMs, found + ", the longest " + juce::String (longestMs, 1) + " ms, at most " + juce::String (*longestAllowedMs, 0) + " ms");
}
