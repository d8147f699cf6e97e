// The Hydrane equaliser stages: the printed coefficient examples, the block
// form's digital response against the analog polynomials at the frequency the
// bilinear transform maps to, the laws the networks obey on a knob grid, the
// mid bands' frequency taper, and the block form itself (ramps, stereo,
// empty blocks, the factor 9 of the Drive contour).
//
// No component networks are given for these stages, only their polynomials;
// the printed examples pin the polynomials (the contours' fully: they are
// quadratic or linear in their one knob and printed at three positions) and
// the laws catch mistyped terms elsewhere on the grid.

#include <gtest/gtest.h>

#include "Dsp/Amps/Hydrane/HydraneEqualiserStages.h"
#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "support/FileNamespace.h"

#include <functional>
#include <memory>
#include <string>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Complex;

    struct Probe
    {
        std::string name;
        int order;
        int numKnobs;
        std::function<void (float rate, double a, double b)> prepare; // rate, knobs, reset, first design
        std::function<void (double*, double*)> analog;
        std::function<void (float*, int)> block;
        std::function<void (float*, float*, int)> stereoBlock;
        std::function<void()> startRamp;
        std::function<void (double, double)> setKnobs;
        float outputFactor;
    };

    template <class Stage, typename SetKnobs>
    std::shared_ptr<Probe> makeProbe (std::string name, int numKnobs, SetKnobs setKnobs, float outputFactor = 1.0f)
    {
        auto stage = std::make_shared<Stage>();
        auto p = std::make_shared<Probe>();
        p->name = std::move (name);
        p->order = Stage::order;
        p->numKnobs = numKnobs;
        p->prepare = [stage, setKnobs] (float rate, double a, double b) {
            stage->setSampleRate (rate);
            setKnobs (*stage, (float) a, (float) b);
            stage->reset();
            stage->update();
            stage->startCoefficientRamp(); // as the owners do at every block start
        };
        p->analog = [stage] (double* den, double* num) { stage->getAnalogCoefficients (den, num); };
        p->block = [stage] (float* x, int n) { stage->processMonoBlock (x, n); };
        p->stereoBlock = [stage] (float* l, float* r, int n) { stage->processStereoBlock (l, r, n); };
        p->startRamp = [stage] { stage->startCoefficientRamp(); };
        p->setKnobs = [stage, setKnobs] (double a, double b) { setKnobs (*stage, (float) a, (float) b); };
        p->outputFactor = outputFactor;
        return p;
    }

    std::vector<std::shared_ptr<Probe>> probes()
    {
        return {
            makeProbe<HydraneContour1> ("HydraneContour1", 1, [] (auto& s, float a, float) { s.setContour (a); }),
            makeProbe<HydraneLowHigh1> ("HydraneLowHigh1", 2, [] (auto& s, float a, float b) { s.setLow (a); s.setHigh (b); }),
            makeProbe<HydraneContour2> ("HydraneContour2", 1, [] (auto& s, float a, float) { s.setContour (a); }),
            makeProbe<HydraneLowHigh2> ("HydraneLowHigh2", 2, [] (auto& s, float a, float b) { s.setLow (a); s.setHigh (b); }),
            makeProbe<HydraneContour3> (
                "HydraneContour3", 1, [] (auto& s, float a, float) { s.setContour (a); }, 9.0f),
            makeProbe<HydraneLowHigh3> ("HydraneLowHigh3", 2, [] (auto& s, float a, float b) { s.setLow (a); s.setHigh (b); }),
            makeProbe<HydraneMidLow> ("HydraneMidLow", 2, [] (auto& s, float a, float b) { s.setMidLow (a); s.setMidLowFreq (b); }),
            makeProbe<HydraneMidHigh> ("HydraneMidHigh", 2, [] (auto& s, float a, float b) { s.setMidHigh (a); s.setMidHighFreq (b); }),
            makeProbe<HydraneLowHighBoost3> ("HydraneLowHighBoost3", 2,
                                             [] (auto& s, float a, float b) { s.setLowBoost (a); s.setHighBoost (b); }),
        };
    }

    std::shared_ptr<Probe> probeNamed (const std::string& name)
    {
        for (auto& p : probes())
            if (p->name == name)
                return p;
        return nullptr;
    }

    // The slowest decay of the network, from its poles: long enough an
    // impulse response for it to fall below 1e-8 (well under the rounding
    // of the block form's single-precision output).
    long impulseLength (const double* den, int order, double fs)
    {
        const auto poles = StageTest::roots (std::vector<double> (den, den + order + 1));
        long double slowest = 0.0L;
        for (const auto& p : poles)
            slowest = std::max (slowest, 1.0L / std::max (std::abs (p.real()), 1.0e-9L));
        return (long) std::ceil (20.0L * slowest * (long double) fs) + 4096;
    }

    //==============================================================================
    // The printed examples, to the digits printed or 2e-9 relative: some were
    // worked out from the constants before these were rounded to ten digits.
    TEST (HydraneStageCoefficients, PrintedExamples)
    {
        struct Example
        {
            const char* stage;
            double a, b;
            std::vector<const char*> den, num; // empty: not printed
        };
        const Example examples[] = {
            { "HydraneContour1", 0.0, 0.0, { "5.508e18", "1.827530165e16", "2.508644008e12", "85885976.34", "249.4632744" }, { "5.508e18", "1.825769808e16", "2.450292405e12", "78054841.81", "0" } },
            { "HydraneContour1", 1.0, 0.0, { "5.508e18", "1.827530165e16", "2.508644008e12", "85885976.34", "249.4632744" }, { "1.38312e19", "3.93459696e15", "4.628868561e12", "370962863", "0" } },
            { "HydraneContour1", 0.5, 0.0, { "1.6218e19", "5.034099881e16", "8.859247716e12", "394947329.8", "1173.401328" }, { "3.19396e19", "2.323441952e16", "1.281361183e13", "920417555.3", "0" } },
            { "HydraneLowHigh1", 0.5, 0.5, { "5.71284e11", "3.27871279e10", "30394646.22", "4984.35142", "0.0960615612" }, { "0", "-3.0992e10", "-32733658", "-6954.4134", "0" } },
            { "HydraneLowHigh1", 0.0, 0.0, { "3.86284e11", "2.699703623e10", "14645788.84", "2327.65826", "0.0019882962" }, { "0", "-3402000000", "-11333258", "-134.3034", "0" } },
            { "HydraneContour2", 0.0, 0.0, {}, { "47000", "1738.9201", "17.06764902", "0.02185462219", "1.394279103e-6", "1.2865693e-11", "0" } },
            { "HydraneContour2", 0.5, 0.0, {}, { "47000", "1268.9201", "19.41844802", "0.01421821799", "1.669805118e-6", "1.093200998e-11", "0" } },
            { "HydraneContour2", 1.0, 0.0, { "-47000", "-1739.141", "-17.07582194", "-0.02193484014", "-1.496995827e-6", "-1.941880479e-11", "-6.046875711e-17" }, { "47000", "798.9201", "21.76924702", "0.006581813791", "1.945331133e-6", "8.998326951e-12", "0" } },
            { "HydraneLowHigh2", 0.5, 0.5, { "144400", "32738.61301", "29.56880599", "0.004420005005" }, { "0", "-18727.2", "-29.02223462", "-0.004420005005" } },
            { "HydraneContour3", 0.0, 0.0, { "2304000000", "108970310.4", "416622.7512", "59.07065472" }, { "0", "19538112", "29825.95456", "13.4741376" } },
            { "HydraneContour3", 0.5, 0.0, { "2679000000", "129336222.9", "503033.8242", "72.09154722" }, { "0", "42751054.5", "54789.18396", "28.3389491" } },
            { "HydraneContour3", 1.0, 0.0, { "1804000000", "81815760.4", "301407.9872", "41.70946472" }, { "0", "29346372", "8892.90336", "16.3172856" } },
            { "HydraneLowHigh3", 0.5, 0.5, { "129000", "7049.26573", "3.566466472", "0.0002384333216" }, { "0", "-6846.444", "-3.551203042", "-0.0002384333216" } },
            { "HydraneLowHighBoost3", 0.0, 0.0, { "3.418122e14", "6.461389005e13", "4.802465816e11", "754687029.7" }, { "-4.592652e14", "-9.043524157e13", "-5.525403777e11", "-792760277.4" } },
            { "HydraneLowHighBoost3", 1.0, 1.0, { "3.418122e14", "1.207726946e12", "5725283751", "115271.7034" }, { "-4.592652e14", "-5.241546972e12", "-6381075041", "-458651.4085" } },
            { "HydraneLowHighBoost3", 0.5, 0.5, { "3.418122e14", "6.461389005e13", "4.802465816e11", "754687029.7" }, { "-4.592652e14", "-9.043524157e13", "-5.525403777e11", "-792760277.4" } },
        };
        for (const auto& e : examples)
        {
            auto p = probeNamed (e.stage);
            ASSERT_NE (p, nullptr);
            p->prepare (48000.0f, e.a, e.b);
            double den[7] = {}, num[7] = {};
            p->analog (den, num);
            auto check = [&] (const std::vector<const char*>& printed, const double* value, const char* which) {
                for (size_t k = 0; k < printed.size(); ++k)
                    EXPECT_NEAR (value[k], std::stod (printed[k]),
                                 std::max (StageTest::lastDigitUnit (printed[k]), 2.0e-9 * std::abs (value[k])))
                        << e.stage << " at " << e.a << "/" << e.b << ", " << which << k;
            };
            check (e.den, den, "a");
            check (e.num, num, "b");
        }
    }

    // The mid bands' frequency taper and resistance at the printed positions,
    // the mid-high's R0 by rate, and the terms that never change.
    TEST (HydraneStageCoefficients, MidBandTaperAndResistance)
    {
        struct Case
        {
            double f;
            const char* y; // HydraneMidLow's taper, "" when not printed
            const char* rfLow;
            const char* rfHigh; // below 68100 Hz; 100 ohms more from there
        };
        const Case cases[] = {
            { 0.0, "0", "244000", "46400" },
            { 1.0, "1", "24000", "4400" },
            { 0.5, "0.915312529", "42631.24371", "8206.249499" },
            { 0.75, "0.972523451", "", "" },
            { 0.5 / 9.0, "0.364687502", "", "" },
            { 0.0556, "0.276701003", "", "" },
        };
        for (const auto& c : cases)
        {
            EXPECT_NEAR (HydraneMidTaper::evaluate (HydraneMidTaper::midLow, c.f), std::stod (c.y),
                         StageTest::lastDigitUnit (c.y))
                << c.f;
            for (float rate : { 44100.0f, 96000.0f, 352800.0f })
            {
                HydraneMidLow low;
                HydraneMidHigh high;
                low.setSampleRate (rate);
                high.setSampleRate (rate);
                low.setMidLowFreq ((float) c.f);
                high.setMidHighFreq ((float) c.f);
                if (*c.rfLow != 0)
                    EXPECT_NEAR (low.getFrequencyResistance(), std::stod (c.rfLow), StageTest::lastDigitUnit (c.rfLow));
                if (*c.rfHigh != 0)
                    EXPECT_NEAR (high.getFrequencyResistance(), std::stod (c.rfHigh) + (rate >= 68100.0f ? 100.0 : 0.0),
                                 StageTest::lastDigitUnit (c.rfHigh))
                        << rate;
            }
        }
        EXPECT_NEAR (HydraneMidTaper::evaluate (HydraneMidTaper::midHigh, 0.5), 0.909375012, 1.0e-9);

        // Knob positions outside 0..1 read the end points, never outside the table.
        for (double f : { -3.0, 1.7, 40.0, std::nan ("") })
        {
            const float y = HydraneMidTaper::evaluate (HydraneMidTaper::midLow, f);
            EXPECT_TRUE (y == 0.0f || y == 1.0f) << f;
        }

        for (const char* stage : { "HydraneMidLow", "HydraneMidHigh" })
            for (double m : { 0.0, 0.3, 1.0 })
                for (double f : { 0.0, 0.45, 1.0 })
                {
                    auto p = probeNamed (stage);
                    p->prepare (96000.0f, m, f);
                    double den[5], num[5];
                    p->analog (den, num);
                    EXPECT_EQ (den[0], 54000.0);
                    EXPECT_EQ (num[0], 0.0);
                    EXPECT_EQ (num[1], -1034.0);
                    EXPECT_EQ (num[4], 0.0);
                }
    }

    //==============================================================================
    // The block form's measured response against the analog polynomials at the
    // warped frequency. The block output is rounded to single precision, so the
    // agreement is 1e-5 of the value plus 1e-6 of the response's peak.
    class HydraneBlockResponse : public ::testing::TestWithParam<size_t>
    {
    };

    TEST_P (HydraneBlockResponse, BlockFormMatchesAnalogAtWarpedFrequency)
    {
        const auto p = probes()[GetParam()];
        struct Plan
        {
            double rate;
            int factor;
        };
        const Plan plans[] = { { 44100.0, 1 }, { 48000.0, 2 }, { 96000.0, 4 } };
        const std::vector<double> frequencies { 30.0, 90.0, 250.0, 700.0, 2000.0, 5000.0, 12000.0, 19000.0 };
        const double settings[][2] = { { 0.5, 0.5 }, { 0.0, 1.0 }, { 1.0, 0.0 }, { 0.2, 0.8 } };

        double worst = 0.0;
        for (const auto& s : settings)
            for (const auto& plan : plans)
            {
                const double fs = plan.rate * plan.factor;
                p->prepare ((float) fs, s[0], s[1]);
                double den[7] = {}, num[7] = {};
                p->analog (den, num);

                const long length = impulseLength (den, p->order, fs);
                std::vector<float> h ((size_t) length, 0.0f);
                h[0] = 1.0f;
                p->block (h.data(), (int) length);

                size_t next = 0;
                const auto measured = StageTest::measuredResponse ([&] (double& x) { x = (double) h[next++]; },
                                                                   frequencies, fs, length);
                std::vector<Complex> expected;
                for (double f : frequencies)
                {
                    const Complex z = StageTest::warpedS (f, fs);
                    expected.push_back ((long double) p->outputFactor * StageTest::evaluatePolynomial (num, p->order, z)
                                        / StageTest::evaluatePolynomial (den, p->order, z));
                }
                const std::string where = p->name + " at " + std::to_string (s[0]) + "/" + std::to_string (s[1]) + ", "
                                          + std::to_string (fs) + " Hz";
                worst = std::max (worst, StageTest::expectResponseMatches (measured, expected, frequencies,
                                                                           StageTest::singleStage, where));
            }
        RecordProperty ("worstErrorOverLimit", std::to_string (worst));
    }

    INSTANTIATE_TEST_SUITE_P (Stages, HydraneBlockResponse, ::testing::Range<size_t> (0, probes().size()),
                              [] (const ::testing::TestParamInfo<size_t>& info) { return probes()[info.param]->name; });

    // On a knob grid: every network is stable (its poles in the left half-plane)
    // and finite; the low/high and contour 3 stages and the mid bands pass no DC
    // (b0 = 0); the Fet contour inverts at DC (b0 / a0 = -1) with a denominator
    // that no knob changes; the Valve contour's denominator depends on C only
    // through C (1 - C); the Fet and Drive low/high stages exchange a3 and -b3
    // when High goes from H to 1 - H.
    TEST (HydraneStageResponse, NetworkLawsOnAKnobGrid)
    {
        const double grid[] = { 0.0, 0.125, 0.25, 0.5, 0.75, 0.875, 1.0 }; // exact in single precision
        for (const auto& p : probes())
            for (double a : grid)
                for (double b : grid)
                {
                    if (p->numKnobs == 1 && b != 0.0)
                        continue;
                    p->prepare (96000.0f, a, b);
                    double den[7] = {}, num[7] = {};
                    p->analog (den, num);
                    const std::string where = p->name + " at " + std::to_string (a) + "/" + std::to_string (b);
                    StageTest::expectStableNetwork (den, num, p->order, where, false);

                    if (p->name != "HydraneContour1" && p->name != "HydraneContour2" && p->name != "HydraneLowHighBoost3")
                        EXPECT_EQ (num[0], 0.0) << where;
                    if (p->name == "HydraneContour2")
                    {
                        EXPECT_EQ (num[0] / den[0], -1.0) << where;
                        EXPECT_EQ (den[3], -0.02193484014) << where;
                    }
                    if (p->name == "HydraneContour1")
                    {
                        auto mirror = probeNamed ("HydraneContour1");
                        mirror->prepare (96000.0f, 1.0 - a, 0.0);
                        double den2[7], num2[7];
                        mirror->analog (den2, num2);
                        for (int k = 0; k <= 4; ++k)
                            EXPECT_NEAR (den2[k], den[k], 1.0e-12 * std::abs (den[k])) << where;
                    }
                    if (p->name == "HydraneLowHigh2" || p->name == "HydraneLowHigh3")
                    {
                        auto mirror = probeNamed (p->name);
                        mirror->prepare (96000.0f, a, 1.0 - b);
                        double den2[7], num2[7];
                        mirror->analog (den2, num2);
                        EXPECT_NEAR (den2[3], -num[3], 1.0e-7 * std::abs (den[3])) << where;
                        EXPECT_NEAR (num2[3], -den[3], 1.0e-7 * std::abs (den[3])) << where;
                    }
                }
    }

    //==============================================================================
    // The block form as a whole: it equals the per-sample form rounded to single
    // precision; empty blocks change nothing; a ramp of length L lands on its
    // targets bit for bit from sample L - 1 and a block shorter than the ramp
    // leaves the rest to the next block; a stereo block of n frames is a mono
    // block on each side and moves the ramp by n; mono after stereo continues
    // the left state; the Drive contour's block is 9 times the plain order-3 one.
    TEST (HydraneStageBlockForm, RampsStatesAndStereo)
    {
        const float rate = 48000.0f;
        const int rampLength = 2048;
        auto input = [] (int i) { return (float) (0.3 * std::sin (0.013 * i) + 0.2 * std::sin (0.41 * i)); };

        HydraneMidLow a, b;
        for (auto* s : { &a, &b })
        {
            s->setSampleRate (rate);
            s->setMidLow (0.2f);
            s->setMidLowFreq (0.3f);
            s->reset();
            s->update();
        }
        ASSERT_EQ (a.getTransitionLength(), rampLength);

        // A new design, ramped in both; a by blocks, b by the per-sample form.
        a.setMidLow (0.9f);
        b.setMidLow (0.9f);
        a.startCoefficientRamp();
        b.startCoefficientRamp();

        // Empty blocks change nothing.
        const int countBefore = a.getTransitionCount();
        float none = 0.0f;
        a.processMonoBlock (&none, 0);
        a.processStereoBlock (&none, &none, -3);
        EXPECT_EQ (a.getTransitionCount(), countBefore);

        std::vector<float> x (3000);
        for (int i = 0; i < 3000; ++i)
            x[(size_t) i] = input (i);
        std::vector<float> blockOut (x);
        a.processMonoBlock (blockOut.data(), 1000); // shorter than the ramp
        EXPECT_EQ (a.getTransitionCount(), 1000);
        EXPECT_TRUE (a.isRamping());
        a.processMonoBlock (blockOut.data() + 1000, 2000);
        EXPECT_EQ (a.getTransitionCount(), rampLength);
        for (int k = 0; k < ModSZBase4cD::numCoefficients; ++k)
            EXPECT_EQ (a.getCurrentCoefficients()[k], a.getTargetCoefficients()[k]);

        for (int i = 0; i < 3000; ++i)
        {
            double v = (double) x[(size_t) i];
            b.processMono (v);
            ASSERT_EQ (blockOut[(size_t) i], (float) v) << i;
        }

        // Stereo: identical sides give identical outputs and the ramp moves once
        // per frame; mono afterwards continues the left state.
        HydraneMidHigh s, m;
        for (auto* stage : { &s, &m })
        {
            stage->setSampleRate (rate);
            stage->setMidHigh (0.7f);
            stage->setMidHighFreq (0.6f);
            stage->reset();
            stage->update();
            stage->setMidHighFreq (0.1f);
            stage->startCoefficientRamp();
        }
        std::vector<float> l (x), r (x), mono (x);
        s.processStereoBlock (l.data(), r.data(), 500);
        m.processMonoBlock (mono.data(), 500);
        EXPECT_EQ (s.getTransitionCount(), 500);
        for (int i = 0; i < 500; ++i)
        {
            ASSERT_EQ (l[(size_t) i], r[(size_t) i]) << i;
            ASSERT_EQ (l[(size_t) i], mono[(size_t) i]) << i;
        }
        s.processMonoBlock (l.data() + 500, 500);
        m.processMonoBlock (mono.data() + 500, 500);
        for (int i = 500; i < 1000; ++i)
            ASSERT_EQ (l[(size_t) i], mono[(size_t) i]) << i;

        // The Drive contour: 9 times the block form of its own base, after rounding.
        HydraneContour3 contour, plain;
        for (auto* stage : { &contour, &plain })
        {
            stage->setSampleRate (rate);
            stage->setContour (0.35f);
            stage->reset();
            stage->update();
        }
        std::vector<float> c (x), d (x);
        contour.processMonoBlock (c.data(), 1000);
        plain.ModSZBase3cD::processMonoBlock (d.data(), 1000);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (c[(size_t) i], d[(size_t) i] * 9.0f) << i;
    }

    // Silent until the first design; the first design after reset applies at
    // once; switch values of exactly 0.5 leave a boost off.
    TEST (HydraneStageBlockForm, SilentUntilDesignedAndSwitchThresholds)
    {
        HydraneLowHighBoost3 boost;
        boost.setSampleRate (44100.0f);
        std::vector<float> x (64, 0.5f);
        boost.processMonoBlock (x.data(), 64);
        for (float v : x)
            EXPECT_EQ (v, 0.0f);

        boost.setLowBoost (0.5f);
        boost.setHighBoost (0.5f);
        double rlb, rhb;
        boost.getElements (rlb, rhb);
        EXPECT_EQ (rlb, 396800.0);
        EXPECT_EQ (rhb, 1022000.0);
        boost.setLowBoost (0.5001f);
        boost.setHighBoost (1.0f);
        boost.getElements (rlb, rhb);
        EXPECT_EQ (rlb, 6800.0);
        EXPECT_EQ (rhb, 22000.0);

        boost.update();
        for (int k = 0; k < ModSZBase3cD::numCoefficients; ++k)
            EXPECT_EQ (boost.getCurrentCoefficients()[k], boost.getTargetCoefficients()[k]);
    }
}
