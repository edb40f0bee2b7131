#include "VoiceSnapshotExchange.h"

void VoiceSnapshotExchange::prepare (const FaderPairs& engine)
{
    if (engine.pairs.empty())
        return;

    // The reader touches no slot until it sees them sized, so this one allocation cannot race it.
    if (! sized.load (std::memory_order_acquire))
    {
        for (auto& slot : slots)
            slot.voices = engine.pairs;

        sized.store (true, std::memory_order_release);
    }

    publishNow (engine);
}

void VoiceSnapshotExchange::publish (const FaderPairs& engine) noexcept
{
    if (numViewers.load (std::memory_order_relaxed) > 0)
        publishNow (engine);
}

void VoiceSnapshotExchange::publishNow (const FaderPairs& engine) noexcept
{
    if (! sized.load (std::memory_order_relaxed))
        return;

    auto& slot = slots[static_cast<size_t> (writeIndex)];
    slot.voices = engine.pairs; // same sizes as before: copies in place, allocates nothing
    slot.halfVoiceGain = engine.halfVoiceGain.getCurrentValue();
    slot.smoothedVoiceCount = engine.smoothedVoiceCount;

    writeIndex = sharedIndex.exchange (writeIndex | freshBit, std::memory_order_acq_rel) & indexMask;
}

std::shared_ptr<VoiceSnapshotExchange::Voices> VoiceSnapshotExchange::takeCopy()
{
    if (! sized.load (std::memory_order_acquire))
        return std::make_shared<Voices>();

    if ((sharedIndex.load (std::memory_order_relaxed) & freshBit) != 0)
        readIndex = sharedIndex.exchange (readIndex, std::memory_order_acq_rel) & indexMask;

    auto& snapshot = reusableSnapshot();
    const auto& slot = slots[static_cast<size_t> (readIndex)];
    snapshot->frozenEngine.halfVoiceGain.setCurrentAndTargetValue (slot.halfVoiceGain);
    snapshot->frozenEngine.smoothedVoiceCount = slot.smoothedVoiceCount;
    snapshot->voices = slot.voices; // in place once sized

    for (auto& voice : snapshot->voices)
        voice.owner = &snapshot->frozenEngine;

    return { snapshot, &snapshot->voices };
}

std::shared_ptr<VoiceSnapshotExchange::Snapshot>& VoiceSnapshotExchange::reusableSnapshot()
{
    // A viewer that drops each copy for the next leaves one of the two free: refilling it in place
    // makes a steady view allocate nothing. A copy someone still holds is never touched.
    for (auto& snapshot : snapshots)
        if (snapshot != nullptr && snapshot.use_count() == 1)
            return snapshot;

    auto& replaced = snapshots[nextReplaced];
    nextReplaced = (nextReplaced + 1) % snapshots.size();
    replaced = std::make_shared<Snapshot>();
    return replaced;
}
