/*
 * Turns the command line into a RenderOptions, and writes the help text from the same list of
 * option declarations. Each declaration carries a reader that checks one value and stores it, so
 * parse only has to find the declaration, hand over the value and put the option's name before any
 * complaint. Rules that involve several options wait until all arguments are read, first
 * checkTogether and then checkTuning. Readers for the processor's parameters keep references to
 * them, so the declarations must not outlive the processor.
 */
#include "RenderOptions.h"

#include "WavFileWriter.h"
#include "engine/ScaleNotes.h"
#include "plugin/ParameterIDs.h"
#include "plugin/TuningFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
// Both limits are inclusive, and the check and help text of --sample-rate share them, so the two
// cannot disagree.
constexpr int minSampleRate = 8000; // Hz
constexpr int maxSampleRate = 384000; // Hz
constexpr double minPeakDecibels = -100.0; // dBFS

// %g keeps six significant digits and drops trailing zeros: 60.0 becomes "60" and 0.5 stays "0.5",
// while 1234567 would become "1.23457e+06". Its longest result fits well within the 32 characters.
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

    // When strtod finds no number, end stays at start; when text follows the number, end stops
    // before the terminator. The finite check also refuses "nan" and overflow such as "1e999",
    // which strtod returns as infinity.
    if (text.isEmpty() || end == start || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

// Like parseNumber, takes the whole text or nothing. The base is fixed at 10, so "010" is 10, and
// "0x10" is refused because reading stops at the x.
std::optional<juce::int64> parseInteger (const juce::String& text)
{
    const auto* start = text.toRawUTF8();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would make a good number look too large.
    errno = 0;
    const auto value = std::strtoll (start, &end, 10);

    if (text.isEmpty() || end == start || *end != '\0' || errno == ERANGE)
        return std::nullopt;

    return static_cast<juce::int64> (value);
}

juce::String describeRange (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange().getRange();
    return formatNumber (range.getStart()) + " to " + formatNumber (range.getEnd());
}

// The interval is the parameter's step: 1 or more counts as whole numbers, while 0 (continuous) or
// 0.5 lets fractions through.
bool isWholeNumberParameter (const juce::RangedAudioParameter& parameter)
{
    return parameter.getNormalisableRange().interval >= 1.0f;
}

// What a bad value should have been, said after the option's name.
juce::Result mustBe (const juce::String& what, const juce::String& text)
{
    // With parse putting the name in front, a bad bit depth reads: --bits must be 16, 24 or 32,
    // not "20".
    return juce::Result::fail ("must be " + what + ", not \"" + text + "\"");
}

juce::int64 toFrames (double seconds, int sampleRate)
{
    return static_cast<juce::int64> (std::llround (seconds * sampleRate));
}

// One command-line option: its names (the first is the one --help shows), the value it takes (none
// for a switch), what it means, and how it reads its value into the options. Parsing and --help
// both go through these, so adding an option is adding one of them.
struct OptionDeclaration
{
    // A failure's message is the rest of a sentence that starts with the option's name.
    using Reader = std::function<juce::Result (const juce::String& value, RenderOptions& options)>;

    juce::StringArray names;
    // Left empty, this makes the option a switch: parse then takes no argument for it and hands
    // its reader an empty string.
    juce::String valueName;
    juce::String description;
    Reader read;

    bool isSwitch() const { return valueName.isEmpty(); }
    juce::String getName() const { return names[0]; }
};

// The options' field a reader sets.
template <typename Value>
using OptionField = Value RenderOptions::*;

// One reader serves the length and both fades; the member pointer says which field it fills. A
// length of 0 is refused, a fade of 0 means no fade.
OptionDeclaration::Reader readSeconds (OptionField<double> seconds, bool mayBeZero)
{
    // Captured by value, because the reader is called long after readSeconds has returned.
    return [seconds, mayBeZero] (const juce::String& text, RenderOptions& options) {
        const auto number = parseNumber (text);

        if (! number || *number < 0.0 || (! mayBeZero && *number == 0.0))
            return mustBe (juce::String ("a number of seconds ") + (mayBeZero ? "(0 or more)" : "greater than 0"), text);

        options.*seconds = *number;
        return juce::Result::ok();
    };
}

// The file's text, read no further than a tuning may be long, so a huge file is refused unread.
OptionDeclaration::Reader readTuningFileInto (OptionField<std::optional<juce::String>> text)
{
    return [text] (const juce::String& name, RenderOptions& options) {
        // A relative name counts from the working directory, and an empty one is refused before a
        // path is made from it.
        const auto read = name.isEmpty() ? std::nullopt : readTuningFile (juce::File::getCurrentWorkingDirectory().getChildFile (name));

        if (! read.has_value())
            return juce::Result::fail ("cannot read \"" + name + "\"");

        // Stores the text without judging whether it is a tuning. checkTuning does that once all
        // options are read, because the scale and its keyboard mapping are read together and may
        // come in either order.
        options.*text = *read;
        return juce::Result::ok();
    };
}

// Can only turn a flag on; giving the switch twice changes nothing.
OptionDeclaration::Reader setFlag (OptionField<bool> flag)
{
    return [flag] (const juce::String&, RenderOptions& options) {
        options.*flag = true;
        return juce::Result::ok();
    };
}

// The order here is the order in the help text.
std::vector<OptionDeclaration> declareRenderOptions()
{
    // Supplies the defaults quoted in the descriptions, so changing an initialiser in
    // RenderOptions changes the help with it.
    const RenderOptions defaults;

    return {
        {
            { "--output" },
            "FILE",
            "the WAV file to write (replaced if it exists); - streams to standard output",
            [] (const juce::String& text, RenderOptions& options) {
                if (text.isEmpty())
                    return juce::Result::fail ("needs a file name");

                // Both fields are set every time, so the last --output wins: a "-" after a file
                // name clears the file, and a file name after "-" turns streaming off.
                options.toStandardOutput = text == "-";
                options.outputFile = options.toStandardOutput ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (text);
                return juce::Result::ok();
            },
        },
        {
            { "--length" },
            "SECONDS",
            "length of the render (default " + formatNumber (defaults.lengthSeconds) + ")",
            readSeconds (&RenderOptions::lengthSeconds, false),
        },
        {
            { "--endless" },
            {},
            "with --output -: no length, the stream plays until Ctrl-C, SIGTERM or its reader stops it",
            setFlag (&RenderOptions::endless),
        },
        {
            { "--sample-rate" },
            "HZ",
            juce::String (minSampleRate) + " to " + juce::String (maxSampleRate) + " (default " + juce::String (defaults.sampleRate) + ")",
            [] (const juce::String& text, RenderOptions& options) {
                const auto rate = parseInteger (text);

                // The range is checked on the 64-bit value, before the cast to int below could cut
                // it short.
                if (! rate || *rate < minSampleRate || *rate > maxSampleRate)
                    return mustBe ("a whole number of hertz from " + juce::String (minSampleRate) + " to " + juce::String (maxSampleRate), text);

                options.sampleRate = static_cast<int> (*rate);
                return juce::Result::ok();
            },
        },
        {
            { "--bits" },
            "N",
            "16 or 24 (integer) or 32 (float) (default " + juce::String (defaults.bitDepth) + ")",
            [] (const juce::String& text, RenderOptions& options) {
                // Compares the text itself, so "16.0" or "016" is refused and getIntValue can only
                // yield one of the three depths.
                if (text != "16" && text != "24" && text != "32")
                    return mustBe ("16, 24 or 32", text);

                options.bitDepth = text.getIntValue();
                return juce::Result::ok();
            },
        },
        {
            { "--fade-in" },
            "SECONDS",
            "linear fade-in at the start (default " + formatNumber (defaults.fadeInSeconds) + ")",
            readSeconds (&RenderOptions::fadeInSeconds, true),
        },
        {
            { "--fade-out" },
            "SECONDS",
            "linear fade-out at the end (default " + formatNumber (defaults.fadeOutSeconds) + "); an --endless stream has no end, so no fade-out",
            readSeconds (&RenderOptions::fadeOutSeconds, true),
        },
        {
            { "--seed" },
            "N",
            "repeat an earlier render exactly (default: a fresh random seed, printed)",
            [] (const juce::String& text, RenderOptions& options) {
                // Stored before it is checked: a bad text leaves the seed empty, and that
                // emptiness is what the next line reports.
                options.seed = parseInteger (text);
                return options.seed ? juce::Result::ok() : mustBe ("a whole number", text);
            },
        },
        {
            { "--peak" },
            "DBFS",
            "scale the render so its highest sample sits at this level, from " + formatNumber (minPeakDecibels)
                + " to 0 (default: the plug-in's own level); renders twice, measuring first, so files only",
            [] (const juce::String& text, RenderOptions& options) {
                options.peakDecibels = parseNumber (text);

                // An out-of-range level is already stored at this point, but the failure ends
                // parsing, so options must not be used after a failed parse.
                if (! options.peakDecibels || *options.peakDecibels < minPeakDecibels || *options.peakDecibels > 0.0)
                    return mustBe ("a level in dBFS from " + formatNumber (minPeakDecibels) + " to 0", text);

                return juce::Result::ok();
            },
        },
        {
            { "--scala" },
            "FILE",
            "a Scala tuning (.scl) for --scale Custom, which it implies when no --scale is given",
            readTuningFileInto (&RenderOptions::scaleText),
        },
        {
            { "--kbm" },
            "FILE",
            "with --scala: the tuning's keyboard mapping (.kbm), which places its notes instead of --rootNote",
            readTuningFileInto (&RenderOptions::keyboardMappingText),
        },
        {
            { "--help", "-h" },
            {},
            "show this text",
            setFlag (&RenderOptions::showHelp),
        },
    };
}

// A choice parameter's option takes the name of one of its choices.
OptionDeclaration declareChoiceOption (const juce::AudioParameterChoice& parameter)
{
    const auto quotedChoices = "\"" + parameter.choices.joinIntoString ("\", \"") + "\"";
    // AudioParameterChoice makes its getDefaultValue private, so the call goes through the base
    // class, where it is public.
    const auto& ranged = static_cast<const juce::RangedAudioParameter&> (parameter);
    // The default is kept as a 0 to 1 position and has to be converted to an index: with five
    // choices the range is 0 to 4, so 0.25 gives index 1.
    const auto defaultChoice = parameter.choices[static_cast<int> (ranged.convertFrom0to1 (ranged.getDefaultValue()))];

    return {
        { "--" + parameter.paramID },
        "NAME",
        parameter.getName (64) + ": " + quotedChoices + " (default \"" + defaultChoice + "\")",
        [&parameter, quotedChoices] (const juce::String& text, RenderOptions& options) {
            // The match is exact, including upper and lower case, and -1 means no such choice.
            const auto index = parameter.choices.indexOf (text);

            if (index < 0)
                return mustBe ("one of " + quotedChoices, text);

            // The value is the choice's index, which is the parameter's own unit. Entries are
            // appended, not replaced, and the renderer applies them in order, so the last of a
            // repeated option wins.
            options.parameterValues.push_back ({ parameter.paramID, static_cast<float> (index) });
            return juce::Result::ok();
        },
    };
}

// Each of the processor's parameters is an option named by its ID that takes a value in the
// parameter's own units, checked against its range.
OptionDeclaration declareParameterOption (const juce::RangedAudioParameter& parameter)
{
    // Has to come first: a choice is a ranged parameter too, and would otherwise ask for an index
    // instead of a name.
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return declareChoiceOption (*choice);

    const auto wholeNumber = isWholeNumberParameter (parameter);
    const auto defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());

    return {
        { "--" + parameter.paramID },
        "VALUE",
        parameter.getName (64) + ": " + describeRange (parameter) + (wholeNumber ? ", whole numbers" : "") + " (default " + formatNumber (defaultValue) + ")",
        [&parameter, wholeNumber] (const juce::String& text, RenderOptions& options) {
            const auto number = parseNumber (text);
            const auto& range = parameter.getNormalisableRange().getRange();

            // Both ends of the range are allowed. A whole number equals its own floor, so 3 passes
            // and 2.5, whose floor is 2, does not.
            if (! number || *number < range.getStart() || *number > range.getEnd() || (wholeNumber && *number != std::floor (*number)))
                return mustBe (juce::String (wholeNumber ? "a whole number" : "a number") + " from " + describeRange (parameter), text);

            options.parameterValues.push_back ({ parameter.paramID, static_cast<float> (*number) });
            return juce::Result::ok();
        },
    };
}

