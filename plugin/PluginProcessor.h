#pragma once

#include "../engine/FaderPairs.h"
#include "ApvtsListener.h"
#include "NoteTableBank.h"
#include "ParameterTable.h"
#include "SettingChangeQueue.h"
#include "VoiceSnapshotExchange.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <vector>

// The plug-in: ten parameters, the drone engine under a master-gain ramp, and the hand-over of
// parameter changes to the audio thread and of voice copies back to the editor.
class QuenvaleAudioProcessor : public juce::AudioProcessor
{
public:
    QuenvaleAudioProcessor();
    ~QuenvaleAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Message thread: a copy of every voice as of the end of the last rendered block.
    std::shared_ptr<std::vector<FaderPairs::FaderPair>> getFaderPairsCopy();

    // Message thread: blocks copy the voices for getFaderPairsCopy only while a view has asked
    // for them (the editor, while it exists); otherwise copies show the voices as prepared.
    void addVoiceViewer() noexcept;
    void removeVoiceViewer() noexcept;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Not the audio thread: loads the Scala tuning the "Custom" scale plays, from the text of a
    // .scl file and of a .kbm file (empty for none). Returns the one line that says why the texts
    // are not a tuning, the tuning in use then staying; empty once loaded. Saved in the state.
    juce::String loadCustomTuning (const juce::String& scaleText, const juce::String& mappingText);

    // Not the audio thread: what the loaded tuning is, for display.
    bool hasCustomTuning() const;
    juce::String getCustomTuningDescription() const; // the .scl's description line
    juce::String getCustomTuningScaleText() const;
    juce::String getCustomTuningMappingText() const;

    // Sends a change message whenever the tuning changes, loaded or restored with a state.
    juce::ChangeBroadcaster customTuningChanges;

    // Audio thread, from the parameters: the scale and root that frequencies drawn from now on are
    // moved to.
    void playInScale (int scaleIndex) noexcept;
    void playOnRoot (int rootIndex) noexcept;

    static constexpr float maxGain = 0.3f; // the gain parameter's 1
    static constexpr int maxVoices = 50;

    // Owned by the audio thread once prepared. Other threads may touch it only while no audio
    // runs (tests seed its random source before the first preparation).
    FaderPairs faderPairs;

    // Audio thread only, like the engine.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothedGain { maxGain };

    juce::AudioProcessorValueTreeState apvts;

private:
    struct LoadedTuning
    {
        juce::String scaleText, mappingText, description;
    };

    struct SettingChange
    {
        size_t parameterIndex = 0; // into Parameters::all
        float value = 0.0f;
    };

    static BusesProperties makeBusesProperties();

    void pushSettingChange (size_t parameterIndex, float value) noexcept;
    void applyPendingSettingChanges() noexcept;
    void applyAllParameters() noexcept;
    float getParameterValue (const juce::Identifier& parameterID) const noexcept;
    void sanitiseParameterValues (juce::ValueTree& state) const;
    void pointEngineAtNoteTable() noexcept;
    void restoreCustomTuning (const juce::XmlElement* saved);

    // One per parameter, in the table's order; registered only for those that reach the sound.
    std::vector<qv::ApvtsListener> listeners;

    static constexpr int engineSliceSize = 512;
    std::array<float, engineSliceSize> engineLeft {}, engineRight {}; // audio thread only

    SettingChangeQueue<SettingChange, 1024> settingChanges;
    std::atomic<bool> settingChangesOverflowed { false };
    VoiceSnapshotExchange voiceSnapshots;

    NoteTableBank noteTables;
    int scaleChoice = 0, rootChoice = ScaleNotes::defaultRoot; // audio thread only, like the engine

    // Guards loadedTuning and the writing side of the bank's custom tables between the threads
    // that load, save and restore a tuning; never taken on the audio thread.
    juce::CriticalSection tuningLock;
    std::optional<LoadedTuning> loadedTuning;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenvaleAudioProcessor)
};
