#include "ScalaFileLoader.h"

#include "../engine/ScalaScale.h"

#include <optional>
#include <utility>

namespace qv
{
namespace
{
const juce::String chooseBoth = "Choose a .scl tuning file, and with it at most one .kbm keyboard mapping";

// A file's text as far as a tuning can go: a longer one is cut one byte past the limit, so the
// tuning's own check refuses it without the whole file being read.
std::optional<juce::String> readText (const juce::File& file)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return std::nullopt;

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, static_cast<ssize_t> (ScalaScale::maxTextBytes + 1));
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));
}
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

        if (slot != juce::File())
            return chooseBoth;

        slot = file;
    }

    juce::String scaleText, mappingText;

    for (const auto& [file, text] : { std::pair (scaleFile, &scaleText), std::pair (mappingFile, &mappingText) })
    {
        if (file == juce::File())
            continue;

        const auto read = readText (file);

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
