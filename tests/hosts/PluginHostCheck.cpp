// Loads the built plug-ins the way a host does, through JUCE's own VST3 and LV2 hosting, and
// checks what a musician meets there:
//   QuenvaleHostCheck VST3_BUNDLE LV2_FOLDER WORK_FOLDER
// For each format: the scan finds one instrument with the right identity; the instance reports
// the ten parameters with their names, ranges and texts, and no others but the wrapper's bypass;
// it reports its one program by its name ("Default": VST3 validators reject a nameless one);
// parameters set by name shape a rendered WAV file that passes the recording checks; state saved
// through the host comes back; two editors open at once, and closing the newer one leaves the
// older one drawing as before.
// Needs a display. Prints one line per finding; exits non-zero when a check fails.
#include "support/CheckReport.h"
#include "support/RecordingCheck.h"
#include "support/X11Screen.h"
#include "tools/WavFileWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <set>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double renderSeconds = 5.0;
// How many pairs of editors the check opens at most while the host leaves the plug-in's window
// clipped (see checkTwoEditors).
constexpr int maxEditorAttempts = 4;

// On Linux, JUCE 7.0.5's VST3 wrapper forgets the host's run loop for every open editor when any
// one of them closes, so the others stop repainting; later JUCE versions count the editors.
constexpr bool vst3EditorsFreezeAfterOneCloses = JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER <= 5;

// Each parameter's name and the texts a host shows at its minimum, maximum and default. The VST3
// asks the plug-in for them (the voice count shows the oscillators, two per voice); JUCE's LV2
// hosting writes the plain value, or the label of a switch.
struct ExpectedParameter
{
    juce::String name;
    std::array<const char*, 3> vst3Texts, lv2Texts;
};

const ExpectedParameter expectedParameters[] {
    { "Gain", { "0.00", "1.00", "1.00" }, { "0", "1", "1" } },
    { "Rate", { "0.00", "1.00", "0.00" }, { "0", "1", "0" } },
    { "Num Voices", { "2", "100", "6" }, { "1", "50", "3" } },
    { "Lock", { "Off", "On", "On" }, { "Off", "On", "On" } },
    { "Dark Mode", { "Off", "On", "Off" }, { "Off", "On", "Off" } },
    { "Stereo Width", { "0.00", "1.00", "0.50" }, { "0", "1", "0.5" } },
    { "Frequency Range Min Value", { "80.00", "2000.00", "120.00" }, { "80", "2000", "120" } },
    { "Frequency Range Max Value", { "80.00", "2000.00", "1200.00" }, { "80", "2000", "1200" } },
    { "Scale", { "Free", "Custom", "Free" }, { "Free", "Custom", "Free" } },
    { "Root Note", { "C", "B", "A" }, { "C", "B", "A" } },
};

// The one parameter hosts show beside those, the host's bypass, comes from JUCE's wrappers, not from
// the plug-in: the VST3 wrapper adds it to a processor without one, and the LV2 wrapper adds an
// "enabled" port, which JUCE's LV2 hosting shows as a parameter of this name.
const juce::String wrapperBypassName = "Bypass";

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}

// The names in a VST3's program lists, read as a VST3 host or validator reads them: JUCE's hosting
// lists programs only through a program-change parameter, which JUCE's wrapper adds only for more
// than one program.
class Vst3ProgramNames final : public juce::ExtensionsVisitor
{
public:
    juce::StringArray names;

    void visitVST3Client (const VST3Client& client) override
    {
        Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> unitInfo (client.getIComponentPtr());

        if (unitInfo == nullptr)
            return;

        for (Steinberg::int32 list = 0; list < unitInfo->getProgramListCount(); ++list)
        {
            Steinberg::Vst::ProgramListInfo info {};

            if (unitInfo->getProgramListInfo (list, info) != Steinberg::kResultOk)
                continue;

            for (Steinberg::int32 program = 0; program < info.programCount; ++program)
            {
                Steinberg::Vst::String128 name {};
                unitInfo->getProgramName (info.id, program, name);
                names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
            }
        }
    }
};

