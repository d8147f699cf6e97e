// The Koren tube curves of the Veltra chains against Koren's equations
// written out here in long double, their selection of tubes, their refusal of
// arguments that leave no rest current, and the chains' two shapers built on
// them.

#include <gtest/gtest.h>

#include "Dsp/Amps/Veltra/VeltraChannelChain.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace FDEK_FILE_NAMESPACE
{
    using LD = long double;

    struct Tube
    {
        LD mu, ex, kg1, kp, kvb;
    };
    const Tube triodes[] = { { 100.2L, 1.443L, 1694.3L, 746.0L, 153.0L },
                             { 21.5L, 1.3L, 1180.0L, 84.0L, 300.0L },
                             { 28.0L, 1.3L, 330.0L, 320.0L, 300.0L } };
    const Tube pentodes[] = { { 8.7L, 1.35L, 1460.0L, 48.0L, 12.0L },
                              { 11.0L, 1.35L, 650.0L, 60.0L, 24.0L },
                              { 8.8L, 1.35L, 730.0L, 32.0L, 16.0L } };

    LD triodeCurrent (const Tube& t, LD vp, LD x)
    {
        const LD e1 = vp / t.kp * std::log (1.0L + std::exp (t.kp * (1.0L / t.mu + (x + 0.5L) / std::sqrt (t.kvb + vp * vp))));
        return e1 >= 0.0L ? std::pow (e1, t.ex) / t.kg1 * 2.0L : 0.0L;
    }

    LD pentodeCurrent (const Tube& t, LD vp, LD vg2, LD x)
    {
        const LD e1 = vg2 / t.kp * std::log (1.0L + std::exp (t.kp * (1.0L / t.mu + x / vg2)));
        return (e1 >= 0.0L ? std::pow (e1, t.ex) / t.kg1 * 2.0L : 0.0L) * std::atan (vp / t.kvb);
    }

    // Offsets from deep cut-off to beyond the operating point.
    std::vector<double> offsets()
    {
        std::vector<double> x;
        for (double v = -80.0; v <= 4.0; v += 0.37)
            x.push_back (v);
        for (double v : { -1.0e-9, -1.0e-4, 0.0, 1.0e-4, 0.5, 1.0 })
            x.push_back (v);
        return x;
    }

    // normalisedCurrent = (I (x) - I (0)) / I (0) for each tube and a few plate
    // voltages, to 1e-12 (absolute; the values lie within -1 .. a few).
    TEST (KorenTubeModels, CurvesFollowTheEquations)
    {
        for (int index = 0; index < 3; ++index)
            for (float plate : { 0.62f, 0.3f, 1.0f })
            {
                TriodeModel model;
                const float typeKnob = 0.5f * (float) index;
                const double rest = model.configure (typeKnob, plate);
                const LD vp = (LD) plate * 350.0L;
                const LD i0 = triodeCurrent (triodes[index], vp, 0.0L);
                EXPECT_NEAR (rest, (double) i0, 1.0e-13 * (double) i0) << index;
                EXPECT_EQ (model.typeCode, index + 1);
                for (double x : offsets())
                {
                    const LD expected = (triodeCurrent (triodes[index], vp, (LD) x) - i0) / i0;
                    EXPECT_NEAR (model.normalisedCurrent (x), (double) expected, 1.0e-12)
                        << "triode " << index << " plate " << plate << " x " << x;
                }
            }

        for (int type = 1; type <= 3; ++type)
            for (auto [plate, screen] : { std::pair { 1.0f, 1.0f }, std::pair { 0.8f, 0.6f } })
            {
                PentodeModel model;
                const double rest = model.configure (type, plate, screen);
                const LD vp = (LD) plate * 260.0L, vg2 = (LD) screen * 260.0L;
                const LD i0 = pentodeCurrent (pentodes[type - 1], vp, vg2, 0.0L);
                EXPECT_NEAR (rest, (double) i0, 1.0e-13 * (double) i0) << type;
                for (double x : offsets())
                {
                    const LD expected = (pentodeCurrent (pentodes[type - 1], vp, vg2, (LD) x) - i0) / i0;
                    EXPECT_NEAR (model.normalisedCurrent (x), (double) expected, 1.0e-12)
                        << "pentode " << type << " x " << x;
                }
            }
    }

    // At the operating point exactly 0; towards -1 at cut-off.
    TEST (KorenTubeModels, OperatingPointAndCutOff)
    {
        const TriodeModel triode;
        const PentodeModel pentode;
        EXPECT_EQ (triode.normalisedCurrent (0.0), 0.0);
        EXPECT_EQ (pentode.normalisedCurrent (0.0), 0.0);
        EXPECT_NEAR (triode.normalisedCurrent (-100.0), -1.0, 1.0e-12);
        EXPECT_NEAR (pentode.normalisedCurrent (-1000.0), -1.0, 1.0e-12);
        EXPECT_EQ (triode.normalisedCurrent (-1.0e6), -1.0) << "no overflow or NaN far beyond cut-off";
        EXPECT_TRUE (std::isfinite (triode.normalisedCurrent (1.0e4))) << "nor far above the operating point";
        EXPECT_TRUE (std::isfinite (pentode.normalisedCurrent (1.0e5)));
    }

    // The constructors are the default tubes: the triode that configure (0, 0.62f)
    // gives (217.00000166893005 V), the pentode that configure (1, 1, 1) gives.
    // The type knob selects index floor (2 typeKnob); an index or type outside the
    // table keeps the constants it had.
    TEST (KorenTubeModels, ConfigureSelectsTubesAndKeepsConstantsOutsideTheTable)
    {
        TriodeModel fresh, configured;
        configured.configure (0.9f, 0.1f);
        configured.configure (0.0f, 0.62f);
        EXPECT_EQ (fresh.plateVoltage, configured.plateVoltage);
        EXPECT_EQ (fresh.restCurrent, configured.restCurrent);
        EXPECT_EQ (fresh.gridScale, configured.gridScale);

        struct Case
        {
            float typeKnob;
            int typeCode;
            double mu;
        };
        for (const auto& c : { Case { 0.0f, 1, 100.2 }, Case { 0.49f, 1, 100.2 }, Case { 0.5f, 2, 21.5 },
                               Case { 0.99f, 2, 21.5 }, Case { 1.0f, 3, 28.0 } })
        {
            TriodeModel t;
            EXPECT_GT (t.configure (c.typeKnob, 0.62f), 0.0);
            EXPECT_EQ (t.typeCode, c.typeCode) << c.typeKnob;
            EXPECT_EQ (t.mu, c.mu) << c.typeKnob;
        }
        TriodeModel t;
        t.configure (0.5f, 0.62f);
        t.configure (1.6f, 0.7f); // index 3: constants of index 1 stay, the voltage changes
        EXPECT_EQ (t.typeCode, 4);
        EXPECT_EQ (t.mu, 21.5);
        EXPECT_EQ (t.plateVoltage, (double) 0.7f * 350.0);

        PentodeModel p;
        p.configure (2, 1.0f, 1.0f);
        EXPECT_EQ (p.kg1, 650.0);
        p.configure (7, 1.0f, 1.0f);
        EXPECT_EQ (p.typeCode, 7);
        EXPECT_EQ (p.kg1, 650.0) << "an unknown type keeps the constants";
    }

    // A plate (or screen) voltage of 0 leaves no rest current to normalise by:
    // refused, the model unchanged and 0 returned.
    TEST (KorenTubeModels, ArgumentsWithoutRestCurrentAreRefused)
    {
        TriodeModel t;
        const double rest = t.restCurrent;
        EXPECT_EQ (t.configure (0.5f, 0.0f), 0.0);
        EXPECT_EQ (t.configure (0.5f, -1.0f), 0.0);
        EXPECT_EQ (t.configure (0.5f, std::numeric_limits<float>::quiet_NaN()), 0.0);
        EXPECT_EQ (t.restCurrent, rest);
        EXPECT_EQ (t.typeCode, 1);
        EXPECT_EQ (t.normalisedCurrent (-0.3), TriodeModel().normalisedCurrent (-0.3));

        PentodeModel p;
        EXPECT_EQ (p.configure (1, 1.0f, 0.0f), 0.0);
        EXPECT_EQ (p.configure (1, 0.0f, 1.0f), 0.0);
        EXPECT_EQ (p.restCurrent, PentodeModel().restCurrent);
        EXPECT_EQ (p.screenVoltage, 260.0);
    }

    //==============================================================================
    // The chains' shapers: both pass 0 as 0; the triode shaper is the cubic of the
    // mirrored triode curve, inverting and asymmetric (b -> 1 for large positive
    // inputs, -1 for large negative ones); the pentode shaper is odd, towards +-1.
    TEST (VeltraShapers, LimitsAndSymmetry)
    {
        const TriodeModel triode;
        const PentodeModel pentode;
        const double c3 = 0.445770802765903, c2 = 0.262760944760536, c1 = 1.08150605597883;
        EXPECT_EQ (VeltraShapers::triode (triode, 0.0), 0.0);
        EXPECT_EQ (VeltraShapers::pentode (pentode, 0.0), 0.0);
        EXPECT_NEAR (VeltraShapers::triode (triode, 500.0), c3 - c2 - c1, 1.0e-12);
        EXPECT_NEAR (VeltraShapers::triode (triode, -500.0), -c3 - c2 + c1, 1.0e-12);
        EXPECT_NEAR (VeltraShapers::pentode (pentode, 5000.0), 1.0, 1.0e-12);
        EXPECT_NEAR (VeltraShapers::pentode (pentode, -5000.0), -1.0, 1.0e-12);

        for (double x : { 1.0e-6, 0.01, 0.3, 2.0, 7.5, 40.0 })
        {
            EXPECT_EQ (VeltraShapers::pentode (pentode, x), -VeltraShapers::pentode (pentode, -x)) << x;
            // The cubic of b, with b mirrored the same way.
            const double b = -triode.normalisedCurrent (-x);
            EXPECT_EQ (VeltraShapers::triode (triode, x), ((c3 * b - c2) * b - c1) * b) << x;
            const double bn = triode.normalisedCurrent (-x);
            EXPECT_EQ (VeltraShapers::triode (triode, -x), ((c3 * bn - c2) * bn - c1) * bn) << x;
        }

        // The small-signal slopes: -1.0815 T'(0) and P'(0), T' and P' from the
        // derivatives of the equations: ex Vp sigma (z0) / (sqrt (kvb + Vp^2) E1(0))
        // and ex sigma (z0) / E1(0).
        const LD vp = 217.00000166893005L, grid = std::sqrt (153.0L + vp * vp);
        const LD z0 = 746.0L * (1.0L / 100.2L + 0.5L / grid);
        const LD e10 = vp / 746.0L * std::log (1.0L + std::exp (z0));
        const LD triodeSlope = 1.443L * vp / (grid * e10) / (1.0L + std::exp (-z0));
        const LD pz0 = 48.0L / 8.7L;
        const LD pe10 = 260.0L / 48.0L * std::log (1.0L + std::exp (pz0));
        const LD pentodeSlope = 1.35L / pe10 / (1.0L + std::exp (-pz0));
        const double h = 1.0e-7;
        EXPECT_NEAR ((VeltraShapers::triode (triode, h) - VeltraShapers::triode (triode, -h)) / (2.0 * h),
                     (double) (-1.08150605597883L * triodeSlope), 1.0e-6);
        EXPECT_NEAR ((VeltraShapers::pentode (pentode, h) - VeltraShapers::pentode (pentode, -h)) / (2.0 * h),
                     (double) pentodeSlope, 1.0e-6);
    }

    // Past cut-off the curves return -1 at once. That must be the very value the
    // full evaluation gives, at every tube and voltage, on a dense sweep of the
    // shapers' whole input range (from far beyond cut-off up to the operating
    // point) that crosses the shortcut's threshold with the finest steps.
    TEST (KorenTubeModels, CutOffShortcutGivesTheFullEvaluationBitForBit)
    {
        auto full = [] (const auto& model, double x) {
            return KorenDetail::relativeCurrent (model.softplus (x), model.logRestSoftplus, model.ex);
        };
        auto sweep = [&] (const auto& model, const char* what) {
            // x at the threshold, from the term's linear form.
            const double atCutOff = (model.cutOffTerm - model.softplusTerm (0.0)) / (model.softplusTerm (1.0) - model.softplusTerm (0.0));
            int mismatches = 0, cutOff = 0;
            for (int i = 0; i <= 400000; ++i)
            {
                const double u = (double) i / 400000.0;
                for (double x : { -1.0e5 * std::pow (u, 6.0), atCutOff * (0.98 + 0.04 * u) })
                {
                    const double fast = model.normalisedCurrent (x), exact = full (model, x);
                    mismatches += std::memcmp (&fast, &exact, sizeof fast) != 0 ? 1 : 0;
                    cutOff += fast == -1.0 ? 1 : 0;
                }
            }
            EXPECT_EQ (mismatches, 0) << what;
            EXPECT_GT (cutOff, 1000) << what << ": the sweep reaches the cut-off";
        };
        for (int index = 0; index < 3; ++index)
            for (float plate : { 0.05f, 0.62f, 1.0f })
            {
                TriodeModel model;
                ASSERT_GT (model.configure (0.5f * (float) index, plate), 0.0);
                sweep (model, "triode");
            }
        for (int type = 1; type <= 3; ++type)
            for (auto [plate, screen] : { std::pair { 1.0f, 1.0f }, std::pair { 0.2f, 0.1f }, std::pair { 1.0f, 2.0f } })
            {
                PentodeModel model;
                ASSERT_GT (model.configure (type, plate, screen), 0.0);
                sweep (model, "pentode");
            }
    }

    //==============================================================================
    // The tabulated curves (KorenCurve.h) against the libm evaluation they
    // replace, over the whole range the shapers use (from beyond cut-off up to
    // the operating point), for every tube and a spread of voltages, not only the
    // chains' defaults.
    // The worst absolute difference between the table and libm on a dense
    // sweep of x from where the softplus term is 1.5 below cut-off up to 0,
    // for the curve itself and for the shaper built on it.
    template <class Model, class Shaper>
    void sweepAgainstLibm (const Model& model, Shaper shaper, const char* what)
    {
        const KorenCurve<Model> curve (model);
        // x where the term reaches the bottom of the table (the term is linear in x).
        const double slope = model.softplusTerm (1.0) - model.softplusTerm (0.0);
        const double xLow = (curve.lowestTerm() - 1.5 - curve.operatingTerm()) / slope;
        double worstCurve = 0.0, worstShaper = 0.0;
        constexpr int points = 100000;
        for (int i = 0; i <= points; ++i)
        {
            const double x = xLow * (double) i / (double) points;
            worstCurve = std::max (worstCurve, std::abs (curve.normalisedCurrent (x) - model.normalisedCurrent (x)));
            for (double s : { x, -x })
                worstShaper = std::max (worstShaper, std::abs (shaper (curve, s) - shaper (model, s)));
        }
        // Measured: a few 1e-15 (libm's own rounding is about 1e-16); the
        // bound leaves room for other compilers' contractions. Full scale is 1.
        EXPECT_LT (worstCurve, 1.0e-12) << what;
        EXPECT_LT (worstShaper, 3.0e-12) << what;
    }

    TEST (KorenCurve, FollowsTheLibmEvaluationOverTheWholeRange)
    {
        auto triodeShaper = [] (const auto& m, double x) { return VeltraShapers::triode (m, x); };
        auto pentodeShaper = [] (const auto& m, double x) { return VeltraShapers::pentode (m, x); };
        for (float type : { 0.0f, 0.5f, 1.0f })
            for (float plate : { 0.05f, 0.62f, 1.0f })
            {
                TriodeModel triode;
                ASSERT_GT (triode.configure (type, plate), 0.0);
                sweepAgainstLibm (triode, triodeShaper, ("triode " + std::to_string (type) + " " + std::to_string (plate)).c_str());
            }
        for (int type = 1; type <= 3; ++type)
            for (float plate : { 0.1f, 1.0f })
                for (float screen : { 0.2f, 1.0f })
                {
                    PentodeModel pentode;
                    ASSERT_GT (pentode.configure (type, plate, screen), 0.0);
                    sweepAgainstLibm (pentode, pentodeShaper, ("pentode " + std::to_string (type)).c_str());
                }
    }

    // Silence stays silence, and what lies outside the table is the libm
    // evaluation itself: beyond cut-off, above the operating point, NaN.
    TEST (KorenCurve, OperatingPointAndOutsideTheTable)
    {
        const TriodeModel triode;
        const PentodeModel pentode;
        const KorenCurve<TriodeModel> t (triode);
        const KorenCurve<PentodeModel> p (pentode);
        EXPECT_EQ (t.normalisedCurrent (0.0), 0.0);
        EXPECT_EQ (t.normalisedCurrent (-0.0), 0.0);
        EXPECT_EQ (p.normalisedCurrent (0.0), 0.0);
        EXPECT_EQ (VeltraShapers::triode (t, 0.0), 0.0);
        EXPECT_EQ (VeltraShapers::pentode (p, 0.0), 0.0);
        for (double x : { -1.0e6, -500.0, 1.0e-9, 0.3, 40.0, 1.0e4 })
        {
            EXPECT_EQ (t.normalisedCurrent (x), triode.normalisedCurrent (x)) << x;
            EXPECT_EQ (p.normalisedCurrent (x), pentode.normalisedCurrent (x)) << x;
        }
        const double nan = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ (t.normalisedCurrent (nan), triode.normalisedCurrent (nan));
        EXPECT_EQ (p.normalisedCurrent (nan), pentode.normalisedCurrent (nan));
    }
}
