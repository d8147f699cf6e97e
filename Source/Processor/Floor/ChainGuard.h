#pragma once

// Safe hand-over of module chains between the editing thread and the threads
// that walk them (the audio thread, a host's automation thread).
//
// Floors never change a list that a reader may be walking. An edit builds a
// new immutable list of module pointers on the message thread and publishes it
// with one atomic pointer swap; the list it replaces, and any module it drops,
// is "retired": tagged with the current epoch and kept alive until every read
// that could have seen it has ended. That is epoch-based reclamation with two
// reader counters (one per epoch parity):
//
//   reader   ReadScope: note the epoch e, count itself in active[e % 2], check
//            that the epoch is still e (else undo and retry), read the lists,
//            and on leaving uncount itself. Wait-free in practice (the epoch
//            moves at most a few times per timer tick), no allocation, no lock.
//   writer   tryAdvance: moves the epoch from E to E+1 once no reader counted
//            under epoch E-1 is still inside. An object retired with tag t is
//            unreachable once the epoch has reached t + 2.
//
// Readers may nest (a container line is read inside its floor's read) and may
// run on any number of threads at once. Only the message thread retires and
// frees; the floors' 300 ms trash timer advances the epoch and frees what has
// become unreachable. One domain serves every floor of the process.

#include <atomic>
#include <cstdint>

namespace ChainGuard
{
    using Epoch = std::uint64_t;

    namespace detail
    {
        struct Domain
        {
            alignas (64) std::atomic<Epoch> epoch { 2 };
            alignas (64) std::atomic<int> active[2] { { 0 }, { 0 } };
        };

        inline Domain& domain() noexcept
        {
            static Domain d;
            return d;
        }
    }

    // Marks one read of published lists. Construct it before loading a list
    // pointer and keep it alive while any pointer read from a list is used.
    class ReadScope
    {
    public:
        ReadScope() noexcept
        {
            auto& d = detail::domain();
            for (;;)
            {
                const Epoch e = d.epoch.load();
                parity = (int) (e & 1u);
                d.active[parity].fetch_add (1);
                if (d.epoch.load() == e)
                    return;
                d.active[parity].fetch_sub (1);
            }
        }

        ~ReadScope() { detail::domain().active[parity].fetch_sub (1); }

        ReadScope (const ReadScope&) = delete;
        ReadScope& operator= (const ReadScope&) = delete;

    private:
        int parity = 0;
    };

    // The tag of an object retired now (read after its replacement is published).
    inline Epoch retireTag() noexcept { return detail::domain().epoch.load(); }

    // Advances the epoch when the readers of the previous epoch have all left.
    // Returns true when it moved.
    inline bool tryAdvance() noexcept
    {
        auto& d = detail::domain();
        Epoch e = d.epoch.load();
        if (d.active[(e + 1) & 1u].load() != 0)
            return false;
        return d.epoch.compare_exchange_strong (e, e + 1);
    }

    // True once no read can still reach an object retired with this tag.
    inline bool isReclaimable (Epoch tag) noexcept { return detail::domain().epoch.load() >= tag + 2; }
}