// Sets a parameter the way a host's generic editor does: by its name, from the text it shows.
bool setParameterByName (juce::AudioPluginInstance& instance, const juce::String& name, const juce::String& text)
{
    auto* parameter = findParameter (instance, name);

    if (parameter == nullptr)
        return false;

    parameter->setValueNotifyingHost (parameter->getValueForText (text));
    return true;
}

class PluginHostCheck
{
public:
    explicit PluginHostCheck (const juce::File& workFolder)
        : work (workFolder)
    {
    }

    void checkVst3 (const juce::File& bundle)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        vst3.findAllTypesForFile (found, bundle.getFullPathName());
        checkFormat (vst3, found, "Instrument|Generator");
    }

    void checkLv2 (const juce::File& folder)
    {
        // JUCE's LV2 hosting reads only its own search paths, not LV2_PATH.
        juce::OwnedArray<juce::PluginDescription> found;

#if JUCE_MAJOR_VERSION >= 8
        // JUCE 8 loads a bundle named by its path (and takes a URI for a file path).
        lv2.findAllTypesForFile (found, folder.getChildFile ("Quenvale.lv2").getFullPathName());
#else
        for (const auto& uri : lv2.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true))
            if (uri == QUENVALE_LV2_URI)
                lv2.findAllTypesForFile (found, uri);
#endif

        checkFormat (lv2, found, "Instrument Plugin");
    }

    bool passed() const
    {
        return report.passed();
    }

