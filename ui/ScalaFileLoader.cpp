/*
 * Turns the files picked in a chooser into at most one load call and one message. chooseFiles
 * hands a non-empty pick to loadFiles, which reports whatever text refusalOf returns, unless it is
 * empty. refusalOf sorts the files by kind and reads them before it calls load, so a wrong pick or
 * an unreadable file stops short of that call.
 */
#include "ScalaFileLoader.h"

#include "../plugin/TuningFile.h"

#include <optional>
#include <utility>

namespace qv
{
namespace
{
const juce::String chooseBoth = "Choose a .scl tuning file, and with it at most one .kbm keyboard mapping";
} // namespace

ScalaFileLoader::ScalaFileLoader (LoadTuning loadToUse, std::function<juce::String()> loadedScaleTextToUse,
                                  std::function<void (const juce::String& refusal)> onRefusalToUse)
    : load (std::move (loadToUse)),
      loadedScaleText (std::move (loadedScaleTextToUse)),
      onRefusal (std::move (onRefusalToUse))
{
}

void ScalaFileLoader::chooseFiles()
{
    // Held in a member because the dialog outlives this call; a further call replaces, and so
    // destroys, the earlier chooser.
    chooser = std::make_unique<juce::FileChooser> ("Load a Scala tuning (.scl, and optionally a .kbm)", juce::File(), "*.scl;*.kbm");

    constexpr auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                           | juce::FileBrowserComponent::canSelectMultipleItems;

    chooser->launchAsync (flags, [this] (const juce::FileChooser& finished) {
        const auto files = finished.getResults();

        // Nothing when cancelled.
        if (! files.isEmpty())
            loadFiles (files);
    });
}

void ScalaFileLoader::loadFiles (const juce::Array<juce::File>& files)
{
    if (const auto refusal = refusalOf (files); refusal.isNotEmpty())
        onRefusal (refusal);
}

juce::String ScalaFileLoader::refusalOf (const juce::Array<juce::File>& files)
{
    juce::File scaleFile, mappingFile;

    for (const auto& file : files)
    {
        const auto isScale = file.hasFileExtension ("scl");

        if (! isScale && ! file.hasFileExtension ("kbm"))
            return chooseBoth;

        // A second file of a kind leaves the tuning unclear.
        auto& slot = isScale ? scaleFile : mappingFile;

        // A slot still equal to a default File is free: a .scl and a .kbm pass in either order,
        // while a second .scl stops here.
        if (slot != juce::File())
            return chooseBoth;

        slot = file;
    }

    juce::String scaleText, mappingText;

    // Each text is a pointer, so the read fills scaleText or mappingText itself; a kind not picked
    // leaves its text empty.
    for (const auto& [file, text] : { std::pair (scaleFile, &scaleText), std::pair (mappingFile, &mappingText) })
    {
        if (file == juce::File())
            continue;

        const auto read = readTuningFile (file);

        if (! read.has_value())
            return "Could not read " + file.getFileName();

        *text = *read;
    }

    // A mapping alone maps the scale in use.
    if (scaleFile == juce::File())
    {
        scaleText = loadedScaleText();

        if (scaleText.isEmpty())
            return "A .kbm keyboard mapping needs a .scl tuning to map: choose both";
    }

    return load (scaleText, mappingText);
}
} // namespace qv
