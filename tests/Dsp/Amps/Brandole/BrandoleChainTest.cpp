// The Brandole chains as rows of the tube-table chain suites
// (TubeTableChainSuiteTest.cpp): on linear tables each preamp must be its
// filter cascade and each power amp the feedback recursion written out
// below; the lanes' checks on curved tables. Beside them, what only the
// Brandole power amps promise.

#include <gtest/gtest.h>

#include "Dsp/Amps/Brandole/BrandoleChains.h"
#include "Dsp/Amps/Frame/ReferenceRoad.h"
#include "Dsp/Amps/Frame/TubeTableChainSupport.h"
#include "support/FileNamespace.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    struct Knobs : TubeTableTest::GainStackPresenceKnobs
    {
        Knobs() : GainStackPresenceKnobs { { 0.7f, 0.3f, 0.6f, 0.8f, 0.4f, 0.7f, 0.3f }, 0.65f } { }
    };

    constexpr TubeTableTest::Chirp chirpDrive { 12345u, 110.0, 4000.0 };

    using TubeTableTest::ReferenceRoad;

    using TubeTableTest::prepareOnePole;
    using TubeTableTest::prepareStage;
    using TubeTableTest::prepareStages;
    using TubeTableTest::setBands;

    // A preamp's filter cascade, built from its stages at the knob settings.
    using Cascade = TubeTableTest::ReferenceRecipe<Knobs>;

    template <class Gain, class ToneStack, bool MasterOnStack>
    struct TwoStageCascade : Cascade
    {
        double inputScale = 1.0;
        Gain gain;
        ToneStack toneStack;
        std::function<void (double&)> afterGain; // fixed coupling networks

        void prepare (float rate, const Knobs& k) override
        {
            gain.setGain (k.gain);
            setBands (toneStack, k);
            if constexpr (MasterOnStack)
                toneStack.setMaster (k.master);
            prepareStages (rate, gain, toneStack);
        }
        void step (double& x) override
        {
            x *= inputScale;
            gain.processMono (x);
            if (afterGain)
                afterGain (x);
            toneStack.processMono (x);
        }
    };

    struct JTM45CleanCascade final : TwoStageCascade<JTM45GainStageDrive, JTM45ToneStackStage, true>
    {
        JTM45CleanCascade() { inputScale = 0.5; }
    };

    struct JTM45DriveCascade final : Cascade
    {
        JTM45GainStageDrive drive;
        JTM45GainStageClean clean;
        JTM45ToneStackStage toneStack;

        void prepare (float rate, const Knobs& k) override
        {
            drive.setGain (k.gain);
            clean.setGain (k.gain);
            setBands (toneStack, k);
            toneStack.setMaster (k.master);
            prepareStages (rate, drive, clean, toneStack);
        }
        void step (double& x) override
        {
            double v = x;
            drive.processMono (x);
            clean.processMono (v);
            x = v + x;
            toneStack.processMono (x);
        }
    };

    struct M800Cascade final : TwoStageCascade<M800GainStage, M800ToneStackStage, true>
    {
        M800PostSecondTubeStage coupling;
        M800Cascade()
        {
            afterGain = [this] (double& x) { coupling.processMono (x); };
        }
        void prepare (float rate, const Knobs& k) override
        {
            TwoStageCascade::prepare (rate, k);
            coupling.setSampleRate (rate);
            coupling.update();
        }
    };

    template <class Gain, bool Clean>
    struct M900Cascade final : Cascade
    {
        OnePoleHighpass inputHighpass;
        M900DrivePostFirstTubeStage coupling;
        Gain gain;
        M900ToneStackStage toneStack;
        M900MasterStage master;

        void prepare (float rate, const Knobs& k) override
        {
            prepareOnePole (inputHighpass, rate, 10.0f);
            coupling.setSampleRate (rate);
            coupling.update();
            gain.setGain (k.gain);
            setBands (toneStack, k);
            master.setMaster (k.master);
            prepareStages (rate, gain, toneStack, master);
        }
        void step (double& x) override
        {
            if (Clean)
                x *= 0.6;
            inputHighpass.processMono (x);
            if (! Clean)
                coupling.processMono (x);
            gain.processMono (x);
            toneStack.processMono (x);
            master.processMono (x);
        }
    };

    //==========================================================================
    using TubeTableTest::chainAt;

    template <class T>
    std::function<TubeTableTest::Step (float, int)> cascade()
    {
        return TubeTableTest::recipeOf ([] { return std::make_unique<T>(); }, [] (T& c, float rate, int) { c.prepare (rate, Knobs {}); });
    }

    // The preamps within their stages' float rounding.
    TubeTableTest::ChainRow preAmpRow (const char* name, std::function<std::unique_ptr<TubeTableTest::AnyChain>()> chain,
                                       std::function<TubeTableTest::Step (float, int)> recipe)
    {
        return { name, std::move (chain), std::move (recipe), chirpDrive, 0.4f, 1.0f, 700, 2.0e-6, 1.0e-4, true, 1.0f };
    }

    // A power amp's circuit: its input and coupling high-passes, its
    // feedback factor.
    struct PowerAmpCase
    {
        float inputHz, couplingHz;
        double feedback;
    };

    // The power amp written out on straight tables: the pair doubles, and the
    // loop has no delay: u = x - F (u), F the coupling high-pass, the pair,
    // the feedback coefficient, the presence network and the 30 Hz high-pass
    // in a row, all linear and time-invariant. F is its impulse response g
    // (run on fresh filters, as far as the signal needs), so each
    // sub-sample's u solves u (1 + g[0]) = x - sum over m >= 1 of g[m] u[n - m].
    struct PowerRecursion
    {
        OnePoleHighpass inputHighpass, coupling, outputHighpass;
        OnePoleLowpass inputLowpass;
        OnePoleHighpass loopCoupling, feedbackHighpass;
        JTM45PresenceStage presence;
        double k = 0.0;
        std::vector<double> g, u;

        void prepare (float rate, const PowerAmpCase& c, const Knobs& knobs)
        {
            prepareOnePole (inputHighpass, rate, c.inputHz);
            prepareOnePole (coupling, rate, c.couplingHz);
            prepareOnePole (outputHighpass, rate, 10.0f);
            prepareOnePole (inputLowpass, rate, 10000.0f);
            prepareOnePole (loopCoupling, rate, c.couplingHz);
            prepareOnePole (feedbackHighpass, rate, 30.0f);
            presence.setPresence (knobs.presence);
            prepareStage (presence, rate);
            k = c.feedback;
        }

        // The loop's impulse response, one more term.
        void extendResponse()
        {
            double v = g.empty() ? 1.0 : 0.0;
            loopCoupling.processMono (v);
            v = k * (2.0 * v);
            presence.processMono (v);
            feedbackHighpass.processMono (v);
            g.push_back (v);
        }

        void step (double& x)
        {
            inputHighpass.processMono (x);
            inputLowpass.processMono (x);
            const size_t n = u.size();
            while (g.size() <= n)
                extendResponse();
            double past = 0.0;
            for (size_t m = 1; m <= n; ++m)
                past += g[m] * u[n - m];
            u.push_back ((x - past) / (1.0 + g[0]));
            x = u.back();
            coupling.processMono (x);
            x = 2.0 * x;
            outputHighpass.processMono (x);
        }
    };

    // The power amps at their make-up gains, within the stages' float rounding.
    TubeTableTest::ChainRow powerAmpRow (const char* name, std::function<std::unique_ptr<TubeTableTest::AnyChain>()> chain,
                                         PowerAmpCase c, float makeUp)
    {
        auto recipe = TubeTableTest::recipeOf ([] { return std::make_unique<PowerRecursion>(); },
                                               [c] (PowerRecursion& r, float rate, int) { r.prepare (rate, c, Knobs {}); });
        return { name, std::move (chain), recipe, chirpDrive, 2.0f, makeUp, 512, 2.0e-6, 1.0e-4, true, 1.0f };
    }

    constexpr PowerAmpCase jtm45 { 4.0f, 7.0f, 0.02236067977 }, m800 { 7.0f, 32.88f, 0.039 }, m900 { 4.0f, 15.0f, 0.048507125 };

    const std::vector<TubeTableTest::ChainRow> rows {
        preAmpRow ("JTM45CleanPre", chainAt<JTM45CleanPreAmp, Knobs>(), cascade<JTM45CleanCascade>()),
        preAmpRow ("JTM45DrivePre", chainAt<JTM45DrivePreAmp, Knobs>(), cascade<JTM45DriveCascade>()),
        preAmpRow ("M800CleanPre", chainAt<M800CleanPreAmp, Knobs>(), cascade<M800Cascade>()),
        preAmpRow ("M800DrivePre", chainAt<M800DrivePreAmp, Knobs>(), cascade<M800Cascade>()),
        preAmpRow ("M900CleanPre", chainAt<M900CleanPreAmp, Knobs>(), cascade<M900Cascade<M900CleanGainStage, true>>()),
        preAmpRow ("M900DrivePre", chainAt<M900DrivePreAmp, Knobs>(), cascade<M900Cascade<M900DriveGainStage, false>>()),
        powerAmpRow ("JTM45CleanPower", chainAt<JTM45CleanPowerAmp, Knobs>(), jtm45, 0.0010625f),
        powerAmpRow ("JTM45DrivePower", chainAt<JTM45DrivePowerAmp, Knobs>(), jtm45, 0.00075f),
        powerAmpRow ("M800CleanPower", chainAt<M800CleanPowerAmp, Knobs>(), m800, 0.001875f),
        powerAmpRow ("M800DrivePower", chainAt<M800DrivePowerAmp, Knobs>(), m800, 0.000625f),
        powerAmpRow ("M900CleanPower", chainAt<M900CleanPowerAmp, Knobs>(), m900, 0.003f),
        powerAmpRow ("M900DrivePower", chainAt<M900DrivePowerAmp, Knobs>(), m900, 0.00105f),
    };

    FDEK_TUBE_TABLE_CHAIN_ROWS (Brandole, rows);

    // The Clean and Drive power amps of an amp are one circuit: for the same
    // input their outputs stand in the ratio of their make-up gains, each a
    // float result times its gain.
    TEST (BrandolePowerAmpChain, CleanAndDriveDifferByTheirMakeUpGains)
    {
        const auto tables = TubeTableTest::Tables::make (true);
        struct Pair
        {
            std::unique_ptr<TubeTableTest::AnyChain> clean, drive;
            float cleanGain, driveGain;
        };
        std::vector<Pair> pairs;
        for (size_t clean : { 6u, 8u, 10u })
            pairs.push_back ({ rows[clean].chain(), rows[clean + 1].chain(), rows[clean].makeUp, rows[clean + 1].makeUp });

        for (auto& p : pairs)
        {
            p.clean->prepare (1, tables);
            p.drive->prepare (1, tables);
            auto a = chirpDrive.signal (1024, 3.0f), b = a;
            p.clean->mono (a.data(), (int) a.size());
            p.drive->mono (b.data(), (int) b.size());
            for (size_t i = 0; i < a.size(); ++i)
            {
                // Both are float (y) times a gain: undo each gain in double.
                const double yClean = (double) a[i] / (double) p.cleanGain, yDrive = (double) b[i] / (double) p.driveGain;
                ASSERT_NEAR (yClean, yDrive, 1.0e-6 * std::abs (yClean) + 1.0e-9) << p.cleanGain << ", sample " << i;
            }
        }
    }

    // The power amps read their curves with slopes from segments formed when
    // the curves are lent. On a bent curve (with a kink and a flat stretch)
    // and on positions past both ends, every slope must be the plain
    // reader's bit for bit and every value the plain reader's up to the
    // double rounding of the other summation order; a segment taken from the
    // wrong entries, a wrong end or a missed rebuild after a second loan is
    // far outside that. The pair is fed one signal on both readers, so that
    // its sag and operating points move alike.
    TEST (BrandolePowerAmpChain, SegmentReadersReadTheirCurvesAsThePlainReaders)
    {
        struct Curve
        {
            float minimum, maximum;
            int n;
            std::vector<float> values;
        };
        const auto bent = [] (float minimum, float maximum, int n, double gain) {
            Curve c { minimum, maximum, n, {} };
            for (int i = 0; i < n; ++i)
            {
                const double x = minimum + (maximum - minimum) * i / (n - 1);
                const double kinked = x < 0.3 * maximum ? std::tanh (gain * x) : std::tanh (gain * 0.3 * maximum) + 0.1 * (x - 0.3 * maximum);
                c.values.push_back ((float) (x > 0.8 * maximum ? std::tanh (gain * 0.3 * maximum) + 0.05 * maximum : kinked));
            }
            return c;
        };
        const Curve curves[] = { bent (-60.0f, 40.0f, 257, 0.08), bent (-100.0f, 100.0f, 4097, 0.03), bent (-2.0f, 3.0f, 2, 1.0) };

        // Lent twice: first another curve, then this one (the segments must follow).
        for (const auto& c : curves)
        {
            SCOPED_TRACE (testing::Message() << c.n << " entries");
            double peak = 0.0;
            for (float v : c.values)
                peak = std::max (peak, (double) std::abs (v));
            const double tolerance = 1.0e-13 * peak;
            std::vector<double> inputs;
            for (int i = 0; i <= 4000; ++i)
                inputs.push_back (1.3 * c.minimum + (1.3 * c.maximum - 1.3 * c.minimum) * i / 4000.0);
            inputs.insert (inputs.end(), { (double) c.minimum, (double) c.maximum, std::nan (""), 1.0e300, -1.0e300 });

            Tube1TableReader plain;
            SegmentTube1TableReader segments;
            const auto& other = curves[&c == &curves[0] ? 1 : 0];
            segments.setGeometry (other.minimum, other.maximum, other.n);
            segments.setTable (other.values.data());
            for (Tube1TableReader* r : { (Tube1TableReader*) &plain, (Tube1TableReader*) &segments })
                r->setGeometry (c.minimum, c.maximum, c.n);
            plain.setTable (c.values.data());
            segments.setTable (c.values.data());
            for (double x : inputs)
            {
                double plainSlope = -1.0, slope = -2.0;
                const double expected = plain.lookupWithSlope (x, plainSlope);
                const double value = segments.lookupWithSlope (x, slope);
                ASSERT_EQ (slope, plainSlope) << "at " << x;
                ASSERT_NEAR (value, expected, tolerance) << "at " << x;
            }

            TubePP1SagBias plainPair;
            SegmentTubePP1SagBias pair;
            pair.setGeometry (other.minimum, other.maximum, other.n);
            pair.setTable (other.values.data());
            for (TubePP1SagBias* p : { &plainPair, (TubePP1SagBias*) &pair })
            {
                p->setGeometry (c.minimum, c.maximum, c.n);
                p->setSampleRate (48000.0f);
                p->setBiasRange (20.0f);
                p->setGridBias (0.25f * c.minimum);
                p->setBias (0.3f);
                p->setSagAmount (0.5f);
                p->update();
                p->clearState();
            }
            plainPair.setTable (c.values.data());
            pair.setTable (c.values.data());
            ASSERT_EQ (pair.restingSlope(), plainPair.restingSlope());
            for (size_t i = 0; i + 1 < inputs.size(); i += 2)
            {
                if (std::isnan (inputs[i]) || std::isnan (inputs[i + 1]))
                    continue; // a NaN input would stay in the sag memories
                double a[2] = { inputs[i], inputs[i + 1] }, b[2] = { inputs[i], inputs[i + 1] };
                double plainSlopes[2], slopes[2];
                plainPair.beginSubSample();
                pair.beginSubSample();
                plainPair.processWithSlopes<2> (a, plainSlopes);
                pair.processWithSlopes<2> (b, slopes);
                for (int lane = 0; lane < 2; ++lane)
                {
                    ASSERT_EQ (slopes[lane], plainSlopes[lane]) << "input " << i << ", lane " << lane;
                    ASSERT_NEAR (b[lane], a[lane], 2.0 * tolerance) << "input " << i << ", lane " << lane;
                }
            }
        }
    }
}