// Parameters without a range are left out, since there is nothing to check a value against or to
// show as its limits.
std::vector<OptionDeclaration> declareParameterOptions (const juce::AudioProcessor& processor)
{
    std::vector<OptionDeclaration> declarations;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            declarations.push_back (declareParameterOption (*ranged));

    return declarations;
}

// Rules for streaming and endless renders; the first one broken is reported. lengthGiven is needed
// because lengthSeconds holds its default when --length is absent, so the field alone cannot tell.
juce::Result checkStream (const RenderOptions& options, bool lengthGiven)
{
    if (options.peakDecibels && options.toStandardOutput)
        return juce::Result::fail ("--peak cannot stream to --output -: it renders twice, measuring first; write a file instead");

    if (options.endless && ! options.toStandardOutput)
        return juce::Result::fail ("--endless needs --output -: a file must end");

    if (options.endless && lengthGiven)
        return juce::Result::fail ("--endless and --length exclude each other");

    // Tests the value, not whether the option was given, so --fade-out 0 is accepted with
    // --endless.
    if (options.endless && options.fadeOutSeconds > 0.0)
        return juce::Result::fail ("--fade-out needs an end, and an --endless stream has none");

    return juce::Result::ok();
}

juce::Result checkTogether (const RenderOptions& options, bool lengthGiven)
{
    if (options.outputFile == juce::File() && ! options.toStandardOutput)
        return juce::Result::fail ("no output file: give one with --output FILE");

    if (const auto stream = checkStream (options, lengthGiven); stream.failed())
        return stream;

    // The checks below measure against a length. Without this exit, --endless --fade-in 90 would
    // be refused for exceeding the default 60 seconds, which an endless stream does not use.
    if (options.endless)
        return juce::Result::ok();

    if (options.getNumFrames() < 1)
        return juce::Result::fail ("--length must be at least one sample long");

    // A longer stream says that its length is unknown.
    if (options.getNumFrames() > WavFileWriter::getMaxFrames (options.bitDepth) && ! options.toStandardOutput)
    {
        // At 48000 Hz and 24 bits the limit is 357913933 frames, about 7456.5 seconds. The message
        // rounds down to 7456, so the length it suggests is accepted.
        const auto maxSeconds = static_cast<double> (WavFileWriter::getMaxFrames (options.bitDepth)) / options.sampleRate;
        return juce::Result::fail ("--length is too long for a WAV file: at most " + formatNumber (std::floor (maxSeconds))
                                   + " seconds at this sample rate and bit depth");
    }

    // The fades may meet but not overlap: 30 and 30 seconds fit a 60-second render.
    if (options.fadeInSeconds + options.fadeOutSeconds > options.lengthSeconds)
        return juce::Result::fail ("--fade-in and --fade-out together must not be longer than --length");

    return juce::Result::ok();
}

