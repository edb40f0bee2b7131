/*
 * Drives the state saver by hand and counts its callback, to show that it saves once for each
 * check that finds the state changed, however many changes came before.
 */
#include "TestHelpers.h"
#include "plugin/ParameterIDs.h"

using StandaloneStateSaverTest = ProcessorTest;

TEST_F (StandaloneStateSaverTest, SavesOnceForEachChangeOfState)
{
    int saves = 0;
    // The callback takes the place of real saving and only counts.
    StandaloneStateSaver saver (processor, [&saves] { ++saves; });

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
