// The notes each scale plays, the look-up that moves a drawn frequency onto one of them, and the
// reading of Scala tunings and keyboard mappings, with every text that is refused and why.
#include "engine/ScaleNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double lowestHz = 80.0, highestHz = 2000.0; // the frequency parameters' span

double centsBetween (double aHz, double bHz)
{
    // The result is signed: 100 to 200 Hz gives 1200, and 200 to 100 Hz gives -1200.
    return 1200.0 * std::log2 (bHz / aHz);
}

// How far in cents the table's nearest note lies from a frequency.
double centsToNearestNote (const NoteTable& table, double hz)
{
    // An empty table leaves this start value, so it fails for any note it should hold and passes
    // for any it should lack.
    auto nearest = 1.0e9;
    for (const auto note : table)
        nearest = std::min (nearest, std::abs (centsBetween (hz, note)));
    return nearest;
}

// A held note must lie within 0.01 cents, which leaves room for pitches written to four decimals.
// A lacked one must be more than 1 cent away, close enough to tell an equal fifth of 700 cents
// from a just one of 702. An empty list checks nothing.
void expectHoldsAndLacks (const NoteTable& table, const std::vector<double>& holdsHz, const std::vector<double>& lacksHz, const std::string& label)
{
    for (const auto hz : holdsHz)
        EXPECT_LT (centsToNearestNote (table, hz), 0.01) << label << " should hold " << hz << " Hz";
    for (const auto hz : lacksHz)
        EXPECT_GT (centsToNearestNote (table, hz), 1.0) << label << " should not hold " << hz << " Hz";
}

// Equal-tempered pitches, A4 = 440 Hz.
constexpr double c4 = 261.6256, d4 = 293.6648, e4 = 329.6276, fSharp4 = 369.9944, g4 = 391.9954, a4 = 440.0,
                 aSharp4 = 466.1638, b4 = 493.8833, c5 = 523.2511, cSharp5 = 554.3653, d5 = 587.3295, f5 = 698.4565, fSharp5 = 739.9888;

// Roots count semitones up from C, so D is 2 and A is 9.
constexpr int rootC = 0, rootD = 2, rootE = 4, rootG = 7, rootA = 9;

// A refusal is reported but does not end the test: the caller then goes on with the tuning that a
// refused reading holds.
CustomTuning readTuning (const std::string& scale, const std::string& mapping = {})
{
    auto reading = CustomTuning::read (scale, mapping);
    EXPECT_EQ (reading.refusal, "");
    return reading.tuning;
}

// Degree 0 is implied, not listed: seven pitches follow the count, and the last, 2/1, is the
// period at which the scale repeats. The reader has to skip the comment lines and the space before
// the 7.
const std::string justMajor = "! just.scl\n!\nJust major, from ratios\n 7\n!\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
const std::string twelveEqual = "12-tone equal\n12\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n700.0\n800.0\n900.0\n1000.0\n1100.0\n1200.0\n";
} // namespace

TEST (ScaleNotes, EqualTemperedScalesHoldTheirNotesInEveryOctave)
{
    struct Case
    {
        ScaleKind kind;
        int root;
        std::vector<double> holdsHz, lacksHz;
    };

    // Multiples and halves check that a scale repeats in other octaves. In A minor, 4 * c5 is
    // about 2093 Hz, above the span: it is the one note the table keeps beyond its upper end,
    // since the B below it, near 1976 Hz, is still inside.
    const Case cases[] {
        { ScaleKind::chromatic, rootA, { a4, aSharp4, cSharp5, 4 * c4 }, {} },
        { ScaleKind::major, rootC, { c4, a4, b4, f5, 2 * d5 }, { aSharp4, cSharp5 } },
        { ScaleKind::minor, rootA, { a4, c5, g4, 4 * c5 }, { cSharp5, fSharp4 } },
        { ScaleKind::dorian, rootD, { b4, c5, f5 }, { aSharp4, fSharp4 } },
        { ScaleKind::mixolydian, rootG, { f5, b4 }, { fSharp5, aSharp4 } },
        { ScaleKind::majorPentatonic, rootD, { d4, e4, fSharp4, a4, b4, d4 / 2 }, { g4, c5, cSharp5 } },
        { ScaleKind::minorPentatonic, rootE, { g4, d5, e4 / 2 }, { fSharp4, c5 } },
        { ScaleKind::wholeTone, rootC, { fSharp4, aSharp4, d5 }, { a4, g4 } },
    };

    for (const auto& c : cases)
    {
        const auto label = std::string (ScaleNotes::getName (c.kind)) + " on " + ScaleNotes::getRootName (c.root);
        expectHoldsAndLacks (ScaleNotes::build (c.kind, c.root, {}, lowestHz, highestHz), c.holdsHz, c.lacksHz, label);
    }
}

