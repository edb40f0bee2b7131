#pragma once

#include "SliderThumb.h"

namespace qv
{
// Where the two thumbs of a two-value slider sit.
struct ThumbPair
{
    double lower = 0.0, upper = 0.0;

    double of (SliderThumb::Which which) const { return which == SliderThumb::Which::lower ? lower : upper; }
    bool operator== (const ThumbPair& other) const { return lower == other.lower && upper == other.upper; }
};

inline ThumbPair getThumbs (const juce::Slider& slider)
{
    return { slider.getMinValue(), slider.getMaxValue() };
}

// One thumb and the value it is moved to, as asked for.
struct ThumbMove
{
    SliderThumb::Which which = SliderThumb::Which::lower;
    double value = 0.0;
};

// Which thumb a change on the slider moved: the one being dragged (juce::Slider's thumbBeingDragged,
// 1 for the lower, 2 for the upper, -1 for none); a thumb set without a drag, then the lower one if
// only its value changed, otherwise the upper one.
SliderThumb::Which findMovedThumb (int thumbBeingDragged, ThumbPair before, ThumbPair after);

// The move behind a change on the slider, for the lock and the mirror to follow. A TwoThumbSlider
// tells which thumb its keys or a screen reader moved and the value asked for, which a jump longer
// than the gap to the partner thumb would otherwise lose; any other change is the moved thumb (see
// findMovedThumb) where the slider has put it.
ThumbMove findThumbMove (const juce::Slider& slider, ThumbPair before);

// The range lock: one thumb moved to a value takes the other along by the same amount, so the
// distance between them stays; a move that would carry either thumb outside the limits leaves the
// pair where it was.
ThumbPair moveLocked (ThumbPair pair, SliderThumb::Which moved, double value, juce::Range<double> limits);

// The width mirror: both thumbs sit as far out from the centre as the moved one sits on its own
// side, at most the limit; a thumb taken across the centre closes the pair at the centre.
ThumbPair mirror (SliderThumb::Which moved, double value, double limit);
} // namespace qv
