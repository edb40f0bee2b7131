#include "PluginProcessor.h"

#include "ParameterIDs.h"
#include "../engine/CustomTuning.h"
#include "../ui/PluginEditor.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace
{
constexpr float gainRampSeconds = 0.1f;

// The loaded tuning's texts in a saved state, beside the parameters.
const juce::Identifier customTuningTag { "CUSTOM_TUNING" };
const juce::Identifier scaleTextAttribute { "scala" }, mappingTextAttribute { "keyboardMapping" };

// Strict UTF-8: every character in the shortest form of a Unicode scalar value. JUCE 8's own
// check lets through a lead byte followed by lead bytes, which its parser then reads past the end,
// and a longer form of an ASCII character, which its parser reads as that character, so that a
// "&", "<" or zero byte could hide from the checks below.
bool isStrictUtf8 (std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i++]);
        const size_t continuations = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1
                                                   : (lead >> 4) == 0xe   ? 2
                                                   : (lead >> 3) == 0x1e  ? 3
                                                                          : 4;

        if (continuations == 4 || i + continuations > text.size())
            return false;

        auto codePoint = static_cast<std::uint32_t> (lead & (0x7f >> continuations));

        for (size_t end = i + continuations; i < end; ++i)
        {
            const auto byte = static_cast<unsigned char> (text[i]);

            if ((byte & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (byte & 0x3fu);
        }

        constexpr std::uint32_t shortestForm[] = { 0, 0x80, 0x800, 0x10000 };

        if (codePoint < shortestForm[continuations] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }

    return true;
}

// A reference JUCE's parser can read: one of XML's five named entities, or "&#" with decimal
// digits or "&#x" with hex digits, then ";", naming a Unicode scalar value. It reads past the end
// of the text after a numeric reference without its semicolon, writes a code point beyond Unicode
// as bytes that are not UTF-8, and parses any other entity's name as markup, where the same faults
// hide from a check of the outer text. A state this program saved holds no other references.
bool hasOnlyWellFormedReferences (std::string_view text)
{
    for (auto start = text.find ('&'); start != std::string_view::npos; start = text.find ('&', start + 1))
    {
        const auto reference = text.substr (start + 1);

        if (reference.rfind ("amp;", 0) == 0 || reference.rfind ("quot;", 0) == 0 || reference.rfind ("apos;", 0) == 0
            || reference.rfind ("lt;", 0) == 0 || reference.rfind ("gt;", 0) == 0)
            continue;

        if (reference.empty() || reference.front() != '#')
            return false;

        auto digits = reference.substr (1);
        const auto isHex = ! digits.empty() && (digits.front() == 'x' || digits.front() == 'X');
        digits.remove_prefix (isHex ? 1 : 0);

        std::uint32_t codePoint = 0;
        const auto* end = digits.data() + digits.size();
        const auto [next, error] = std::from_chars (digits.data(), end, codePoint, isHex ? 16 : 10);

        if (error != std::errc() || next == end || *next != ';' || codePoint == 0 || codePoint > 0x10ffff
            || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }

    return true;
}

// JUCE's XML parser reads past the end of text that is not valid UTF-8, and loops forever on
// text with a zero byte inside it or on a processing instruction inside an element. None of
// these occurs in a state this program saved (its one instruction is the leading XML
// declaration), so such data is refused before it gets there.
bool hasParsableText (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true; // too short to hold any text; the framework ignores it

    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (textLength <= 0)
        return true; // no text; the framework ignores it

    const std::string_view text (bytes + 8, static_cast<size_t> (juce::jmin (textLength, sizeInBytes - 8)));
    return text.find ('\0') == std::string_view::npos
           && text.find ("<?", 1) == std::string_view::npos
           && isStrictUtf8 (text)
           && hasOnlyWellFormedReferences (text);
}

// A parameter tree holds no plain text; converting text to a tree would only trip an assertion.
void removeTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();

    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}
} // namespace

