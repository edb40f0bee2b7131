/*
 * Drives the saver by hand through two lambdas, one that hands it the processor and one that
 * counts saves, so that the counter shows whether a check saved. A check saves only when the state
 * differs from the one last saved.
 */
#include "TestHelpers.h"
#include "plugin/ParameterIDs.h"
#include "standalone/StandaloneStateSaver.h"

using StandaloneStateSaverTest = ProcessorTest;

TEST_F (StandaloneStateSaverTest, SavesOnceForEachChangeOfState)
{
    int saves = 0;
    StandaloneStateSaver saver ([this] { return &processor; }, [&saves] { ++saves; });

    saver.saveIfChanged();
    EXPECT_EQ (saves, 1) << "the first check saves what there is";

    saver.saveIfChanged();
    EXPECT_EQ (saves, 1) << "nothing changed";

    setParameter (ParameterIDs::darkMode, 1.0f);
    setParameter (ParameterIDs::rate, 0.3f);
    saver.saveIfChanged();
    saver.saveIfChanged();
    EXPECT_EQ (saves, 2) << "two changes between checks make one save";

    setParameter (ParameterIDs::rate, 0.3f);
    saver.saveIfChanged();
    EXPECT_EQ (saves, 2) << "setting the same value is no change";
}

// Resetting the app's state makes a new processor; between the two there is none.
TEST_F (StandaloneStateSaverTest, WatchesWhicheverProcessorTheAppHolds)
{
    int saves = 0;
    // The saver's lambda captures this pointer by reference, so assigning it changes the processor
    // under a living saver.
    juce::AudioProcessor* watched = &processor;
    StandaloneStateSaver saver ([&watched] { return watched; }, [&saves] { ++saves; });

    // Moves the state off its defaults before the first save, so that a fresh processor's state
    // counts as a change later.
    setParameter (ParameterIDs::rate, 0.3f);
    saver.saveIfChanged();
    ASSERT_EQ (saves, 1);

    watched = nullptr;
    saver.saveIfChanged();
    EXPECT_EQ (saves, 1) << "no processor, nothing to save";

    QuenvaleAudioProcessor reset;
    watched = &reset;
    saver.saveIfChanged();
    EXPECT_EQ (saves, 2) << "the new processor's default state differs from the last one saved";
}
