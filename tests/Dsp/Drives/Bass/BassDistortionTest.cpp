// The bass distortion pedal. Its networks' printed figures from their
// analog polynomials; with linear synthetic curves (the diodes as x, the
// transistor as x - 4.7) the pedal is its filter cascade, checked sample
// for sample at 1x against sections made here (plain bilinear transform of
// each network, the one-poles and the cookbook peak written out) and within
// the oversampling ripple at 2x..8x; with saturating curves (the
// transistor's not 0 at rest): bounded, richer with more Gain, and silence
// in giving silence out after every build, clear and rebuild.

#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "Dsp/Drives/Bass/BassDriveChecks.h"
#include "Dsp/Drives/Bass/BassDriveEngines.h"
#include "support/AnalogSections.h"
#include "support/DrivePedals.h"
#include "support/DriveTables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using LD = long double;
    using AnalogSections::Section;
    using namespace DrivePedals;
    namespace B = BassDistortionNetworks;

    enum Index
    {
        onBypass,
        inputVolume,
        gain,
        low,
        mid,
        high,
        volume,
        dryWet,
        oversampling
    };

    TEST (BassDistortion, PrintedFiguresOfItsNetworks)
    {
        struct Figure
        {
            const char* what;
            double value, expected, tolerance;
        };
        const float h = 0.5f;
        const Figure figures[] = {
            { "tone 20 Hz", decibelsAt<B::ToneStack> ({ h, h, h }, 20.0), -3.7, 0.1 },
            { "tone 500 Hz", decibelsAt<B::ToneStack> ({ h, h, h }, 500.0), -12.3, 0.1 },
            { "tone 1 kHz", decibelsAt<B::ToneStack> ({ h, h, h }, 1000.0), -14.4, 0.1 },
            { "tone 10 kHz", decibelsAt<B::ToneStack> ({ h, h, h }, 10000.0), -8.2, 0.1 },
            { "low 0 at 20 Hz", decibelsAt<B::ToneStack> ({ 0.0f, h, h }, 20.0), -15.2, 0.15 },
            { "low 1 at 20 Hz", decibelsAt<B::ToneStack> ({ 1.0f, h, h }, 20.0), 5.2, 0.15 },
            { "mid 0 at 1 kHz", decibelsAt<B::ToneStack> ({ h, 0.0f, h }, 1000.0), -27.1, 0.15 },
            { "mid 1 at 1 kHz", decibelsAt<B::ToneStack> ({ h, 1.0f, h }, 1000.0), -9.2, 0.15 },
            { "high 0 at 10 kHz", decibelsAt<B::ToneStack> ({ h, h, 0.0f }, 10000.0), -14.5, 0.15 },
            { "high 1 at 10 kHz", decibelsAt<B::ToneStack> ({ h, h, 1.0f }, 10000.0), -4.3, 0.15 },
            { "volume 1 at 100 Hz", decibelsAt<B::Volume> ({ 1.0f }, 100.0), -0.9, 0.1 },
            { "volume 1 at 10 kHz", decibelsAt<B::Volume> ({ 1.0f }, 10000.0), -17.3, 0.1 },
            { "volume 0.5 below 1", decibelsAt<B::Volume> ({ 0.5f }, 1000.0) - decibelsAt<B::Volume> ({ 1.0f }, 1000.0), -7.0, 0.5 },
            { "input pass band", decibelsAt<B::Input> ({}, 1000.0), 20.0 * std::log10 (0.984), 0.01 },
            { "post gain near 960 Hz", decibelsAt<B::PostGain> ({}, 960.0), 34.1, 0.1 },
            { "post diode pass band", decibelsAt<B::PostDiode> ({}, 20000.0), 20.0 * std::log10 (0.2033), 0.01 },
        };
        for (const auto& f : figures)
            EXPECT_NEAR (f.value, f.expected, f.tolerance) << f.what;

        // Gain: pass band 11 a (a the log-81 taper: 0.1 at the middle, so 1.1
        // there), corner 1 / (2 pi 47n 50k).
        BassDriveChecks::expectGainStage<B::Gain> ({ { 0.0f, 0.0 }, { 0.5f, 1.1 }, { 1.0f, 11.0 } }, 67.7);
        // Volume 0 passes nothing.
        double a[4], b[4];
        const float zero = 0.0f;
        B::Volume::design (&zero, a, b);
        for (double v : b)
            EXPECT_EQ (v, 0.0);
    }

    TEST (BassDistortion, SmallSignalsSeeItsFilterCascade)
    {
        DriveTables::Scoped linear (DriveTables::Shape::linear);
        const double fs = 44100.0;
        const int length = 9000;
        auto e = make<GKDDBassDrive> ((float) fs, 64);
        ASSERT_FALSE (e->hasMissingData());
        std::vector<float> x ((size_t) length);
        for (int i = 0; i < length; ++i)
            x[(size_t) i] = sine (i, 80.0, fs, 1e-3) + sine (i, 700.0, fs, 5e-4) + sine (i, 4000.0, fs, 3e-4);
        auto y = x;
        render (*e, y, 64);

        const float h = 0.5f;
        std::vector<Section> sections = { sectionOf<B::Input> ({}, fs), sectionOf<B::Gain> ({ h }, fs),
                                          sectionOf<B::PostGain> ({}, fs), sectionOf<B::PostDiode> ({}, fs),
                                          sectionOf<B::ToneStack> ({ h, h, h }, fs), sectionOf<B::Volume> ({ h }, fs) };
        const LD p10k = std::exp (-2.0L * (LD) M_PI * 10000.0L / (LD) fs);
        const LD p16 = std::exp (-2.0L * (LD) M_PI * (LD) 15.91f / (LD) fs);
        // Cookbook peak, 67 Hz, Q 1.363, +6 dB.
        const LD A = std::pow (10.0L, 6.0L / 40.0L), w0 = 2.0L * (LD) M_PI * 67.0L / (LD) fs;
        const LD alpha = std::sin (w0) / (2.0L * (LD) 1.363f);
        const LD n0 = 1 + alpha * A, n1 = -2 * std::cos (w0), n2 = 1 - alpha * A;
        const LD d0 = 1 + alpha / A, d1 = -2 * std::cos (w0), d2 = 1 - alpha / A;
        LD lp = 0, dc = 0, px1 = 0, px2 = 0, py1 = 0, py2 = 0;
        double worst = 0.0, peak = 0.0;
        for (int i = 0; i < length; ++i)
        {
            LD v = 0.96L * (LD) x[(size_t) i];
            for (int k = 0; k < 4; ++k)
                v = sections[(size_t) k].step (v);
            lp = (1 - p10k) * v + p10k * lp; // transistor follower, then the roll-off
            v = sections[4].step (lp);
            v = sections[5].step (v);
            dc = (1 - p16) * v + p16 * dc;
            v -= dc;
            const LD out = (n0 * v + n1 * px1 + n2 * px2 - d1 * py1 - d2 * py2) / d0;
            px2 = px1;
            px1 = v;
            py2 = py1;
            py1 = out;
            const double expected = (double) (0.4L * out);
            worst = std::max (worst, std::abs (expected - (double) y[(size_t) i]));
            peak = std::max (peak, std::abs (expected));
        }
        EXPECT_GT (peak, 1e-4);
        EXPECT_LT (worst, 1e-3 * peak) << "peak " << peak;

        const double rms1 = rms (y, 3000);
        for (float choice : { 1.0f / 3.0f, 2.0f / 3.0f, 1.0f })
        {
            auto o = make<GKDDBassDrive> ((float) fs, 64, [choice] (GKDDBassDrive& p) { p.setParameter (oversampling, choice); });
            auto z = x;
            render (*o, z, 64);
            EXPECT_NEAR (rms (z, 3000) / rms1, 1.0, 0.02) << choice;
        }
    }

    TEST (BassDistortion, SilenceInIsSilenceOutAfterEveryBuild)
    {
        // The saturating transistor curve gives 0.3 at rest. Unwarmed, that
        // step reaches the output; after 0.35 s of warm-up the slowest mode it
        // excites (tone stack and DC blocker, time constants near 10 ms) has
        // decayed by e^-30 or more: below the bound of 1e-6 (-120 dBFS).
        BassDriveChecks::expectSilenceAfterEveryBuild<GKDDBassDrive, GKDDAllStages> (1e-3);
    }

    TEST (BassDistortion, ParametersRoutingAndRateCaps)
    {
        auto e = make<GKDDBassDrive> (44100.0f, 64);
        EXPECT_STREQ (e->getName(), "GKDDBassDrive");
        ASSERT_EQ (e->getNumParameters(), 9);
        const char* keys[] = { "OnBypass", "InputVolume", "Gain", "Low", "Mid", "High", "Volume", "DryWet", "Oversampling" };
        const float defaults[] = { 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f };
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_STREQ (e->getParameterName (i), keys[i]);
            EXPECT_EQ (e->getDefaultValue (i), defaults[i]);
        }
        EXPECT_EQ (e->dryWetIndex(), dryWet);
        EXPECT_EQ (e->oversamplingIndex(), oversampling);

        set (*e, gain, 0.1f);
        set (*e, low, 0.2f);
        set (*e, mid, 0.3f);
        set (*e, high, 0.4f);
        set (*e, volume, 0.6f);
        std::vector<float> block (64, 0.0f); // the requests reach the stages at its start
        e->processMono (block.data(), (int) block.size());
        const auto& c = e->getChain().circuit;
        EXPECT_EQ (c.getGainStage().getKnob (B::Gain::gain), 0.1f);
        EXPECT_EQ (c.getToneStack().getKnob (B::ToneStack::low), 0.2f);
        EXPECT_EQ (c.getToneStack().getKnob (B::ToneStack::mid), 0.3f);
        EXPECT_EQ (c.getToneStack().getKnob (B::ToneStack::high), 0.4f);
        EXPECT_EQ (c.getVolumeStage().getKnob (B::Volume::volume), 0.6f);
        set (*e, oversampling, 0.75f);
        EXPECT_EQ (e->getRequestedExponent(), 2);

        EXPECT_EQ (WarmUpGate::length (44100.0f), 15435);
        struct Cap
        {
            float rate;
            int requested, runs;
        };
        for (const auto& cap : { Cap { 96000.0f, 3, 2 }, Cap { 192000.0f, 3, 1 }, Cap { 44100.0f, 1, 1 } })
        {
            auto p = BassDriveChecks::makeRequesting<GKDDBassDrive> (cap.rate, 64, cap.requested);
            EXPECT_EQ (p->getChain().circuit.getActiveExponent(), cap.runs) << cap.rate;
        }
    }

    TEST (BassDistortion, SaturatingCurvesBoundedAndRicherWithMoreGain)
    {
        BassDriveChecks::expectBoundedAndRicherWithMoreGain<GKDDBassDrive> (0.4, 0.02);
    }

    TEST (BassDistortion, EitherCurveMissingSilencesThePedal)
    {
        for (const char* file : { "GRDD1Output.dat", "GRDT1Output.dat" })
            ASSERT_NO_FATAL_FAILURE (BassDriveChecks::expectSilencedBy<GKDDBassDrive> (
                file, [file] { DeviceTables::tableFile (file).deleteFile(); }));
    }
}
