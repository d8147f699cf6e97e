#pragma once

// What the bass drive pedals' tests check alike on their saturating device
// tables: bounded at full drive, richer with more Gain, silent after every
// build, and silenced (dry path only) by a spoiled table. The pedals share
// the knob positions named here.

#include "support/DrivePedals.h"
#include "support/DriveTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace BassDriveChecks
{
    using namespace DrivePedals;

    // The knobs whose positions all the bass pedals share.
    enum Knob
    {
        onBypass = 0,
        inputVolume = 1,
        gain = 2,
        volume = 6,
        oversampling = 8
    };

    // An engine at `rate` asking for 2^exponent oversampling.
    template <class Engine>
    std::unique_ptr<Engine> makeRequesting (float rate, int blockSize, int exponent)
    {
        return make<Engine> (rate, blockSize, [exponent] (Engine& p) { p.setParameter (oversampling, (float) exponent / 3.0f); });
    }

    // A gain stage's pass band (b1 / a1) at each knob of the cases, and its
    // corner (a0 / a1 over 2 pi, in Hz) within 0.05 Hz, from its design.
    struct GainCase
    {
        float knob;
        double passBand;
    };

    template <class GainRow>
    void expectGainStage (std::initializer_list<GainCase> cases, double cornerHz)
    {
        for (const auto& g : cases)
        {
            double a[2], b[2];
            GainRow::design (&g.knob, a, b);
            EXPECT_NEAR (b[1] / a[1], g.passBand, 1e-6) << g.knob;
            EXPECT_NEAR (a[0] / a[1] / (2.0 * M_PI), cornerHz, 0.05);
        }
    }

    // The circuit alone at 44.1 kHz and 1x, every knob at half, not warmed
    // up: what it gives for `samples` of silence.
    template <class Circuit>
    std::vector<float> unwarmedSilence (Circuit& bare, int samples)
    {
        bare.setSampleRate (44100.0f);
        for (int k = 0; k < Circuit::numKnobs; ++k)
            bare.setKnob (k, 0.5f);
        bare.setOversampling (0);
        bare.updateOversampling();
        std::vector<float> zeros ((size_t) samples, 0.0f);
        bare.processMono (zeros.data(), samples);
        return zeros;
    }

    // At full input, Gain and Volume a log sweep of `sweepSeconds` stays
    // finite and under 8 at every oversampling; a 110 Hz sine of `amplitude`
    // gains harmonics (against its fundamental) as Gain rises.
    template <class Engine>
    void expectBoundedAndRicherWithMoreGain (double sweepSeconds, double amplitude)
    {
        const double fs = 44100.0;
        for (int x = 0; x <= 3; ++x)
        {
            auto e = make<Engine> ((float) fs, 128, [x] (Engine& p) {
                p.setParameter (oversampling, (float) x / 3.0f);
                p.setParameter (inputVolume, 1.0f);
                p.setParameter (gain, 1.0f);
                p.setParameter (volume, 1.0f);
            });
            const int n = (int) (sweepSeconds * fs);
            auto y = logSweep (n, fs, 40.0, 100.0);
            render (*e, y, 128);
            for (float v : y)
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 8.0f) << e->getName() << " x" << (1 << x) << ": " << v;
        }

        double previous = -1.0;
        for (float g : { 0.1f, 0.5f, 0.9f })
        {
            auto e = make<Engine> ((float) fs, 128, [g] (Engine& p) { p.setParameter (gain, g); });
            const int n = (int) (0.5 * fs);
            std::vector<float> y ((size_t) n);
            for (int i = 0; i < n; ++i)
                y[(size_t) i] = sine (i, 110.0, fs, amplitude);
            render (*e, y, 128);
            const double ratio = harmonicRatio (y, fs, 110.0, 12);
            EXPECT_GT (ratio, previous) << e->getName() << " gain " << g;
            previous = ratio;
        }
    }

    // Silence in is silence out (within 1e-6) after every build, clear and
    // rebuild, at 1x and 4x. Where unwarmedStep > 0 the circuit alone, not
    // warmed up, first shows the step that the warm-up hides (a peak above it).
    template <class Engine, class Circuit>
    void expectSilenceAfterEveryBuild (double unwarmedStep)
    {
        const double bound = 1e-6;
        if (unwarmedStep > 0.0)
        {
            Circuit bare;
            ASSERT_TRUE (bare.isLoaded());
            EXPECT_GT (peakOf (unwarmedSilence (bare, 2048)), unwarmedStep) << "the unwarmed circuit should step";
        }
        for (int exponent : { 0, 2 })
        {
            auto e = makeRequesting<Engine> (44100.0f, 128, exponent);
            expectSilenceThroughEveryBuild (*e, onBypass, oversampling, exponent, bound);
        }
    }

    // After `spoil` (a table deleted or cut short) a new engine reports the
    // missing data and is silent switched on, its dry path alone when off.
    template <class Engine>
    void expectSilencedBy (const std::string& what, const std::function<void()>& spoil)
    {
        spoil();
        auto e = make<Engine> (44100.0f, 128);
        DriveTables::install (DriveTables::Shape::saturating);
        ASSERT_TRUE (e->hasMissingData()) << what;
        expectSilentOnButDryOff (*e, onBypass, what);
    }
}