TEST (ScaleNotes, HarmonicSeriesIsTheMultiplesOfTheRootInOctaveOne)
{
    struct Case
    {
        int root;
        double fundamentalHz;
    };

    for (const auto& c : { Case { rootA, 55.0 }, Case { rootC, 32.7032 } })
    {
        const auto table = ScaleNotes::build (ScaleKind::harmonicSeries, c.root, {}, lowestHz, highestHz);
        // On A the span holds harmonics 2 (110 Hz) to 36 (1980 Hz), which is 35 notes. With
        // harmonic 1 below and 37 above, the table has 36 - 2 + 3 = 37.
        const auto firstInSpan = static_cast<int> (std::ceil (lowestHz / c.fundamentalHz));
        const auto lastInSpan = static_cast<int> (std::floor (highestHz / c.fundamentalHz));
        ASSERT_EQ (table.size(), lastInSpan - firstInSpan + 3) << ScaleNotes::getRootName (c.root);

        // From the harmonic just below the span to the one just above it, each one in turn.
        auto n = firstInSpan - 1;
        // The comparison has already raised n when a failure's message is built, so the message
        // names harmonic n - 1.
        for (const auto note : table)
            EXPECT_NEAR (centsBetween (n++ * c.fundamentalHz, note), 0.0, 0.01) << ScaleNotes::getRootName (c.root) << ", harmonic " << n - 1;
    }
}

TEST (ScaleNotes, EveryTableAscendsOverTheSpanWithOneNoteBeyondEachEnd)
{
    // Each kind gets this tuning, so the custom kind is checked with uneven steps instead of the
    // twelve equal ones it falls back to.
    const auto justTuning = readTuning (justMajor);
    // Kind 0 is left out: a free table is empty and could not reach the size asked for below.
    for (int kind = 1; kind < ScaleNotes::numKinds; ++kind)
    {
        for (int root = 0; root < ScaleNotes::numRoots; ++root)
        {
            const auto label = std::string (ScaleNotes::getName (static_cast<ScaleKind> (kind))) + " on " + ScaleNotes::getRootName (root);
            const auto table = ScaleNotes::build (static_cast<ScaleKind> (kind), root, justTuning, lowestHz, highestHz);
            // This ends the test on a shorter table, because the lines below read its first and
            // last notes and step between them.
            ASSERT_GE (table.size(), 3) << label;
            EXPECT_LT (*table.begin(), lowestHz) << label;
            EXPECT_GT (*(table.end() - 1), highestHz) << label;
            for (const auto* note = table.begin() + 1; note != table.end(); ++note)
                EXPECT_LT (*(note - 1), *note) << label;
            // With the first note below the span and the last above it, finding all the others
            // inside, ends included, proves that just one note lies beyond each end.
            for (const auto* note = table.begin() + 1; note != table.end() - 1; ++note)
                EXPECT_TRUE (*note >= lowestHz && *note <= highestHz) << label << ": " << *note << " Hz";
        }
    }
}

