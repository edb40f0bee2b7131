// One thread renders blocks while another moves every listened parameter, loads tunings, saves and
// restores the state, copies the voices and opens, refreshes, paints and closes the editor. Meant to run under
// ThreadSanitizer.
#include "TestHelpers.h"
#include "plugin/ParameterTable.h"
#include "ui/PluginEditor.h"

#include <atomic>
#include <thread>

TEST (ThreadSafetyStressTest, ParametersStateAndVoiceCopiesRaceFreeWithRendering)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    QuenvaleAudioProcessor processor;
    processor.addVoiceViewer();
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<int> blocksRendered { 0 };

    std::thread audioThread ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (running.load())
        {
            processor.processBlock (buffer, midi);
            ++blocksRendered;
        }
    });

    juce::Random random (5);
    size_t voicesSeen = 0;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    int editorsOpened = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 3000;

    for (int round = 0; juce::Time::getMillisecondCounter() < deadline || blocksRendered.load() < 200 || round < 400; ++round)
    {
        for (const auto& definition : Parameters::all)
            if (definition.reachSound != nullptr)
                processor.apvts.getParameter (definition.id.toString())->setValueNotifyingHost (random.nextFloat());

        const auto copy = processor.getFaderPairsCopy();
        ASSERT_EQ (copy->size(), 50u);

        for (const auto& voice : *copy)
        {
            ASSERT_EQ (voice.oscillators.size(), 2u);
            ASSERT_TRUE (std::isfinite (voice.owner->smoothedVoiceCount));
            voicesSeen += voice.switchedOff ? 0 : 1;
        }

        // The custom scale's tables are rebuilt and handed over while blocks play them.
        if (round % 20 == 0)
        {
            const auto* tuning = round % 40 == 0 ? "Pelog-like\n5\n120.\n270.\n540.\n670.\n2/1\n" : "Thirds\n2\n5/4\n3/2\n";
            ASSERT_TRUE (processor.loadCustomTuning (tuning, {}).isEmpty());
        }

        if (round % 50 == 0)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }

        // The editor comes and goes while audio runs; while open, it refreshes and paints as its
        // timer would.
        if (round % 100 == 0)
        {
            if (editor != nullptr)
            {
                processor.editorBeingDeleted (editor.get());
                editor.reset();
            }
            else
            {
                editor.reset (processor.createEditorIfNeeded());
                ++editorsOpened;
            }
        }

        if (auto* quenvaleEditor = dynamic_cast<QuenvaleAudioProcessorEditor*> (editor.get()))
        {
            quenvaleEditor->timerCallback();

            if (round % 10 == 0)
                quenvaleEditor->createComponentSnapshot (quenvaleEditor->getLocalBounds());
        }
    }

    running.store (false);
    audioThread.join();

    if (editor != nullptr)
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    EXPECT_GE (editorsOpened, 2);

    EXPECT_GT (voicesSeen, 0u);
    EXPECT_GE (blocksRendered.load(), 200);
}
