/*
 * Turns the command line into a checked RenderOptions and writes the help text. The parser takes
 * the arguments from left to right, looking each name up in a table of fixed options and among the
 * processor's parameters, and the matching helper either stores the value or returns a one-line
 * failure that ends the parse. Rules that involve several options wait until the last argument has
 * been read, so options can come in any order. Lengths stay in seconds until a frame count is
 * asked for, which lets --sample-rate follow --length. The help is built from the same limits,
 * defaults and parameter list that the parser uses.
 */
#include "RenderOptions.h"

#include "WavFileWriter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>

namespace
{
// These limits feed both the checks and the help text, so a change here reaches both.
constexpr int minSampleRate = 8000; // Hz
constexpr int maxSampleRate = 384000; // Hz
constexpr double minPeakDecibels = -100.0; // dBFS

// Prints up to six significant digits without trailing zeros: 60.0 becomes "60" and 0.5 stays
// "0.5". Used for messages and help, not for values that are read back.
juce::String formatNumber (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

// Whole text or nothing: "12abc", "" and "inf" are not numbers here.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto* start = text.toRawUTF8();
    char* end = nullptr;
    const auto value = std::strtod (start, &end);

    // If end equals start, nothing was converted; if it is not at the terminator, something
    // follows the number. The isfinite test also turns away "nan" and values too large for a
    // double, such as "1e999".
    if (text.isEmpty() || end == start || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

// Base 10 with an optional sign, so "-5" is accepted, while "12.5" fails because conversion stops
// at the point.
std::optional<juce::int64> parseInteger (const juce::String& text)
{
    const auto* start = text.toRawUTF8();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE from an
    // earlier call would make a good number fail.
    errno = 0;
    const auto value = std::strtoll (start, &end, 10);

    if (text.isEmpty() || end == start || *end != '\0' || errno == ERANGE)
        return std::nullopt;

    return static_cast<juce::int64> (value);
}

// The match is exact, including case, and parameters without a range are passed over. The pointer
// belongs to the processor; null means there is no such parameter.
const juce::RangedAudioParameter* findParameter (const juce::AudioProcessor& processor, const juce::String& parameterID)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID == parameterID)
                return ranged;

    return nullptr;
}

juce::String describeRange (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange().getRange();
    return formatNumber (range.getStart()) + " to " + formatNumber (range.getEnd());
}

// A step of 1 or more marks a parameter that takes whole numbers; a finer step, or 0 for
// continuous, allows fractions. The parser and the help both ask here, so they agree.
bool isWholeNumberParameter (const juce::RangedAudioParameter& parameter)
{
    return parameter.getNormalisableRange().interval >= 1.0f;
}

// Both ends of the range are allowed. For a whole-number parameter, 12 passes but 12.5 fails, as
// its floor is 12. The value is written on success alone.
juce::Result parseParameterValue (const juce::RangedAudioParameter& parameter, const juce::String& text, float& value)
{
    const auto name = "--" + parameter.paramID;
    const auto number = parseNumber (text);
    const auto& range = parameter.getNormalisableRange().getRange();
    const auto wholeNumber = isWholeNumberParameter (parameter);

    if (! number || *number < range.getStart() || *number > range.getEnd()
        || (wholeNumber && *number != std::floor (*number)))
    {
        return juce::Result::fail (name + " must be " + (wholeNumber ? "a whole number" : "a number") + " from "
                                   + describeRange (parameter) + ", not \"" + text + "\"");
    }

    value = static_cast<float> (*number);
    return juce::Result::ok();
}

// The fades pass mayBeZero as true, since 0 means no fade, while --length passes false. On
// failure, seconds keeps its earlier value.
juce::Result parseSeconds (const juce::String& name, const juce::String& text, bool mayBeZero, double& seconds)
{
    const auto number = parseNumber (text);

    if (! number || *number < 0.0 || (! mayBeZero && *number == 0.0))
        return juce::Result::fail (name + " must be a number of seconds " + (mayBeZero ? "(0 or more)" : "greater than 0")
                                   + ", not \"" + text + "\"");

    seconds = *number;
    return juce::Result::ok();
}

// Rounds to the nearest frame instead of cutting off: at 48000 Hz, 0.00002 s is 0.96 and becomes 1
// frame, while 0.00001 s is 0.48 and becomes 0.
juce::int64 toFrames (double seconds, int sampleRate)
{
    return static_cast<juce::int64> (std::llround (seconds * sampleRate));
}

juce::Result parseSampleRate (const juce::String& text, int& sampleRate)
{
    const auto rate = parseInteger (text);

    // The range is checked on the 64-bit number, before the cast to int below could change it.
    if (! rate || *rate < minSampleRate || *rate > maxSampleRate)
        return juce::Result::fail ("--sample-rate must be a whole number of hertz from " + juce::String (minSampleRate)
                                   + " to " + juce::String (maxSampleRate) + ", not \"" + text + "\"");

    sampleRate = static_cast<int> (*rate);
    return juce::Result::ok();
}

juce::Result parseBitDepth (const juce::String& text, int& bitDepth)
{
    // Compares the text itself, so "24.0" and "024" are refused and the conversion below sees one
    // of three known strings.
    if (text != "16" && text != "24" && text != "32")
        return juce::Result::fail ("--bits must be 16, 24 or 32, not \"" + text + "\"");

    bitDepth = text.getIntValue();
    return juce::Result::ok();
}

juce::Result parseSeed (const juce::String& text, std::optional<juce::int64>& seed)
{
    seed = parseInteger (text);

    if (! seed)
        return juce::Result::fail ("--seed must be a whole number, not \"" + text + "\"");

    return juce::Result::ok();
}

// The upper bound of 0 dBFS is full scale, a sample value of 1.0. On failure the optional may hold
// the rejected number, so the result must be checked before it is used.
juce::Result parsePeak (const juce::String& text, std::optional<double>& peakDecibels)
{
    peakDecibels = parseNumber (text);

    if (! peakDecibels || *peakDecibels < minPeakDecibels || *peakDecibels > 0.0)
        return juce::Result::fail ("--peak must be a level in dBFS from " + formatNumber (minPeakDecibels) + " to 0, not \"" + text + "\"");

    return juce::Result::ok();
}

juce::Result parseOutput (const juce::String& text, RenderOptions& options)
{
    if (text.isEmpty())
        return juce::Result::fail ("--output needs a file name");

    // Both fields are set on each call, so the last --output wins. A relative path is taken from
    // the current directory and an absolute one is used as it is; a file really named "-" can be
    // given as "./-".
    options.toStandardOutput = text == "-";
    options.outputFile = options.toStandardOutput ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (text);
    return juce::Result::ok();
}

juce::Result checkStream (const RenderOptions& options, bool lengthGiven)
{
    if (options.peakDecibels && options.toStandardOutput)
        return juce::Result::fail ("--peak cannot stream to --output -: it renders twice, measuring first; write a file instead");

    if (options.endless && ! options.toStandardOutput)
        return juce::Result::fail ("--endless needs --output -: a file must end");

    // The length has a default of 60 seconds, so its value cannot show whether the user gave one;
    // hence the separate flag.
    if (options.endless && lengthGiven)
        return juce::Result::fail ("--endless and --length exclude each other");

    if (options.endless && options.fadeOutSeconds > 0.0)
        return juce::Result::fail ("--fade-out needs an end, and an --endless stream has none");

    return juce::Result::ok();
}

juce::Result checkTogether (const RenderOptions& options, bool lengthGiven)
{
    // An empty File also goes with standard output, so both fields are needed to tell that no
    // output was given.
    if (options.outputFile == juce::File() && ! options.toStandardOutput)
        return juce::Result::fail ("no output file: give one with --output FILE");

    if (const auto stream = checkStream (options, lengthGiven); stream.failed())
        return stream;

    // The checks below concern a finite length. Here the frame count would be the largest 64-bit
    // value and lengthSeconds merely its unused default.
    if (options.endless)
        return juce::Result::ok();

    // parseSeconds has already refused 0, but a tiny positive length can still round to no frames.
    if (options.getNumFrames() < 1)
        return juce::Result::fail ("--length must be at least one sample long");

    // A longer stream says that its length is unknown.
    if (options.getNumFrames() > WavFileWriter::getMaxFrames (options.bitDepth) && ! options.toStandardOutput)
    {
        // Rounded down so that the suggestion does not exceed the limit: 100.9 seconds is offered
        // as 100, not 101.
        const auto maxSeconds = static_cast<double> (WavFileWriter::getMaxFrames (options.bitDepth)) / options.sampleRate;
        return juce::Result::fail ("--length is too long for a WAV file: at most " + formatNumber (std::floor (maxSeconds))
                                   + " seconds at this sample rate and bit depth");
    }

    // Fades may meet but not overlap: 30 and 30 pass with a length of 60, while 6 and 5 fail with
    // a length of 10.
    if (options.fadeInSeconds + options.fadeOutSeconds > options.lengthSeconds)
        return juce::Result::fail ("--fade-in and --fade-out together must not be longer than --length");

    return juce::Result::ok();
}
} // namespace

