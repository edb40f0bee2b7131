// Helper for the tests of the standalone app and of the recordings that hosts make:
//   app CASE APP SERVICE_SCRIPT SCREENSHOT_FOLDER
//                           runs one case of the standalone app's checks (StandaloneAppCheck.h)
//   settings FILE [dark] [default] [VOICES]
//                           writes the app's settings file: JACK's "system" device and a state with
//                           a stereo width of 1 (and the dark theme, or the default width, and that
//                           many voices)
//   record SECONDS FILE [PORT PORT]
//                           records that long from the two JACK ports (by default, what feeds the
//                           server's playback ports) into a WAV file and checks the recording
//   check RECORDING SECONDS checks a recording: about that long, both channels sounding and
//                           different, every spectral peak inside the default range
//   levels RECORDING        checks a recording of the playing app in short windows: no gap, no
//                           clipping
//   gaps RECORDING SECONDS [LONGEST_MS]
//                           lists every dropout after a long recording's first second: none may
//                           be there, or none longer than LONGEST_MS
//   lv2 URI                 checks the LV2 plug-in's description as hosts read it from $LV2_PATH
//   cost PID SECONDS        prints what that process costs over that time: CPU of the process and
//                           of its message thread, and its resident memory
// Prints one line per finding; exits non-zero when a check fails.
#include "AppSettingsFile.h"
#include "JackRecorder.h"
#include "ProcessCost.h"
#include "StandaloneAppCheck.h"
#include "plugin/ParameterTable.h"
#include "support/LevelCheck.h"
#include "support/Lv2DescriptionCheck.h"
#include "support/RecordingCheck.h"

#include <iostream>

namespace
{
int writeSettings (const juce::File& file, const juce::StringArray& words)
{
    AppSettingsOptions options;

    for (const auto& word : words)
    {
        options.dark = options.dark || word == "dark";
        options.defaultWidth = options.defaultWidth || word == "default";
        options.numVoices = word.containsOnly ("0123456789") ? word.getIntValue() : options.numVoices;
    }

    const auto written = writeAppSettings (file, options);
    std::cout << written.getErrorMessage();
    return written.wasOk() ? 0 : 1;
}

int recordAndCheck (double seconds, const juce::File& file, const juce::StringArray& ports)
{
    JackRecorder recorder;
    const auto recorded = recorder.record (ports, seconds, file);

    if (recorded.failed())
    {
        std::cout << "FAIL: " << recorded.getErrorMessage() << std::endl;
        return 1;
    }

    return checkRecording (file, seconds) ? 0 : 1;
}

int checkLv2 (const juce::String& uri)
{
    juce::StringArray ids;

    for (const auto& definition : Parameters::all)
        ids.add (definition.id.toString());

    return checkLv2Description (uri, ids) ? 0 : 1;
}

int printCost (int pid, double seconds)
{
    juce::String summary;
    const auto measured = ProcessCost::measure (pid, seconds, summary);
    std::cout << (measured.wasOk() ? summary : "FAIL: " + measured.getErrorMessage()) << std::endl;
    return measured.wasOk() ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray arguments (argv + 1, argc - 1);
    const auto command = arguments[0];
    const auto here = juce::File::getCurrentWorkingDirectory();

    if (command == "app" && arguments.size() == 5)
        return StandaloneAppCheck (here.getChildFile (arguments[2]), here.getChildFile (arguments[3]), here.getChildFile (arguments[4])).run (arguments[1]) ? 0 : 1;

    if (command == "settings" && arguments.size() >= 2 && arguments.size() <= 5)
        return writeSettings (here.getChildFile (arguments[1]), juce::StringArray (argv + 3, argc - 3));

    if (command == "lv2" && arguments.size() == 2)
        return checkLv2 (arguments[1]);

    if (command == "cost" && arguments.size() == 3)
        return printCost (arguments[1].getIntValue(), arguments[2].getDoubleValue());

    if (command == "record" && (arguments.size() == 3 || arguments.size() == 5))
        return recordAndCheck (arguments[1].getDoubleValue(), here.getChildFile (arguments[2]), juce::StringArray (argv + 4, argc - 4));

    if (command == "check" && arguments.size() == 3)
        return checkRecording (here.getChildFile (arguments[1]), arguments[2].getDoubleValue()) ? 0 : 1;

    if (command == "levels" && arguments.size() == 2)
        return checkLevels (here.getChildFile (arguments[1])) ? 0 : 1;

    if (command == "gaps" && (arguments.size() == 3 || arguments.size() == 4))
    {
        const auto longestAllowedMs = arguments.size() == 4 ? std::optional (arguments[3].getDoubleValue()) : std::nullopt;
        return checkGaps (here.getChildFile (arguments[1]), arguments[2].getDoubleValue(), longestAllowedMs) ? 0 : 1;
    }

    std::cerr << "usage: QuenvaleStandaloneCheck app plays|window|device-lost|no-server|signals|damaged APP SERVICE_SCRIPT SCREENSHOT_FOLDER"
              << " | settings FILE [dark] [default] [VOICES]"
              << " | record SECONDS FILE [PORT PORT] | check RECORDING SECONDS | levels RECORDING | gaps RECORDING SECONDS [LONGEST_MS]"
              << " | lv2 URI | cost PID SECONDS" << std::endl;
    return 2;
}