// Unlike the other checks this one may change the options, adding the custom scale when a tuning
// comes without --scale.
juce::Result checkTuning (RenderOptions& options)
{
    if (options.keyboardMappingText && ! options.scaleText)
        return juce::Result::fail ("--kbm needs --scala: a keyboard mapping maps a tuning's notes");

    if (! options.scaleText)
        return juce::Result::ok();

    // Read here just for its refusal. The renderer loads the same texts again and merely asserts
    // that they are accepted, so a bad tuning has to be stopped here.
    const auto reading = CustomTuning::read (options.scaleText->toStdString(), options.keyboardMappingText.value_or ("").toStdString());

    if (! reading.refusal.empty())
        return juce::Result::fail ("--scala: " + juce::String::fromUTF8 (reading.refusal.c_str()));

    // A --scale given by the user stays as it is, even when it names another scale than Custom.
    const auto scaleGiven = std::any_of (options.parameterValues.begin(), options.parameterValues.end(),
                                         [] (const auto& value) { return value.parameterID == ParameterIDs::scale.toString(); });

    // The enum's value is stored as the choice's index, so ScaleKind must keep the order of the
    // scale parameter's choices.
    if (! scaleGiven)
        options.parameterValues.push_back ({ ParameterIDs::scale.toString(), static_cast<float> (ScaleKind::custom) });

    return juce::Result::ok();
}
} // namespace