// The drone takes no audio input. A host that sees an input bus treats the plug-in as an effect
// (Ardour's strict I/O then gives it no outputs on an instrument track), so only the standalone
// app, whose wrapper offers input muting, keeps the input bus its users know.
juce::AudioProcessor::BusesProperties QuenvaleAudioProcessor::makeBusesProperties()
{
    BusesProperties buses;

    if (juce::PluginHostType::getPluginLoadedAs() == wrapperType_Standalone)
        buses = buses.withInput ("Input", juce::AudioChannelSet::stereo(), true);

    return buses.withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

QuenvaleAudioProcessor::QuenvaleAudioProcessor()
    : AudioProcessor (makeBusesProperties()),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      noteTables (Parameters::get (ParameterIDs::freqRangeMin).minimum, Parameters::get (ParameterIDs::freqRangeMax).maximum)
{
    // Reserved, so the listeners stay where they were registered.
    listeners.reserve (Parameters::count);

    for (size_t i = 0; i < Parameters::count; ++i)
    {
        listeners.emplace_back ([this, i] (float value) { pushSettingChange (i, value); });

        if (Parameters::all[i].reachSound != nullptr)
            apvts.addParameterListener (Parameters::all[i].id.toString(), &listeners.back());
    }

    // What the controls show must be what is heard, even before the first parameter change.
    applyAllParameters();
}

QuenvaleAudioProcessor::~QuenvaleAudioProcessor()
{
    for (size_t i = 0; i < Parameters::count; ++i)
        if (Parameters::all[i].reachSound != nullptr)
            apvts.removeParameterListener (Parameters::all[i].id.toString(), &listeners[i]);
}

juce::AudioProcessorValueTreeState::ParameterLayout QuenvaleAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& definition : Parameters::all)
        layout.add (definition.createParameter());

    return layout;
}

const juce::String QuenvaleAudioProcessor::getName() const
{
    return "Quenvale";
}

void QuenvaleAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // No block renders now: apply what is queued, then everything, so a change made before
    // preparation is heard at once and the ramps below start at their targets.
    applyPendingSettingChanges();
    noteTables.takeNewestCustomTables();
    applyAllParameters();

    const auto numActive = static_cast<int> (std::floor (getParameterValue (ParameterIDs::numVoices)));
    faderPairs.prepare (numActive, static_cast<float> (sampleRate), maxVoices);
    voiceSnapshots.prepare (faderPairs);

    smoothedGain.reset (sampleRate, gainRampSeconds);
}

void QuenvaleAudioProcessor::releaseResources()
{
}

void QuenvaleAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    applyPendingSettingChanges();
    noteTables.takeNewestCustomTables();
    pointEngineAtNoteTable();

    const auto numSamples = buffer.getNumSamples();
    const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto channel = getTotalNumInputChannels(); channel < numOutputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    auto* left = numOutputs > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = numOutputs > 1 ? buffer.getWritePointer (1) : nullptr;

    // The engine renders into its own slices, so a mono or output-less layout needs no special case.
    for (int start = 0; start < numSamples; start += engineSliceSize)
    {
        const auto count = juce::jmin (engineSliceSize, numSamples - start);
        faderPairs.render (engineLeft.data(), engineRight.data(), count);

        for (int i = 0; i < count; ++i)
        {
            const auto index = static_cast<size_t> (i);
            const auto gain = smoothedGain.getNextValue();

            if (right != nullptr)
            {
                left[start + i] = gain * engineLeft[index];
                right[start + i] = gain * engineRight[index];
            }
            else if (left != nullptr)
            {
                left[start + i] = gain * 0.5f * (engineLeft[index] + engineRight[index]);
            }
        }
    }

    voiceSnapshots.publish (faderPairs);
}

double QuenvaleAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool QuenvaleAudioProcessor::acceptsMidi() const
{
    return false;
}