juce::int64 RenderOptions::getNumFrames() const
{
    // The largest count lets the render loop run without a special case. Code that does arithmetic
    // on it must test endless first, as renderInto does, because doubling it would overflow.
    if (endless)
        return std::numeric_limits<juce::int64>::max();

    return toFrames (lengthSeconds, sampleRate);
}

juce::int64 RenderOptions::getFadeInFrames() const
{
    return toFrames (fadeInSeconds, sampleRate);
}

juce::int64 RenderOptions::getFadeOutFrames() const
{
    return toFrames (fadeOutSeconds, sampleRate);
}

// Options are filled in place as arguments are read, so after a failure they may be partly changed
// and should not be used.
juce::Result RenderOptions::parse (const juce::StringArray& arguments, const juce::AudioProcessor& processor, RenderOptions& options)
{
    using Handler = std::function<juce::Result (const juce::String&)>;
    auto lengthGiven = false;

    // The handlers hold references to options and lengthGiven, which is sound because the map
    // lives no longer than this call. A new fixed option needs an entry here and a line in
    // getHelpText.
    const std::map<juce::String, Handler> handlers {
        { "--output", [&options] (const juce::String& v) { return parseOutput (v, options); } },
        { "--length", [&options, &lengthGiven] (const juce::String& v) { lengthGiven = true; return parseSeconds ("--length", v, false, options.lengthSeconds); } },
        { "--fade-in", [&options] (const juce::String& v) { return parseSeconds ("--fade-in", v, true, options.fadeInSeconds); } },
        { "--fade-out", [&options] (const juce::String& v) { return parseSeconds ("--fade-out", v, true, options.fadeOutSeconds); } },
        { "--sample-rate", [&options] (const juce::String& v) { return parseSampleRate (v, options.sampleRate); } },
        { "--bits", [&options] (const juce::String& v) { return parseBitDepth (v, options.bitDepth); } },
        { "--seed", [&options] (const juce::String& v) { return parseSeed (v, options.seed); } },
        { "--peak", [&options] (const juce::String& v) { return parsePeak (v, options.peakDecibels); } },
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& name = arguments[i];

        // Help ends the parse at once, so later arguments and the combined checks are skipped and
        // no --output is needed. It must come before the "--" test, which would refuse "-h".
        if (name == "--help" || name == "-h")
        {
            options.showHelp = true;
            return juce::Result::ok();
        }

        // The one option besides help that takes no value, so it is handled before the code that
        // consumes the next argument.
        if (name == "--endless")
        {
            options.endless = true;
            continue;
        }

        if (! name.startsWith ("--"))
            return juce::Result::fail ("unexpected argument \"" + name + "\"");

        const auto handler = handlers.find (name);
        const auto* parameter = findParameter (processor, name.substring (2));

        // Tested before the missing value, so a misspelt last option is reported as unknown and
        // not as lacking a value.
        if (handler == handlers.end() && parameter == nullptr)
            return juce::Result::fail ("unknown option \"" + name + "\"");

        if (i + 1 >= arguments.size())
            return juce::Result::fail (name + " needs a value");

        // Moves past the value, which is taken as it stands even when it begins with a dash; this
        // is what makes "--peak -1" work.
        const auto& value = arguments[++i];

        // The table is consulted first, so a fixed option hides a parameter with the same ID.
        if (handler != handlers.end())
        {
            if (const auto result = handler->second (value); result.failed())
                return result;
        }
        else
        {
            ParameterValue parameterValue { parameter->paramID };

            if (const auto result = parseParameterValue (*parameter, value, parameterValue.value); result.failed())
                return result;

            // A repeated parameter is kept twice; the renderer applies the list in order, so the
            // last value stands.
            options.parameterValues.push_back (parameterValue);
        }
    }

    return checkTogether (options, lengthGiven);
}