juce::int64 RenderOptions::getNumFrames() const
{
    // The largest count there is, so a loop up to it runs until something else stops it. Callers
    // that need a real length must look at endless first.
    if (endless)
        return std::numeric_limits<juce::int64>::max();

    return toFrames (lengthSeconds, sampleRate);
}

// Worked out on each call from the current sample rate, so it does not matter whether
// --sample-rate came before or after the fade.
juce::int64 RenderOptions::getFadeInFrames() const
{
    return toFrames (fadeInSeconds, sampleRate);
}

juce::int64 RenderOptions::getFadeOutFrames() const
{
    return toFrames (fadeOutSeconds, sampleRate);
}

juce::Result RenderOptions::parse (const juce::StringArray& arguments, const juce::AudioProcessor& processor, RenderOptions& options)
{
    auto declarations = declareRenderOptions();
    auto parameterOptions = declareParameterOptions (processor);
    // The fixed options stay in front, and the search takes the first match, so a parameter whose
    // ID equals a fixed option's name would be hidden by it.
    std::move (parameterOptions.begin(), parameterOptions.end(), std::back_inserter (declarations));

    juce::StringArray given;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& name = arguments[i];
        // Case matters, as parameter IDs such as numVoices are used as they stand.
        const auto declaration = std::find_if (declarations.begin(), declarations.end(), [&name] (const auto& d) { return d.names.contains (name, false); });

        if (declaration == declarations.end())
            return juce::Result::fail (name.startsWith ("--") ? "unknown option \"" + name + "\"" : "unexpected argument \"" + name + "\"");

        if (! declaration->isSwitch() && i + 1 >= arguments.size())
            return juce::Result::fail (name + " needs a value");

        // Takes the next argument whatever it looks like, which is what lets "--peak -1" and
        // "--output -" work. The increment keeps the loop from reading the value as an option.
        const auto value = declaration->isSwitch() ? juce::String() : arguments[++i];

        if (const auto result = declaration->read (value, options); result.failed())
            return juce::Result::fail (name + " " + result.getErrorMessage());

        // Leaves before the combined checks, so --help works without --output. Arguments before it
        // have been checked, those after it are not looked at, and the caller must test showHelp
        // before rendering.
        if (options.showHelp)
            return juce::Result::ok();

        // Records the main name rather than the one typed, so an alias counts as the same option.
        given.add (declaration->getName());
    }

    if (const auto together = checkTogether (options, given.contains ("--length")); together.failed())
        return together;

    // Runs last, once every --scale has been collected, or it could add the custom scale over one
    // still to come.
    return checkTuning (options);
}

