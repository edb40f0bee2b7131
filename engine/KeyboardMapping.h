#pragma once

#include <string>
#include <string_view>
#include <vector>

struct KeyboardMappingReading;

// Scala's keyboard mapping (.kbm): which scale degree each key plays and which key sounds at a
// given frequency. Keys are MIDI note numbers. Read off the audio thread.
class KeyboardMapping
{
public:
    int mapSize = 0; // keys in the repeating pattern; 0 maps key middleKey + n to degree n
    int firstKey = 0;
    int lastKey = 127;
    int middleKey = 60; // plays degree 0
    int referenceKey = 69;
    double referenceHz = 440.0;
    int octaveDegree = 0; // the degree one pattern lies above the last; 0: the scale's period
    std::vector<int> degreeOfKey; // one per key of the pattern, unmappedKey where none

    static constexpr int unmappedKey = -1;
    static constexpr int highestKey = 127;
    static constexpr double lowestReferenceHz = 1.0;
    static constexpr double highestReferenceHz = 20000.0;

    // The mapping, or the one line that says why the text is not one (the mapping then says nothing).
    static KeyboardMappingReading read (std::string_view text);
};

struct KeyboardMappingReading
{
    KeyboardMapping mapping;
    std::string refusal;
};
