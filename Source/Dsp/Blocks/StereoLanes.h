#pragma once

// Packed left/right arithmetic for the fixed recursive filters (the
// anti-aliasing low-passes, the oversampling filters): a stereo pair of
// doubles in one SSE2/NEON register, and the filter histories those filters
// keep.
//
// Every filter step is written once as a template over its lane type: with
// StereoLanes it filters a stereo pair, with double the left lane alone (the
// mono form, about half the work). Each lane of a StereoLanes is computed
// exactly as the double form computes it, so a mono step gives bit for bit
// the left output of the stereo step. The mono form stores 0 as the right
// lane of everything it writes, so a stereo step after mono steps starts the
// right lane from a silent history.

#include <cstddef>
#include <type_traits>

// Filter steps run a dozen times in series per sample in the whole-amp chains:
// a call per step would put its argument and result through memory on the
// sample's dependency chain.
#if defined(__GNUC__) || defined(__clang__)
#define FDEK_FILTER_INLINE inline __attribute__ ((always_inline))
#else
#define FDEK_FILTER_INLINE inline
#endif

// Loops over a filter's sections and sub-steps are short and fixed: unrolled
// whole, their states and coefficients stay in registers.
#if defined(__clang__)
#define FDEK_UNROLL _Pragma ("clang loop unroll(full)")
#elif defined(__GNUC__)
#define FDEK_UNROLL _Pragma ("GCC unroll 16")
#else
#define FDEK_UNROLL
#endif

// A left/right pair of doubles with packed arithmetic: GCC and Clang vector
// extensions where available (one SSE2/NEON register), a plain pair elsewhere.
struct StereoLanes
{
#if defined(__GNUC__) || defined(__clang__)
    typedef double Vector __attribute__ ((vector_size (16)));
    Vector v;

    static StereoLanes of (double left, double right) noexcept { return { Vector { left, right } }; }
    static StereoLanes splat (double value) noexcept { return { Vector { value, value } }; }
    double left() const noexcept { return v[0]; }
    double right() const noexcept { return v[1]; }
    friend StereoLanes operator+ (StereoLanes a, StereoLanes b) noexcept { return { a.v + b.v }; }
    friend StereoLanes operator- (StereoLanes a, StereoLanes b) noexcept { return { a.v - b.v }; }
    friend StereoLanes operator* (StereoLanes a, StereoLanes b) noexcept { return { a.v * b.v }; }
#else
    double v[2];

    static StereoLanes of (double left, double right) noexcept { return { { left, right } }; }
    static StereoLanes splat (double value) noexcept { return { { value, value } }; }
    double left() const noexcept { return v[0]; }
    double right() const noexcept { return v[1]; }
    friend StereoLanes operator+ (StereoLanes a, StereoLanes b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
    friend StereoLanes operator- (StereoLanes a, StereoLanes b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
    friend StereoLanes operator* (StereoLanes a, StereoLanes b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }
#endif

    // (v + 1e-20) - 1e-20: values too small to survive the sum become 0.
    StereoLanes flushed() const noexcept
    {
        const StereoLanes tiny = splat (1e-20);
        return (*this + tiny) - tiny;
    }
};

namespace LaneMath
{
    // A coefficient in every lane.
    template <typename L>
    inline L splat (double value) noexcept
    {
        if constexpr (std::is_same_v<L, double>)
            return value;
        else
            return StereoLanes::splat (value);
    }

    inline double flushed (double v) noexcept { return (v + 1e-20) - 1e-20; }
    inline StereoLanes flushed (StereoLanes v) noexcept { return v.flushed(); }

    // The stored pair as lane type L (double: the left lane).
    template <typename L>
    inline L load (const StereoLanes& stored) noexcept
    {
        if constexpr (std::is_same_v<L, double>)
            return stored.left();
        else
            return stored;
    }

    // A value of lane type L as the stored pair (double: silence on the right).
    inline StereoLanes widen (double v) noexcept { return StereoLanes::of (v, 0.0); }
    inline StereoLanes widen (StereoLanes v) noexcept { return v; }
}

// The input and output histories of a direct-form recursion, newest first,
// as rings of Size (a power of two) stored twice over: the newest-first run
// is always contiguous and nothing is shifted per step. push stores the new
// input x0 and opens the slot of the new output y0; in (k) is x_k, out (k)
// for k >= 1 is the output k steps back.
template <int Size>
class LaneHistory
{
public:
    static_assert ((Size & (Size - 1)) == 0, "ring size must be a power of two");

    LaneHistory() noexcept { clear(); }

    void clear() noexcept
    {
        const StereoLanes zero = StereoLanes::splat (0.0);
        for (auto& e : x)
            e = zero;
        for (auto& e : y)
            e = zero;
        pos = 0;
    }

    template <typename L>
    inline void push (L input) noexcept
    {
        pos = (pos - 1) & (Size - 1);
        x[pos] = x[pos + Size] = LaneMath::widen (input);
    }

    // The taps are read through the newest entry's address, so that each one
    // is a constant offset from it: indexing with pos + k made the compiler
    // redo the index arithmetic for every tap of a step.
    template <typename L>
    inline L in (int k) const noexcept
    {
        return LaneMath::load<L> ((x + pos)[k]);
    }

    template <typename L>
    inline L out (int k) const noexcept
    {
        return LaneMath::load<L> ((y + pos)[k]);
    }

    template <typename L>
    inline void setOutput (L output) noexcept
    {
        y[pos] = y[pos + Size] = LaneMath::widen (output);
    }

private:
    alignas (16) StereoLanes x[2 * Size];
    alignas (16) StereoLanes y[2 * Size];
    std::size_t pos = 0;
};