juce::String RenderOptions::getHelpText (const juce::AudioProcessor& processor)
{
    // A default-constructed object supplies the defaults shown, so they follow the header's
    // initialisers.
    const RenderOptions defaults;
    juce::String text;

    const auto addLine = [&text] (const juce::String& option, const juce::String& description) {
        // Descriptions start in column 24, after the two-space indent. An option longer than 22
        // characters is not cut but pushes its description to the right.
        text << "  " << option.paddedRight (' ', 22) << description << "\n";
    };

    text << "Usage: quenvale-render --output FILE [options]\n"
         << "       quenvale-render --output - [--endless] [options] | PLAYER\n"
         << "\n"
         << "Renders the Quenvale drone offline, faster than real time, into a stereo WAV file.\n"
         << "The file appears under its name only once it is complete. With --output - the WAV\n"
         << "streams to standard output as it renders, for aplay, sox or ffmpeg to read, and the\n"
         << "summary and progress go to standard error.\n"
         << "\n"
         << "Options:\n";

    addLine ("--output FILE", "the WAV file to write (replaced if it exists); - streams to standard output");
    addLine ("--length SECONDS", "length of the render (default " + formatNumber (defaults.lengthSeconds) + ")");
    addLine ("--endless", "with --output -: no length, the stream plays until Ctrl-C, SIGTERM or its reader stops it");
    addLine ("--sample-rate HZ", juce::String (minSampleRate) + " to " + juce::String (maxSampleRate)
                                     + " (default " + juce::String (defaults.sampleRate) + ")");
    addLine ("--bits N", "16 or 24 (integer) or 32 (float) (default " + juce::String (defaults.bitDepth) + ")");
    addLine ("--fade-in SECONDS", "linear fade-in at the start (default " + formatNumber (defaults.fadeInSeconds) + ")");
    addLine ("--fade-out SECONDS", "linear fade-out at the end (default " + formatNumber (defaults.fadeOutSeconds)
                                       + "); an --endless stream has no end, so no fade-out");
    addLine ("--seed N", "repeat an earlier render exactly (default: a fresh random seed, printed)");
    addLine ("--peak DBFS", "scale the render so its highest sample sits at this level, from " + formatNumber (minPeakDecibels)
                                + " to 0 (default: the plug-in's own level); renders twice, measuring first, so files only");
    addLine ("--help", "show this text");

    text << "\n"
         << "Parameters, in their own units:\n";

    for (auto* parameter : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
        {
            // The stored default is normalised from 0 to 1, so it is converted into the units the
            // user types.
            const auto defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());
            addLine ("--" + ranged->paramID + " VALUE", ranged->getName (64) + ": " + describeRange (*ranged)
                                                            + (isWholeNumberParameter (*ranged) ? ", whole numbers" : "")
                                                            + " (default " + formatNumber (defaultValue) + ")");
        }
    }

    // These numbers are written out by hand and must match the exit constants in main: 130 is 128
    // + 2 for SIGINT, 141 is 128 + 13 for SIGPIPE and 143 is 128 + 15 for SIGTERM.
    text << "\n"
         << "Exit status:\n"
         << "  0 done; 1 the output could not be written; 2 a bad argument; 141 the stream's reader\n"
         << "  closed it; 128 plus the signal's number when Ctrl-C or SIGTERM stopped it (130, 143).\n"
         << "\n"
         << "Examples: quenvale-render --output drone.wav --length 300 --numVoices 12 --fade-out 10 --peak -1 --seed 7\n"
         << "          quenvale-render --output - --endless --fade-in 5 | aplay\n";

    return text;
}
