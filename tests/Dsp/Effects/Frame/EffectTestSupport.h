#pragma once

// What the effect engines' tests share.

#include "support/SeededNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace EffectTest
{
    // An engine made ready as the processor makes it: cleared, at its rate,
    // blocks of up to blockSize, tempo 120, fed `inputs` channels.
    template <class Engine>
    void prepare (Engine& e, float fs, int inputs = 1, int blockSize = 512)
    {
        e.reset();
        e.setSampleRate (fs);
        e.setBlockSize (blockSize, true);
        e.setTempo (120.0f);
        e.prepare();
        e.setNumInputsUsed (inputs);
    }

    // A parameter change as a panel or a host makes it.
    template <class Engine>
    void change (Engine& e, int index, float value)
    {
        e.setParameter (index, value);
        e.parameterChanged (index);
    }

    // Runs left (and right, where given) through the engine in place, in
    // blocks of blockSize (the last one shorter).
    template <class Engine>
    void run (Engine& e, std::vector<float>& left, std::vector<float>* right, int blockSize)
    {
        for (size_t i = 0; i < left.size(); i += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, left.size() - i);
            if (right == nullptr)
                e.processMono (left.data() + i, n);
            else
                e.processStereo (left.data() + i, right->data() + i, n);
        }
    }

    // n samples of a sine at the rate, from sample `offset` of it on.
    inline std::vector<float> tone (double amplitude, double hz, float fs, size_t n, size_t offset = 0)
    {
        constexpr double pi = 3.14159265358979323846;
        std::vector<float> v (n);
        for (size_t i = 0; i < n; ++i)
            v[i] = (float) (amplitude * std::sin (2 * pi * hz * (double) (i + offset) / fs));
        return v;
    }

    // An impulse response's spectrum at w (radians a sample): the sum of
    // h[n] e^(-j w n), the phasor turned a sample at a time.
    inline std::complex<double> impulseSpectrum (const std::vector<float>& h, double w)
    {
        std::complex<double> sum = 0, turn = 1;
        const auto rotate = std::polar (1.0, -w);
        for (float v : h)
        {
            sum += (double) v * turn;
            turn *= rotate;
        }
        return sum;
    }

    // The response at w (radians a sample) of a block run a sample at a time
    // (processMono on a double): n samples of a sine in, the output's
    // component at w over the input's, measured on the second half (the first
    // is left to settle).
    template <class Block>
    std::complex<double> sineResponse (Block& block, double w, size_t n)
    {
        const size_t start = n / 2;
        std::complex<double> acc {};
        for (size_t i = 0; i < n; ++i)
        {
            double x = std::sin (w * (double) i);
            block.processMono (x);
            if (i >= start)
                acc += x * std::exp (std::complex<double> (0.0, -w * (double) i));
        }
        return acc * (2.0 / (double) (n - start)) * std::complex<double> (0.0, 1.0);
    }

    // A 220 Hz tone at -12 dBFS (the right channel a quarter period on)
    // through an engine for 0.4 s, then `change` at a block start of 64
    // samples, then 0.2 s more: the level of each 5 ms window of the 0.2 s
    // (dB, both channels). `change` may do nothing, for the engine held as
    // it was prepared.
    template <class Engine, class Change>
    std::vector<double> toneWindowsAround (Engine& e, float fs, int inputs, Change&& change)
    {
        constexpr double pi = 3.14159265358979323846;
        const int block = 64, settle = (int) (0.4f * fs) / block * block, after = (int) (0.2f * fs);
        const int window = (int) (0.005f * fs);
        std::vector<float> l ((size_t) block), r ((size_t) block);
        std::vector<double> windows;
        double sum = 0.0;
        int count = 0;
        for (int start = 0; start < settle + after; start += block)
        {
            if (start == settle)
                change (e);
            for (int i = 0; i < block; ++i)
            {
                const double t = 2.0 * pi * 220.0 * (double) (start + i) / fs;
                l[(size_t) i] = (float) (0.25 * std::sin (t));
                r[(size_t) i] = (float) (0.25 * std::cos (t));
            }
            if (inputs == 1)
                e.processMono (l.data(), block);
            else
                e.processStereo (l.data(), r.data(), block);
            for (int i = 0; i < block && start >= settle; ++i)
            {
                sum += (double) l[(size_t) i] * l[(size_t) i] + (inputs == 2 ? (double) r[(size_t) i] * r[(size_t) i] : 0.0);
                if (++count == window)
                {
                    windows.push_back (10.0 * std::log10 (sum / (count * inputs) + 1e-30));
                    sum = 0.0;
                    count = 0;
                }
            }
        }
        return windows;
    }

    // A knob or switch moved while the tone of toneWindowsAround plays, on
    // a swept filter that must land on the settled sound: from 10 ms after
    // the move on every 5 ms window lies within 1 dB of the engine held at
    // the new setting all along, and none goes more than 1 dB over the
    // louder of the two settings held. make () gives an engine with its
    // other settings made (a std::unique_ptr).
    struct Move
    {
        const char* what;
        int parameter;
        float from, to;
    };

    template <class Make>
    void expectMoveLandsOnTheSettledSound (Make&& make, const Move& m, float fs, int inputs)
    {
        auto windows = [&] (float initial, bool move) {
            auto e = make();
            e->setParameter (m.parameter, initial);
            prepare (*e, fs, inputs);
            return toneWindowsAround (*e, fs, inputs, [&] (auto& engine) {
                if (move)
                    change (engine, m.parameter, m.to);
            });
        };
        const auto from = windows (m.from, false), to = windows (m.to, false), moved = windows (m.from, true);
        const double louder = std::max (*std::max_element (from.begin(), from.end()), *std::max_element (to.begin(), to.end()));
        for (size_t w = 0; w < moved.size(); ++w)
        {
            EXPECT_LT (moved[w], louder + 1.0) << "at " << w * 5 << " ms";
            if (w >= 2)
                EXPECT_NEAR (moved[w], to[w], 1.0) << "at " << w * 5 << " ms";
        }
    }

    // The moves a swept filter (the wahs, the Mu filter) is played through,
    // mono and stereo, each landing on the settled sound: Range and Q jumped
    // both ways, SweepDownOn flipped, the filter switched on. `label` names
    // the engine made in the failure trace.
    template <class Engine, class Make>
    void expectSweptFilterMovesLandOnTheSettledSound (Make&& make, const std::string& label, float fs = 48000.0f)
    {
        const Move moves[] = {
            { "Range up", Engine::range, 0.0f, 1.0f },
            { "Range down", Engine::range, 1.0f, 0.0f },
            { "Q up", Engine::q, 0.0f, 1.0f },
            { "Q down", Engine::q, 1.0f, 0.0f },
            { "SweepDownOn", Engine::sweepDownOn, 0.0f, 1.0f },
            { "switched on", Engine::onBypass, 0.0f, 1.0f },
        };
        for (const auto& m : moves)
            for (int inputs : { 1, 2 })
            {
                SCOPED_TRACE (label + ", " + m.what + ", " + std::to_string (inputs) + " inputs");
                expectMoveLandsOnTheSettledSound (make, m, fs, inputs);
            }
    }

    // Uniform noise in [-0.5, 0.5], the same for a seed.
    inline std::vector<float> noise (size_t n, unsigned seed) { return SeededNoise::uniform (n, seed, -0.5f, 0.5f); }

    // Blocks of any length (shorter and longer than a run, not dividing it)
    // give the samples the first length gave: each length on a fresh engine
    // made ready by `ready`, the same input through each. Call it inside
    // ASSERT_NO_FATAL_FAILURE: it stops at the first length that differs.
    template <class Engine, class Ready>
    void expectBlockLengthChangesNothing (Ready&& ready, int inputs, const std::vector<float>& left,
                                          const std::vector<float>& right)
    {
        std::vector<float> reference[2];
        for (int block : { 256, 1, 37, 128, 129 })
        {
            Engine e;
            ready (e);
            auto l = left, r = right;
            run (e, l, inputs == 1 ? nullptr : &r, block);
            if (reference[0].empty())
            {
                reference[0] = l;
                reference[1] = r;
                continue;
            }
            ASSERT_EQ (l, reference[0]) << "block " << block;
            if (inputs == 2)
                ASSERT_EQ (r, reference[1]) << "block " << block;
        }
    }
}
