#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The checks' own JACK client: it tells what feeds the server's playback ports, and records two
// ports into a stereo WAV file for the recording checks. It connects to the server named by
// $JACK_DEFAULT_SERVER and never starts one.
class JackRecorder
{
public:
    JackRecorder();
    ~JackRecorder();

    bool isConnected() const noexcept { return client != nullptr; }

    // The ports connected to that port, e.g. the app's outputs feeding "system:playback_1".
    juce::StringArray getConnections (const juce::String& port) const;

    // Records that many seconds of the two source ports, or, given none, of what feeds the
    // server's first two playback ports; fails with a message if the ports are missing or the
    // server stops delivering.
    juce::Result record (juce::StringArray sourcePorts, double seconds, const juce::File& wavFile);

    // Whether a port of that client feeds the server's first playback port: the client plays.
    static bool clientPlays (const juce::String& clientName);

private:
    static int process (unsigned int numFrames, void* recorder);

    struct _jack_client* client = nullptr;
    struct _jack_port* inputs[2] {};
    juce::AudioBuffer<float> recording;
    std::atomic<bool> recordingWanted { false };
    std::atomic<int> numRecorded { 0 };

    JUCE_DECLARE_NON_COPYABLE (JackRecorder)
};