TEST (ScaleNotes, FreeMovesNoFrequencyAndCustomWithoutATuningIsChromatic)
{
    const auto free = ScaleNotes::build (ScaleKind::free, rootA, {}, lowestHz, highestHz);
    EXPECT_TRUE (free.isEmpty());
    // With no notes to choose from, the look-up must hand back the very float it was given, hence
    // the exact comparison.
    for (const auto drawn : { 80.0f, 123.456f, 1999.99f })
        EXPECT_EQ (free.nearest (drawn, 80.0f, 2000.0f), drawn);

    for (int root = 0; root < ScaleNotes::numRoots; ++root)
    {
        const auto custom = ScaleNotes::build (ScaleKind::custom, root, {}, lowestHz, highestHz);
        const auto chromatic = ScaleNotes::build (ScaleKind::chromatic, root, {}, lowestHz, highestHz);
        // Giving both ends of both tables makes std::equal compare their lengths too, so a table
        // that is merely the start of the other fails.
        EXPECT_TRUE (std::equal (custom.begin(), custom.end(), chromatic.begin(), chromatic.end())) << ScaleNotes::getRootName (root);
    }
}

TEST (NoteTable, NearestNoteIsNearestInCentsWithinTheRange)
{
    // Two octaves apart, so nearness in cents and in hertz part ways: 200 Hz is as far from each.
    const auto table = NoteTable::fromFrequencies ({ 1600.0, 100.0, 400.0, 400.0 }, lowestHz, highestHz);
    // Four frequencies went in, out of order and with 400 Hz twice; three notes show that the
    // repeat was merged.
    ASSERT_EQ (table.size(), 3);

    struct Case
    {
        // The expected note can lie outside the range: when no note is inside, the look-up still
        // answers with a note, not with an end of the range.
        float drawnHz, rangeMinHz, rangeMaxHz, expectedHz;
        const char* why;
    };

    // At 210 Hz, 100 Hz is 1284 cents away and 400 Hz only 1115, so 400 wins although it is 190 Hz
    // off against 110. With no note inside, the range's ends decide, not the drawn frequency: for
    // 150 to 250 Hz the ratios are 150/100 = 1.5 and 400/250 = 1.6, so 100 wins; from 170 Hz it is
    // 1.7 against 1.6, so 400 wins; from 160 Hz both are 1.6, and the lower note is taken.
    const Case cases[] {
        { 190.0f, 80.0f, 2000.0f, 100.0f, "nearer the lower note" },
        { 210.0f, 80.0f, 2000.0f, 400.0f, "nearer 100 Hz in hertz, nearer 400 Hz in cents" },
        { 200.0f, 80.0f, 2000.0f, 100.0f, "a tie goes to the lower note" },
        { 400.0f, 80.0f, 2000.0f, 400.0f, "on a note" },
        { 120.0f, 150.0f, 1000.0f, 400.0f, "the nearer note lies outside the range" },
        { 900.0f, 150.0f, 1000.0f, 400.0f, "the only note inside the range" },
        { 200.0f, 150.0f, 250.0f, 100.0f, "no note inside: 150 Hz lies nearer 100 Hz than 250 Hz lies to 400 Hz" },
        { 200.0f, 170.0f, 250.0f, 400.0f, "no note inside: 250 Hz lies nearer 400 Hz" },
        { 200.0f, 160.0f, 250.0f, 100.0f, "no note inside, a tie: the lower note" },
        { 200.0f, 250.0f, 150.0f, 100.0f, "the range's ends in the other order" },
        { 1800.0f, 1700.0f, 1900.0f, 1600.0f, "no note inside, none above" },
        { 85.0f, 81.0f, 90.0f, 100.0f, "no note inside, none below" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (table.nearest (c.drawnHz, c.rangeMinHz, c.rangeMaxHz), c.expectedHz) << c.why;
}

TEST (CustomTuning, ScalaTextsPlayTheirPitches)
{
    // The fields are map size, first and last key, middle key, reference key, its frequency, and
    // the degree at which the pattern repeats. A map size of 0 gives each key the next degree.
    const auto moveDegreeZero = "! degree 0 on key 60 at 300 Hz, keys in a row\n0\n0\n127\n60\n60\n300.0\n0\n";
    // Key 69 is the tenth entry from middle key 60, so it plays degree 9 at 440 Hz, which puts
    // degree 0 at middle C. An "x" leaves its key without a note.
    const auto whiteKeys = "12\n0\n127\n60\n69\n440.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n";
    // Entries 0, x and 2 start at key 69; the nine keys without an entry count as unmapped.
    const auto patternLeftShort = "! only A and B; the rest of the pattern is left out\n12\n0\n127\n69\n69\n440.0\n12\n0\nx\n2\n";

    struct Case
    {
        const char* why;
        std::string scale, mapping;
        int root;
        std::vector<double> holdsHz, lacksHz;
    };

    // With a mapping, its reference key sets the pitch and the root has no effect: 300 Hz gives
    // 375, 450 and 600 Hz although the root is A. In the out-of-order scale the last line, 1200
    // cents, is the period. Its 1902-cent degree sounds at 82.5 Hz in the period that starts at
    // 27.5 Hz, so a table has to begin with periods whose degree 0 lies well below the span.
    const Case cases[] {
        { "just ratios, degree 0 on the root", justMajor, "", rootD, { d4, d4 * 9 / 8, d4 * 5 / 4, d4 * 3 / 2, d4 * 15 / 16 }, { a4, fSharp4 } },
        { "cents, a whole number, trailing text, CRLF, a blank description", "\r\n3\r\n150.0 three quarter tones\r\n 702. a wide fifth\r\n2\r\n", "", rootA, { a4, a4 * std::exp2 (150.0 / 1200), a4 * std::exp2 (702.0 / 1200), 2 * a4 }, { b4, e4 * 2 } },
        { "degrees out of order, one beyond the period", "Out of order\n3\n1902.0\n300.0\n1200.0\n", "", rootA, { a4 * std::exp2 (1902.0 / 1200 - 4), a4 * std::exp2 (300.0 / 1200), a4 / 4 }, { b4, 2 * e4 } },
        { "a mapping that moves degree 0", "Just triad\n3\n5/4\n3/2\n2/1\n", moveDegreeZero, rootA, { 300.0, 375.0, 450.0, 600.0, 150.0 }, { a4, 330.0 } },
        { "a mapping with unmapped keys", twelveEqual, whiteKeys, rootA, { c5, c4, a4, b4, f5, b4 / 2, c4 / 2 }, { cSharp5, aSharp4, fSharp4, aSharp4 / 2 } },
        { "a mapping whose pattern ends early", twelveEqual, patternLeftShort, rootC, { a4, b4, 2 * a4 }, { aSharp4, c5, g4 } },
    };

    for (const auto& c : cases)
        expectHoldsAndLacks (ScaleNotes::build (ScaleKind::custom, c.root, readTuning (c.scale, c.mapping), lowestHz, highestHz), c.holdsHz, c.lacksHz, c.why);
}

TEST (CustomTuning, TextsThatAreNotTuningsAreRefusedWithOneLine)
{
    // This scale reads without refusal, so a refusal in the cases that use it comes from the
    // mapping.
    const auto oneScale = std::string ("Fifths\n1\n3/2\n");
    const auto mapping = [] (const std::string& fields) { return "! mapping\n" + fields; };

    struct Case
    {
        std::string scale, mapping, refusal;
    };

    // The explicit length of 11 keeps the zero bytes, where a plain C string would stop at the
    // first and read as a valid tuning. A lone degree of 1.5 cents is also the period, so an
    // octave holds 1200 / 1.5 = 800 notes. In the last case reference key 61 is mapped, but the
    // only key in use, 60, is not.
    const Case cases[] {
        { std::string (70 * 1024, '!'), "", "The tuning file is over 64 KiB: not a file of this kind" },
        { std::string ("Bin\n1\n3/2\0", 11), "", "The tuning file is not text" },
        { "", "", "The file is not a Scala tuning: it ends before its number of notes" },
        { "! only a comment\nA description\n", "", "The file is not a Scala tuning: it ends before its number of notes" },
        { "<html>\n<body>\n", "", "The tuning file's line 2, \"<body>\", is not a number of notes: the file is not a Scala tuning" },
        { "Nothing\n0\n", "", "The tuning has no degrees" },
        { "Too many\n5000\n", "", "The tuning has 5000 degrees; at most 512 are played" },
        { "Short\n3\n100.0\n200.0\n", "", "The tuning lists 3 degrees but holds only 2" },
        { "Words\n1\nthree halves\n", "", "The tuning file's line 3, \"three halves\", is not a pitch: cents have a \".\", ratios are whole numbers above 0 as \"a/b\"" },
        { "Zero denominator\n1\n3/0\n", "", "The tuning file's line 3, \"3/0\", is not a pitch: cents have a \".\", ratios are whole numbers above 0 as \"a/b\"" },
        { "Unison\n2\n1/1\n2/1\n", "", "The tuning file's line 3, \"1/1\", is 0 cents: every degree lies above degree 0" },
        { "Down\n1\n-100.0\n", "", "The tuning file's line 3, \"-100.0\", is -100 cents: every degree lies above degree 0" },
        { "Huge\n1\n13000.0\n", "", "The tuning file's line 3, \"13000.0\", is over ten octaves above degree 0" },
        { "Dense\n1\n1.5\n", "", "The tuning plays 800 notes an octave; at most 512 are played" },

        { oneScale, std::string (70 * 1024, '!'), "The keyboard mapping is over 64 KiB: not a file of this kind" },
        { oneScale, mapping ("12\n0\n127\n"), "The file is not a keyboard mapping: it ends before its middle key" },
        { oneScale, mapping ("12\n0\nall\n"), "The keyboard mapping's line 4, \"all\", is not a last key: the file is not a keyboard mapping" },
        { oneScale, mapping ("0\n0\n127\n60\n69\ninf\n0\n"), "The keyboard mapping's line 7, \"inf\", is not a reference frequency: the file is not a keyboard mapping" },
        { oneScale, mapping ("0\n0\n127\n60\n69\n0.0\n0\n"), "The keyboard mapping's reference frequency is not between 1 and 20000 Hz" },
        { oneScale, mapping ("0\n0\n127\n60\n69\n25000.0\n0\n"), "The keyboard mapping's reference frequency is not between 1 and 20000 Hz" },
        { oneScale, mapping ("0\n0\n200\n60\n69\n440.0\n0\n"), "The keyboard mapping names key 200; keys are 0 to 127" },
        { oneScale, mapping ("0\n100\n20\n60\n69\n440.0\n0\n"), "The keyboard mapping's first key, 100, lies above its last, 20" },
        { oneScale, mapping ("1000\n0\n127\n60\n69\n440.0\n0\n"), "The keyboard mapping's map size, 1000, is not 0 to 128" },
        { oneScale, mapping ("2\n0\n127\n60\n60\n440.0\n1\n0\nseven\n"), "The keyboard mapping's line 10, \"seven\", is neither a degree from 0 to 512 nor \"x\"" },
        { oneScale, mapping ("2\n0\n127\n60\n61\n440.0\n1\n0\nx\n"), "The keyboard mapping leaves its reference key, 61, unmapped" },
        { oneScale, mapping ("2\n60\n60\n60\n61\n440.0\n1\nx\n0\n"), "The keyboard mapping leaves every key from 60 to 60 unmapped" },
    };

    for (const auto& c : cases)
    {
        const auto reading = CustomTuning::read (c.scale, c.mapping);
        EXPECT_EQ (reading.refusal, c.refusal);
        // What a refused reading holds is the tuning in use before any is loaded.
        EXPECT_EQ (reading.tuning.scale.getNumDegrees(), 12) << c.refusal;
        // A refused mapping also drops the scale read with it: the one-degree scale above is not
        // kept.
        EXPECT_FALSE (reading.tuning.mapping.has_value()) << c.refusal;
    }
}
