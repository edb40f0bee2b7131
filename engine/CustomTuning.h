#pragma once

#include "KeyboardMapping.h"
#include "ScalaScale.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CustomTuningReading;

// A Scala scale with, optionally, its keyboard mapping: without one, degree 0 sits on the root;
// with one, the mapping places every key. Before any is loaded, 12-tone equal temperament.
class CustomTuning
{
public:
    ScalaScale scale = ScalaScale::twelveToneEqual();
    std::optional<KeyboardMapping> mapping;

    // The tuning, or the one line that says why the texts are not one; an empty mapping text
    // means none.
    static CustomTuningReading read (std::string_view scaleText, std::string_view mappingText);

    // Every pitch the tuning plays within [lowestHz, highestHz], with at least its nearest beyond
    // either end where it has one, in no order.
    std::vector<double> frequencies (double rootHz, double lowestHz, double highestHz) const;

private:
    std::optional<double> centsOfKey (int key) const noexcept;
};

struct CustomTuningReading
{
    CustomTuning tuning;
    std::string refusal;
};