juce::String RenderOptions::getHelpText (const juce::AudioProcessor& processor)
{
    juce::String text;

    const auto addLines = [&text] (const std::vector<OptionDeclaration>& declarations) {
        for (const auto& declaration : declarations)
        {
            // Pads to 22 columns: "--sample-rate HZ" has 16 characters and gets 6 spaces. A longer
            // option is not cut; it pushes its description to the right.
            const auto option = declaration.getName() + (declaration.isSwitch() ? "" : " " + declaration.valueName);
            text << "  " << option.paddedRight (' ', 22) << declaration.description << "\n";
        }
    };

    text << "Usage: quenvale-render --output FILE [options]\n"
         << "  or:  quenvale-render --output - [--endless] [options] | PLAYER\n"
         << "\n"
         << "Renders the Quenvale drone offline, faster than real time, into a stereo WAV file.\n"
         << "The file appears under its name only once it is complete. With --output - the WAV\n"
         << "streams to standard output as it renders, for aplay, sox or ffmpeg to read, and the\n"
         << "summary and progress go to standard error.\n"
         << "\n"
         << "Options:\n";
    addLines (declareRenderOptions());

    text << "\n"
         << "Parameters, in their own units:\n";
    addLines (declareParameterOptions (processor));

    // Written by hand, unlike the option lists, so it has to be changed together with the exit
    // codes it describes.
    text << "\n"
         << "Exit status:\n"
         << "  0 done; 1 the output could not be written; 2 a bad argument; 141 the stream's reader\n"
         << "  closed it; 128 plus the signal's number when Ctrl-C or SIGTERM stopped it (130, 143).\n"
         << "\n"
         << "Examples:\n"
         << "  $ quenvale-render --output drone.wav --length 300 --numVoices 12 --fade-out 10 --peak -1 --seed 7\n"
         << "  $ quenvale-render --output - --endless --fade-in 5 | aplay\n"
         << "  $ quenvale-render --output in-d.wav --scale \"Minor Pentatonic\" --rootNote D --length 120\n"
         << "  $ quenvale-render --output just.wav --scala just.scl --rootNote C --length 120\n";

    return text;
}
