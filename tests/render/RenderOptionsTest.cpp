/*
 * Checks how command-line arguments become a RenderOptions, or an error message, without rendering
 * any audio. Each test passes a whole command line as one string to the fixture's parse, which
 * splits it, resets the shared options and fills them again, so the assertions after a call see
 * that call's result alone. Two tables drive the broad checks: accepted command lines with the
 * values they must yield, and rejected ones with a fragment of the expected error. The remaining
 * tests cover what doesn't fit those tables: peak levels, frame counts, streaming, absolute paths,
 * help and tuning files.
 */
#include "tests/TestHelpers.h"
#include "tools/RenderOptions.h"

#include <limits>
#include <optional>
#include <vector>

namespace
{
class RenderOptionsTest : public JuceTest
{
protected:
    // Splits at whitespace without regard to quotes, so no single value, a file path included, can
    // contain a space here. An empty string gives an empty argument list, which is how the first
    // bad case tests a command without arguments.
    juce::Result parse (const char* arguments)
    {
        // Without this reset, a value from an earlier parse in the same test would remain:
        // parameterValues would still hold the previous table row's entries, and toStandardOutput
        // could still be set when a plain file follows a stream.
        options = {};
        return RenderOptions::parse (juce::StringArray::fromTokens (arguments, false), processor, options);
    }

