/*
 * Pins down three rules for a slider's two thumbs: moving a locked pair, mirroring a width around
 * the centre, and telling which thumb a change belongs to. The functions are called with plain
 * numbers, so no slider, attachment or processor is needed. Each test runs through a local table
 * and adds the row's name to a failure; EXPECT does not stop the test, so a failing row leaves the
 * later ones to run.
 */
#include "ui/ThumbRules.h"

#include <gtest/gtest.h>

namespace
{
using Which = qv::SliderThumb::Which;
constexpr auto lower = Which::lower;
constexpr auto upper = Which::upper;
} // namespace

// The range slider's limits, 80 to 2000 Hz. The mouse, the keys and screen readers all move a locked
// pair through this rule; their own tests show that each of them reaches it.
TEST (ThumbRulesTest, TheRangeLockMovesBothThumbsOrNeither)
{
    const juce::Range<double> limits { 80.0, 2000.0 };

    struct Case
    {
        const char* name;
        qv::ThumbPair pair;
        Which moved;
        double value;
        qv::ThumbPair expected;
    };

    // The partner moves by the same difference as the moved thumb: lower from 300 to 350 is +50,
    // so upper goes from 500 to 550. If either would leave the limits, the old pair comes back
    // unclamped: lower from 1700 to 1900 would put the upper at 2150, so 1700 and 1950 stay.
    const Case cases[] = {
        { "lower up", { 300.0, 500.0 }, lower, 350.0, { 350.0, 550.0 } },
        { "lower down", { 300.0, 500.0 }, lower, 200.0, { 200.0, 400.0 } },
        { "upper up", { 300.0, 500.0 }, upper, 700.0, { 500.0, 700.0 } },
        { "upper down", { 300.0, 500.0 }, upper, 400.0, { 200.0, 400.0 } },
        { "lower past the upper thumb", { 300.0, 500.0 }, lower, 1000.0, { 1000.0, 1200.0 } },
        { "lower past the upper thumb, gap shorter than the jump", { 300.0, 320.0 }, lower, 350.0, { 350.0, 370.0 } },
        { "upper to the top", { 300.0, 500.0 }, upper, 2000.0, { 1800.0, 2000.0 } },
        { "lower to the bottom", { 300.0, 500.0 }, lower, 80.0, { 80.0, 280.0 } },
        { "upper carried exactly to the top", { 1790.0, 1990.0 }, lower, 1800.0, { 1800.0, 2000.0 } },
        { "upper would pass the top", { 1700.0, 1950.0 }, lower, 1900.0, { 1700.0, 1950.0 } },
        { "upper would pass the top by one step", { 1800.0, 2000.0 }, lower, 1805.0, { 1800.0, 2000.0 } },
        { "lower would pass the bottom", { 150.0, 400.0 }, upper, 300.0, { 150.0, 400.0 } },
        { "upper to the bottom would take the lower below it", { 300.0, 500.0 }, upper, 80.0, { 300.0, 500.0 } },
        { "the moved thumb itself below the range", { 100.0, 300.0 }, lower, 50.0, { 100.0, 300.0 } },
        { "the moved thumb itself above the range", { 1500.0, 1900.0 }, upper, 2050.0, { 1500.0, 1900.0 } },
        { "no move", { 300.0, 500.0 }, upper, 500.0, { 300.0, 500.0 } },
        { "thumbs together", { 600.0, 600.0 }, lower, 700.0, { 700.0, 700.0 } },
    };

    for (const auto& c : cases)
    {
        const auto pair = qv::moveLocked (c.pair, c.moved, c.value, limits);
        EXPECT_EQ (pair.lower, c.expected.lower) << c.name;
        EXPECT_EQ (pair.upper, c.expected.upper) << c.name;
    }
}

// The width slider's limit, 1: the mouse and the keys move a thumb through this rule, and a width
// from the parameter places the thumbs through it as the upper thumb.
TEST (ThumbRulesTest, TheWidthMirrorPlacesBothThumbsAsFarOutAsTheMovedOne)
{
    struct Case
    {
        const char* name;
        Which moved;
        double value;
        double expectedWidth;
    };

    // The width is the moved thumb's distance from the centre on its own side, held between 0 and
    // 1: lower at -0.8 gives 0.8, lower at 0.2 has crossed over and gives 0.
    const Case cases[] = {
        { "upper outwards", upper, 0.75, 0.75 },
        { "upper inwards", upper, 0.3, 0.3 },
        { "lower outwards", lower, -0.8, 0.8 },
        { "lower inwards", lower, -0.3, 0.3 },
        { "lower across the centre", lower, 0.2, 0.0 },
        { "upper across the centre", upper, -0.4, 0.0 },
        { "upper at the centre", upper, 0.0, 0.0 },
        { "upper past the limit", upper, 1.5, 1.0 },
        { "lower past the limit", lower, -1.2, 1.0 },
        { "lower at the limit", lower, -1.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        const auto pair = qv::mirror (c.moved, c.value, 1.0);
        // For width 0 this compares with -0.0, which equals 0.0, so either sign of zero passes.
        EXPECT_EQ (pair.lower, -c.expectedWidth) << c.name;
        EXPECT_EQ (pair.upper, c.expectedWidth) << c.name;
    }
}

// Which thumb a slider change moved: keys and screen readers set a thumb without dragging it.
TEST (ThumbRulesTest, TheMovedThumbIsTheDraggedOneOrTheOneWhoseValueAloneChanged)
{
    struct Case
    {
        const char* name;
        // The slider's own numbering: 1 is the lower thumb, 2 the upper, -1 no drag.
        int thumbBeingDragged;
        qv::ThumbPair after;
        Which expected;
    };

    const qv::ThumbPair before { 300.0, 500.0 };
    // A drag outranks the values: with thumb 2 held the answer is upper, even if only the lower
    // value changed. Without a drag, lower needs its value to be the only one that changed; both
    // or neither changed gives upper.
    const Case cases[] = {
        { "lower dragged", 1, { 310.0, 500.0 }, lower },
        { "lower dragged, both changed", 1, { 310.0, 510.0 }, lower },
        { "upper dragged", 2, { 300.0, 510.0 }, upper },
        { "upper dragged, only the lower changed", 2, { 310.0, 500.0 }, upper },
        { "lower set alone", -1, { 310.0, 500.0 }, lower },
        { "upper set alone", -1, { 300.0, 510.0 }, upper },
        { "both set", -1, { 310.0, 510.0 }, upper },
        { "nothing changed", -1, { 300.0, 500.0 }, upper },
    };

    for (const auto& c : cases)
        EXPECT_EQ (qv::findMovedThumb (c.thumbBeingDragged, before, c.after), c.expected) << c.name;
}
