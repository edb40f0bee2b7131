/*
 * Works out which thumb a slider change moved and where the pair belongs under the range lock or
 * the mirror. findThumbMove supplies the thumb and value that moveLocked or mirror then takes;
 * those two just calculate, and leave placing the thumbs to the caller.
 */
#include "ThumbRules.h"

#include "TwoThumbSlider.h"

namespace qv
{
SliderThumb::Which findMovedThumb (int thumbBeingDragged, ThumbPair before, ThumbPair after)
{
    const auto lowerMoved = thumbBeingDragged >= 0 ? thumbBeingDragged == 1 : after.lower != before.lower && after.upper == before.upper;
    return lowerMoved ? SliderThumb::Which::lower : SliderThumb::Which::upper;
}

ThumbMove findThumbMove (const juce::Slider& slider, ThumbPair before)
{
    if (const auto* twoThumbSlider = dynamic_cast<const TwoThumbSlider*> (&slider))
        if (const auto& move = twoThumbSlider->getThumbMove())
            return *move;

    const auto after = getThumbs (slider);
    const auto moved = findMovedThumb (slider.getThumbBeingDragged(), before, after);
    return { moved, after.of (moved) };
}

ThumbPair moveLocked (ThumbPair pair, SliderThumb::Which moved, double value, juce::Range<double> limits)
{
    // Moving the lower thumb of (200, 600) to 300 shifts by 100 and gives (300, 700); with an
    // upper limit of 650 the pair stays (200, 600).
    const auto shift = value - pair.of (moved);
    const auto shifted = moved == SliderThumb::Which::lower ? ThumbPair { value, pair.upper + shift } : ThumbPair { pair.lower + shift, value };

    if (shifted.lower < limits.getStart() || shifted.upper > limits.getEnd())
        return pair;

    return shifted;
}

ThumbPair mirror (SliderThumb::Which moved, double value, double limit)
{
    // A lower thumb at -0.3 gives (-0.3, 0.3); at 0.2 it has crossed the centre, so -0.2 is raised
    // to 0.
    const auto outwards = moved == SliderThumb::Which::lower ? -value : value;
    const auto width = juce::jlimit (0.0, limit, outwards);
    return { -width, width };
}
} // namespace qv