bool QuenvaleAudioProcessor::producesMidi() const
{
    return false;
}

bool QuenvaleAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* QuenvaleAudioProcessor::createEditor()
{
    return new QuenvaleAudioProcessorEditor (*this);
}

bool QuenvaleAudioProcessor::hasEditor() const
{
    return true;
}

int QuenvaleAudioProcessor::getNumPrograms()
{
    return 1;
}

int QuenvaleAudioProcessor::getCurrentProgram()
{
    return 0;
}

void QuenvaleAudioProcessor::setCurrentProgram (int)
{
}

const juce::String QuenvaleAudioProcessor::getProgramName (int index)
{
    // Hosts list the one program by this name (the VST3 program list, the LV2 preset's label); an
    // empty name shows as a blank entry, and the VST3 validator rejects it.
    return index == 0 ? "Default" : juce::String();
}

void QuenvaleAudioProcessor::changeProgramName (int, const juce::String&)
{
}

void QuenvaleAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = apvts.copyState().createXml();

    if (xml == nullptr)
        return;

    {
        const juce::ScopedLock lock (tuningLock);

        if (loadedTuning.has_value())
        {
            auto* tuning = xml->createNewChildElement (customTuningTag.toString());
            tuning->setAttribute (scaleTextAttribute, loadedTuning->scaleText);
            tuning->setAttribute (mappingTextAttribute, loadedTuning->mappingText);
        }
    }

    copyXmlToBinary (*xml, destData);
}

void QuenvaleAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! hasParsableText (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // The tuning is no parameter: taken out before the tree is sanitised, which would drop it.
    std::unique_ptr<juce::XmlElement> savedTuning;

    while (auto* tuning = xml->getChildByName (customTuningTag))
    {
        xml->removeChildElement (tuning, false);
        savedTuning.reset (tuning);
    }

    // The tuning first, so a custom scale restored with it plays it from its first block.
    restoreCustomTuning (savedTuning.get());

    removeTextElements (*xml);
    auto state = juce::ValueTree::fromXml (*xml);
    sanitiseParameterValues (state);
    apvts.replaceState (state);
}

// A state without a tuning (one saved before tunings were, or with none loaded) plays the
// custom scale in equal temperament; a tuning that does not read keeps the one in use.
void QuenvaleAudioProcessor::restoreCustomTuning (const juce::XmlElement* saved)
{
    if (saved != nullptr)
    {
        loadCustomTuning (saved->getStringAttribute (scaleTextAttribute), saved->getStringAttribute (mappingTextAttribute));
        return;
    }

    {
        const juce::ScopedLock lock (tuningLock);

        if (! loadedTuning.has_value())
            return;

        loadedTuning.reset();
        noteTables.setCustomTuning (CustomTuning {});
    }

    customTuningChanges.sendChangeMessage();
}

void QuenvaleAudioProcessor::sanitiseParameterValues (juce::ValueTree& state) const
{
    static const juce::Identifier idProperty { "id" }, valueProperty { "value" };

    // Every saved value is read as a number once, here, without the framework's overflow-prone
    // text parsing. The parameters clamp numbers into their ranges; a value that is no number
    // (or NaN, which no clamp catches) is ignored and its parameter keeps its current value.
    for (auto i = state.getNumChildren(); --i >= 0;)
    {
        auto parameter = state.getChild (i);
        const auto* current = apvts.getRawParameterValue (parameter[idProperty].toString());

        if (current == nullptr || ! parameter.hasProperty (valueProperty))
        {
            state.removeChild (i, nullptr);
            continue;
        }

        const auto text = parameter[valueProperty].toString().trimStart().toStdString();
        const auto* start = text.c_str() + (text.rfind ('+', 0) == 0 ? 1 : 0);
        double value = 0.0;
        const auto [end, error] = std::from_chars (start, text.c_str() + text.size(), value);
        const auto isNumber = error == std::errc() && ! std::isnan (value);

        parameter.setProperty (valueProperty, isNumber ? value : static_cast<double> (current->load()), nullptr);
    }
}

