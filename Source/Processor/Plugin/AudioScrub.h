#pragma once

// The scrub at both ends of the audio road: a sample that is not finite (from
// a host, a file or a module) becomes silence, so no NaN or infinity reaches
// the state of a filter, the limiter or the host. Real-time safe. Anything
// else that feeds the floor (the offline render tool) calls the same code.
//
// At the input the scrub also bounds finite samples to +-inputLimit (+30
// dBFS, far above any real signal): one absurd sample (1e30 from a broken
// host or file) would otherwise ring in a delay or a reverb at levels no
// limiter undoes for seconds.

#include <cstdint>
#include <cstring>

namespace AudioScrub
{
    constexpr float inputLimit = 31.622776f; // +30 dBFS

    // On the bits (exponent all ones: infinity or NaN), so that the loop has
    // no branch and compiles to vector code.
    inline void replaceNonFinite (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            bits = (bits & 0x7f800000u) == 0x7f800000u ? 0u : bits;
            std::memcpy (samples + i, &bits, sizeof (bits));
        }
    }

    // The input form: non-finite samples to silence, the rest within
    // +-inputLimit (a minimum and a maximum: still no branch).
    inline void scrubInput (float* samples, int numSamples) noexcept
    {
        replaceNonFinite (samples, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            samples[i] = x > inputLimit ? inputLimit : (x < -inputLimit ? -inputLimit : x);
        }
    }

    // Whether any sample's magnitude is above 1.0 (a NaN is not), as
    // std::abs (x) > 1.0f: on the bits, without a branch per sample.
    inline bool exceedsOne (const float* samples, int numSamples) noexcept
    {
        uint32_t any = 0;
        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            bits &= 0x7fffffffu;
            any |= (uint32_t) (bits > 0x3f800000u && bits <= 0x7f800000u);
        }
        return any != 0;
    }
}
