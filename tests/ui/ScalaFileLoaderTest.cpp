/*
 * Runs the Scala file loader on real files in a temporary folder, connected to a real processor
 * through three callbacks: load a tuning, fetch the scale in use, report a refusal. A table gives
 * the chosen files, the expected refusal and the texts the processor should then hold. Every case
 * gets a new processor and loader, so none depends on an earlier one.
 */
#include "TestHelpers.h"
#include "ui/ScalaFileLoader.h"

#include <vector>

namespace
{
// Two different valid scales, so the text held afterwards shows whether the new one was loaded or
// the old one kept.
const juce::String thirds = "Thirds\n2\n5/4\n2/1\n", just = "Just\n3\n5/4\n3/2\n2/1\n";
const juce::String mapping = "0\n0\n127\n60\n69\n432.0\n0\n";

class ScalaFileLoaderTest : public JuceTest
{
protected:
    ~ScalaFileLoaderTest() override { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        // Not an ASSERT, which GoogleTest allows only in functions returning void.
        EXPECT_TRUE (file.replaceWithText (text, false, false, "\n")) << name;
        return file;
    }

    // Only picks an unused name; the test has to create the folder before writing.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenvale-scala", "");
};
} // namespace

TEST_F (ScalaFileLoaderTest, LoadsAScaleWithOrWithoutAMappingAndRefusesAnythingElseKeepingTheTuning)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto scale = write ("thirds.scl", thirds);
    const auto keys = write ("keys.kbm", mapping);
    const auto broken = write ("broken.scl", "Thirds\n2\n5/4\n");
    // Valid tuning text under another extension, so only the file's name can be the reason for
    // refusing it.
    const auto notes = write ("notes.txt", thirds);
    // A tuning that is good in its first bytes, followed by more comment than a tuning may hold.
    const auto huge = write ("huge.scl", thirds + juce::String::repeatedString ("! padding\n", 7000));

    struct Case
    {
        const char* name;
        bool justLoadedBefore;
        juce::Array<juce::File> chosen;
        const char* refusalStart; // null when the files load
        juce::String expectedScale, expectedMapping;
    };

    // The mapping is listed before its scale in one case, so the order of choosing must not
    // matter. A mapping alone is combined with the scale already in use.
    const Case cases[] = {
        { "a scale", true, { scale }, nullptr, thirds, "" },
        { "a scale and its mapping", true, { keys, scale }, nullptr, thirds, mapping },
        { "a mapping for the scale in use", true, { keys }, nullptr, just, mapping },
        { "a mapping with no scale in use", false, { keys }, "A .kbm keyboard mapping needs a .scl", "", "" },
        { "a scale that does not parse", true, { broken }, "The tuning lists 2 degrees but holds only 1", just, "" },
        { "a scale over the size limit", true, { huge }, "The tuning file is over 64 KiB", just, "" },
        { "two scales", true, { scale, broken }, "Choose a .scl tuning file", just, "" },
        { "a file of another kind", true, { notes }, "Choose a .scl tuning file", just, "" },
        { "a file that is gone", true, { folder.getChildFile ("gone.scl") }, "Could not read gone.scl", just, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuenvaleAudioProcessor processor;
        std::vector<juce::String> refusals;
        // The load callback returns the reason for a refusal, or an empty string on success.
        qv::ScalaFileLoader loader {
            [&] (const juce::String& scaleText, const juce::String& mappingText) { return processor.loadCustomTuning (scaleText, mappingText); },
            [&] { return processor.getCustomTuningScaleText(); },
            [&] (const juce::String& refusal) { refusals.push_back (refusal); }
        };

        if (c.justLoadedBefore)
        {
            ASSERT_TRUE (processor.loadCustomTuning (just, {}).isEmpty());
        }

        loader.loadFiles (c.chosen);

        if (c.refusalStart == nullptr)
        {
            // The streamed text is evaluated only on failure, so front() is never called on an
            // empty list.
            EXPECT_TRUE (refusals.empty()) << refusals.front();
        }
        else
        {
            // Exactly one report per refusal; the assertion also guards the front() calls below.
            ASSERT_EQ (refusals.size(), 1u);
            EXPECT_TRUE (refusals.front().startsWith (c.refusalStart)) << refusals.front();
            EXPECT_FALSE (refusals.front().containsAnyOf ("\r\n")) << refusals.front();
        }

        EXPECT_EQ (processor.getCustomTuningScaleText(), c.expectedScale);
        EXPECT_EQ (processor.getCustomTuningMappingText(), c.expectedMapping);
    }
}
