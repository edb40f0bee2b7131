#pragma once

// The framework runs its ALSA device's audio thread at normal priority, where any busy program
// can hold it back long enough for the sound server to find the device's buffer empty. JACK's
// and PipeWire's own threads are real-time already and are left as they are.
namespace RealtimeAudioThread
{
// Moves the calling thread to real-time scheduling (SCHED_FIFO, below the sound servers' own
// threads) if it runs at normal priority and the system allows it (root, or a real-time limit
// such as the audio group's); otherwise leaves it as it is. Two system calls, no allocation.
// Returns whether the thread runs real-time now.
bool promoteCurrentThread() noexcept;

// The priority it asks for: above every normal thread, below JACK's and PipeWire's.
constexpr int priority = 10;
} // namespace RealtimeAudioThread
