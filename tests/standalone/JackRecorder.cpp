/*
 * A small JACK client that asks which ports are connected and records two of them to a WAV file.
 * The constructor opens the client and registers its inputs, but the server calls process() only
 * once record() activates it. From then on the server's thread fills the buffer while record()
 * waits, the two sharing atomics: a flag that lets recording begin and a count of samples stored.
 * Without a server the client is null, and the methods answer with nothing or a failure.
 */
#include "JackRecorder.h"

#include "tools/WavFileWriter.h"

#include <jack/jack.h>

namespace
{
const juce::StringArray playbackPorts { "system:playback_1", "system:playback_2" };
} // namespace

JackRecorder::JackRecorder()
    : client (jack_client_open ("QuenvaleRecorder", JackNoStartServer, nullptr))
{
    if (client == nullptr)
        return;

    for (int channel = 0; channel < 2; ++channel)
        inputs[channel] = jack_port_register (client, ("in_" + std::to_string (channel + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);

    // JACK takes a process callback only while the client is inactive, so it is set here, ahead of
    // record().
    jack_set_process_callback (client, process, this);
}

JackRecorder::~JackRecorder()
{
    if (client != nullptr)
        jack_client_close (client);
}

juce::StringArray JackRecorder::getConnections (const juce::String& portName) const
{
    juce::StringArray connections;
    auto* port = client != nullptr ? jack_port_by_name (client, portName.toRawUTF8()) : nullptr;

    if (port == nullptr)
        return connections;

    if (auto** names = jack_port_get_all_connections (client, port))
    {
        for (auto** name = names; *name != nullptr; ++name)
            connections.add (*name);

        // JACK hands the list of names to the caller, who must free it with JACK's own function.
        jack_free (names);
    }

    return connections;
}

bool JackRecorder::clientPlays (const juce::String& clientName)
{
    JackRecorder recorder;
    // Port names read "client:port", so the colon ends the client's name: "Quenvale:" does not
    // match a port of "QuenvaleRecorder". Without a server the list is empty and the answer is
    // false.
    return recorder.getConnections (playbackPorts[0]).joinIntoString (" ").contains (clientName + ":");
}

juce::Result JackRecorder::record (juce::StringArray sourcePorts, double seconds, const juce::File& wavFile)
{
    if (client == nullptr)
        return juce::Result::fail ("no JACK server to record from");

    // A playback port that nothing feeds adds an empty name, which the connecting loop below turns
    // into a failure.
    if (sourcePorts.isEmpty())
        for (const auto& playback : playbackPorts)
            sourcePorts.add (getConnections (playback)[0]);

    const auto sampleRate = static_cast<int> (jack_get_sample_rate (client));
    // Sized before the client is activated, since process() writes into the buffer without a lock
    // and it must not move under it.
    recording.setSize (2, static_cast<int> (seconds * sampleRate));
    numRecorded = 0;

    // JACK connects the ports of active clients only, so this comes before the connections.
    if (jack_activate (client) != 0)
        return juce::Result::fail ("the recorder's JACK client did not start");

    for (int channel = 0; channel < 2; ++channel)
        if (sourcePorts[channel].isEmpty() || jack_connect (client, sourcePorts[channel].toRawUTF8(), jack_port_name (inputs[channel])) != 0)
            return juce::Result::fail ("cannot record from \"" + sourcePorts[channel] + "\"");

    recordingWanted = true;

    // The server plays in real time; a minute more covers a loaded machine.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> ((seconds + 60.0) * 1000.0);

    while (numRecorded < recording.getNumSamples() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (50);

    // Ends the callbacks before the buffer is read below.
    jack_deactivate (client);

    if (numRecorded < recording.getNumSamples())
        return juce::Result::fail ("the server delivered " + juce::String (numRecorded.load()) + " of " + juce::String (recording.getNumSamples()) + " samples");

    // A file output stream appends to a file that exists, so an old recording has to go first.
    wavFile.deleteFile();
    juce::FileOutputStream stream (wavFile);
    WavFileWriter writer (stream, sampleRate, 32, recording.getNumSamples());

    // Buffered data may fail to reach the disk only at the flush, so the status is asked after it.
    if (! stream.openedOk() || ! writer.write (recording) || (stream.flush(), stream.getStatus().failed()))
        return juce::Result::fail ("cannot write " + wavFile.getFullPathName());

    return juce::Result::ok();
}

int JackRecorder::process (unsigned int numFrames, void* recorderPointer)
{
    auto& recorder = *static_cast<JackRecorder*> (recorderPointer);

    // Only once both ports are connected, so the recording does not start with silence.
    if (! recorder.recordingWanted)
        return 0;

    const auto start = recorder.numRecorded.load();
    // The last block is cut to fit: 5 s at 48000 Hz are 240000 samples, so after 234 blocks of
    // 1024 only 384 are still taken. Later blocks find nothing left to fill.
    const auto count = juce::jmin (static_cast<int> (numFrames), recorder.recording.getNumSamples() - start);

    for (int channel = 0; channel < 2 && count > 0; ++channel)
        recorder.recording.copyFrom (channel, start, static_cast<const float*> (jack_port_get_buffer (recorder.inputs[channel], numFrames)), count);

    // Raised after the copy, so the waiting thread never counts samples that are not there yet.
    recorder.numRecorded = start + juce::jmax (0, count);
    return 0;
}
