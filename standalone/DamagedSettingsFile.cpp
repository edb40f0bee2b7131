/*
 * Tests whether an existing settings file parses, renames it if not, and words a notice from the
 * result. The returned path carries the outcome: empty, a new name, or the original path when the
 * move failed.
 */
#include "DamagedSettingsFile.h"

juce::File DamagedSettingsFile::moveAsideIfUnreadable (const juce::File& settingsFile, juce::PropertiesFile::Options options)
{
    if (! settingsFile.existsAsFile())
        return {};

    // The temporary PropertiesFile below must not write to the file it tests; options is a copy,
    // so the caller's stay unchanged.
    options.doNotSave = true;

    if (juce::PropertiesFile (settingsFile, options).isValidFile())
        return {};

    const auto name = settingsFile.getFileName() + ".damaged-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto keptAs = settingsFile.getSiblingFile (name);

    // If the timestamped name is taken, tries it with -2, then -3, so no earlier kept file is
    // replaced.
    for (int number = 2; keptAs.exists(); ++number)
        keptAs = settingsFile.getSiblingFile (name + "-" + juce::String (number));

    return settingsFile.moveFileTo (keptAs) ? keptAs : settingsFile;
}

juce::String DamagedSettingsFile::describe (const juce::File& settingsFile, const juce::File& keptAs)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto shortPath = [&home] (const juce::File& file) {
        return file.isAChildOf (home) ? "~/" + file.getRelativePathFrom (home) : file.getFullPathName();
    };

    if (keptAs == settingsFile)
        return "The settings could not be read; Quenvale started on its defaults.\n"
               "Nothing will be saved over "
               + shortPath (settingsFile) + ".";

    return "The settings could not be read; Quenvale started on its defaults.\n"
           "The old file is kept as "
           + shortPath (keptAs) + ".";
}
