#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qv
{
// Loads a Scala tuning the user picks in one file chooser: a .scl file, a .scl with a .kbm
// keyboard mapping, or a .kbm alone to map the scale already loaded. The chooser runs
// asynchronously; a tuning that is refused is reported by its one line, the one in use staying.
class ScalaFileLoader
{
public:
    // Takes the text of a .scl and of a .kbm (empty for none); returns why they are not a tuning,
    // or empty once loaded.
    using LoadTuning = std::function<juce::String (const juce::String& scaleText, const juce::String& mappingText)>;

    ScalaFileLoader (LoadTuning loadToUse, std::function<juce::String()> loadedScaleTextToUse,
                     std::function<void (const juce::String& refusal)> onRefusalToUse);

    // Opens the chooser and returns at once.
    void chooseFiles();

    // What the chooser does with the files picked: loads them, or reports why not.
    void loadFiles (const juce::Array<juce::File>& files);

private:
    juce::String refusalOf (const juce::Array<juce::File>& files);

    LoadTuning load;
    std::function<juce::String()> loadedScaleText;
    std::function<void (const juce::String&)> onRefusal;
    // Destroyed with the loader, which closes a chooser still open without calling back.
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalaFileLoader)
};
} // namespace qv
