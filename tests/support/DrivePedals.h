#pragma once

// What the whole-circuit pedal tests (bass distortion, bass preamps, treble
// booster) share: an engine prepared as the floor prepares it, a signal run
// through it in blocks, parameter changes as the panels make them, test
// tones and levels, and a network row's analog response or its plain
// bilinear section (AnalogSections.h), both computed apart from the
// product's filter code.

#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "support/AnalogSections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace DrivePedals
{
    // Constructed, `set` applied (parameters read by the constructor's tables
    // and the first build), then reset, rate, block size and prepare.
    template <class Engine>
    std::unique_ptr<Engine> make (float rate, int blockSize, std::function<void (Engine&)> set = {})
    {
        auto e = std::make_unique<Engine>();
        if (set)
            set (*e);
        e->reset();
        e->setSampleRate (rate);
        e->setBlockSize (blockSize, true);
        e->prepare();
        return e;
    }

    // In place, in blocks of blockSize (the last one shorter); `between (i)`
    // runs before the block that starts at sample i. Stereo when `right`.
    template <class Engine>
    void render (Engine& e, std::vector<float>& left, std::vector<float>* right, int blockSize,
                 std::function<void (int)> between = {})
    {
        for (int start = 0; start < (int) left.size(); start += blockSize)
        {
            if (between)
                between (start);
            const int n = std::min (blockSize, (int) left.size() - start);
            if (right != nullptr)
                e.processStereo (left.data() + start, right->data() + start, n);
            else
                e.processMono (left.data() + start, n);
        }
    }

    template <class Engine>
    void render (Engine& e, std::vector<float>& x, int blockSize, std::function<void (int)> between = {})
    {
        render (e, x, nullptr, blockSize, std::move (between));
    }

    // As a panel changes a parameter.
    template <class Engine>
    void set (Engine& e, int p, float v)
    {
        e.setParameter (p, v);
        e.parameterChanged (p);
    }

    inline float sine (int i, double hz, double rate, double amplitude)
    {
        return (float) (amplitude * std::sin (2.0 * M_PI * hz * (double) i / rate));
    }

    inline double peakOf (const std::vector<float>& x, size_t from = 0)
    {
        double p = 0.0;
        for (size_t i = from; i < x.size(); ++i)
            p = std::max (p, (double) std::abs (x[i]));
        return p;
    }

    inline double rms (const std::vector<float>& x, size_t from)
    {
        double sum = 0.0;
        for (size_t i = from; i < x.size(); ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / (double) (x.size() - from));
    }

    // A logarithmic sweep from startHz to span times startHz.
    inline std::vector<float> logSweep (int n, double rate, double startHz, double span, double amplitude = 1.0)
    {
        std::vector<float> x ((size_t) n);
        double phase = 0.0;
        for (int i = 0; i < n; ++i)
        {
            phase += 2.0 * M_PI * startHz * std::pow (span, (double) i / n) / rate;
            x[(size_t) i] = (float) (amplitude * std::sin (phase));
        }
        return x;
    }

    // The energy of harmonics 2..highest of hz over the fundamental's, on the
    // second half of y (the first is left to settle).
    inline double harmonicRatio (const std::vector<float>& y, double rate, double hz, int highest)
    {
        const int n = (int) y.size();
        auto energyAt = [&] (double f) {
            std::complex<double> sum = 0.0;
            for (int i = n / 2; i < n; ++i)
                sum += (double) y[(size_t) i] * std::polar (1.0, -2.0 * M_PI * f * i / rate);
            return std::norm (sum);
        };
        double harmonics = 0.0;
        for (int k = 2; k <= highest; ++k)
            harmonics += energyAt (hz * k);
        return harmonics / energyAt (hz);
    }

    // A pedal whose data is missing or broken: silent while on, and once
    // switched off, past its fade, the dry input itself (a 300 Hz tone at
    // 44.1 kHz in blocks of 128).
    template <class Engine>
    void expectSilentOnButDryOff (Engine& e, int onBypass, const std::string& what)
    {
        std::vector<float> x (2048);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = sine ((int) i, 300.0, 44100.0, 0.5);
        auto on = x;
        render (e, on, 128);
        for (float v : on)
            ASSERT_EQ (v, 0.0f) << what;
        auto off = x;
        set (e, onBypass, 0.0f);
        render (e, off, 128);
        for (size_t i = 200; i < off.size(); ++i)
            ASSERT_EQ (off[i], x[i]) << what << ", sample " << i;
    }

    // H(j 2 pi hz) of a network row at the given knobs.
    // Silence in gives silence out (peak under `bound`) after prepare, while
    // fading out to bypass, after the fade-out's chain is warmed up again on
    // the timer, and around an oversampling change rebuilt on the timer
    // (ticking every 441 samples as the engine's 10 ms timer would).
    template <class Engine>
    void expectSilenceThroughEveryBuild (Engine& e, int onBypass, int oversampling, int exponent, double bound)
    {
        auto silentRun = [&] (const char* what, int samples, std::function<void (int)> between = {}) {
            std::vector<float> y ((size_t) samples, 0.0f);
            render (e, y, 128, between);
            EXPECT_LT (peakOf (y), bound) << what << " at x" << (1 << exponent);
        };
        silentRun ("after prepare", 4096);
        set (e, onBypass, 0.0f);
        silentRun ("fading out", 1024);
        EXPECT_FALSE (e.isReady());
        e.timerCallback();
        EXPECT_TRUE (e.isReady());
        set (e, onBypass, 1.0f);
        silentRun ("after the fade-out", 4096);
        set (e, oversampling, exponent == 0 ? 1.0f / 3.0f : 0.0f);
        silentRun ("around a rebuild", 44100, [&] (int start) {
            if (start % 441 < 128)
                e.timerCallback();
        });
    }

    template <class Row>
    std::complex<double> responseAt (std::vector<float> knobs, double hz)
    {
        double a[Row::order + 1] = {}, b[Row::order + 1] = {};
        Row::design (knobs.data(), a, b);
        const StageTest::Complex s (0.0L, 2.0L * StageTest::pi * (long double) hz);
        const auto h = StageTest::evaluatePolynomial (b, Row::order, s) / StageTest::evaluatePolynomial (a, Row::order, s);
        return { (double) h.real(), (double) h.imag() };
    }

    template <class Row>
    double decibelsAt (std::vector<float> knobs, double hz)
    {
        return 20.0 * std::log10 (std::abs (responseAt<Row> (std::move (knobs), hz)));
    }

    // The row's network as one plain bilinear section at fs.
    template <class Row>
    AnalogSections::Section sectionOf (std::vector<float> knobs, double fs)
    {
        double a[Row::order + 1] = {}, b[Row::order + 1] = {};
        Row::design (knobs.data(), a, b);
        return { std::vector<double> (b, b + Row::order + 1), std::vector<double> (a, a + Row::order + 1), fs };
    }
    // A thread that, until `running` goes false, sets a random parameter (one
    // of numParameters, drawn from the seed) to a random value as a panel
    // does, calling `pause` between changes.
    template <class Engine, class Pause>
    std::thread randomChangesOn (Engine& e, std::atomic<bool>& running, unsigned seed, int numParameters, Pause pause)
    {
        return std::thread ([&e, &running, seed, numParameters, pause] {
            std::mt19937 random (seed);
            std::uniform_real_distribution<float> value (0.0f, 1.0f);
            std::uniform_int_distribution<int> parameter (0, numParameters - 1);
            while (running.load())
            {
                const int p = parameter (random);
                set (e, p, value (random));
                pause();
            }
        });
    }

    // Blocks of 128 samples of a 220 Hz sine at 48 kHz, 0.8 left and inverted
    // right; every left output sample stays finite and under `bound`.
    // `afterBlock` (given the block's number) runs after each. Returns at the
    // first sample out of bounds, so the caller can still stop its threads.
    template <class Engine>
    void expectBoundedStereoBlocks (Engine& e, int blocks, float bound, std::function<void (int)> afterBlock = {})
    {
        std::vector<float> l (128), r (128);
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < 128; ++i)
            {
                l[(size_t) i] = sine (block * 128 + i, 220.0, 48000.0, 0.8);
                r[(size_t) i] = -l[(size_t) i];
            }
            e.processStereo (l.data(), r.data(), 128);
            for (int i = 0; i < 128; ++i)
                ASSERT_TRUE (std::isfinite (l[(size_t) i]) && std::abs (l[(size_t) i]) < bound) << "block " << block;
            if (afterBlock)
                afterBlock (block);
        }
    }
}