    // Shared by all parses of a test, unlike options, which starts afresh each time.
    QuenvaleAudioProcessor processor;
    RenderOptions options;
};

// Rows fill these fields by position, so a new field or a changed order means editing every row of
// goodCases.
struct GoodCase
{
    const char* arguments;
    double lengthSeconds;
    int sampleRate;
    int bitDepth;
    double fadeInSeconds;
    double fadeOutSeconds;
    // Empty means that no seed was given, which stays distinct from every number, 0 and negatives
    // included.
    std::optional<juce::int64> seed;
    // The expected settings in command-line order, repeats kept: "--scale Dorian --scale Free"
    // yields both 4 and 0 for scale, rather than the last one alone.
    std::vector<std::pair<const char*, float>> parameterValues;
};

// A row that omits an option pins its default: 60 seconds, 48000 Hz, 24 bits, no fades and no
// seed. Others sit on a limit that must still pass, such as the largest 64-bit seed, or two fades
// of 0.5 s that exactly fill a length of 1 s.
const GoodCase goodCases[] = {
    { "--output out.wav", 60.0, 48000, 24, 0.0, 0.0, std::nullopt, {} },
    { "--output out.wav --length 2.5 --sample-rate 44100 --bits 16 --fade-in 0.5 --fade-out 1 --seed -3",
      2.5,
      44100,
      16,
      0.5,
      1.0,
      -3,
      {} },
    { "--bits 32 --seed 9223372036854775807 --output out.wav --sample-rate 8000", 60.0, 8000, 32, 0.0, 0.0, 9223372036854775807, {} },
    { "--output out.wav --length 1 --fade-in 0.5 --fade-out 0.5 --sample-rate 384000", 1.0, 384000, 24, 0.5, 0.5, std::nullopt, {} },
    // Every parameter, at the ends of its range, in the order given.
    { "--output out.wav --numVoices 50 --gain 0 --rate 1 --lockRange 0 --darkMode 1 --stereoWidth 1 --freqRangeMin 80 --freqRangeMax 2000",
      60.0,
      48000,
      24,
      0.0,
      0.0,
      std::nullopt,
      { { "numVoices", 50.0f }, { "gain", 0.0f }, { "rate", 1.0f }, { "lockRange", 0.0f }, { "darkMode", 1.0f }, { "stereoWidth", 1.0f }, { "freqRangeMin", 80.0f }, { "freqRangeMax", 2000.0f } } },
    { "--output out.wav --numVoices 1 --freqRangeMin 432.5 --gain 0.25", 60.0, 48000, 24, 0.0, 0.0, std::nullopt, { { "numVoices", 1.0f }, { "freqRangeMin", 432.5f }, { "gain", 0.25f } } },
    // Choices by name, taken as their indices.
    { "--output out.wav --rootNote C# --scale Dorian --scale Free", 60.0, 48000, 24, 0.0, 0.0, std::nullopt, { { "rootNote", 1.0f }, { "scale", 4.0f }, { "scale", 0.0f } } },
};

struct BadCase
{
    const char* arguments;
    // A fragment, not the whole message. Where it is just an option's name, the row checks only
    // that the error names that option.
    const char* expectedInError;
};

// Many rows lie just past a limit. A length of 0.00001 s is 0.48 of a frame at 48000 Hz, and fades
// of 0.6 s and 0.5 s need 1.1 s of a 1 s render. The WAV limit depends on bytes, not frames: 3000
// s at 96000 Hz is 288 million frames against 360 million for 7500 s at 48000 Hz, but at 4 bytes
// per sample instead of 3 it needs more room. Some rows fix which error wins: a trailing "--bogus"
// is unknown, not short of a value.
const BadCase badCases[] = {
    { "", "no output file" },
    { "--length 10", "no output file" },
    { "out.wav", "unexpected argument \"out.wav\"" },
    { "--output", "--output needs a value" },
    { "--output out.wav --gain", "--gain needs a value" },
    { "--output out.wav --volume 1", "unknown option \"--volume\"" },
    { "--output out.wav --Gain 1", "unknown option \"--Gain\"" },
    { "--output out.wav --gain=1", "unknown option \"--gain=1\"" },
    { "--output out.wav --bogus", "unknown option \"--bogus\"" },
    { "--output out.wav --length 0", "--length must be a number of seconds greater than 0" },
    { "--output out.wav --length -5", "--length" },
    { "--output out.wav --length 10s", "--length" },
    { "--output out.wav --length inf", "--length" },
    { "--output out.wav --length nan", "--length" },
    { "--output out.wav --length 0.00001", "at least one sample" },
    { "--output out.wav --length 7500", "too long for a WAV file" },
    { "--output out.wav --length 3000 --bits 32 --sample-rate 96000", "too long for a WAV file" },
    { "--output out.wav --sample-rate 44100.5", "--sample-rate" },
    { "--output out.wav --sample-rate 7999", "--sample-rate" },
    { "--output out.wav --sample-rate 384001", "--sample-rate" },
    { "--output out.wav --bits 8", "--bits must be 16, 24 or 32" },
    { "--output out.wav --bits 24.0", "--bits" },
    { "--output out.wav --fade-in -1", "--fade-in" },
    { "--output out.wav --fade-out x", "--fade-out" },
    { "--output out.wav --length 1 --fade-in 0.6 --fade-out 0.5", "not be longer than --length" },
    { "--output out.wav --seed 1.5", "--seed must be a whole number" },
    { "--output out.wav --seed 99999999999999999999", "--seed" },
    { "--output out.wav --gain 1.01", "--gain must be a number from 0 to 1, not \"1.01\"" },
    { "--output out.wav --gain -0.1", "--gain" },
    { "--output out.wav --stereoWidth wide", "--stereoWidth" },
    { "--output out.wav --numVoices 0", "--numVoices must be a whole number from 1 to 50" },
    { "--output out.wav --numVoices 51", "--numVoices" },
    { "--output out.wav --numVoices 2.5", "--numVoices" },
    { "--output out.wav --darkMode 2", "--darkMode" },
    { "--output out.wav --lockRange 0.5", "--lockRange" },
    { "--output out.wav --freqRangeMin 79.99", "--freqRangeMin must be a number from 80 to 2000" },
    { "--output out.wav --freqRangeMax 2000.5", "--freqRangeMax" },
    { "--output out.wav --scale Lydian", "--scale must be one of \"Free\", \"Chromatic\"" },
    { "--output out.wav --scale dorian", "--scale must be one of" },
    { "--output out.wav --rootNote Db", "--rootNote must be one of \"C\", \"C#\"" },
    { "--output out.wav --rootNote 9", "--rootNote" },
    { "--output out.wav --scala", "--scala needs a value" },
    { "--output out.wav --scala no-such-file.scl", "--scala cannot read \"no-such-file.scl\"" },
    { "--output out.wav --peak 0.5", "--peak must be a level in dBFS from -100 to 0, not \"0.5\"" },
    { "--output out.wav --peak -100.1", "--peak" },
    { "--output out.wav --peak loud", "--peak" },
    { "--output out.wav --peak", "--peak needs a value" },
    { "--output - --peak -1", "--peak cannot stream to --output -" },
    { "--output out.wav --endless", "--endless needs --output -" },
    { "--endless", "no output file" },
    { "--output - --endless --length 10", "--endless and --length exclude each other" },
    { "--output - --length 10 --endless", "--endless and --length" },
    { "--output - --endless --fade-out 2", "--fade-out needs an end" },
    { "--output - --length 0", "--length must be a number of seconds greater than 0" },
    { "--output - --length 1 --fade-in 1 --fade-out 0.5", "not be longer than --length" },
};
} // namespace

