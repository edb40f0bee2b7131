#pragma once

#include "../engine/FaderPairs.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// Hands copies of the engine's voices from the rendering thread to one reading thread without
// locks: a triple buffer of voice vectors that are sized once and then copy-assigned in place.
class VoiceSnapshotExchange
{
public:
    using Voices = std::vector<FaderPairs::FaderPair>;

    // Rendering side, while no block renders: sizes the slots on the first call, then publishes.
    void prepare (const FaderPairs& engine);

    // Rendering side: the engine's voices as of now, while anyone views them; nothing otherwise.
    // Allocates nothing once prepared.
    void publish (const FaderPairs& engine) noexcept;

    // Reading side: copies are made only between an addViewer and its removeViewer.
    void addViewer() noexcept { numViewers.fetch_add (1, std::memory_order_relaxed); }
    void removeViewer() noexcept { numViewers.fetch_sub (1, std::memory_order_relaxed); }

    // Reading side: a new vector with the latest published voices (empty before the first
    // preparation). Each voice's owner points to a frozen engine that holds the two values the
    // oscillator view reads through it, never to the live engine.
    std::shared_ptr<Voices> takeCopy();

private:
    struct Snapshot
    {
        FaderPairs frozenEngine;
        Voices voices;
    };

    void publishNow (const FaderPairs& engine) noexcept;
    std::shared_ptr<Snapshot>& reusableSnapshot();

    struct Slot
    {
        Voices voices;
        float halfVoiceGain = 0.0f;
        float smoothedVoiceCount = 0.0f;
    };

    static constexpr int indexMask = 3;
    static constexpr int freshBit = 4;

    std::array<Slot, 3> slots;
    int writeIndex = 0; // rendering side only
    int readIndex = 1; // reading side only
    std::atomic<int> sharedIndex { 2 };
    std::atomic<bool> sized { false };
    std::atomic<int> numViewers { 0 };

    // Reading side only.
    std::array<std::shared_ptr<Snapshot>, 2> snapshots;
    size_t nextReplaced = 0;
};