private:
    void checkFormat (juce::AudioPluginFormat& format, const juce::OwnedArray<juce::PluginDescription>& found, const juce::String& category)
    {
        currentFormat = &format;
        const auto formatName = format.getName();
        std::cout << "== " << formatName << std::endl;

        if (! report.check (found.size() == 1, "the scan finds " + juce::String (found.size()) + " plug-in(s), expected 1"))
            return;

        const auto& description = *found.getFirst();
        report.check (description.name == "Quenvale" && description.manufacturerName == "Tamberlyn",
                      "identity: " + description.name + " by " + description.manufacturerName);
        report.check (description.isInstrument && description.category == category,
                      "category: " + description.category + (description.isInstrument ? ", an instrument" : ", not an instrument"));
        auto instance = createInstance (description);

        if (! report.check (instance != nullptr, "instantiates"))
            return;

        // The instance, not the scan: JUCE 8 scans a VST3 from its moduleinfo.json, which has no buses.
        // An input would make hosts treat the plug-in as an effect, silent on an instrument track.
        report.check (instance->getTotalNumInputChannels() == 0 && instance->getTotalNumOutputChannels() == 2,
                      "audio inputs: " + juce::String (instance->getTotalNumInputChannels())
                          + ", outputs: " + juce::String (instance->getTotalNumOutputChannels()));

        checkMidi (*instance, formatName);
        checkParameters (*instance, formatName);
        checkPrograms (*instance, formatName);
        render (*instance, formatName);
        checkStateRoundTrip (description, *instance);

        // QUENVALE_EDITOR_REPEATS=N runs the two-editor check N times, to tell a rare failure from none.
        const auto editorRepeats = juce::jmax (1, juce::SystemStats::getEnvironmentVariable ("QUENVALE_EDITOR_REPEATS", "1").getIntValue());

        for (int i = 0; i < editorRepeats; ++i)
            checkTwoEditors (description);
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description)
    {
        juce::String error;
        auto instance = currentFormat->createInstanceFromDescription (description, sampleRate, blockSize, error);

        if (instance == nullptr)
            std::cout << "cannot instantiate: " << error << std::endl;

        return instance;
    }

    void render (juce::AudioPluginInstance& instance, const juce::String& formatName)
    {
        report.check (setParameterByName (instance, "Num Voices", "10") && setParameterByName (instance, "Stereo Width", "1")
                          && setParameterByName (instance, "Scale", "Minor Pentatonic") && setParameterByName (instance, "Root Note", "D"),
                      "parameters set by name");

        instance.enableAllBuses();
        instance.prepareToPlay (sampleRate, blockSize);

        const auto file = work.getChildFile (formatName + ".wav");
        const auto numFrames = static_cast<juce::int64> (renderSeconds * sampleRate);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        WavFileWriter writer (stream, static_cast<int> (sampleRate), 32, numFrames);

        juce::AudioBuffer<float> buffer (juce::jmax (2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (juce::int64 done = 0; done < numFrames; done += blockSize)
        {
            buffer.clear();
            instance.processBlock (buffer, midi);
            writer.write (buffer);
        }

        instance.releaseResources();
        stream.flush();
        report.check (checkRecording (file, renderSeconds), "rendered " + file.getFileName());
    }

    // The plug-in's own state must come back byte for byte. What the host shows is checked on a
    // new instance only: JUCE's LV2 hosting can keep showing a value that the host itself set
    // before the restore.
    void checkStateRoundTrip (const juce::PluginDescription& description, juce::AudioPluginInstance& instance)
    {
        const auto saved = getState (instance);
        const auto savedTexts = getParameterTexts (instance);

        setParameterByName (instance, "Stereo Width", "0.2");
        setParameterByName (instance, "Gain", "0.5");
        runBriefly (instance);
        report.check (getState (instance) != saved, "the state changes with the parameters");

        instance.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        runBriefly (instance);
        report.check (getState (instance) == saved, "saved state restores into the same instance");

        auto fresh = createInstance (description);
        fresh->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        runBriefly (*fresh);
        report.check (getState (*fresh) == saved && getParameterTexts (*fresh) == savedTexts,
                      "saved state restores into a new instance: " + getParameterTexts (*fresh).joinIntoString (", "));
    }

    static juce::MemoryBlock getState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    }

    // An LV2 plug-in reports its restored values to the host from its audio callback, so the host
    // sees them only once the plug-in has run.
    static void runBriefly (juce::AudioPluginInstance& instance)
    {
        instance.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (juce::jmax (2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < 4; ++block)
        {
            buffer.clear();
            instance.processBlock (buffer, midi);
        }

        instance.releaseResources();
    }

    static juce::StringArray getParameterTexts (juce::AudioPluginInstance& instance)
    {
        juce::StringArray texts;

        for (auto* parameter : instance.getParameters())
            texts.add (parameter->getName (100) + " " + parameter->getCurrentValueAsText());

        return texts;
    }

    void checkMidi (juce::AudioPluginInstance& instance, const juce::String& formatName)
    {
        // JUCE's LV2 wrapper always has an event input for MIDI and host messages; only the
        // VST3 can show that the plug-in takes no MIDI.
        const auto takesNoMidi = formatName == "LV2" || ! instance.acceptsMidi();
        report.check (takesNoMidi && ! instance.producesMidi(), juce::String ("MIDI: ") + (instance.acceptsMidi() ? "accepts" : "does not accept")
                                                                    + (instance.producesMidi() ? ", produces" : ", does not produce"));
    }

    // The VST3's program list and the LV2's presets, as hosts read them.
    void checkPrograms (juce::AudioPluginInstance& instance, const juce::String& formatName)
    {
        Vst3ProgramNames vst3Programs;
        juce::StringArray names;

        if (formatName == "VST3")
            instance.getExtensions (vst3Programs);
        else
            for (int i = 0; i < instance.getNumPrograms(); ++i)
                names.add (instance.getProgramName (i));

        names.addArray (vst3Programs.names);
        report.check (names == juce::StringArray { "Default" }, "programs: \"" + names.joinIntoString ("\", \"") + "\"");
    }

    void checkParameters (juce::AudioPluginInstance& instance, const juce::String& formatName)
    {
        for (const auto& expected : expectedParameters)
        {
            auto* parameter = findParameter (instance, expected.name);

            if (! report.check (parameter != nullptr, expected.name + " is there"))
                continue;

            const auto& texts = formatName == "VST3" ? expected.vst3Texts : expected.lv2Texts;
            const juce::StringArray shown { parameter->getText (0.0f, 100), parameter->getText (1.0f, 100),
                                            parameter->getText (parameter->getDefaultValue(), 100) };
            report.check (shown == juce::StringArray (texts.data(), static_cast<int> (texts.size())),
                          expected.name + " from " + shown[0] + " to " + shown[1] + ", default " + shown[2]);
        }

        // A parameter missing from the list above would reach users unchecked, and so would a
        // second one under a name the list has.
        juce::StringArray unexpected;
        std::set<juce::String> seen;

        for (auto* parameter : instance.getParameters())
        {
            const auto name = parameter->getName (100);
            const auto isListed = std::any_of (std::begin (expectedParameters), std::end (expectedParameters),
                                               [&name] (const auto& expected) { return expected.name == name; });
            const auto isWrapperBypass = parameter == instance.getBypassParameter() && name == wrapperBypassName;

            if (! seen.insert (name).second || ! (isListed || isWrapperBypass))
                unexpected.add (name);
        }

        report.check (unexpected.isEmpty(), unexpected.isEmpty() ? "no other parameters than the wrapper's " + wrapperBypassName
                                                                 : "unexpected parameters: " + unexpected.joinIntoString (", "));
    }

    // Two instances show their editors at once, and the newer one is closed: the older one must
    // still draw exactly as before, in the program's look and font, once it repaints.
    void checkTwoEditors (const juce::PluginDescription& description)
    {
        // Without a window manager the X server lacks atoms that JUCE's windows ask for, a harmless
        // error; JUCE's handler ignores it, but a plug-in's own copy of JUCE can have put back X's
        // default handler, which ends the process.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

        for (int attempt = 1;; ++attempt)
        {
            auto older = createInstance (description);
            auto newer = createInstance (description);
            std::unique_ptr<juce::AudioProcessorEditor> olderEditor (older->createEditorIfNeeded());
            std::unique_ptr<juce::AudioProcessorEditor> newerEditor (newer->createEditorIfNeeded());

            if (! report.check (olderEditor != nullptr && newerEditor != nullptr, "two editors open"))
                return;

            showOnDesktop (*olderEditor, 20);
            showOnDesktop (*newerEditor, 700);
            runMessageLoop (2000);
            report.check (olderEditor->getWidth() == 600 && olderEditor->getHeight() == 500,
                          "editor size " + juce::String (olderEditor->getWidth()) + " x " + juce::String (olderEditor->getHeight()));
            const auto before = captureWhen (*olderEditor, "before", [] (const juce::Image& image) { return countColours (image) > 16; });

            // JUCE's LV2 hosting shows the plug-in's window inside a window of its own, which it sizes
            // only when the plug-in's window changes afterwards; when that window has settled before
            // the host listens to it (more often on a loaded machine), the host's window stays one
            // pixel wide and the editor black for good. That pair of editors is opened again.
            if (countColours (before) <= 16 && attempt < maxEditorAttempts && hostClipsPluginWindow (*olderEditor))
            {
                std::cout << "known: the host's window around the plug-in's window stayed smaller than it; opening both editors again"
                          << " (JUCE's LV2 hosting)" << std::endl;
                newerEditor.reset();
                olderEditor.reset();
                runMessageLoop (200);
                continue;
            }

            newerEditor.reset();
            runMessageLoop (500);
            const auto frozenKnown = currentFormat == &vst3 && vst3EditorsFreezeAfterOneCloses;
            const auto after = captureWhen (*olderEditor, "after", [&] (const juce::Image& image) {
                return frozenKnown || fractionOfSamePixels (before, image) > 0.999;
            });

            report.check (countColours (before) > 16, "the editor draws: " + juce::String (countColours (before)) + " colours");
            const auto same = fractionOfSamePixels (before, after);
            const auto what = "after the other editor closed, the editor draws as before: " + juce::String (100.0 * same, 2) + "% of pixels unchanged";

            if (frozenKnown)
                std::cout << "known: " << what << " (JUCE 7.0.5's VST3 wrapper stops serving the other editor)" << std::endl;
            else
                report.check (same > 0.999, what);

            olderEditor.reset();
            runMessageLoop (200);
            return;
        }
    }

    // Whether a window inside the editor's window reaches past the right or bottom edge of the one
    // that holds it, as the plug-in's window does in a host's window that was never sized.
    static bool hostClipsPluginWindow (juce::Component& editor)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        const auto clips = clipsAChild (display, static_cast<Window> (reinterpret_cast<juce::pointer_sized_uint> (editor.getWindowHandle())));
        XCloseDisplay (display);
        return clips;
    }

    static bool clipsAChild (Display* display, Window window)
    {
        XWindowAttributes attributes {};
        Window root {}, parent {}, *children = nullptr;
        unsigned int numChildren = 0;

        if (XGetWindowAttributes (display, window, &attributes) == 0
            || XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
            return false;

        auto clips = false;

        for (unsigned int i = 0; i < numChildren && ! clips; ++i)
        {
            XWindowAttributes child {};

            if (XGetWindowAttributes (display, children[i], &child) != 0 && child.map_state == IsViewable
                && (child.x + child.width > attributes.width || child.y + child.height > attributes.height))
                clips = true;
            else
                clips = clipsAChild (display, children[i]);
        }

        if (children != nullptr)
            XFree (children);

        return clips;
    }

    // Covered by another window and uncovered again, the editor has to repaint all of itself.
    static void repaintByCovering (juce::Component& window)
    {
        {
            juce::Component cover;
            cover.setBounds (window.getScreenBounds());
            cover.addToDesktop (0);
            cover.setVisible (true);
            runMessageLoop (500);
        }
        runMessageLoop (2000);
    }

    static void showOnDesktop (juce::Component& editor, int x)
    {
        editor.setTopLeftPosition (x, 20);
        editor.addToDesktop (0);
        editor.setVisible (true);
    }

    static void runMessageLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // The window's capture, once repainted, as soon as it passes the check, or the last one after
    // 20 s: a plug-in's editor can miss a repaint, or take seconds to paint on a loaded machine.
    template <typename Check>
    juce::Image captureWhen (juce::Component& window, const juce::String& name, Check passes)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;

        for (;;)
        {
            repaintByCovering (window);
            auto image = captureWindow (window, name);

            if (passes (image) || juce::Time::getMillisecondCounter() >= deadline)
                return image;
        }
    }

    // What the X server shows of the window, plug-in's own child windows included, kept as a file.
    juce::Image captureWindow (juce::Component& window, const juce::String& name)
    {
        const auto image = X11Screen().capture (static_cast<X11Screen::WindowId> (reinterpret_cast<juce::pointer_sized_uint> (window.getWindowHandle())));
        const auto file = work.getChildFile (currentFormat->getName() + "-editor-" + name + ".png");
        file.deleteFile();

        if (image.isValid())
        {
            juce::FileOutputStream stream (file);
            juce::PNGImageFormat().writeImageToStream (image, stream);
        }

        return image;
    }

    static int countColours (const juce::Image& image)
    {
        std::set<juce::uint32> colours;

        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                colours.insert (image.getPixelAt (x, y).getARGB());

        return static_cast<int> (colours.size());
    }

    static double fractionOfSamePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.isNull() || a.getBounds() != b.getBounds())
            return 0.0;

        juce::int64 same = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                same += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 1 : 0;

        return static_cast<double> (same) / (a.getWidth() * a.getHeight());
    }

    juce::File work;
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
    juce::AudioPluginFormat* currentFormat = nullptr;
    CheckReport report;
};
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: QuenvaleHostCheck VST3_BUNDLE LV2_FOLDER WORK_FOLDER" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto here = juce::File::getCurrentWorkingDirectory();

    PluginHostCheck check (here.getChildFile (argv[3]));
    check.checkVst3 (here.getChildFile (argv[1]));
    check.checkLv2 (here.getChildFile (argv[2]));
    return check.passed() ? 0 : 1;
}
