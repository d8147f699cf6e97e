// Spoolix's audio thread while it plays and records: no mutex taken, no
// allocation, and blocks stay fast with both helper threads held still.
//
// Mutex locks are counted like allocations: this test program replaces
// pthread_mutex_lock and pthread_mutex_trylock (std::mutex and
// juce::CriticalSection lock through them) with versions that count the
// calls of the threads that asked to be counted, then lock as glibc does.
// Sanitizers intercept the same functions, so under them the count is off.

#include "Modules/ModuleFxSpoolixModel.h"
#include "support/AllocationCounter.h"
#include "support/FileNamespace.h"
#include "support/SpoolixFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <cmath>
#include <pthread.h>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FDEK_COUNT_LOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define FDEK_COUNT_LOCKS 0
#endif
#endif
#if ! defined(FDEK_COUNT_LOCKS) && defined(__GLIBC__)
#define FDEK_COUNT_LOCKS 1
#endif
#ifndef FDEK_COUNT_LOCKS
#define FDEK_COUNT_LOCKS 0
#endif

namespace FDEK_FILE_NAMESPACE
{
    thread_local bool countingLocks = false;
    thread_local std::size_t locksTaken = 0;

    struct LockScope
    {
        LockScope() noexcept
        {
            countingLocks = true;
            start = locksTaken;
        }
        ~LockScope() { countingLocks = false; }
        std::size_t count() const noexcept { return locksTaken - start; }
        std::size_t start;
    };
}

#if FDEK_COUNT_LOCKS
// glibc's own entry points, found once (the plain names are ours now).
namespace FDEK_FILE_NAMESPACE
{
    using MutexFunction = int (*) (pthread_mutex_t*);

    MutexFunction glibc (const char* symbol)
    {
        return reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, symbol));
    }
}

// The replacements live at global scope, outside this file's namespace, so
// they name its counters in full.
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        static const FDEK_FILE_NAMESPACE::MutexFunction real = FDEK_FILE_NAMESPACE::glibc ("pthread_mutex_lock");
        if (FDEK_FILE_NAMESPACE::countingLocks)
            ++FDEK_FILE_NAMESPACE::locksTaken;
        return real (m);
    }

    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        static const FDEK_FILE_NAMESPACE::MutexFunction real = FDEK_FILE_NAMESPACE::glibc ("pthread_mutex_trylock");
        if (FDEK_FILE_NAMESPACE::countingLocks)
            ++FDEK_FILE_NAMESPACE::locksTaken;
        return real (m);
    }
}
#endif

namespace FDEK_FILE_NAMESPACE
{
    using Spoolix = ModuleFxSpoolixModel;

    std::unique_ptr<Spoolix> makePlayingAndRecording (const juce::File& target)
    {
        const auto file = SpoolixFiles::writeWav ("realtime.wav", 44100.0, 2, 44100, [] (int i, int c) {
            return 0.3f * (float) std::sin (0.05 * i + c);
        });
        auto m = std::make_unique<Spoolix>();
        m->reset();
        m->setSampleRate (48000.0f);
        m->setBlockSize (128, true);
        m->setNumInputsUsed (2);
        m->prepare();
        m->setLooping (true);
        EXPECT_TRUE (m->loadAudioFile (file.getFullPathName()));
        m->play();
        EXPECT_TRUE (SpoolixFiles::waitFor ([&] { return m->getPlaybackFramesReady() >= 16384; }));
        EXPECT_TRUE (m->startRecording (target));
        return m;
    }

    TEST (SpoolixRealtime, CountsTheLocksItIsMeantTo)
    {
        if (! FDEK_COUNT_LOCKS)
            GTEST_SKIP() << "a sanitizer owns pthread_mutex_lock";
        std::mutex m;
        LockScope scope;
        m.lock();
        m.unlock();
        juce::CriticalSection cs;
        {
            const juce::ScopedLock sl (cs);
        }
        EXPECT_EQ (scope.count(), 2u);
    }

    TEST (SpoolixRealtime, PlayingAndRecordingTakeNoLockAndNoAllocation)
    {
        const auto folder = SpoolixFiles::folder ("realtime");
        auto m = makePlayingAndRecording (folder.getChildFile ("take.wav"));
        std::vector<float> left (128), right (128);
        float peak = 0.0f;
        std::size_t locks = 0, allocations = 0;
        for (int block = 0; block < 300; ++block)
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            {
                LockScope lockScope;
                AllocationCounter::Scope allocationScope;
                m->process (left.data(), right.data(), 128);
                locks += lockScope.count();
                allocations += allocationScope.count();
            }
            for (float v : left)
                peak = std::max (peak, std::abs (v));
            if (block % 50 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1)); // let the helpers run
        }
        {
            // A block longer than prepared runs in pieces of the prepared size.
            std::vector<float> longLeft (1000, 0.0f), longRight (1000, 0.0f);
            LockScope lockScope;
            AllocationCounter::Scope allocationScope;
            m->process (longLeft.data(), longRight.data(), 1000);
            locks += lockScope.count();
            allocations += allocationScope.count();
        }
        EXPECT_GT (peak, 0.2f) << "it was playing";
        if (FDEK_COUNT_LOCKS)
            EXPECT_EQ (locks, 0u);
        EXPECT_EQ (allocations, 0u);
        m->stopRecording();
        EXPECT_EQ (m->getDroppedBlocks(), 0);
    }

    TEST (SpoolixRealtime, BlocksStayFastWithBothHelpersStalled)
    {
        const auto folder = SpoolixFiles::folder ("stalled");
        auto m = makePlayingAndRecording (folder.getChildFile ("take.wav"));
        m->stallHelpersForTests (true);
        m->setPlayPosition (0.5); // a command the stalled thread cannot take
        std::vector<float> left (128), right (128);
        double worst = 0.0, total = 0.0;
        int slow = 0;
        std::size_t locks = 0;
        for (int block = 0; block < 1500; ++block) // 4 s: the recording FIFO overflows
        {
            const auto start = std::chrono::steady_clock::now();
            {
                LockScope lockScope;
                m->process (left.data(), right.data(), 128);
                locks += lockScope.count();
            }
            const double ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
            worst = std::max (worst, ms);
            total += ms;
            slow += ms > 5.0 ? 1 : 0;
        }
        m->stallHelpersForTests (false);
        // Timing only without a sanitizer: ThreadSanitizer's runtime stalls the
        // odd block by itself. A busy machine may preempt a block or two.
        if (FDEK_COUNT_LOCKS)
        {
            EXPECT_LE (slow, 2) << "worst block " << worst << " ms";
            EXPECT_LT (total, 300.0);
            EXPECT_EQ (locks, 0u);
        }
        EXPECT_GT (m->getDroppedBlocks(), 0) << "the overflow drops whole blocks and counts them";
        m->stopRecording();

        // What fitted was kept, in whole blocks.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (folder.getChildFile ("take.wav").createInputStream().release(), true));
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->lengthInSamples % 128, 0);
        EXPECT_EQ (r->lengthInSamples, (juce::int64) (1500 - m->getDroppedBlocks()) * 128);
    }
}

#undef FDEK_COUNT_LOCKS
