#pragma once

#include "../engine/FaderPairs.h"
#include "ApvtsListener.h"
#include "SettingChangeQueue.h"
#include "StandaloneStateSaver.h"
#include "VoiceSnapshotExchange.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <utility>

// The plug-in: eight parameters, the drone engine under a master-gain ramp, and the hand-over of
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

    const float maxGain = 0.3f;

    // Owned by the audio thread once prepared. Other threads may touch it only while no audio
    // runs (tests seed its random source before the first preparation).
    FaderPairs faderPairs;

    const int maxVoices = 50;
    const float maxFreqBound = 2000.0f; // Hz
    const float minFreqBound = 80.0f; // Hz
    const float defaultFreqRangeMin = 120.0f; // Hz
    const float defaultFreqRangeMax = 1200.0f; // Hz

    // Audio thread only, like the engine.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothedGain { maxGain };

    juce::AudioProcessorValueTreeState apvts;

    qv::ApvtsListener gainListener { [this] (float v) { pushSettingChange (Setting::gain, v); } };
    qv::ApvtsListener rateListener { [this] (float v) { pushSettingChange (Setting::rate, v); } };
    qv::ApvtsListener numVoicesListener { [this] (float v) { pushSettingChange (Setting::numVoices, v); } };
    qv::ApvtsListener stereoWidthListener { [this] (float v) { pushSettingChange (Setting::stereoWidth, v); } };
    qv::ApvtsListener freqRangeMinListener { [this] (float v) { pushSettingChange (Setting::freqRangeMin, v); } };
    qv::ApvtsListener freqRangeMaxListener { [this] (float v) { pushSettingChange (Setting::freqRangeMax, v); } };

private:
    enum class Setting
    {
        gain,
        rate,
        numVoices,
        stereoWidth,
        freqRangeMin,
        freqRangeMax
    };

    struct SettingChange
    {
        Setting setting = Setting::gain;
        float value = 0.0f;
    };

    static BusesProperties makeBusesProperties();

    // The six parameters that reach the sound, each with its listener, in registration order.
    std::array<std::pair<juce::Identifier, qv::ApvtsListener*>, 6> listenedParameters();
    void pushSettingChange (Setting setting, float value) noexcept;
    void applyPendingSettingChanges() noexcept;
    void applySettingChange (SettingChange change) noexcept;
    void applyAllParameters() noexcept;
    float getParameterValue (const juce::Identifier& parameterID) const noexcept;
    void sanitiseParameterValues (juce::ValueTree& state) const;

    static constexpr int engineSliceSize = 512;
    std::array<float, engineSliceSize> engineLeft {}, engineRight {}; // audio thread only

    SettingChangeQueue<SettingChange, 1024> settingChanges;
    std::atomic<bool> settingChangesOverflowed { false };
    VoiceSnapshotExchange voiceSnapshots;
    std::unique_ptr<StandaloneStateSaver> standaloneStateSaver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenvaleAudioProcessor)
};
