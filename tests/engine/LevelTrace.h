#pragma once

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

// How far the level strayed while a setting changed, in dB: above the loudest and below the
// quietest 10 ms of the steady sound before and after (0 or less: it never left that range).
struct LevelExcursion
{
    static constexpr double toleranceDb = 1.0;

    double beforeDb = 0.0, afterDb = 0.0; // RMS per channel, dBFS
    double aboveDb = 0.0, belowDb = 0.0;

    std::string describe() const
    {
        std::ostringstream text;
        text.precision (3);
        text << "before " << beforeDb << " dBFS, after " << afterDb << " dBFS, at most " << aboveDb << " dB above the steady sound, "
             << belowDb << " dB below it";
        return text.str();
    }
};

// The level of a stereo source in 10 ms windows around a change, as a listener hears it: the mean
// square of both channels, averaged over several seeds rendered through the same change. One render
// alone wobbles by a few dB from window to window with the beats of its random pitches; over the
// seeds that wobble averages out and what the change does to the level stays.
//
// For each seed: render past the first preparation's fade-in (skipStart), then up to each change
// (renderUntil, in seconds after the first change), then to the end (renderToEnd). The steady sound
// before is the last beforeSeconds before the first change, the one after starts settleSeconds after
// the last change, when every fade (a restart's too) has finished. Even over the seeds, its level
// still varies a little from window to window; a window across the change is judged against the
// loudest and the quietest of the steady ones.
class LevelTrace
{
public:
    static constexpr int numSeeds = 32;
    // Pitches from here: at least three periods per window, and fewer close pairs than in the
    // default range, whose beats the seeds would have to average out.
    static constexpr float lowestFrequency = 300.0f, highestFrequency = 2000.0f; // Hz
    static constexpr double windowSeconds = 0.01, startSeconds = 0.4, beforeSeconds = 0.3;
    static constexpr double settleSeconds = 0.45, afterSeconds = 0.3;

    LevelTrace (double sampleRate, double lastChangeSeconds)
        : windowSamples (static_cast<int> (windowSeconds * sampleRate)),
          firstChange (windowsIn (beforeSeconds)),
          settled (windowsIn (beforeSeconds + lastChangeSeconds + settleSeconds)),
          power (static_cast<size_t> (settled + windowsIn (afterSeconds)), 0.0)
    {
    }

    template <typename Source>
    void skipStart (Source& source)
    {
        std::vector<float> left (static_cast<size_t> (windowSamples)), right (left.size());

        for (int w = 0; w < windowsIn (startSeconds); ++w)
            source.render (left.data(), right.data(), windowSamples);
    }

    template <typename Source>
    void renderUntil (Source& source, double secondsAfterFirstChange)
    {
        renderTo (source, static_cast<long long> (std::llround ((beforeSeconds + secondsAfterFirstChange) / windowSeconds * windowSamples)));
    }

    template <typename Source>
    void renderToEnd (Source& source)
    {
        renderTo (source, static_cast<long long> (power.size()) * windowSamples);
        position = 0;
    }

    LevelExcursion excursion() const
    {
        const auto first = power.begin();
        const auto [quietBefore, loudBefore] = std::minmax_element (first, first + firstChange);
        const auto [quietAfter, loudAfter] = std::minmax_element (first + settled, power.end());
        const auto [quietest, loudest] = std::minmax_element (first + firstChange, first + settled);
        const auto quietSteady = std::min (*quietBefore, *quietAfter);

        LevelExcursion result;
        result.beforeDb = decibels (mean (first, first + firstChange) / (2.0 * numSeeds));
        result.afterDb = decibels (mean (first + settled, power.end()) / (2.0 * numSeeds));
        result.aboveDb = decibels (*loudest / std::max (*loudBefore, *loudAfter));
        // Below silence nothing can fall.
        result.belowDb = quietSteady > 0.0 ? decibels (quietSteady / *quietest) : 0.0;
        return result;
    }

private:
    int windowsIn (double seconds) const { return static_cast<int> (std::lround (seconds / windowSeconds)); }

    template <typename Source>
    void renderTo (Source& source, long long end)
    {
        std::vector<float> left (static_cast<size_t> (windowSamples)), right (left.size());

        // Whole windows or the part of one up to the change, so every window is summed the same way.
        while (position < end)
        {
            const auto inWindow = static_cast<int> (position % windowSamples);
            const auto count = static_cast<int> (std::min<long long> (windowSamples - inWindow, end - position));
            source.render (left.data(), right.data(), count);

            auto& sum = power[static_cast<size_t> (position / windowSamples)];
            for (size_t i = 0; i < static_cast<size_t> (count); ++i)
                sum += (static_cast<double> (left[i]) * left[i] + static_cast<double> (right[i]) * right[i]) / windowSamples;

            position += count;
        }
    }

    static double mean (std::vector<double>::const_iterator begin, std::vector<double>::const_iterator end)
    {
        double sum = 0.0;
        for (auto it = begin; it != end; ++it)
            sum += *it;
        return sum / static_cast<double> (end - begin);
    }

    static double decibels (double powerRatio) { return 10.0 * std::log10 (std::max (powerRatio, 1.0e-30)); }

    int windowSamples;
    int firstChange, settled;
    std::vector<double> power;
    long long position = 0;
};
