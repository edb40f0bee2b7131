/*
 * Runs a two-thumb slider, its attachment and the processor's two range parameters together, and
 * checks where thumbs and parameters end up after drags, keys, direct sets and parameter changes.
 * Table tests set the parameters first and then call attach(), so each case starts from known
 * values. Drags go through SliderDrag, which notifies the attachment itself, while keys go
 * straight to a thumb's keyPressed. The lock is a flag of the fixture that the attachment asks for
 * through a callback, so a test can switch it after attaching.
 */
#include "UiTestHelpers.h"
#include "plugin/ParameterIDs.h"
#include "ui/TwoHeadedSliderAttachment.h"
#include "ui/TwoThumbSlider.h"

#include <functional>
#include <utility>
#include <vector>

namespace
{
// A slider set up as the editor's range slider, bound to the processor's two range parameters.
class TwoHeadedSliderAttachmentTest : public ProcessorTest
{
protected:
    TwoHeadedSliderAttachmentTest()
    {
        // With a step of 5 the thumbs rest on 80, 85, 90 and so on. The bounds matter too, because
        // a drag turns values into pixel positions.
        slider.setRange (80.0, 2000.0, 5.0);
        slider.setBounds (0, 0, 120, 325);
    }

    void attach()
    {
        // The old attachment has to go first: the assignment alone would build the new one while
        // the old one was still bound to the same slider and parameters.
        attachment.reset();
        attachment = std::make_unique<qv::TwoHeadedSliderAttachment> (parameter (ParameterIDs::freqRangeMin),
                                                                      parameter (ParameterIDs::freqRangeMax), slider,
                                                                      [this] { return locked; });
    }

    // The id must belong to a parameter of the processor, since getParameter gives null for an
    // unknown one.
    juce::RangedAudioParameter& parameter (const juce::Identifier& id) { return *processor.apvts.getParameter (id.toString()); }

    // The press lands at the position of from, so pass the current value of the thumb to grab. The
    // mouse-up comes when drag goes out of scope, so the drag is over on return.
    void dragThumb (double from, const std::vector<double>& steps)
    {
        SliderDrag drag (slider, *attachment, from);

        for (auto value : steps)
            drag.to (value);
    }

    // Includes to when a step lands on it: 305 to 800 by 5 gives 100 values. A negative step
    // counts down; step must not be 0, which would never reach the end.
    std::vector<double> stepsFrom (double from, double to, double step) const
    {
        std::vector<double> steps;

        for (auto v = from; step > 0 ? v <= to : v >= to; v += step)
            steps.push_back (v);

        return steps;
    }

    bool locked = true;
    qv::TwoThumbSlider slider { juce::Slider::TwoValueVertical, juce::Slider::TextBoxBelow };
    // Declared last so that it is destroyed first, while the slider and the flag its callback
    // reads still exist.
    std::unique_ptr<qv::TwoHeadedSliderAttachment> attachment;
};
} // namespace

TEST_F (TwoHeadedSliderAttachmentTest, InitialPlacementPutsTheUpperThumbFirst)
{
    // Both thumbs start at 80. A lower thumb placed first would be held there by the upper one and
    // miss 120.
    ASSERT_EQ (slider.getMaxValue(), 80.0);
    attach();

    EXPECT_EQ (slider.getMinValue(), 120.0);
    EXPECT_EQ (slider.getMaxValue(), 1200.0);
}

