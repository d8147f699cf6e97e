// The two bass preamps (the valve one and the solid-state one). Their
// networks' printed figures from the analog polynomials; with linear
// synthetic tables (valve tables passing their input, the diode curve as x)
// each pedal is its filter cascade, checked sample for sample at 1x against
// sections made here (plain bilinear transform of each network, the
// one-poles written out, the op-amps at their small-signal gain) and within
// the oversampling ripple at 2x..8x; with saturating tables (the valves'
// not 0 at rest):
// bounded at every factor, richer with more Gain, silence in giving silence
// out after every build, clear and rebuild; parameters, routing, rate caps
// and weight sets; a missing or too small table silences the pedal.

#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "Dsp/Blocks/DeviceTableFiles.h"
#include "Dsp/Drives/Bass/BassDriveChecks.h"
#include "Dsp/Drives/Bass/BassDriveEngines.h"
#include "support/AnalogSections.h"
#include "support/DeviceTableWriter.h"
#include "support/DrivePedals.h"
#include "support/DriveTables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using LD = long double;
    using AnalogSections::Section;
    using namespace DrivePedals;
    namespace S = SolidBassPreampNetworks;
    namespace V = ValveBassPreampNetworks;

    enum Index
    {
        onBypass,
        inputVolume,
        gain,
        knob3,
        knob4,
        knob5,
        volume,
        dryWet,
        oversampling
    };

    // The highest level over a band, searched on a fine log grid.
    template <class Row>
    double peakDecibels (std::vector<float> knobs, double from, double to, double* where = nullptr)
    {
        double best = -1e9;
        for (int i = 0; i <= 2000; ++i)
        {
            const double hz = from * std::pow (to / from, i / 2000.0);
            const double db = decibelsAt<Row> (knobs, hz);
            if (db > best)
            {
                best = db;
                if (where != nullptr)
                    *where = hz;
            }
        }
        return best;
    }

    template <class Row>
    void coefficients (float first, float second, double* a, double* b)
    {
        const float k[2] = { first, second };
        Row::design (k, a, b);
    }

    TEST (BassPreamps, PrintedFiguresOfTheSolidStateNetworks)
    {
        struct Figure
        {
            const char* what;
            double value, expected, tolerance;
        };
        const float h = 0.5f;
        double presenceAt = 0.0;
        const double presencePeak = peakDecibels<S::Presence> ({ 1.0f }, 2000.0, 20000.0, &presenceAt);
        double highAt = 0.0;
        const double highPeak = peakDecibels<S::Tone> ({ h, 1.0f }, 500.0, 10000.0, &highAt);
        const Figure figures[] = {
            { "presence 1 peak", presencePeak, 27.7, 0.1 },
            { "presence 1 peak at", presenceAt / 1000.0, 8.8, 0.2 },
            { "presence 0 at 20 Hz", decibelsAt<S::Presence> ({ 0.0f }, 20.0), -11.5, 0.1 },
            { "presence 0 flat at 2 kHz", decibelsAt<S::Presence> ({ 0.0f }, 2000.0), 0.0, 0.2 },
            { "input notch at 790 Hz", decibelsAt<S::Input> ({}, 790.0), -51.0, 1.0 },
            { "input at 80 Hz", decibelsAt<S::Input> ({}, 80.0), -4.0, 0.3 },
            { "input at 4 kHz", decibelsAt<S::Input> ({}, 4000.0), -4.0, 0.3 },
            { "post B near 2.2 kHz", decibelsAt<S::PostB> ({}, 2200.0), 1.4, 0.1 },
            { "post B at 20 kHz", decibelsAt<S::PostB> ({}, 20000.0), -32.0, 0.3 },
            { "post C at 410 Hz", decibelsAt<S::PostC> ({}, 410.0), -8.5, 0.1 },
            { "post A at 10 kHz", decibelsAt<S::PostA> ({}, 10000.0), -25.0, 0.5 },
            { "output pass band", std::abs (responseAt<S::Output> ({}, 5000.0)), 0.955, 0.001 },
            { "volume 0 lift", peakDecibels<S::Volume> ({ 0.0f }, 100.0, 3000.0), -24.0, 0.5 },
            { "volume 0.5 lift", peakDecibels<S::Volume> ({ h }, 100.0, 3000.0), 8.0, 0.5 },
            { "volume 1 lift", peakDecibels<S::Volume> ({ 1.0f }, 100.0, 3000.0), 16.0, 0.5 },
            { "tone 0.5 at 5 kHz", decibelsAt<S::Tone> ({ h, h }, 5000.0), 0.0, 1.4 },
            { "tone 0.5 at 10 kHz", decibelsAt<S::Tone> ({ h, h }, 10000.0), -2.5, 0.1 },
            { "tone 0.5 at 20 kHz", decibelsAt<S::Tone> ({ h, h }, 20000.0), -7.4, 0.1 },
            { "low 1 near 76 Hz", decibelsAt<S::Tone> ({ 1.0f, h }, 76.0), 13.8, 0.2 },
            { "low 0 near 76 Hz", decibelsAt<S::Tone> ({ 0.0f, h }, 76.0), -13.8, 0.2 },
            { "high 1 peak", highPeak, 18.2, 0.1 },
            { "high 1 peak at", highAt / 1000.0, 3.1, 0.15 },
            { "high 0 at 10 kHz", decibelsAt<S::Tone> ({ h, 0.0f }, 10000.0), -13.6, 0.1 },
            { "high 0 at 20 kHz", decibelsAt<S::Tone> ({ h, 0.0f }, 20000.0), -17.5, 0.1 },
        };
        for (const auto& f : figures)
            EXPECT_NEAR (f.value, f.expected, f.tolerance) << f.what;

        // Gain stages: pass bands -2.2 / -2 at Gain 0, -12.2 / -22 at Gain 1.
        struct GainCase
        {
            float knob;
            double first, second;
        };
        for (const auto& g : { GainCase { 0.0f, -2.2, -2.0 }, GainCase { 1.0f, -12.2, -22.0 } })
        {
            double a[2], b[2];
            S::Gain1::design (&g.knob, a, b);
            // (The taper is 0 at Gain 0 only to single-precision rounding.)
            EXPECT_NEAR (b[1] / a[1], g.first, 1e-5) << g.knob;
            S::Gain2::design (&g.knob, a, b);
            EXPECT_NEAR (b[1] / a[1], g.second, 1e-5) << g.knob;
        }
        // Volume: high-frequency gain b3 / a3 from about -0.0216 to -2.2.
        for (const auto& v : { std::pair<float, double> { 0.0f, -0.0216 }, std::pair<float, double> { 1.0f, -2.2 } })
        {
            double a[4], b[4];
            S::Volume::design (&v.first, a, b);
            EXPECT_NEAR (b[3] / a[3], v.second, 0.001 * std::abs (v.second) + 1e-4) << v.first;
        }

        // Op-amp blocks: small-signal gain 1.0125, bounded near 4.34.
        OpampNLBlock opamp;
        opamp.setSampleRate (44100.0f);
        opamp.update();
        double x = 1e-4;
        opamp.processMono (x);
        EXPECT_NEAR (x / 1e-4, 1.0125, 1e-4);
        for (double big : { 9.0, 100.0, -100.0 })
        {
            double y = big;
            opamp.processMono (y);
            EXPECT_NEAR (std::abs (y), 4.34, 0.01) << big;
        }
    }

    // The tone stage's coefficient sets to ten digits, and what a faithful
    // transcription of its tables shows.
    TEST (BassPreamps, ToneStageCoefficients)
    {
        struct Set
        {
            float low, high;
            double a[6], b[6];
        };
        const Set sets[] = {
            { 0.5f, 0.5f, { 1.136356e16, 8.536009604e13, 6.528852896e10, 11402185.66, 638.5839515, 0.01057661865 }, { -1.136356e16, -8.536009604e13, -6.526298973e10, -11342024.51, -595.9235742, -0.001164279918 } },
            { 0.0f, 0.0f, { 1.136356e16, 1.41058596e14, 7.471829126e10, 13022739.85, 673.7590958, 0.007554395831 }, { -1.136356e16, -2.379859604e13, -4.537547604e10, -4864122.69, -150.8007135, 0.0 } },
            { 1.0f, 1.0f, { 1.136356e16, 2.379859604e13, 4.540356919e10, 4923301.774, 196.2064141, 0.007554395831 }, { -1.136356e16, -1.41058596e14, -7.469530596e10, -12997533.64, -647.3803117, 0.0 } },
        };
        for (const auto& s : sets)
        {
            double a[6], b[6];
            coefficients<S::Tone> (s.low, s.high, a, b);
            for (int k = 0; k < 6; ++k)
            {
                EXPECT_NEAR (a[k], s.a[k], 6e-10 * std::abs (s.a[k])) << "a" << k << " at " << s.low << "/" << s.high;
                EXPECT_NEAR (b[k], s.b[k], 6e-10 * std::abs (s.b[k]) + 1e-18) << "b" << k << " at " << s.low << "/" << s.high;
            }
        }

        // Knob values whose complements are exact, so that the swap exchanges
        // the legs exactly.
        for (float low : { 0.0f, 0.25f, 0.5f, 1.0f })
            for (float high : { 0.0f, 0.375f, 0.75f, 1.0f })
            {
                double a[6], b[6], swappedA[6], swappedB[6];
                coefficients<S::Tone> (low, high, a, b);
                coefficients<S::Tone> (1.0f - low, 1.0f - high, swappedA, swappedB);
                EXPECT_NEAR (a[0], 1.136356e16, 4.0) << low << "/" << high;
                EXPECT_EQ (b[0], -a[0]);
                for (int k = 0; k < 2; ++k)
                    EXPECT_NEAR (b[k], -swappedA[k], 1e-12 * std::abs (b[k])) << "k " << k << " " << low << "/" << high;
                if (high == 0.0f || high == 1.0f)
                    EXPECT_EQ (b[5], 0.0);
                EXPECT_GT (a[5], 0.0);
            }
    }

    TEST (BassPreamps, PrintedFiguresOfTheValveNetworks)
    {
        struct Figure
        {
            const char* what;
            double value, expected, tolerance;
        };
        const std::vector<float> mid { 0.5f, 0.5f, 0.5f, 1.0f };
        auto with = [&mid] (int knob, float value) {
            auto k = mid;
            k[(size_t) knob] = value;
            return k;
        };
        using T = V::ToneVolume;
        const Figure figures[] = {
            { "tone 20 Hz", decibelsAt<T> (mid, 20.0), -15.6, 0.1 },
            { "tone 100 Hz", decibelsAt<T> (mid, 100.0), -10.1, 0.1 },
            { "tone 500 Hz", decibelsAt<T> (mid, 500.0), -14.7, 0.1 },
            { "tone 1 kHz", decibelsAt<T> (mid, 1000.0), -13.2, 0.1 },
            { "tone 10 kHz", decibelsAt<T> (mid, 10000.0), -11.0, 0.1 },
            { "low 0 at 20 Hz", decibelsAt<T> (with (T::low, 0.0f), 20.0), -24.4, 0.15 },
            { "low 1 at 20 Hz", decibelsAt<T> (with (T::low, 1.0f), 20.0), -7.0, 0.15 },
            { "mid 0 at 500 Hz", decibelsAt<T> (with (T::mid, 0.0f), 500.0), -22.1, 0.15 },
            { "mid 1 at 500 Hz", decibelsAt<T> (with (T::mid, 1.0f), 500.0), -11.5, 0.15 },
            { "high 0 at 10 kHz", decibelsAt<T> (with (T::high, 0.0f), 10000.0), -17.1, 0.15 },
            { "high 1 at 10 kHz", decibelsAt<T> (with (T::high, 1.0f), 10000.0), -6.8, 0.15 },
            { "volume 0.5 below 1", decibelsAt<T> (with (T::volume, 0.5f), 1000.0) - decibelsAt<T> (mid, 1000.0), -20.0, 1e-5 },
            { "input pass band", std::abs (responseAt<V::Input> ({}, 10000.0)), 0.936, 0.001 },
        };
        for (const auto& f : figures)
            EXPECT_NEAR (f.value, f.expected, f.tolerance) << f.what;

        // Volume 0.5 scales every coefficient by the same factor (the denominator
        // does not move); Volume 0 passes nothing.
        double a1[4], b1[4], a5[4], b5[4];
        T::design (mid.data(), a1, b1);
        T::design (with (T::volume, 0.5f).data(), a5, b5);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR (a5[k], a1[k], 1e-12 * std::abs (a1[k])) << k;
            if (k > 0)
                EXPECT_NEAR (b5[k] / b1[k], 0.1, 1e-7) << k;
        }
        T::design (with (T::volume, 0.0f).data(), a1, b1);
        for (double v : b1)
            EXPECT_EQ (v, 0.0);

        // Gain: pass band a (the log-81 taper), corner near 15.9 Hz.
        BassDriveChecks::expectGainStage<V::Gain> ({ { 0.0f, 0.0 }, { 0.5f, 0.1 }, { 1.0f, 1.0 } }, 15.9);
    }

    TEST (BassPreamps, SmallSignalsSeeTheirFilterCascades)
    {
        DriveTables::Scoped linear (DriveTables::Shape::linear);
        const double fs = 44100.0;
        const int length = 9000;
        const float h = 0.5f;
        const LD opamp = 1.0125L;

        struct Pedal
        {
            const char* name;
            std::function<std::vector<float> (const std::vector<float>&, int exponent)> play;
            std::function<LD (LD)> reference;
        };

        std::vector<Section> solid = { sectionOf<S::Input> ({}, fs), sectionOf<S::Presence> ({ h }, fs),
                                       sectionOf<S::Gain1> ({ h }, fs), sectionOf<S::Gain2> ({ h }, fs),
                                       sectionOf<S::PostA> ({}, fs), sectionOf<S::PostB> ({}, fs),
                                       sectionOf<S::PostC> ({}, fs), sectionOf<S::Volume> ({ h }, fs),
                                       sectionOf<S::Tone> ({ h, h }, fs), sectionOf<S::Output> ({}, fs) };
        std::vector<Section> valve = { sectionOf<V::Input> ({}, fs), sectionOf<V::Gain> ({ h }, fs),
                                       sectionOf<V::ToneVolume> ({ h, h, h, h }, fs) };
        const LD x1 = std::exp (-2.0L * (LD) M_PI * 13270.0L / (LD) fs), x2 = std::exp (-2.0L * (LD) M_PI * 12300.0L / (LD) fs);
        LD lp1 = 0, lp2 = 0;

        auto player = [] (auto tag) {
            using Engine = std::remove_pointer_t<decltype (tag)>;
            return [] (const std::vector<float>& x, int exponent) {
                auto e = make<Engine> (44100.0f, 64, [exponent] (Engine& p) { p.setParameter (oversampling, (float) exponent / 3.0f); });
                EXPECT_FALSE (e->hasMissingData());
                auto y = x;
                render (*e, y, 64);
                return y;
            };
        };
        const Pedal pedals[] = {
            { "solid", player ((SansBDLateBassDrive*) nullptr), [&] (LD v) {
                 v = solid[0].step (v);
                 v = solid[1].step (v);
                 v = opamp * solid[2].step (v);
                 v = opamp * solid[3].step (v); // then the diode curve, x
                 for (size_t k = 4; k < 8; ++k)
                     v = solid[k].step (v);
                 v = opamp * v;
                 v = opamp * solid[8].step (v);
                 return 0.84L * solid[9].step (v);
             } },
            { "valve", player ((EBSValveBassDrive*) nullptr), [&] (LD v) {
                 v = valve[0].step (v); // then the first valve, x
                 lp1 = (1 - x1) * v + x1 * lp1;
                 v = valve[1].step (lp1); // then the second valve, x
                 lp2 = (1 - x2) * v + x2 * lp2;
                 return 0.144L * valve[2].step (lp2);
             } },
        };

        std::vector<float> x ((size_t) length);
        for (const auto& pedal : pedals)
        {
            // Small for the solid-state preamp's gain of about 50 before its first
            // op-amps; the linear valve tables pass anything within their grid.
            const double level = std::string (pedal.name) == "solid" ? 1e-4 : 0.5;
            for (int i = 0; i < length; ++i)
                x[(size_t) i] = sine (i, 80.0, fs, level) + sine (i, 700.0, fs, level / 2) + sine (i, 4000.0, fs, level / 3);
            const auto y = pedal.play (x, 0);
            double worst = 0.0, peak = 0.0;
            for (int i = 0; i < length; ++i)
            {
                const double expected = (double) pedal.reference ((LD) x[(size_t) i]);
                worst = std::max (worst, std::abs (expected - (double) y[(size_t) i]));
                peak = std::max (peak, std::abs (expected));
            }
            EXPECT_GT (peak, 1e-4) << pedal.name;
            EXPECT_LT (worst, 1e-3 * peak) << pedal.name << " peak " << peak;

            const double rms1 = rms (y, 3000);
            for (int exponent = 1; exponent <= 3; ++exponent)
                EXPECT_NEAR (rms (pedal.play (x, exponent), 3000) / rms1, 1.0, 0.02) << pedal.name << " x" << (1 << exponent);
        }
    }

    // Silence in gives silence out from the first block after prepare, a
    // fade-out to bypass and a rebuild. The valve tables are not 0 at rest
    // (0.3, as a triode idles): unwarmed, that step reaches the output; after
    // the 0.35 s warm-up the slowest modes it excites (couplings near 15 Hz:
    // time constant about 11 ms) have decayed by e^-30 or more: below 1e-6
    // (-120 dBFS). The solid-state preamp takes its diode curve's rest value
    // off (the stages between the diodes and the volume stage pass DC, the
    // volume stage blocks it): it rests at exactly 0 whatever the curve.
    using BassDriveChecks::expectSilenceAfterEveryBuild;

    TEST (BassPreamps, SilenceInIsSilenceOutAfterEveryBuild)
    {
        expectSilenceAfterEveryBuild<EBSValveBassDrive, EBSValveAllStages> (1e-4);
        expectSilenceAfterEveryBuild<SansBDLateBassDrive, SansBDLateAllStages> (0.0);

        // A diode curve 0.3 off 0 at rest. Before its rest value was taken off,
        // the step it made still left 1.5e-4 in the 0.72 Hz output coupling after
        // the warm-up.
        {
            std::vector<float> curve (1025);
            for (size_t i = 0; i < curve.size(); ++i)
                curve[i] = (float) (2.0 * std::tanh ((-8.0 + 16.0 * (double) i / 1024.0) / 2.0) + 0.3);
            DeviceTableWriter::writeToLibrary ("BTHD1Output.dat", DeviceTableWriter::outputTable ("BTHD1Output.dat", -8.0f, 8.0f, curve));
            {
                SansBDLateAllStages bare;
                ASSERT_TRUE (bare.isLoaded());
                EXPECT_NEAR (bare.getDiodeRest(), 0.3, 1e-6);
                EXPECT_EQ (peakOf (BassDriveChecks::unwarmedSilence (bare, 44100)), 0.0) << "unwarmed, the circuit rests at 0";
            }
            expectSilenceAfterEveryBuild<SansBDLateBassDrive, SansBDLateAllStages> (0.0);
            DriveTables::install (DriveTables::Shape::saturating);
        }
    }

    TEST (BassPreamps, ParametersRoutingRateCapsAndWeightSets)
    {
        {
            auto e = make<EBSValveBassDrive> (44100.0f, 64);
            auto s = make<SansBDLateBassDrive> (44100.0f, 64);
            EXPECT_STREQ (e->getName(), "EBSValveBassDrive");
            EXPECT_STREQ (s->getName(), "SansBDLateBassDrive");
            const char* valveKeys[] = { "OnBypass", "InputVolume", "Gain", "Low", "Mid", "High", "Volume", "DryWet", "Oversampling" };
            const char* solidKeys[] = { "OnBypass", "InputVolume", "Gain", "Low", "High", "Presence", "Volume", "DryWet", "Oversampling" };
            const float defaults[] = { 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f };
            ASSERT_EQ (e->getNumParameters(), 9);
            ASSERT_EQ (s->getNumParameters(), 9);
            for (int i = 0; i < 9; ++i)
            {
                EXPECT_STREQ (e->getParameterName (i), valveKeys[i]);
                EXPECT_STREQ (s->getParameterName (i), solidKeys[i]);
                EXPECT_EQ (e->getDefaultValue (i), defaults[i]);
                EXPECT_EQ (s->getDefaultValue (i), defaults[i]);
            }
            EXPECT_EQ (e->dryWetIndex(), dryWet);
            EXPECT_EQ (s->oversamplingIndex(), oversampling);

            // Which stage each knob moves.
            for (int p = gain; p <= volume; ++p)
            {
                set (*e, p, 0.1f * (float) p);
                set (*s, p, 0.1f * (float) p);
            }
            std::vector<float> block (64, 0.0f); // the requests reach the stages at its start
            e->processMono (block.data(), (int) block.size());
            s->processMono (block.data(), (int) block.size());
            const auto& valve = e->getChain().circuit;
            EXPECT_EQ (valve.getGainStage().getKnob (V::Gain::gain), 0.2f);
            EXPECT_EQ (valve.getToneVolume().getKnob (V::ToneVolume::low), 0.3f);
            EXPECT_EQ (valve.getToneVolume().getKnob (V::ToneVolume::mid), 0.4f);
            EXPECT_EQ (valve.getToneVolume().getKnob (V::ToneVolume::high), 0.5f);
            EXPECT_EQ (valve.getToneVolume().getKnob (V::ToneVolume::volume), 0.6f);
            const auto& solid = s->getChain().circuit;
            EXPECT_EQ (solid.getGainStage().getKnob (S::Gain1::gain), 0.2f);
            EXPECT_EQ (solid.getPostGainStage().getKnob (S::Gain2::gain), 0.2f);
            EXPECT_EQ (solid.getToneStage().getKnob (S::Tone::low), 0.3f);
            EXPECT_EQ (solid.getToneStage().getKnob (S::Tone::high), 0.4f);
            EXPECT_EQ (solid.getPresenceStage().getKnob (S::Presence::presence), 0.5f);
            EXPECT_EQ (solid.getVolumeStage().getKnob (S::Volume::volume), 0.6f);
            set (*s, oversampling, 0.75f);
            EXPECT_EQ (s->getRequestedExponent(), 2);
        }

        // Rate caps, and the valve tables' weight set of the rate they run at.
        struct Cap
        {
            float rate;
            int requested, runs, weightSet;
        };
        for (const auto& cap : { Cap { 96000.0f, 3, 2, 7 }, Cap { 44100.0f, 1, 1, 2 }, Cap { 192000.0f, 3, 1, 7 },
                                 Cap { 48000.0f, 0, 0, 1 } })
        {
            auto e = BassDriveChecks::makeRequesting<EBSValveBassDrive> (cap.rate, 64, cap.requested);
            const auto& c = e->getChain().circuit;
            EXPECT_EQ (c.getActiveExponent(), cap.runs) << cap.rate;
            EXPECT_EQ (c.getValve (0).getRateIndex(), cap.weightSet) << cap.rate;
            EXPECT_EQ (c.getValve (1).getRateIndex(), cap.weightSet) << cap.rate;
            auto s = BassDriveChecks::makeRequesting<SansBDLateBassDrive> (cap.rate, 64, cap.requested);
            EXPECT_EQ (s->getChain().circuit.getActiveExponent(), cap.runs) << cap.rate;
        }
    }

    TEST (BassPreamps, SaturatingTablesBoundedAndRicherWithMoreGain)
    {
        // The valve preamp's Gain drives its second triode: it shows with a hot
        // input, when the first one already clips.
        BassDriveChecks::expectBoundedAndRicherWithMoreGain<EBSValveBassDrive> (0.3, 1.0);
        BassDriveChecks::expectBoundedAndRicherWithMoreGain<SansBDLateBassDrive> (0.3, 0.2);
    }

    using BassDriveChecks::expectSilencedBy;

    TEST (BassPreamps, AMissingOrTooSmallTableSilencesThePedal)
    {
        using namespace DeviceTableWriter;
        for (const char* file : { "BGTT1.meta", "BGTT1.dat", "BGTT2.meta", "BGTT2.dat" })
            expectSilencedBy<EBSValveBassDrive> (file, [file] { DeviceTables::tableFile (file).deleteFile(); });
        expectSilencedBy<EBSValveBassDrive> ("a 1 x 9 grid", [] {
            writeToLibrary ("BGTT2.meta", pcaMeta ("BGTT2.meta", -8.0f, 8.0f, 1, -8.0f, 8.0f, 9));
        });
        expectSilencedBy<SansBDLateBassDrive> ("BTHD1Output.dat", [] { DeviceTables::tableFile ("BTHD1Output.dat").deleteFile(); });
        expectSilencedBy<SansBDLateBassDrive> ("a 3-point curve", [] {
            writeToLibrary ("BTHD1Output.dat", outputTable ("BTHD1Output.dat", -8.0f, 8.0f, { -1.0f, 0.0f, 1.0f }));
        });
    }
}
