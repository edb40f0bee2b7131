# Sourced by the scripts that read what an app printed.

# JUCE 8's device manager opens an ALSA MIDI client, and a build with assertions asserts where the
# machine has no ALSA sequencer (a container has no /dev/snd/seq). Only there, only that line.
withoutMissingMidiDevice() {
    if [ -e /dev/snd/seq ]; then
        cat
    else
        grep -v -x "JUCE Assertion failure in juce_Midi_linux.cpp:539" || true
    fi
}

# JUCE's JACK device asserts that the server's report of shutting the client down carries no error
# code (juce_JackAudio.cpp:564 in JUCE 8.0.6, 562 in 8.0.12), which it always does when the server
# goes away under the app. Excused only where a test kills the server under the app, only that line.
withoutJackServerShutdown() {
    grep -v -x -E "JUCE Assertion failure in juce_JackAudio.cpp:(564|562)" || true
}