// The lock rule itself is tested in ThumbRulesTest; these show that a drag reaches it.
TEST_F (TwoHeadedSliderAttachmentTest, DragsFollowTheLockRule)
{
    struct Case
    {
        const char* name;
        bool locked;
        double grabbed; // the value of the thumb that is pressed
        std::vector<double> steps;
        double expectedMin, expectedMax;
    };

    // In the second row the pair is 200 apart, so it gets as far as 1800 and 2000. The step to
    // 1810 would need 2010, and it and all later steps are refused.
    const Case cases[] = {
        { "locked, lower up", true, 300.0, stepsFrom (305.0, 800.0, 5.0), 800.0, 1000.0 },
        { "locked, lower up past the top", true, 300.0, stepsFrom (310.0, 1950.0, 10.0), 1800.0, 2000.0 },
        { "unlocked, lower up", false, 300.0, stepsFrom (305.0, 450.0, 5.0), 450.0, 500.0 },
    };

    for (const auto& c : cases)
    {
        setParameter (ParameterIDs::freqRangeMin, 300.0f);
        setParameter (ParameterIDs::freqRangeMax, 500.0f);
        locked = c.locked;
        attach();

        dragThumb (c.grabbed, c.steps);

        EXPECT_EQ (slider.getMinValue(), c.expectedMin) << c.name;
        EXPECT_EQ (slider.getMaxValue(), c.expectedMax) << c.name;
        // The slider's doubles must match exactly; the parameters are floats and may differ by a
        // few rounding steps.
        EXPECT_FLOAT_EQ (getParameter (ParameterIDs::freqRangeMin), static_cast<float> (c.expectedMin)) << c.name;
        EXPECT_FLOAT_EQ (getParameter (ParameterIDs::freqRangeMax), static_cast<float> (c.expectedMax)) << c.name;
    }
}

TEST_F (TwoHeadedSliderAttachmentTest, AParameterChangeMovesOneThumbAndSetsTheNewDistance)
{
    setParameter (ParameterIDs::freqRangeMax, 1200.0f);
    attach();

    // The lock is on, yet a parameter change moves its own thumb only. The gap becomes 200, which
    // the drag below keeps: upper to 1500 takes lower to 1300.
    setParameter (ParameterIDs::freqRangeMin, 1000.0f);
    EXPECT_EQ (slider.getMinValue(), 1000.0);
    EXPECT_EQ (slider.getMaxValue(), 1200.0);

    dragThumb (1200.0, { 1300.0, 1400.0, 1500.0 });
    EXPECT_EQ (slider.getMinValue(), 1300.0);
    EXPECT_EQ (slider.getMaxValue(), 1500.0);
}

TEST_F (TwoHeadedSliderAttachmentTest, AnOffGridParameterKeepsItsValueUntilTheSliderWrites)
{
    attach();
    // The nearest step is 125, which the thumb shows while the parameter stays at 123.4.
    setParameter (ParameterIDs::freqRangeMin, 123.4f);
    EXPECT_EQ (slider.getMinValue(), 125.0);
    EXPECT_NEAR (getParameter (ParameterIDs::freqRangeMin), 123.4f, 1.0e-3f);

    // Only the upper thumb is dragged, but a slider change writes both parameters, so the lower
    // one now takes its thumb's 125.
    locked = false;
    dragThumb (1200.0, { 1300.0 });
    EXPECT_FLOAT_EQ (getParameter (ParameterIDs::freqRangeMin), 125.0f);
}

TEST_F (TwoHeadedSliderAttachmentTest, EveryDragOrKeyIsOneGesturePairOnBothParameters)
{
    GestureCounter gestures;
    processor.addListener (&gestures);

    // The drag reads the lower thumb's value when it runs, because the rounds do not reset it: the
    // first grabs it at 120, the second at 150.
    const std::pair<const char*, std::function<void()>> moves[] = {
        { "drag", [this] { dragThumb (slider.getMinValue(), { 130.0, 140.0, 150.0 }); } },
        { "key", [this] { EXPECT_TRUE (slider.lowerThumb.keyPressed (juce::KeyPress (juce::KeyPress::upKey))); } },
    };

    for (const auto& [name, move] : moves)
    {
        for (const bool lock : { false, true })
        {
            gestures.begins.clear();
            gestures.ends.clear();
            locked = lock;
            attach();

            move();

            for (const auto& id : { ParameterIDs::freqRangeMin, ParameterIDs::freqRangeMax })
            {
                // Three drag steps still count as one gesture, and the partner gets one even when
                // unlocked. A parameter without a gesture reads as 0 here, as the map adds missing
                // entries.
                EXPECT_EQ (gestures.begins[parameterIndex (processor, id)], 1) << name << " " << id.toString() << " lock " << lock;
                EXPECT_EQ (gestures.ends[parameterIndex (processor, id)], 1) << name << " " << id.toString() << " lock " << lock;
            }
        }
    }

    // The counter is local and the processor outlives it, so it must be unregistered before this
    // scope ends.
    processor.removeListener (&gestures);
}