TEST_F (RenderOptionsTest, GoodArgumentsGiveTheirOptions)
{
    for (const auto& c : goodCases)
    {
        SCOPED_TRACE (c.arguments);
        const auto result = parse (c.arguments);
        // A failed ASSERT leaves the whole test, so the later rows are not tried until this one
        // passes.
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        // A relative name is resolved against the working directory of the test process, so every
        // row has to name out.wav.
        EXPECT_EQ (options.outputFile, juce::File::getCurrentWorkingDirectory().getChildFile ("out.wav"));
        EXPECT_EQ (options.lengthSeconds, c.lengthSeconds);
        EXPECT_EQ (options.sampleRate, c.sampleRate);
        EXPECT_EQ (options.bitDepth, c.bitDepth);
        EXPECT_EQ (options.fadeInSeconds, c.fadeInSeconds);
        EXPECT_EQ (options.fadeOutSeconds, c.fadeOutSeconds);
        EXPECT_EQ (options.seed, c.seed);
        EXPECT_EQ (options.peakDecibels, std::nullopt);
        EXPECT_FALSE (options.showHelp);

        // Has to stop the test on a mismatch, since the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ (options.parameterValues.size(), c.parameterValues.size());

        for (size_t i = 0; i < c.parameterValues.size(); ++i)
        {
            EXPECT_EQ (options.parameterValues[i].parameterID, c.parameterValues[i].first);
            EXPECT_EQ (options.parameterValues[i].value, c.parameterValues[i].second);
        }
    }
}

TEST_F (RenderOptionsTest, BadArgumentsFailWithOneLineNamingTheProblem)
{
    for (const auto& c : badCases)
    {
        SCOPED_TRACE (c.arguments);
        const auto result = parse (c.arguments);
        ASSERT_TRUE (result.failed());

        const auto error = result.getErrorMessage();
        EXPECT_TRUE (error.contains (c.expectedInError)) << error;
        // The message must fit on one line, whatever the problem was.
        EXPECT_FALSE (error.containsAnyOf ("\r\n")) << error;
    }
}

TEST_F (RenderOptionsTest, PeakIsALevelUpToFullScale)
{
    // Both ends of the range, -100 and 0, are accepted; the bad cases hold the values just
    // outside. The negative levels also show that a value starting with a dash isn't taken for an
    // option.
    const std::pair<const char*, double> cases[] = {
        { "--output out.wav --peak -1", -1.0 },
        { "--peak 0 --output out.wav", 0.0 },
        { "--output out.wav --peak -100", -100.0 },
        { "--output out.wav --peak -0.25", -0.25 },
    };

    for (const auto& [arguments, peakDecibels] : cases)
    {
        ASSERT_TRUE (parse (arguments).wasOk()) << arguments;
        EXPECT_EQ (options.peakDecibels, peakDecibels) << arguments;
    }
}

TEST_F (RenderOptionsTest, FramesAreTheSecondsAtTheSampleRate)
{
    // At 44100 Hz, 2.5 s is 110250 frames, 0.1 s is 4410 and 1 s is 44100.
    ASSERT_TRUE (parse ("--output out.wav --length 2.5 --sample-rate 44100 --fade-in 0.1 --fade-out 1").wasOk());
    EXPECT_EQ (options.getNumFrames(), 110250);
    EXPECT_EQ (options.getFadeInFrames(), 4410);
    EXPECT_EQ (options.getFadeOutFrames(), 44100);
}

TEST_F (RenderOptionsTest, DashStreamsToStandardOutput)
{
    struct Case
    {
        const char* arguments;
        bool endless;
        // An endless stream reports the largest 64-bit value as its frame count, so code that adds
        // to that count would overflow.
        juce::int64 numFrames;
    };

    const Case cases[] = {
        { "--output -", false, 60 * 48000 },
        { "--output - --length 2 --fade-in 1 --fade-out 1", false, 2 * 48000 },
        // Longer than a WAV file may be: the stream's header says its length is unknown.
        { "--output - --length 36000 --bits 32", false, 36000LL * 48000 },
        { "--endless --output - --fade-in 30 --sample-rate 96000", true, std::numeric_limits<juce::int64>::max() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        const auto result = parse (c.arguments);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        EXPECT_TRUE (options.toStandardOutput);
        // A stream leaves the file at its default, so "-" is not resolved to a file in the working
        // directory.
        EXPECT_EQ (options.outputFile, juce::File());
        EXPECT_EQ (options.endless, c.endless);
        EXPECT_EQ (options.getNumFrames(), c.numFrames);
    }

    // Not a stream: a file whose name only starts with a dash.
    ASSERT_TRUE (parse ("--output -.wav").wasOk());
    EXPECT_FALSE (options.toStandardOutput);
    EXPECT_EQ (options.outputFile.getFileName(), "-.wav");
}

TEST_F (RenderOptionsTest, AbsoluteOutputPathIsKept)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("drone.wav");
    // The pointer from toRawUTF8 belongs to the temporary string, which lives until the end of
    // this statement and so outlasts the parse.
    ASSERT_TRUE (parse (("--output " + file.getFullPathName()).toRawUTF8()).wasOk());
    EXPECT_EQ (options.outputFile, file);
}

