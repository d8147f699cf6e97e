#pragma once

// StereoFrameFifo: a lock-free single-producer single-consumer ring of stereo
// float frames, for handing audio between the audio thread and a helper
// thread (file playback, recording) without either ever waiting.
//
// The two positions are running totals (64-bit, never wrapping in practice):
// the producer publishes its total after writing the frames (release), the
// consumer after reading them, so each side sees only whole frames. The
// totals also mark places in the stream: a consumer may skip to a total the
// producer published as "valid from here" (a seek), with no reset that would
// race the other side.
//
// Storage is allocated by allocate(), off the audio thread, before either
// side runs.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

class StereoFrameFifo
{
public:
    // capacity: rounded up to a power of two.
    void allocate (int capacityFrames)
    {
        int c = 1;
        while (c < capacityFrames)
            c <<= 1;
        capacity = c;
        left.reset (new float[(size_t) c]());
        right.reset (new float[(size_t) c]());
        written.store (0);
        read.store (0);
    }

    int getCapacity() const noexcept { return capacity; }

    // Producer side.
    int64_t freeSpace() const noexcept { return capacity - (written.load (std::memory_order_relaxed) - read.load (std::memory_order_acquire)); }

    // Writes all n frames, or nothing when they do not fit (returns false).
    bool push (const float* l, const float* r, int n) noexcept
    {
        if (n <= 0)
            return true;
        if (freeSpace() < n)
            return false;
        const int64_t w = written.load (std::memory_order_relaxed);
        copyIn (left.get(), l, w, n);
        copyIn (right.get(), r, w, n);
        written.store (w + n, std::memory_order_release);
        return true;
    }

    int64_t totalWritten() const noexcept { return written.load (std::memory_order_acquire); }

    // Consumer side.
    int64_t available() const noexcept { return written.load (std::memory_order_acquire) - read.load (std::memory_order_relaxed); }

    // Reads up to n frames; returns how many were read.
    int pop (float* l, float* r, int n) noexcept
    {
        const int got = (int) std::min<int64_t> (n, available());
        if (got <= 0)
            return 0;
        const int64_t at = read.load (std::memory_order_relaxed);
        copyOut (l, left.get(), at, got);
        copyOut (r, right.get(), at, got);
        read.store (at + got, std::memory_order_release);
        return got;
    }

    // Drops up to n frames; returns how many were dropped.
    int64_t skip (int64_t n) noexcept
    {
        const int64_t got = std::min (n, available());
        if (got > 0)
            read.store (read.load (std::memory_order_relaxed) + got, std::memory_order_release);
        return std::max<int64_t> (got, 0);
    }

    int64_t totalRead() const noexcept { return read.load (std::memory_order_acquire); }

private:
    void copyIn (float* ring, const float* src, int64_t at, int n) noexcept
    {
        const int start = (int) (at & (capacity - 1));
        const int first = std::min (n, capacity - start);
        std::copy (src, src + first, ring + start);
        std::copy (src + first, src + n, ring);
    }

    void copyOut (float* dst, const float* ring, int64_t at, int n) const noexcept
    {
        const int start = (int) (at & (capacity - 1));
        const int first = std::min (n, capacity - start);
        std::copy (ring + start, ring + start + first, dst);
        std::copy (ring, ring + (n - first), dst + first);
    }

    int capacity = 0;
    std::unique_ptr<float[]> left, right;
    std::atomic<int64_t> written { 0 }, read { 0 };
};
