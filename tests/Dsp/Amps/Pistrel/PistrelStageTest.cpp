// The Pistrel tone stacks and coupling filter: their polynomials against the
// circuit's printed values, their digital responses against a nodal solution
// of the circuit (the test's own, fed the component table) at the frequency
// the bilinear transform maps each test frequency to, the pot ends and the
// C stack's tapped treble pot.

#include <gtest/gtest.h>

#include "Dsp/Amps/Pistrel/PistrelStages.h"
#include "Dsp/Amps/Frame/StageProbe.h"
#include "support/FileNamespace.h"

#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Complex;

    // Tapers as the circuit gives them, in single precision.
    float taperA (float x) { return (std::pow (5.445f, x) - 1.0f) / 4.445f; }
    // The factor 0.0125 is 1/80, so the taper runs from 0 to 1. At the middle, 81^0.5 = 9 gives 8
    // x 0.0125 = 0.1, or 25 kΩ of a 250 kΩ pot.
    float taper81 (float x) { return (std::pow (81.0f, x) - 1.0f) * 0.0125f; }
    // At the middle this gives (5.657 - 1) / 31 = 0.150, so the same knob position leaves more
    // resistance than with taper81.
    float taper32 (float x) { return (std::pow (32.0f, x) - 1.0f) / 31.0f; }
    // Here 0.125 is 1/8: the middle gives (3 - 1) x 0.125 = 0.25, or 2.5 kΩ of a 10 kΩ pot.
    float taper9 (float x) { return (std::pow (9.0f, x) - 1.0f) * 0.125f; }

    // Pot positions run from 0 to 1 before any taper: circuit() applies its own tapers, while
    // Route hands the raw positions to the stage, so the two sides work out their resistances
    // separately.
    struct Setting
    {
        float low, mid, high, volume;
        bool bright;
    };

    enum Model
    {
        ft,
        fs,
        fv
    };

    // The circuit from its component table.
    StageTest::Network circuit (Model model, const Setting& k)
    {
        StageTest::Network n;
        // Node 0 is ground and the rest count up from IN = 1, which makes the volume wiper W node
        // 7. The response test asks for its transfer by that number, so a node inserted before W
        // would change what is measured. E comes last because only the fv network connects it.
        enum
        {
            IN = 1,
            A,
            B,
            C,
            D,
            O,
            W,
            E
        };
        // The part of the volume track between wiper and ground. At Volume 0.5 taperA gives 0.3,
        // so 300 kΩ lie below the wiper and 700 kΩ above it; at the ends one of the two parts
        // shrinks to nothing.
        const double RV = 1.0e6 * taperA (k.volume);
        n.resistor (O, W, 1.0e6 - RV);
        n.resistor (W, 0, RV);
        if (k.bright)
            n.capacitor (O, W, 120.0e-12);
        n.resistor (IN, D, 100000.0);
        n.capacitor (D, B, 100.0e-9);
        if (model == fv)
        {
            // The resistance from the E end of the track to the wiper. High 0.5 gives 75 kΩ, past
            // the tap at 50 kΩ; High 0.2 gives about 22.7 kΩ, short of it.
            const double RA = 250000.0 * taperA (k.high);
            n.capacitor (IN, A, 330.0e-12);
            // The track from E to A: tap B at 50 kΩ, wiper O at RA.
            if (RA < 50000.0)
            {
                // Wiper between E and the tap: at High 0.2 the track splits into about 22.7, 27.3
                // and 200 kΩ. The three parts add up to 250 kΩ in either case.
                n.resistor (E, O, RA);
                n.resistor (O, B, 50000.0 - RA);
                n.resistor (B, A, 200000.0);
            }
            else
            {
                // Wiper between the tap and A: at High 0.5 the parts are 50, 25 and 175 kΩ.
                // Exactly at 50 kΩ this case applies and joins O to B through zero ohms, as the
                // other would.
                n.resistor (E, B, 50000.0);
                n.resistor (B, O, RA - 50000.0);
                n.resistor (O, A, 250000.0 - RA);
            }
            // The E end of the track reaches ground only through this capacitor, so it carries no
            // direct current.
            n.capacitor (E, 0, 6.8e-9);
            n.resistor (B, C, 250000.0 * taper81 (k.low));
            // Mid is linear in this model, where the other two use taper9: the middle is 5 kΩ here
            // and 2.5 kΩ there.
            n.resistor (C, 0, 10000.0 * (double) k.mid);
            n.capacitor (D, C, 47.0e-9);
        }
        else
        {
            // Untapped pot: RT lies between the wiper and B, the remainder between A and the
            // wiper. High 0.5 gives 75 kΩ and 175 kΩ.
            const double RT = 250000.0 * taperA (k.high);
            n.capacitor (IN, A, 250.0e-12);
            n.resistor (A, O, 250000.0 - RT);
            n.resistor (O, B, RT);
            // The ft and fs circuits differ only in this taper and in the capacitor from D to C.
            // At Low 0.5 the resistance is 25 kΩ for ft and about 37.6 kΩ for fs.
            n.resistor (B, C, 250000.0 * (model == ft ? taper81 (k.low) : taper32 (k.low)));
            n.resistor (C, 0, 10000.0 * taper9 (k.mid));
            n.capacitor (D, C, model == ft ? 47.0e-9 : 22.0e-9);
        }
        return n;
    }

    // Tells the probe how to apply a Setting. It is a template because the three tone stacks are
    // separate types that share these five setter names.
    struct Route
    {
        template <class Stage>
        static void set (Stage& stage, const Setting& k)
        {
            stage.setLow (k.low);
            stage.setMid (k.mid);
            stage.setHigh (k.high);
            stage.setVolume (k.volume);
            stage.setBright (k.bright);
        }
    };

    using Probe = StageTest::NetworkFamily<Setting, Route>::Probe;
    template <class Stage>
    using StageProbe = StageTest::NetworkStageProbe<Setting, Route, Stage>;

    // Hides the stage's type behind Probe, so that the tests can loop over the models. Anything
    // other than ft or fs yields the fv stack.
    std::unique_ptr<Probe> make (Model m)
    {
        if (m == ft)
            return std::make_unique<StageProbe<FTToneStack>>();
        if (m == fs)
            return std::make_unique<StageProbe<FSToneStack>>();
        return std::make_unique<StageProbe<FVToneStack>>();
    }

    const char* name (Model m) { return m == ft ? "FTToneStack" : m == fs ? "FSToneStack"
                                                                          : "FVToneStack"; }

    // Reads the polynomials of a newly built stage directly after its knobs are set. No sample
    // rate is given, since these are the coefficients in s, before any discretisation.
    StageTest::Analog analogAt (Model m, const Setting& k)
    {
        auto p = make (m);
        p->set (k);
        StageTest::Analog a;
        a.order = p->order();
        p->analog (a.den, a.num);
        return a;
    }

    // All four positions at x: the circuit's printed values (a0..a5, b1..b5; "-" where the order ends).
    struct ValueRow
    {
        Model model;
        // One position shared by Low, Mid, High and Volume.
        float x;
        bool bright;
        // Kept as text because the tolerance is taken from the digits as printed. b0 is not
        // listed, so num is one entry shorter than den and its entry k belongs to b(k+1).
        std::vector<const char*> den, num; // den a0.., num b1..
    };

    // a0 can be checked by hand as the sum of the resistances from the volume pot's top to ground:
    // for ft at 0.5, 1 MΩ + 75 kΩ + 25 kΩ + 2.5 kΩ = 1.10250e6. The highest coefficient is zero
    // without the bright capacitor, which adds the last order, and also at both ends of the volume
    // pot, where that capacitor has no effect on the order.
    const std::vector<ValueRow> valueRows {
        { ft, 0.0f, false, { "1.00000e6", "14762.5", "0.91875", "0", "0" }, { "0", "0", "0", "0" } },
        { ft, 0.0f, true, { "1.00000e6", "14762.5", "0.91875", "0", "0" }, { "0", "0", "0", "0" } },
        { ft, 0.5f, false, { "1.10250e6", "19366.1", "14.2516", "8.00881e-4", "0" }, { "867.906", "0.255105", "7.37997e-5", "0" } },
        { ft, 0.5f, true, { "1.10250e6", "19399.9", "14.8413", "0.00121929", "2.25811e-8" }, { "867.906", "0.32801", "9.52288e-5", "6.19927e-9" } },
        { ft, 1.0f, false, { "1.51000e6", "55529.5", "166.296", "0.00837187", "0" }, { "26597.5", "15.308", "0.00837187", "0" } },
        { ft, 1.0f, true, { "1.51000e6", "55529.5", "166.296", "0.00837187", "0" }, { "26597.5", "15.308", "0.00837187", "0" } },
        { fs, 0.0f, false, { "1.00000e6", "12262.5", "0.7625", "0", "0" }, { "0", "0", "0", "0" } },
        { fs, 0.0f, true, { "1.00000e6", "12262.5", "0.7625", "0", "0" }, { "0", "0", "0", "0" } },
        { fs, 0.5f, false, { "1.11505e6", "18048.3", "10.3383", "5.63150e-4", "0" }, { "1226.74", "0.24352", "5.18932e-5", "0" } },
        { fs, 0.5f, true, { "1.11505e6", "18083.2", "10.894", "8.66630e-4", "1.58782e-8" }, { "1226.74", "0.346568", "7.23492e-5", "4.35909e-9" } },
        { fs, 1.0f, false, { "1.51000e6", "51379.5", "79.383", "0.00391875", "0" }, { "26347.5", "8.708", "0.00391875", "0" } },
        { fs, 1.0f, true, { "1.51000e6", "51379.5", "79.383", "0.00391875", "0" }, { "26347.5", "8.708", "0.00391875", "0" } },
        { fv, 0.0f, false, { "1.05000e6", "15844.3", "6.03915", "3.29868e-4", "0", "0" }, { "0", "0", "0", "0", "0" } },
        { fv, 0.0f, true, { "1.05000e6", "15850.3", "6.12775", "3.35689e-4", "0", "0" }, { "0", "0", "0", "0", "0" } },
        { fv, 0.25f, false, { "1.02908e6", "16617.1", "10.5216", "0.00172406", "7.26081e-8", "0" }, { "118.14", "0.0453941", "5.21246e-6", "1.74104e-10", "0" } },
        { fv, 0.25f, true, { "1.02908e6", "16632.7", "10.7727", "0.00187383", "9.65369e-8", "9.97392e-13" }, { "118.14", "0.0578882", "1.00132e-5", "7.25361e-10", "1.84128e-14" } },
        { fv, 0.5f, false, { "1.05500e6", "19477.1", "23.6452", "0.00625906", "3.17598e-7", "0" }, { "975.91", "0.653225", "1.63155e-4", "1.68072e-8", "0" } },
        { fv, 0.5f, true, { "1.05500e6", "19506.9", "24.1902", "0.00690198", "4.85789e-7", "8.46114e-12" }, { "975.91", "0.735203", "2.18026e-4", "3.05124e-8", "1.41183e-12" } },
        { fv, 1.0f, false, { "1.46000e6", "56113.3", "210.744", "0.0747737", "3.55954e-6", "0" }, { "26621.8", "24.9354", "0.0160472", "3.55954e-6", "0" } },
        { fv, 1.0f, true, { "1.46000e6", "56113.3", "210.744", "0.0747737", "3.55954e-6", "0" }, { "26621.8", "24.9354", "0.0160472", "3.55954e-6", "0" } },
    };

    // A printed zero is met when the value is below a millionth of the
    // largest printed value of that coefficient in the model's rows.
    double zeroTolerance (Model m, bool denominator, size_t k)
    {
        // For a4 of ft the only printed value other than zero is 2.25811e-8, so a printed zero
        // there allows 2.25811e-14. A fixed limit would not do, as the coefficients span many
        // orders of magnitude.
        double largest = 0.0;
        for (const auto& r : valueRows)
            if (r.model == m)
                largest = std::max (largest, std::abs (std::stod ((denominator ? r.den : r.num)[k])));
        return 1.0e-6 * largest;
    }

    void expectPrinted (double value, const char* printed, double zeroTol, const std::string& where)
    {
        const double expected = std::stod (printed);
        // A printed "0" carries no scale of its own, so it needs the limit passed in; other values
        // are held to the unit of their last printed digit.
        if (expected == 0.0)
            EXPECT_LE (std::abs (value), zeroTol) << where;
        else
            EXPECT_NEAR (value, expected, StageTest::lastDigitUnit (printed)) << where;
    }

    using StageTest::ratePlans;
    using StageTest::testFrequencies;

    // Pot ends and positions on either side of the C stack's tap (0.375316).
    const std::vector<Setting> responseSettings {
        { 0.5f, 0.5f, 0.5f, 0.5f, false },
        { 0.5f, 0.5f, 0.5f, 0.5f, true },
        { 0.0f, 1.0f, 0.0f, 1.0f, false },
        { 1.0f, 0.0f, 1.0f, 0.2f, true },
        { 0.3f, 0.7f, 0.2f, 0.8f, true },
        { 0.7f, 0.3f, 0.37f, 0.6f, false },
        { 1.0f, 1.0f, 1.0f, 1.0f, true },
    };

    TEST (PistrelToneStack, PolynomialsAreTheCircuitValues)
    {
        for (const auto& r : valueRows)
        {
            const auto a = analogAt (r.model, { r.x, r.x, r.x, r.x, r.bright });
            const std::string where = std::string (name (r.model)) + " at " + std::to_string (r.x) + (r.bright ? " bright" : "");
            // An assertion that stops the test, because the loops below index the stage's
            // coefficients by the length of the printed row.
            ASSERT_EQ ((int) r.den.size(), a.order + 1) << where;
            // The capacitors block direct current, so b0 must be exactly zero; the printed rows
            // leave it out.
            EXPECT_EQ (a.num[0], 0.0) << where;
            for (size_t k = 0; k < r.den.size(); ++k)
                expectPrinted (a.den[k], r.den[k], zeroTolerance (r.model, true, k), where + ", a" + std::to_string (k));
            for (size_t k = 0; k < r.num.size(); ++k)
                expectPrinted (a.num[k + 1], r.num[k], zeroTolerance (r.model, false, k), where + ", b" + std::to_string (k + 1));
        }
    }

    TEST (PistrelToneStack, DigitalMatchesTheCircuitAtWarpedFrequency)
    {
        for (Model m : { ft, fs, fv })
            StageTest::forEachSettingAndRate (responseSettings, [&] (const auto& k, double fs, const StageTest::RatePlan& plan) {
                // Each setting and rate gets a new stage, so no filter state carries over. Within
                // this lambda fs is the sample rate and hides the model of the same name.
                auto p = make (m);
                p->set (k);
                p->prepare ((float) fs);
                // Six entries hold a0 to a5 of the fv stack, the highest order; the fourth-order
                // stacks leave the last one at zero.
                double den[6] = {}, num[6] = {};
                p->analog (den, num);
                StageTest::expectStableNetwork (den, num, p->order(), name (m));
                const auto network = circuit (m, k);
                // The expected response comes from the component network alone, read at node 7,
                // the volume wiper W. An error in the stage's polynomials therefore cannot cancel
                // out of the comparison.
                StageTest::expectStageMatches ([&] (double& x) { p->step (x); }, den, fs, testFrequencies,
                                               [&] (Complex s) { return network.transfer (7, s); }, StageTest::singleStage,
                                               std::string (name (m)) + " low " + std::to_string (k.low) + " mid "
                                                   + std::to_string (k.mid) + " high " + std::to_string (k.high) + " volume "
                                                   + std::to_string (k.volume) + (k.bright ? " bright, " : ", ")
                                                   + plan.label());
            });
    }

    // Volume at 0 passes silence; at 1 the bright capacitor lies across nothing.
    TEST (PistrelToneStack, VolumeEndsMuteAndDisarmTheBrightCapacitor)
    {
        for (Model m : { ft, fs, fv })
        {
            for (bool bright : { false, true })
            {
                const auto silent = analogAt (m, { 0.6f, 0.4f, 0.7f, 0.0f, bright });
                for (int k = 0; k <= silent.order; ++k)
                    EXPECT_EQ (silent.num[k], 0.0) << name (m) << " b" << k;
                // Rules out a zero numerator over a zero denominator, which would be no silence
                // but an undefined output.
                EXPECT_GT (silent.den[0], 0.0) << name (m);
            }
            const auto off = analogAt (m, { 0.6f, 0.4f, 0.7f, 1.0f, false });
            const auto on = analogAt (m, { 0.6f, 0.4f, 0.7f, 1.0f, true });
            for (int k = 0; k <= off.order; ++k)
            {
                // The tolerance is relative, so a coefficient that is zero with the switch off
                // must be exactly zero with it on.
                EXPECT_NEAR (on.den[k], off.den[k], 1.0e-9 * std::abs (off.den[k])) << name (m) << " a" << k;
                EXPECT_NEAR (on.num[k], off.num[k], 1.0e-9 * std::abs (off.num[k])) << name (m) << " b" << k;
            }
            EXPECT_EQ (on.den[off.order], 0.0) << name (m);
            EXPECT_EQ (on.num[off.order], 0.0) << name (m);
        }
    }

    // The two cases of the tapped treble pot describe one network where the
    // wiper meets the tap: no coefficient jumps as High crosses it, and below
    // the tap b1 does not depend on High.
    TEST (PistrelToneStack, TappedTrebleIsContinuousAcrossTheTap)
    {
        // Solves taperA (x) = 50 kΩ / 250 kΩ = 0.2 for x: ln 1.889 / ln 5.445 = 0.375316.
        const float tap = std::log (1.0f + 0.2f * 4.445f) / std::log (5.445f);
        EXPECT_NEAR (tap, 0.375316f, 1.0e-6f);
        for (bool bright : { false, true })
        {
            // The neighbouring floats on either side of the tap should select different cases of
            // the pot while hardly moving the wiper, so a larger difference would come from the
            // formulas and not from the knob.
            const auto below = analogAt (fv, { 0.4f, 0.6f, std::nextafter (tap, 0.0f), 0.7f, bright });
            const auto above = analogAt (fv, { 0.4f, 0.6f, std::nextafter (tap, 1.0f), 0.7f, bright });
            for (int k = 0; k <= 5; ++k)
            {
                EXPECT_NEAR (below.den[k], above.den[k], 1.0e-5 * std::abs (above.den[k])) << "a" << k;
                EXPECT_NEAR (below.num[k], above.num[k], 1.0e-5 * std::abs (above.num[k])) << "b" << k;
            }
        }
        // Both positions lie below the tap. There the wiper is on the stretch that ends in the
        // capacitor at E, where no direct current flows, so to first order the unloaded wiper
        // follows the tap's voltage wherever it stands.
        const auto lowHigh = analogAt (fv, { 0.4f, 0.6f, 0.1f, 0.7f, true });
        const auto nearTap = analogAt (fv, { 0.4f, 0.6f, 0.35f, 0.7f, true });
        EXPECT_NEAR (lowHigh.num[1], nearTap.num[1], 1.0e-9 * nearTap.num[1]);
    }

    // The Vibrato channels' coupling filter: 0.0033 s (1 + 3.3e-5 s) over its
    // denominator, in the middle band 0.04346.
    TEST (PistrelPostSecondTube, MatchesItsPrototypeAtEveryRate)
    {
        const auto prototype = [] (Complex s) {
            return 0.0033L * s * (1.0L + 3.3e-5L * s) / (1.0L + 0.075933L * s + 1.089e-7L * s * s);
        };
        // Checks the formula above before any stage is measured against it: at 200 Hz the middle
        // term of the denominator dominates, leaving about 0.0033 / 0.075933 = 0.04346.
        EXPECT_NEAR ((double) std::abs (prototype (Complex (0.0L, 2.0L * StageTest::pi * 200.0L))), 0.04346, 1.0e-4);
        for (const auto& plan : ratePlans)
        {
            const double fs = plan.baseRate * plan.factor;
            FTPostSecondTubeStage stage;
            FSPostSecondTubeStage same;
            // The FT and FS filters are separate types expected to behave alike, so both are set
            // up through their common base, the rate before the update.
            for (SZBase* s : { (SZBase*) &stage, (SZBase*) &same })
            {
                s->setSampleRate ((float) fs);
                s->update();
            }
            double den[3], num[3];
            stage.getAnalogCoefficients (den, num);
            StageTest::expectStageMatches ([&] (double& x) {
                // Copied before processMono overwrites x in place. The second filter thus sees the
                // same input history, which the exact comparison needs; only the first one's
                // output goes on to be matched.
                double y = x;
                stage.processMono (x);
                same.processMono (y);
                EXPECT_EQ (x, y);
            },
                                           den, fs, testFrequencies, prototype, StageTest::singleStage, "post-second-tube at " + std::to_string ((int) fs));
        }
    }
}
