#pragma once

// Four lanes of doubles side by side (two paths of a stereo pair: a spring
// tank's two springs, left and right each), for the reverbs' long recursive
// runs whose four lanes are independent.
//
//   QuadLanes::Vector    four doubles with packed arithmetic (GCC and
//                        clang vector extensions): two SSE2 registers, or
//                        one AVX register in the copies below
//   FDEK_REVERB_CLONES   on x86-64 Linux with GCC, a function compiled
//                        twice, as usual and for AVX2, the copy chosen at
//                        load time by the processor. AVX2 enables no FMA:
//                        every lane computes the same doubles either way.
//                        Not in sanitizer builds (the choice runs while the
//                        program is loaded, before the sanitizer's run-time
//                        is ready) and not with clang (it takes the
//                        attribute only on a function's first declaration).
//
// FDEK_REVERB_QUADS is 1 where the vector type exists; elsewhere the owners
// keep their two-lane forms.
//
// The steps that take and return a Vector are inlined into the run that owns
// them, so no Vector crosses a call; GCC still notes for each that passing
// one would differ between targets (-Wpsabi). It notes that while it
// compiles the run, at a place as late as the end of the file, so the note
// is turned off from here to the end of every file that includes this one.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#if defined(__GNUC__) || defined(__clang__)
#define FDEK_REVERB_QUADS 1
namespace QuadLanes
{
    typedef double Vector __attribute__ ((vector_size (32)));
}
#else
#define FDEK_REVERB_QUADS 0
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define FDEK_REVERB_SANITIZER_RUNTIME 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FDEK_REVERB_SANITIZER_RUNTIME 1
#endif
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) \
    && ! defined(FDEK_REVERB_SANITIZER_RUNTIME) && ! defined(FDEK_SANITIZED_BUILD)
#define FDEK_REVERB_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
#define FDEK_REVERB_CLONES
#endif