bool QuenvaleAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    return input.isDisabled() || input == output;
}

std::shared_ptr<std::vector<FaderPairs::FaderPair>> QuenvaleAudioProcessor::getFaderPairsCopy()
{
    return voiceSnapshots.takeCopy();
}

void QuenvaleAudioProcessor::addVoiceViewer() noexcept
{
    voiceSnapshots.addViewer();
}

void QuenvaleAudioProcessor::removeVoiceViewer() noexcept
{
    voiceSnapshots.removeViewer();
}

void QuenvaleAudioProcessor::pushSettingChange (size_t parameterIndex, float value) noexcept
{
    // A full queue (audio stopped while the controls move) loses no change: the audio thread then
    // re-reads every parameter, which already holds the newest values.
    if (! settingChanges.push ({ parameterIndex, value }))
        settingChangesOverflowed.store (true, std::memory_order_release);
}

void QuenvaleAudioProcessor::applyPendingSettingChanges() noexcept
{
    SettingChange change;

    while (settingChanges.pop (change))
        Parameters::all[change.parameterIndex].reachSound (*this, change.value);

    if (settingChangesOverflowed.exchange (false, std::memory_order_acq_rel))
        applyAllParameters();
}

void QuenvaleAudioProcessor::applyAllParameters() noexcept
{
    for (const bool last : { false, true })
        for (const auto& definition : Parameters::all)
            if (definition.reachSound != nullptr && definition.appliedLast == last)
                definition.reachSound (*this, getParameterValue (definition.id));
}

juce::String QuenvaleAudioProcessor::loadCustomTuning (const juce::String& scaleText, const juce::String& mappingText)
{
    const auto reading = CustomTuning::read (scaleText.toStdString(), mappingText.toStdString());

    if (! reading.refusal.empty())
        return juce::String::fromUTF8 (reading.refusal.c_str());

    {
        const juce::ScopedLock lock (tuningLock);
        noteTables.setCustomTuning (reading.tuning);
        loadedTuning = LoadedTuning { scaleText, mappingText, juce::String::fromUTF8 (reading.tuning.scale.description.c_str()) };
    }

    customTuningChanges.sendChangeMessage();
    return {};
}

bool QuenvaleAudioProcessor::hasCustomTuning() const
{
    const juce::ScopedLock lock (tuningLock);
    return loadedTuning.has_value();
}

juce::String QuenvaleAudioProcessor::getCustomTuningDescription() const
{
    const juce::ScopedLock lock (tuningLock);
    return loadedTuning.has_value() ? loadedTuning->description : juce::String();
}

juce::String QuenvaleAudioProcessor::getCustomTuningScaleText() const
{
    const juce::ScopedLock lock (tuningLock);
    return loadedTuning.has_value() ? loadedTuning->scaleText : juce::String();
}

juce::String QuenvaleAudioProcessor::getCustomTuningMappingText() const
{
    const juce::ScopedLock lock (tuningLock);
    return loadedTuning.has_value() ? loadedTuning->mappingText : juce::String();
}

void QuenvaleAudioProcessor::playInScale (int scaleIndex) noexcept
{
    scaleChoice = scaleIndex;
    pointEngineAtNoteTable();
}

void QuenvaleAudioProcessor::playOnRoot (int rootIndex) noexcept
{
    rootChoice = rootIndex;
    pointEngineAtNoteTable();
}

void QuenvaleAudioProcessor::pointEngineAtNoteTable() noexcept
{
    faderPairs.setNoteTable (noteTables.get (scaleChoice, rootChoice));
}

float QuenvaleAudioProcessor::getParameterValue (const juce::Identifier& parameterID) const noexcept
{
    return apvts.getRawParameterValue (parameterID.toString())->load();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuenvaleAudioProcessor();
}
