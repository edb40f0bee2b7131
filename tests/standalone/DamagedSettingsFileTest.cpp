/*
 * Checks that a settings file which cannot be read is moved aside with its bytes intact, while a
 * readable or missing one is left alone. Each test starts from a good file, written by the
 * framework in a temporary folder, whose bytes are kept to compare with and to make the damage
 * from. An empty juce::File as the result means that nothing was moved.
 */
#include "TestHelpers.h"
#include "standalone/DamagedSettingsFile.h"

namespace
{
// A properties file starts a timer, which needs the framework running.
class DamagedSettingsFileTest : public JuceTest
{
protected:
    juce::TemporaryFile folder;
    juce::File settingsFile;
    juce::MemoryBlock goodContent;

    void SetUp() override
    {
        ASSERT_TRUE (folder.getFile().createDirectory());
        settingsFile = folder.getFile().getChildFile ("Quenvale.settings");

        juce::PropertiesFile settings (settingsFile, options());
        settings.setValue ("filterState", "a state");
        settings.setValue ("windowX", 40);
        ASSERT_TRUE (settings.save());
        ASSERT_TRUE (settingsFile.loadFileAsData (goodContent));
    }

    // The temporary file object would delete a plain file by itself, but not a folder with files
    // in it.
    void TearDown() override { folder.getFile().deleteRecursively(); }

    static juce::PropertiesFile::Options options()
    {
        juce::PropertiesFile::Options result;
        result.storageFormat = juce::PropertiesFile::storeAsXML;
        return result;
    }

    // The copies left beside the settings file, found by name; the settings file itself does not
    // match the pattern.
    juce::Array<juce::File> damagedCopies() const
    {
        return folder.getFile().findChildFiles (juce::File::findFiles, false, "Quenvale.settings.damaged-*");
    }
};
} // namespace

TEST_F (DamagedSettingsFileTest, LeavesAReadableOrMissingFileAlone)
{
    EXPECT_EQ (DamagedSettingsFile::moveAsideIfUnreadable (settingsFile, options()), juce::File());
    juce::MemoryBlock content;
    ASSERT_TRUE (settingsFile.loadFileAsData (content));
    EXPECT_EQ (content, goodContent);

    // A first start has no file yet, which must not count as damage or leave a copy.
    ASSERT_TRUE (settingsFile.deleteFile());
    EXPECT_EQ (DamagedSettingsFile::moveAsideIfUnreadable (settingsFile, options()), juce::File());
    EXPECT_TRUE (damagedCopies().isEmpty());
}

TEST_F (DamagedSettingsFileTest, MovesAnUnreadableFileAsideUntouched)
{
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    juce::Random random (7);
    juce::MemoryBlock noise (goodContent.getSize());
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "cut in half", juce::MemoryBlock (goodContent.getData(), goodContent.getSize() / 2) },
        { "random bytes", noise },
    };

    for (const auto& [name, damage] : cases)
    {
        // The pass before moved the file away, so this puts a new one in its place; the earlier
        // copy stays and is counted after the loop.
        ASSERT_TRUE (settingsFile.replaceWithData (damage.getData(), damage.getSize()));

        const auto keptAs = DamagedSettingsFile::moveAsideIfUnreadable (settingsFile, options());

        EXPECT_FALSE (settingsFile.exists()) << name;
        EXPECT_EQ (keptAs.getParentDirectory(), settingsFile.getParentDirectory()) << name;
        EXPECT_TRUE (keptAs.getFileName().startsWith ("Quenvale.settings.damaged-")) << name;

        juce::MemoryBlock kept;
        EXPECT_TRUE (keptAs.loadFileAsData (kept)) << name;
        // The copy must equal the damaged bytes, not the good ones, so whatever can still be
        // rescued from it is there.
        EXPECT_EQ (kept, damage) << name;
        EXPECT_TRUE (DamagedSettingsFile::describe (settingsFile, keptAs).contains (keptAs.getFileName())) << name;
    }

    EXPECT_EQ (damagedCopies().size(), 2) << "a second damaged file within the same second gets a name of its own";
}
