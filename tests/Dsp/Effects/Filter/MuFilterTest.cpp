// The Mu filter: centre frequencies along the sweep, the three modes'
// settled response against the analog prototype computed here (at the
// bilinear transform's warped frequency, through the two 10 Hz input
// high-passes and the level), the type selection and its crossfade.

#include "Dsp/Effects/Filter/MuFilter.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    using EffectTest::prepare;

    using EffectTest::change;

    // The circuit: R from the sweep, C from Range, Rq from Q.
    std::complex<double> analog (int type, double R, double C, double Rq, std::complex<double> s)
    {
        const double tau = R * C, A = 22000 * Rq + 1.034e8;
        const auto den = A * tau * tau * s * s + 2.068e8 * tau * s + A;
        const std::complex<double> num = type == 0   ? std::complex<double> (44000 * Rq)
                                         : type == 1 ? -44000 * Rq * tau * s
                                                     : 44000 * Rq * tau * tau * s * s;
        return num / den;
    }

    TEST (MuFilter, CentreFrequenciesAlongTheSweep)
    {
        struct Case
        {
            bool down;
            float range;
            double hz;
        };
        const Case cases[] = { { false, 0.5f, 285.7 }, { false, 0.0f, 180.9 }, { false, 1.0f, 679.3 }, { true, 0.5f, 1675.9 }, { true, 0.0f, 1061.0 }, { true, 1.0f, 3985.1 } };
        for (const auto& c : cases)
        {
            const double R = MuVoice::resistance (MuVoice::sweep (0.0f, c.down));
            EXPECT_NEAR (1.0 / (2 * pi * R * MuVoice::capacitance (c.range)), c.hz, 0.05) << c.down << " " << c.range;
        }
        // A control past the end holds the sweep.
        EXPECT_EQ (MuVoice::sweep (3.0f, false), 1.0f);
        EXPECT_EQ (MuVoice::sweep (3.0f, true), 0.0f);

        // Defaults: q 0.2, Rq 42 k: quality 4.97, low-pass DC gain 1.80, band-pass centre 8.94 inverted.
        const double Rq = MuVoice::resonanceResistance (MuVoice::qValue (0.5f));
        EXPECT_NEAR (Rq, 42000.0, 1.0);
        EXPECT_NEAR ((Rq + 4700) / 9400, 4.97, 0.005);
        EXPECT_NEAR (std::abs (analog (0, 1e5, 1e-8, Rq, 0.0)), 1.80, 0.005);
        const double w0 = 1.0 / (1e5 * 1e-8);
        const auto centre = analog (1, 1e5, 1e-8, Rq, { 0, w0 });
        EXPECT_NEAR (centre.real(), -8.94, 0.005);
        EXPECT_NEAR (MuVoice::levelGain (0.5f), 0.75f, 1e-3f);
        EXPECT_NEAR (MuVoice::levelGain (1.0f), 2.5f, 1e-5f);
    }

    TEST (MuFilter, SettledResponseOfEachModeMatchesTheCircuit)
    {
        for (int type = 0; type < 3; ++type)
            for (float fs : { 44100.0f, 96000.0f })
            {
                SCOPED_TRACE (std::to_string (type) + " " + std::to_string (fs));
                MuFilter e;
                e.setParameter (MuFilter::filterType, (float) type / 2.0f);
                e.setParameter (MuFilter::pedalPos, 0.3f);
                e.setParameter (MuFilter::range, 0.4f);
                e.setParameter (MuFilter::q, 0.6f);
                prepare (e, fs, 1);
                std::vector<float> x ((size_t) fs, 0.0f), y (x.size());
                e.process (x.data(), y.data(), (int) x.size());
                std::vector<float> h (1 << 15, 0.0f), r (h.size());
                h[0] = 1.0f;
                e.process (h.data(), r.data(), (int) h.size());

                const double R = MuVoice::resistance (MuVoice::sweep (0.3f, false));
                const double C = MuVoice::capacitance (0.4f), Rq = MuVoice::resonanceResistance (MuVoice::qValue (0.6f));
                for (double f : { 300.0, 600.0, 1000.0, 2000.0, 5000.0 })
                {
                    const auto measured = EffectTest::impulseSpectrum (h, 2 * pi * f / fs);
                    const double warped = 2.0 * fs * std::tan (pi * f / fs);
                    const double highpasses = f * f / (f * f + 100.0); // two 10 Hz first-order high-passes
                    const double expected = std::abs (analog (type, R, C, Rq, { 0, warped })) * highpasses * 0.75;
                    EXPECT_NEAR (20 * std::log10 (std::abs (measured)), 20 * std::log10 (expected), 0.05) << f;
                }
            }
    }

    TEST (MuFilter, TypeSelectionAndCrossfade)
    {
        struct Case
        {
            float value;
            int type;
        };
        for (const Case c : { Case { 0.0f, 0 }, Case { 0.25f, 0 }, Case { 0.5f, 1 }, Case { 0.75f, 2 }, Case { 1.0f, 2 } })
        {
            MuFilter e;
            e.setParameter (MuFilter::filterType, c.value);
            prepare (e, 48000.0f, 1);
            EXPECT_EQ (e.getActiveType(), c.type) << c.value;
        }

        auto sine = [] (std::vector<float>& v, int start) {
            for (size_t i = 0; i < v.size(); ++i)
                v[i] = 0.3f * (float) std::sin (2 * pi * 700.0 * (double) (start + (int) i) / 44100.0);
        };

        // Selecting the active type again changes nothing.
        MuFilter a, b;
        prepare (a, 44100.0f, 1);
        prepare (b, 44100.0f, 1);
        std::vector<float> xa (512), xb (512), r (512);
        sine (xa, 0);
        sine (xb, 0);
        change (a, MuFilter::filterType, 0.0f);
        a.process (xa.data(), r.data(), 512);
        b.process (xb.data(), r.data(), 512);
        EXPECT_FALSE (a.isCrossfading());
        EXPECT_EQ (xa, xb);

        // Low-pass to high-pass: over the rate band's ramp (2048 samples at
        // 44.1 kHz), without a step larger than the signals' own.
        change (a, MuFilter::filterType, 1.0f);
        double largestStep = 0.0;
        float previous = xa.back();
        int samples = 0;
        for (int block = 1; block < 8; ++block)
        {
            sine (xa, 512 * block);
            a.process (xa.data(), r.data(), 512);
            for (float v : xa)
            {
                largestStep = std::max (largestStep, (double) std::abs (v - previous));
                previous = v;
            }
            if (a.isCrossfading())
                samples += 512;
        }
        EXPECT_EQ (a.getActiveType(), 2);
        EXPECT_FALSE (a.isCrossfading());
        EXPECT_GE (samples, 1536);
        EXPECT_LE (samples, 2048);
        // A 700 Hz sine of the filters' peak level moves at most 2 pi 700 / 44100 x peak per sample.
        double peak = 0.0;
        for (float v : xa)
            peak = std::max (peak, (double) std::abs (v));
        EXPECT_LT (largestStep, 2 * pi * 700.0 / 44100.0 * 3.0 * peak + 1e-3);
    }

    // As for the wahs: Range or Q jumped, SweepDownOn flipped or the filter
    // switched on while a 220 Hz tone plays (each type) lands on the settled
    // sound (EffectTest::expectSweptFilterMovesLandOnTheSettledSound). A
    // voice taking new values from a state of the old ones, or starting from
    // silence, rang against the tone up to 10 dB over both settings.
    TEST (MuFilter, JumpsAndSwitchingOnLandOnTheSettledSound)
    {
        for (float type : { 0.0f, 0.5f, 1.0f })
        {
            const auto make = [type] {
                auto e = std::make_unique<MuFilter>();
                e->setParameter (MuFilter::filterType, type);
                return e;
            };
            EffectTest::expectSweptFilterMovesLandOnTheSettledSound<MuFilter> (make, "type " + std::to_string (type));
        }
    }
} // namespace
