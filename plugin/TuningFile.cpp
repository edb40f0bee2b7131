/*
 * Turns a tuning file's bytes into text with one capped read.
 */
#include "TuningFile.h"

#include "../engine/ScalaScale.h"

std::optional<juce::String> readTuningFile (const juce::File& file)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return std::nullopt;

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, static_cast<ssize_t> (ScalaScale::maxTextBytes + 1));
    // An empty file yields an empty string, not nullopt; a UTF-16 byte-order mark is honoured.
    return juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize()));
}
