/*
 * Cells form a ring, and each cell's sequence number tells whose turn it is. When it equals a
 * position, the push that claims that position may fill the cell; one higher, the item is ready
 * for pop. Pop then raises it by a full lap for the next push there.
 */
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// A bounded lock-free queue for many producers and one consumer: listeners on any thread push,
// the audio thread pops. Neither side ever blocks or allocates; push fails when the queue is full.
template <typename Item, size_t capacity>
class SettingChangeQueue
{
    // The mask replaces a modulo only for powers of two. With one cell, a filled cell's sequence
    // would equal the next push position and look free.
    static_assert (capacity >= 2 && (capacity & (capacity - 1)) == 0, "capacity must be a power of two");

public:
    SettingChangeQueue() noexcept
    {
        for (size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    bool push (const Item& item) noexcept
    {
        auto position = enqueuePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            // With 1024 cells, a push at position 1024 finds sequence 1 in cell 0 while the first
            // item waits: lag -1023, so full.
            const auto lag = static_cast<std::intptr_t> (sequence) - static_cast<std::intptr_t> (position);

            if (lag == 0)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.item = item;
                    // Release makes the item visible to the pop that acquires this sequence.
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lag < 0)
            {
                return false;
            }
            else
            {
                position = enqueuePosition.load (std::memory_order_relaxed);
            }
        }
    }

    // Consumer only: one thread at a time.
    bool pop (Item& item) noexcept
    {
        const auto position = dequeuePosition.load (std::memory_order_relaxed);
        auto& cell = cells[position & mask];

        // A claimed but unfinished cell also ends here, holding back later finished items to keep
        // the order.
        if (cell.sequence.load (std::memory_order_acquire) != position + 1)
            return false;

        item = cell.item;
        cell.sequence.store (position + capacity, std::memory_order_release);
        dequeuePosition.store (position + 1, std::memory_order_relaxed);
        return true;
    }

private:
    static constexpr size_t mask = capacity - 1;

    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        Item item {};
    };

    std::array<Cell, capacity> cells;
    alignas (64) std::atomic<size_t> enqueuePosition { 0 };
    alignas (64) std::atomic<size_t> dequeuePosition { 0 };
};
