/*
 * Checks that one width parameter and the two thumbs of a slider stay in step, with the thumbs at
 * minus and plus the width. The fixture supplies a bare slider and listens to the parameter,
 * counting its changes. Tests set the parameter first, then create an attachment and move a thumb
 * by a drag or a direct call, and read both thumbs and the parameter back.
 */
#include "UiTestHelpers.h"
#include "plugin/ParameterIDs.h"
#include "ui/MirrorSliderAttachment.h"

namespace
{
// The stereo-width slider as the editor sets it up, bound to the processor's width parameter.
class MirrorSliderAttachmentTest : public ProcessorTest,
                                   private juce::AudioProcessorParameter::Listener
{
protected:
    MirrorSliderAttachmentTest()
    {
        slider.setRange (-1.0, 1.0, 0.01);
        slider.setBounds (0, 0, 576, 50);
        width.addListener (this);
    }

    // The processor belongs to the base class and outlives this object, so it must not keep a
    // pointer to it.
    ~MirrorSliderAttachmentTest() override { width.removeListener (this); }

    void parameterValueChanged (int, float) override { ++writes; }
    void parameterGestureChanged (int, bool) override {}

    juce::RangedAudioParameter& width = *processor.apvts.getParameter (ParameterIDs::stereoWidth.toString());
    juce::Slider slider { juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox };
    int writes = 0;
};
} // namespace

TEST_F (MirrorSliderAttachmentTest, TheParameterPlacesBothThumbsWithoutBeingWrittenBack)
{
    // Creating the attachment already places the thumbs, here from the default width of 0.5.
    qv::MirrorSliderAttachment attachment (width, slider);
    EXPECT_DOUBLE_EQ (slider.getMinValue(), -0.5);
    EXPECT_DOUBLE_EQ (slider.getMaxValue(), 0.5);

    for (const auto value : { 1.0f, 0.0f, 0.3f })
    {
        // Counting starts anew for each value; a slider that wrote its new position back would
        // make the count 2.
        writes = 0;
        setParameter (ParameterIDs::stereoWidth, value);
        EXPECT_NEAR (slider.getMinValue(), -value, 1.0e-6) << value;
        EXPECT_NEAR (slider.getMaxValue(), value, 1.0e-6) << value;
        EXPECT_EQ (writes, 1) << "only the change itself, no echo, for " << value;
    }
}

// The mirror itself is tested in ThumbRulesTest; these show that each way of moving a thumb reaches it.
TEST_F (MirrorSliderAttachmentTest, DraggingEitherThumbMirrorsTheOtherAndWritesTheWidth)
{
    struct Case
    {
        const char* name;
        double grabbed;
        double draggedTo;
        double expectedWidth;
    };

    // The grabbed position selects the thumb. The lower thumb dragged to 0.2 stops at the centre,
    // so both thumbs end at 0.
    const Case cases[] = {
        { "upper thumb outwards", 0.5, 0.75, 0.75 },
        { "lower thumb across the centre", -0.5, 0.2, 0.0 },
    };

    for (const auto& c : cases)
    {
        setParameter (ParameterIDs::stereoWidth, 0.5f);
        qv::MirrorSliderAttachment attachment (width, slider);

        {
            // The inner scope ends the drag before the results are read.
            SliderDrag drag (slider, attachment, c.grabbed);
            drag.to (c.draggedTo);
        }

        EXPECT_NEAR (slider.getMinValue(), -c.expectedWidth, 1.0e-9) << c.name;
        EXPECT_NEAR (slider.getMaxValue(), c.expectedWidth, 1.0e-9) << c.name;
        EXPECT_NEAR (getParameter (ParameterIDs::stereoWidth), c.expectedWidth, 1.0e-6) << c.name;
    }
}

TEST_F (MirrorSliderAttachmentTest, AThumbSetWithoutADragMirrorsTheOther)
{
    struct Case
    {
        const char* name;
        bool lower; // the thumb that is set, the way a key or a screen reader sets it
        double value;
        double expectedWidth;
    };

    const Case cases[] = {
        { "lower thumb outwards", true, -0.8, 0.8 },
        { "upper thumb across the centre", false, -0.3, 0.0 },
    };

    for (const auto& c : cases)
    {
        setParameter (ParameterIDs::stereoWidth, 0.5f);
        qv::MirrorSliderAttachment attachment (width, slider);

        // Synchronous notification lets the mirror run before the checks. With false the slider
        // does not push the other thumb itself, so any movement there comes from the attachment.
        // An upper thumb at -0.3 is still above the lower one at -0.5, so the slider accepts it
        // and the mirror brings both to 0.
        if (c.lower)
            slider.setMinValue (c.value, juce::sendNotificationSync, false);
        else
            slider.setMaxValue (c.value, juce::sendNotificationSync, false);

        EXPECT_NEAR (slider.getMinValue(), -c.expectedWidth, 1.0e-9) << c.name;
        EXPECT_NEAR (slider.getMaxValue(), c.expectedWidth, 1.0e-9) << c.name;
        EXPECT_NEAR (getParameter (ParameterIDs::stereoWidth), c.expectedWidth, 1.0e-6) << c.name;
    }
}

TEST_F (MirrorSliderAttachmentTest, ADragIsOneGestureOnTheWidth)
{
    GestureCounter gestures;
    processor.addListener (&gestures);
    qv::MirrorSliderAttachment attachment (width, slider);

    {
        // Two moves within one drag must still give a single begin and a single end, which is
        // complete once this scope closes.
        SliderDrag drag (slider, attachment, 0.5);
        drag.to (0.6);
        drag.to (0.7);
    }

    EXPECT_EQ (gestures.begins[width.getParameterIndex()], 1);
    EXPECT_EQ (gestures.ends[width.getParameterIndex()], 1);
    // The counter is local and the processor outlives it, so it has to be removed before the test
    // returns.
    processor.removeListener (&gestures);
}