TEST_F (RenderOptionsTest, HelpWinsOverWhatFollows)
{
    // Help needs no output file, and what comes after it isn't checked: neither the out-of-range
    // gain of 7 nor the unknown --bogus makes the parse fail.
    for (const auto* arguments : { "--help", "-h", "--output out.wav --help --gain 7", "--help --bogus" })
    {
        ASSERT_TRUE (parse (arguments).wasOk()) << arguments;
        EXPECT_TRUE (options.showHelp) << arguments;
    }
}

TEST_F (RenderOptionsTest, HelpListsEveryOptionAndParameter)
{
    const auto help = RenderOptions::getHelpText (processor);

    for (const auto* option : { "--output", "--length", "--endless", "--sample-rate", "--bits", "--fade-in", "--fade-out", "--seed", "--peak", "--scala", "--kbm", "--help" })
        EXPECT_TRUE (help.contains (option)) << option;

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        // The trailing space keeps an ID from passing merely because a longer option begins with
        // it.
        EXPECT_TRUE (help.contains ("--" + ranged->paramID + " ")) << ranged->paramID;
    }

    // Fails when a parameter is added or removed, a reminder to extend goodCases too: its row of
    // range ends sets eight, and the row of named choices the other two, rootNote and scale.
    EXPECT_EQ (processor.getParameters().size(), 10);
}

TEST_F (RenderOptionsTest, ScalaFilesAreReadCheckedAndImplyTheCustomScale)
{
    // These remove their files when the test ends, so they must outlive every parse below.
    const juce::TemporaryFile scale (".scl"), badScale (".scl"), mapping (".kbm");
    ASSERT_TRUE (scale.getFile().replaceWithText ("Thirds\n2\n5/4\n2/1\n"));
    // Announces two degrees but lists one, which gives the error expected below.
    ASSERT_TRUE (badScale.getFile().replaceWithText ("Thirds\n2\n5/4\n"));
    ASSERT_TRUE (mapping.getFile().replaceWithText ("0\n0\n127\n60\n69\n432.0\n0\n"));
    // The leading space separates each path from the option name it is appended to.
    const auto scl = " " + scale.getFile().getFullPathName(), kbm = " " + mapping.getFile().getFullPathName();

    // --scala alone selects scale 10, but an explicit --scale wins even when it comes first: Major
    // stays 2. In the last row a scale file is passed as the mapping, and the error still begins
    // with --scala.
    const struct
    {
        juce::String arguments;
        const char* expectedError; // null when the arguments are good
        std::optional<float> scaleValue; // the last value given to the scale, if any
    } cases[] = {
        { "--scala" + scl, nullptr, 10.0f },
        { "--scala" + scl + " --kbm" + kbm, nullptr, 10.0f },
        { "--scale Major --scala" + scl, nullptr, 2.0f },
        { "--kbm" + kbm, "--kbm needs --scala", std::nullopt },
        { "--scala " + badScale.getFile().getFullPathName(), "--scala: The tuning lists 2 degrees but holds only 1", std::nullopt },
        { "--scala" + scl + " --kbm" + scl, "--scala: The", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        const auto result = parse (("--output out.wav " + c.arguments).toRawUTF8());

        if (c.expectedError != nullptr)
        {
            ASSERT_TRUE (result.failed());
            EXPECT_TRUE (result.getErrorMessage().startsWith (c.expectedError)) << result.getErrorMessage();
            EXPECT_FALSE (result.getErrorMessage().containsAnyOf ("\r\n")) << result.getErrorMessage();
            // A failed parse has no options worth checking, so scaleValue goes unused in those
            // rows.
            continue;
        }

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        // Compared with the file as read back, not with the literal above, so line endings changed
        // while writing don't matter.
        EXPECT_EQ (options.scaleText, scale.getFile().loadFileAsString());
        // back() on an empty list would be undefined behaviour, so the test stops here instead.
        ASSERT_FALSE (options.parameterValues.empty());
        EXPECT_EQ (options.parameterValues.back().parameterID, "scale");
        EXPECT_EQ (options.parameterValues.back().value, c.scaleValue);
    }
}
