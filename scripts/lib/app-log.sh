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