// A thumb set without a drag and not through its SliderThumb, as code or the framework's own
// handlers set it, reaches the lock rule too.
TEST_F (TwoHeadedSliderAttachmentTest, AMoveWithoutADragIsTakenForTheThumbWhoseValueChanged)
{
    struct Case
    {
        const char* name;
        bool locked;
        float startMin, startMax;
        bool lower; // the thumb that is set
        double value;
        double expectedMin, expectedMax;
    };

    const Case cases[] = {
        { "locked, lower up", true, 300.0f, 500.0f, true, 350.0, 350.0, 550.0 },
        { "locked, upper up", true, 300.0f, 500.0f, false, 700.0, 500.0, 700.0 },
        { "unlocked, lower up", false, 300.0f, 500.0f, true, 350.0, 350.0, 500.0 },
    };

    for (const auto& c : cases)
    {
        setParameter (ParameterIDs::freqRangeMin, c.startMin);
        setParameter (ParameterIDs::freqRangeMax, c.startMax);
        locked = c.locked;
        attach();

        // The last argument, false, keeps the slider from pushing the partner itself, so a partner
        // that moves was moved by the lock. The synchronous notification arrives before the call
        // returns, so no message loop is needed.
        if (c.lower)
            slider.setMinValue (c.value, juce::sendNotificationSync, false);
        else
            slider.setMaxValue (c.value, juce::sendNotificationSync, false);

        EXPECT_EQ (slider.getMinValue(), c.expectedMin) << c.name;
        EXPECT_EQ (slider.getMaxValue(), c.expectedMax) << c.name;
        EXPECT_FLOAT_EQ (getParameter (ParameterIDs::freqRangeMin), static_cast<float> (c.expectedMin)) << c.name;
        EXPECT_FLOAT_EQ (getParameter (ParameterIDs::freqRangeMax), static_cast<float> (c.expectedMax)) << c.name;
    }
}

// A key jumps further than the gap to the partner thumb, and the slider stops the thumb there
// before the attachment hears of it; the lock still moves the pair by the whole jump.
TEST_F (TwoHeadedSliderAttachmentTest, KeysReachTheLockRuleWithTheJumpTheyAskFor)
{
    struct Case
    {
        const char* name;
        bool locked;
        bool lower; // the thumb that takes the key
        int key;
        double expectedMin, expectedMax;
    };

    // Page up asks for 300 + 50 = 350, but the slider stops the lower thumb at 320. Working from
    // 320 would give 320 and 340; the locked pair must reach 350 and 370. Unlocked, the stop at
    // 320 stands.
    const Case cases[] = {
        { "locked, lower page up", true, true, juce::KeyPress::pageUpKey, 350.0, 370.0 },
        { "locked, upper page down", true, false, juce::KeyPress::pageDownKey, 250.0, 270.0 },
        { "unlocked, lower page up", false, true, juce::KeyPress::pageUpKey, 320.0, 320.0 },
    };

    for (const auto& c : cases)
    {
        setParameter (ParameterIDs::freqRangeMin, 300.0f);
        setParameter (ParameterIDs::freqRangeMax, 320.0f);
        locked = c.locked;
        attach();

        auto& thumb = c.lower ? slider.lowerThumb : slider.upperThumb;
        EXPECT_TRUE (thumb.keyPressed (juce::KeyPress (c.key))) << c.name;

        EXPECT_EQ (slider.getMinValue(), c.expectedMin) << c.name;
        EXPECT_EQ (slider.getMaxValue(), c.expectedMax) << c.name;
        EXPECT_FLOAT_EQ (getParameter (ParameterIDs::freqRangeMin), static_cast<float> (c.expectedMin)) << c.name;
        EXPECT_FLOAT_EQ (getParameter (ParameterIDs::freqRangeMax), static_cast<float> (c.expectedMax)) << c.name;
    }
}
