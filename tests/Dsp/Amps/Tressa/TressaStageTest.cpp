// The Tressa networks: their polynomials at the printed settings, the
// tone stacks' digital responses against a nodal solve of the circuit built
// here from its parts, the structural laws (silence at the pot ends, equal
// designs where the circuits are equal) and stability on a knob grid.

#include <gtest/gtest.h>

#include "Dsp/Amps/Tressa/TressaStages.h"
#include "Dsp/Amps/Frame/StageProbe.h"
#include "support/FileNamespace.h"

#include <functional>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Analog;
    using StageTest::Complex;

    // Knob positions from 0 to 1, filled by position: gain, low, mid, high, master, presence,
    // resonance. A shorter braced list leaves the rest at 0, so the five-value rows of
    // toneSettings set Gain to 0 and end at Master. Reordering the fields would silently change
    // the meaning of every such list.
    struct Knobs
    {
        float gain = 0.0f, low = 0.0f, mid = 0.0f, high = 0.0f, master = 0.0f, presence = 0.0f, resonance = 0.0f;

        // One v for each field; a field added without another v here would stay at its default of
        // 0.
        static Knobs all (float v) { return { v, v, v, v, v, v, v }; }
    };

    // Every knob a stage has; the presence network's second pot is Resonance.
    template <class Stage>
    void apply (Stage& s, const Knobs& k)
    {
        // The stage type decides which setters are called. The constexpr test below drops the
        // setResonance call for a stage without a presence knob, which would otherwise not
        // compile.
        StageTest::setKnobsItHas (s, k);
        if constexpr (StageTest::HasSetPresence<Stage>::value)
            s.setResonance (k.resonance);
    }

    // The continuous-time polynomials of a stage at these knobs, before any sample rate comes in.
    // Index i holds the coefficient of s^i, the denominator in den (a0, a1, ...) and the numerator
    // in num (b0, b1, ...). A new stage is built for each call, so no earlier setting can leak
    // into the result.
    template <class Stage>
    Analog analog (const Knobs& k)
    {
        Stage s;
        apply (s, k);
        Analog a;
        a.order = Stage::order;
        s.getAnalogCoefficients (a.den, a.num);
        return a;
    }

    using AnalogAt = std::function<Analog (const Knobs&)>;

    // Hides the stage type behind one function type, so that tables can hold gain, tone and
    // presence networks side by side. The stage is built only when the returned function is
    // called, not when the table is.
    template <class Stage>
    AnalogAt of()
    {
        return [] (const Knobs& k) { return analog<Stage> (k); };
    }

    // One row of reference values: a network, one position for all its knobs, and the coefficients
    // to compare. A coefficient left out of the values is not checked.
    struct Printed
    {
        // Only a label for failure messages; the type given to of<>() decides which stage is
        // built.
        const char* stage;
        AnalogAt at;
        float position;  // every knob of the stage
        // Applies to every value but a0, which is compared undivided even in such a row.
        bool normalised; // the printed values are divided by a0
        std::vector<StageTest::Expected> values;
    };

    // The numbers are kept as text because the tolerance is taken from the printed digits: adding
    // or trimming digits changes how strict the check is. The three Mark1ToneStack rows use a
    // different channel's stage at each position; EqualCircuitsGiveEqualDesigns ties those three
    // types together.
    const std::vector<Printed> printedValues {
        { "Mark1ToneStack", of<Mark1Ch1ToneStackMasterStage>(), 0.0f, false, { { "a0", "2.1857e17" }, { "a1", "5.998359e14" }, { "a2", "2.043197e11" }, { "a3", "1.675902e7" }, { "b0", "0" }, { "b1", "0" }, { "b2", "0" }, { "b3", "0" } } },
        { "Mark1ToneStack", of<Mark1Ch2ToneStackMasterStage>(), 0.5f, false, { { "a0", "2.569919e17" }, { "a1", "1.072019e15" }, { "a2", "6.83721e11" }, { "a3", "7.377361e7" }, { "b0", "0" }, { "b1", "4.008133e12" }, { "b2", "2.243339e9" }, { "b3", "422015.5" } } },
        { "Mark1ToneStack", of<Mark1Ch3ToneStackMasterStage>(), 1.0f, false, { { "a0", "6.0892e17" }, { "a1", "8.291881e15" }, { "a2", "1.128972e13" }, { "a3", "1.115366e9" }, { "b1", "5.077274e15" }, { "b2", "3.589065e12" }, { "b3", "1.115366e9" } } },
        { "Mark1PresenceResonance", of<Mark1PresenceResonanceStage>(), 0.0f, false, { { "a0", "1" }, { "a1", "0.9348572" }, { "a2", "0.001599547" }, { "a3", "0" }, { "b0", "0" }, { "b1", "0.07034016" }, { "b2", "9.355241e-5" }, { "b3", "0" } } },
        { "Mark2PresenceResonance", of<Mark2PresenceResonanceStage>(), 0.5f, false, { { "a1", "2.04065" }, { "a2", "0.00141983" }, { "a3", "1.660301e-7" }, { "b2", "3.32709e-5" }, { "b3", "3.180783e-9" } } },
        { "Mark1PresenceResonance", of<Mark1PresenceResonanceStage>(), 1.0f, false, { { "a1", "23.07333" }, { "a2", "0.01606808" }, { "a3", "2.48101e-6" }, { "b2", "0.0004783131" }, { "b3", "0" } } },
        { "Mark1Ch1Gain", of<Mark1Ch1GainStage>(), 0.5f, false, { { "b1", "0.0007315753" }, { "a5", "2.961204e-17" }, { "b5", "2.961204e-17" } } },
        { "Mark1Ch2Gain", of<Mark1Ch2GainStage>(), 0.5f, false, { { "b1", "0.0011" }, { "a1", "0.094075" } } },
        { "Mark1Ch3Gain", of<Mark1Ch3GainStage>(), 0.5f, false, { { "a0", "2.9975e12" }, { "b1", "2.145e9" }, { "a3", "1080.53" }, { "b3", "1080.53" } } },
        { "Mark2Ch1Gain", of<Mark2Ch1GainStage>(), 0.0f, false, { { "a0", "9.4e11" }, { "a1", "1.03823e8" }, { "a2", "0" }, { "b0", "0" }, { "b1", "0" }, { "b2", "0" } } },
        { "Mark2Ch1Gain", of<Mark2Ch1GainStage>(), 1.0f, false, { { "a0", "9.4e11" }, { "a1", "1.03823e8" }, { "a2", "0" }, { "b0", "4.7e11" }, { "b1", "1.03823e8" }, { "b2", "0" } } },
        { "Mark2Ch1Gain", of<Mark2Ch1GainStage>(), 0.5f, false, { { "a0", "9.875e11" }, { "a1", "4.179358e8" }, { "a2", "33534.83" }, { "b0", "2.35e10" }, { "b1", "1.570012e8" }, { "b2", "33534.83" } } },
        { "Mark2Ch2Gain", of<Mark2Ch2GainStage>(), 0.5f, false, { { "a0", "1090221" }, { "a1", "8785.686" }, { "a2", "2.877273" }, { "a3", "0.0001982723" }, { "b1", "155.3286" }, { "b2", "0.9318779" }, { "b3", "0.0001982723" } } },
        { "Mark2Ch2Gain", of<Mark2Ch2GainStage>(), 1.0f, false, { { "a0", "1940000" }, { "a1", "2392.723" }, { "a2", "0.2284106" }, { "a3", "0" }, { "b1", "1034" }, { "b2", "0.2284106" }, { "b3", "0" } } },
        { "Mark2Ch3Gain", of<Mark2Ch3GainStage>(), 0.5f, false, { { "a0", "2.9975e12" }, { "a1", "1.968093e12" }, { "a2", "1.134425e10" }, { "a3", "491150" }, { "b1", "0" }, { "b2", "1.00815e9" }, { "b3", "491150" } } },
        { "Mark2Ch1ToneStack", of<Mark2Ch1ToneStackMasterStage>(), 0.0f, false, { { "a0", "2.255e12" }, { "a1", "4.836948e9" }, { "a2", "1562987" }, { "a3", "125.1805" }, { "b1", "0" }, { "b2", "0" }, { "b3", "0" } } },
        { "Mark2Ch2ToneStack", of<Mark2Ch2ToneStackMasterStage>(), 1.0f, false, { { "a0", "6.28e12" }, { "a1", "8.177741e10" }, { "a2", "9.574684e7" }, { "a3", "9301.294" }, { "b1", "5.241885e10" }, { "b2", "3.687308e7" }, { "b3", "9301.294" } } },
        { "Mark2Ch1ToneStack", of<Mark2Ch1ToneStackMasterStage>(), 0.5f, false, { { "a0", "2.644725e12" }, { "a1", "9.090606e9" }, { "a2", "4745191" }, { "a3", "476.9171" }, { "b1", "1.772012e7" }, { "b2", "7193.746" }, { "b3", "1.148207" } } },
        { "Mark2Ch2ToneStack", of<Mark2Ch2ToneStackMasterStage>(), 0.5f, false, { { "a0", "2.643677e12" }, { "a1", "9.087004e9" }, { "a2", "4743311" }, { "a3", "476.7282" }, { "b1", "1.377875e7" }, { "b2", "5593.689" }, { "b3", "0.8928189" } } },
        { "Mark2Ch3ToneStack", of<Mark2Ch3ToneStackMasterStage>(), 0.0f, false, { { "a0", "2.2374e23" }, { "a1", "6.051537e20" }, { "a2", "1.903632e17" }, { "a3", "1.381884e13" }, { "b1", "0" }, { "b2", "0" }, { "b3", "0" } } },
        { "Mark2Ch3ToneStack", of<Mark2Ch3ToneStackMasterStage>(), 0.5f, false, { { "a0", "2.992722e23" }, { "a1", "1.21414e21" }, { "a2", "7.274431e17" }, { "a3", "6.448607e13" }, { "b1", "2.65495e18" }, { "b2", "1.376717e15" }, { "b3", "2.328012e11" } } },
        { "Mark2Ch3ToneStack", of<Mark2Ch3ToneStackMasterStage>(), 1.0f, false, { { "a0", "8.8084e23" }, { "a1", "1.017133e22" }, { "a2", "1.305584e19" }, { "a3", "9.19688e14" }, { "b1", "5.050082e21" }, { "b2", "3.398401e18" }, { "b3", "9.19688e14" } } },
        { "Mark3Ch1ToneStack", of<Mark3Ch1ToneStackMasterStage>(), 0.5f, true, { { "a0", "1.191501e13" }, { "a1", "0.01846882" }, { "a2", "1.308333e-5" }, { "a3", "7.253479e-10" }, { "b0", "0" }, { "b1", "0.0001888636" }, { "b2", "6.776961e-8" }, { "b3", "1.33398e-11" } } },
        { "Mark3Ch2ToneStack", of<Mark3Ch2ToneStackMasterStage>(), 0.5f, true, { { "a0", "1.190653e13" }, { "a1", "0.01206508" }, { "a2", "7.716706e-6" }, { "a3", "7.176154e-10" }, { "b0", "0" }, { "b1", "0.0001483323" }, { "b2", "5.951924e-8" }, { "b3", "1.112091e-11" } } },
        { "Mark3Ch3ToneStack", of<Mark3Ch3ToneStackMasterStage>(), 0.5f, true, { { "a0", "1.202938e13" }, { "a1", "0.004024087" }, { "a2", "2.193516e-6" }, { "a3", "1.950821e-10" }, { "b0", "0" }, { "b1", "4.195979e-5" }, { "b2", "1.676693e-8" }, { "b3", "2.832863e-12" } } },
    };

    //==========================================================================
    // The tone-stack circuit, built here from its parts.
    float pow361 (float x) { return (std::pow (361.0f, x) - 1.0f) / 360.0f; }
    // Pot tapers map 0 to 0 and 1 to 1 and bend what lies between. At 0.5 this one gives (9 - 1) *
    // 0.0125 = 0.1, where pow361 gives (19 - 1) / 360 = 0.05.
    float pow81 (float x) { return (std::pow (81.0f, x) - 1.0f) * 0.0125f; }
    // At 0.5 this gives (5.657 - 1) / 31, about 0.15.
    float pow32 (float x) { return (std::pow (32.0f, x) - 1.0f) / 31.0f; }

    // The parts of one tone stack, in farads and ohms, filled by position. The treble pot (250k)
    // and master pot (1M) are the same in all the circuits, so circuitResponse holds them itself.
    struct Circuit
    {
        double C1, C2, C3, RS, bassPot, middlePot, RCG, RLD, RWG; // RCG, RWG 0: absent
        // Tapers from knob position to the fraction of the pot in circuit. With pow361 and a 1M
        // bass pot, Low 0.5 puts 0.05 * 1M = 50k between B and C. Mid and High have no entry
        // because the solve takes them as linear.
        std::function<float (float)> bass, master;
    };

    // Voltage at OUT for a unit input at the complex frequency s, solved from the parts alone. It
    // uses none of the stage's polynomials, which is what makes it an independent reference for
    // them.
    Complex circuitResponse (const Circuit& c, const Knobs& k, Complex s)
    {
        // Node numbers for the solver. Only OUT is named in the call to transfer, so ground and
        // input are known by their numbers: keep gnd at 0 and in at 1.
        enum
        {
            gnd,
            in,
            T,
            W,
            B,
            D,
            C,
            M,
            OUT
        };
        // The master taper is applied here once; both halves of the master pot below must use this
        // same fraction so that they add up to 1M.
        const double m = c.master (k.master);
        StageTest::Network n;
        n.capacitor (in, T, c.C1);
        // The treble pot, its wiper at W. High 1 leaves 0 ohms between T and W, High 0 leaves 0
        // ohms between W and B; toneSettings visits both ends, so the solver does receive zero-ohm
        // resistors.
        n.resistor (T, W, 250000.0 * (1.0 - k.high));
        n.resistor (W, B, 250000.0 * k.high);
        n.resistor (in, D, c.RS);
        n.capacitor (D, B, c.C2);
        // The bass pot works as a variable resistor rather than a divider: at Low 0 nodes B and C
        // are joined.
        n.resistor (B, C, c.bassPot * c.bass (k.low));
        // Zero means the part is absent, so it must be skipped: a zero-ohm resistor here would tie
        // C to ground instead. When present, it lies across the whole middle pot.
        if (c.RCG > 0.0)
            n.resistor (C, gnd, c.RCG);
        // The middle pot runs from C to ground with its wiper at M, where C3 arrives. Mid 1 moves
        // that point up to C, Mid 0 down to ground.
        n.resistor (C, M, c.middlePot * (1.0 - k.mid));
        n.resistor (M, gnd, c.middlePot * k.mid);
        n.capacitor (D, M, c.C3);
        // The whole master pot hangs on the treble wiper W and loads the stack, so it cannot be
        // replaced by a gain after the solve.
        n.resistor (W, OUT, 1.0e6 * (1.0 - m));
        n.resistor (OUT, gnd, 1.0e6 * m);
        // The following stage's load, parallel to the lower half of the master pot. At Master 1
        // with 2.2M this leaves 1M || 2.2M = 687.5k from OUT to ground.
        n.resistor (OUT, gnd, c.RLD);
        // Absent when 0, as with RCG; a zero-ohm resistor would short the wiper and silence the
        // output.
        if (c.RWG > 0.0)
            n.resistor (W, gnd, c.RWG);
        return n.transfer (OUT, s);
    }

    // Couples a circuit described by its parts with the stage that should reproduce it, the stage
    // being reached through its base class so that one test body serves every type.
    struct ToneStackCase
    {
        // Becomes part of the gtest test name, so it must be unique and hold only letters, digits
        // and underscores.
        const char* name;
        Circuit circuit;
        std::function<std::unique_ptr<ModSZBase3c>()> make;
        // Casts the base reference down to the concrete stage, so it may be given only an object
        // from the same case's make.
        std::function<void (ModSZBase3c&, const Knobs&)> set;
        AnalogAt at;
    };

    // Takes make, set and at from one Stage argument, which guarantees that the downcast in set
    // meets the type that make built.
    template <class Stage>
    ToneStackCase toneStackCase (const char* name, Circuit circuit)
    {
        return { name, circuit, [] { return std::make_unique<Stage>(); },
                 [] (ModSZBase3c& s, const Knobs& k) { apply (static_cast<Stage&> (s), k); }, of<Stage>() };
    }

    // Named zeros, so that an absent part can be told from a value in the positional lists below.
    const auto noRCG = 0.0, noRWG = 0.0;
    // Each master taper is one curve fed into another, both keeping 0 and 1 in place. For Mark1 at
    // 0.5 the inner curve gives (3 - 1) * 0.125 = 0.25 and pow361 turns that into about 0.0093, or
    // 9.3k of the 1M pot. Mark1 has one entry because its three channels share a design.
    const std::vector<ToneStackCase> toneStacks {
        toneStackCase<Mark1Ch1ToneStackMasterStage> ("Mark1", { 5.7e-10, 2.2e-8, 2.2e-8, 47000.0, 1.0e6, 50000.0, 47000.0, 2.2e6, noRWG, pow361,
                                                                [] (float x) { return pow361 ((std::pow (9.0f, x) - 1.0f) * 0.125f); } }),
        toneStackCase<Mark2Ch1ToneStackMasterStage> ("Mark2Ch1", { 5.7e-10, 2.2e-8, 2.2e-8, 33000.0, 1.0e6, 25000.0, noRCG, 2.2e6, noRWG, pow361,
                                                                   [] (float x) { return pow361 (pow32 (x)); } }),
        toneStackCase<Mark2Ch2ToneStackMasterStage> ("Mark2Ch2", { 5.7e-10, 2.2e-8, 2.2e-8, 33000.0, 1.0e6, 25000.0, noRCG, 2.2e6, noRWG, pow361,
                                                                   [] (float x) { return pow81 (pow361 (x)); } }),
        toneStackCase<Mark2Ch3ToneStackMasterStage> ("Mark2Ch3", { 4.7e-10, 2.2e-8, 2.2e-8, 47000.0, 1.0e6, 50000.0, 47000.0, 2.2e6, 1.0e6, pow361,
                                                                   [] (float x) { return pow361 ((std::pow (16.0f, x) - 1.0f) / 15.0f); } }),
        toneStackCase<Mark3Ch1ToneStackMasterStage> ("Mark3Ch1", { 2.5e-10, 1e-7, 2.2e-8, 100000.0, 250000.0, 25000.0, noRCG, 1.0e7, noRWG, pow32,
                                                                   [] (float x) { return pow81 ((std::pow (5.445f, x) - 1.0f) / 4.445f); } }),
        toneStackCase<Mark3Ch2ToneStackMasterStage> ("Mark3Ch2", { 4.7e-10, 1e-7, 2.2e-8, 47000.0, 250000.0, 25000.0, noRCG, 1.0e7, noRWG, pow32,
                                                                   [] (float x) { return pow361 ((std::pow (2.2313356f, x) - 1.0f) / 1.2313356f); } }),
        toneStackCase<Mark3Ch3ToneStackMasterStage> ("Mark3Ch3", { 4.7e-10, 2.2e-8, 2.2e-8, 47000.0, 1.0e6, 25000.0, noRCG, 1.0e7, noRWG, pow361,
                                                                   [] (float x) { return pow81 ((std::pow (9.0f, x) - 1.0f) * 0.125f); } }),
    };

    using StageTest::ratePlans;
    // Probe frequencies in Hz; each must stay below half the lowest sample rate tested.
    const std::vector<double> testFrequencies { 20.0, 80.0, 300.0, 1000.0, 3000.0, 8000.0, 16000.0 };

    // Settings that reach the pot ends (a master of 0 is silence: checked below).
    const std::vector<Knobs> toneSettings {
        { 0.0f, 0.5f, 0.5f, 0.5f, 0.5f },
        { 0.0f, 0.0f, 1.0f, 0.0f, 1.0f },
        { 0.0f, 1.0f, 0.0f, 1.0f, 0.2f },
        { 0.0f, 0.3f, 0.8f, 0.6f, 0.9f },
    };

    // The parameter is an index into toneStacks; the fixture itself holds no state.
    class TressaToneStack : public ::testing::TestWithParam<size_t>
    {
    };

    // A grid of positions for the stability and structure checks.
    const float grid[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };

    // Stages for the structure and stability checks. The Mark1 Ch2 and Ch3 tone stacks and the
    // Mark2 presence network are left out because EqualCircuitsGiveEqualDesigns compares them with
    // entries listed here. PotEndsSilenceTheirNetworks looks for "Presence" in the name to choose
    // its check, so a feedback network must carry that word.
    const std::vector<std::pair<const char*, AnalogAt>> knobStages {
        { "Mark1Ch1Gain", of<Mark1Ch1GainStage>() },
        { "Mark1Ch2Gain", of<Mark1Ch2GainStage>() },
        { "Mark1Ch3Gain", of<Mark1Ch3GainStage>() },
        { "Mark2Ch1Gain", of<Mark2Ch1GainStage>() },
        { "Mark2Ch2Gain", of<Mark2Ch2GainStage>() },
        { "Mark2Ch3Gain", of<Mark2Ch3GainStage>() },
        { "Mark3Ch1Gain", of<Mark3Ch1GainStage>() },
        { "Mark3Ch2Gain", of<Mark3Ch2GainStage>() },
        { "Mark3Ch3Gain", of<Mark3Ch3GainStage>() },
        { "Mark1Ch1ToneStack", of<Mark1Ch1ToneStackMasterStage>() },
        { "Mark2Ch1ToneStack", of<Mark2Ch1ToneStackMasterStage>() },
        { "Mark2Ch2ToneStack", of<Mark2Ch2ToneStackMasterStage>() },
        { "Mark2Ch3ToneStack", of<Mark2Ch3ToneStackMasterStage>() },
        { "Mark3Ch1ToneStack", of<Mark3Ch1ToneStackMasterStage>() },
        { "Mark3Ch2ToneStack", of<Mark3Ch2ToneStackMasterStage>() },
        { "Mark3Ch3ToneStack", of<Mark3Ch3ToneStackMasterStage>() },
        { "Mark1PresenceResonance", of<Mark1PresenceResonanceStage>() },
        { "Mark3PresenceResonance", of<Mark3PresenceResonanceStage>() },
    };

    TEST (TressaStages, PolynomialsAreThePrintedCircuitValues)
    {
        for (const auto& p : printedValues)
        {
            const Analog a = p.at (Knobs::all (p.position));
            for (const auto& e : p.values)
            {
                const std::string name = e.coefficient;
                double v = StageTest::pick (a, name);
                // For Mark3Ch1ToneStack the printed a1 of 0.01846882 thus stands for a raw
                // coefficient near 2.2e11, with a0 at 1.191501e13. Checking a0 undivided still
                // pins the overall scale.
                if (p.normalised && name != "a0")
                    v /= a.den[0];
                // A printed 0 has no significant digit to take a tolerance from, so the
                // coefficient must vanish exactly; the other values may differ by one unit of
                // their last printed digit.
                const double printed = std::stod (e.printed);
                const auto where = std::string (p.stage) + " at " + std::to_string (p.position) + ", " + name;
                if (printed == 0.0)
                    EXPECT_EQ (v, 0.0) << where;
                else
                    EXPECT_NEAR (v, printed, StageTest::lastDigitUnit (e.printed)) << where;
            }
        }
    }

    // Runs the real sample-by-sample filter and compares it with the circuit solve. The bilinear
    // transform compresses the frequency axis, so a digital frequency f answers to the analog one
    // at 2 fs tan(pi f / fs) rad/s: at 48 kHz, the 16 kHz probe meets the circuit near 26.5 kHz.
    TEST_P (TressaToneStack, DigitalMatchesTheNodalSolveAtWarpedFrequency)
    {
        const auto& c = toneStacks[GetParam()];
        StageTest::forEachSettingAndRate (toneSettings, [&] (const auto& knobs, double fs, const StageTest::RatePlan&) {
            // A new stage for every setting and rate, so that neither filter memory nor a previous
            // design carries over.
            auto stage = c.make();
            stage->setSampleRate ((float) fs);
            c.set (*stage, knobs);
            stage->reset();
            stage->update();
            stage->startCoefficientRamp();
            // The stage's own denominator only sets how long the impulse response runs.
            const Analog a = c.at (knobs);
            const auto where = std::string (c.name) + " at " + std::to_string (fs) + " Hz, master " + std::to_string (knobs.master);
            StageTest::expectStageMatches ([&] (double& x) { stage->processMono (x); }, a.den, fs, testFrequencies,
                                           [&] (Complex s) { return circuitResponse (c.circuit, knobs, s); },
                                           StageTest::doubleStage, where);
        });
    }

    // The upper bound is a literal: a case added to toneStacks is not run until the 7 is raised,
    // and a bound beyond the table's size would index past its end.
    INSTANTIATE_TEST_SUITE_P (Networks, TressaToneStack, ::testing::Range<size_t> (0, 7),
                              [] (const auto& info) { return std::string (toneStacks[info.param].name); });

    TEST (TressaStages, PotEndsSilenceTheirNetworks)
    {
        // Gain 0 leaves no numerator in any gain network, Master 0 none in any
        // tone stack; Resonance 0 drops the third-order terms of the feedback
        // network.
        for (const auto& [name, at] : knobStages)
            for (float other : grid)
            {
                // The remaining knobs sweep the grid, showing that the silence does not depend on
                // them. Each stage picks out its own knobs, so zeroing all three at once suits
                // every kind of network.
                Knobs k = Knobs::all (other);
                k.gain = 0.0f;
                k.master = 0.0f;
                k.resonance = 0.0f;
                const Analog a = at (k);
                const std::string stage = name;
                // Feedback networks still pass signal at Resonance 0, so only their s^3 terms are
                // checked and the loop over all numerator terms is skipped.
                if (stage.find ("Presence") != std::string::npos)
                {
                    EXPECT_EQ (a.den[3], 0.0) << name;
                    EXPECT_EQ (a.num[3], 0.0) << name;
                    continue;
                }
                // The loop follows the stage's own order, as the gain networks differ in length.
                for (int i = 0; i <= a.order; ++i)
                    EXPECT_EQ (a.num[i], 0.0) << name << " b" << i << " with the others at " << other;
            }
    }

    TEST (TressaStages, EqualCircuitsGiveEqualDesigns)
    {
        for (float low : grid)
            for (float high : { 0.0f, 0.4f, 1.0f })
                for (float master : grid)
                {
                    // Mid runs against Low, Presence follows Master and Resonance follows Low, so
                    // three loops move six knobs through 5 * 3 * 5 = 75 settings.
                    const Knobs k { 0.0f, low, 1.0f - low, high, master, master, low };
                    // Exact equality is asked of the Mark1 stacks and of the presence networks:
                    // the same circuit must go through the same arithmetic, not merely land close.
                    const auto a1 = analog<Mark1Ch1ToneStackMasterStage> (k);
                    for (const auto& other : { analog<Mark1Ch2ToneStackMasterStage> (k), analog<Mark1Ch3ToneStackMasterStage> (k) })
                        for (int i = 0; i <= 3; ++i)
                        {
                            EXPECT_EQ (a1.den[i], other.den[i]);
                            EXPECT_EQ (a1.num[i], other.num[i]);
                        }
                    const auto p1 = analog<Mark1PresenceResonanceStage> (k), p2 = analog<Mark2PresenceResonanceStage> (k);
                    for (int i = 0; i <= 3; ++i)
                    {
                        EXPECT_EQ (p1.den[i], p2.den[i]);
                        EXPECT_EQ (p1.num[i], p2.num[i]);
                    }
                    // The B Ch1 and Ch2 stacks differ only in the master taper, whose ends agree.
                    if (master == 0.0f || master == 1.0f)
                    {
                        // In between, the tapers part: at Master 0.5 they give about 0.00395 and
                        // 0.00307. At the ends both reach 0 or 1, but through different curves, so
                        // the comparison allows for rounding.
                        const auto b1 = analog<Mark2Ch1ToneStackMasterStage> (k), b2 = analog<Mark2Ch2ToneStackMasterStage> (k);
                        for (int i = 0; i <= 3; ++i)
                        {
                            EXPECT_DOUBLE_EQ (b1.den[i], b2.den[i]) << "master " << master;
                            EXPECT_DOUBLE_EQ (b1.num[i], b2.num[i]) << "master " << master;
                        }
                    }
                }
    }

    // Poles in the left half plane are what the bilinear transform maps inside the unit circle, so
    // this is the condition for stable digital filters. The grid includes the pot ends, where a
    // leading coefficient can vanish and the network loses an order.
    TEST (TressaStages, EveryPoleLiesInTheLeftHalfPlaneOnAKnobGrid)
    {
        for (const auto& [name, at] : knobStages)
            for (float a : grid)
                for (float b : grid)
                    for (float c : { 0.0f, 0.6f, 1.0f })
                    {
                        // Here a drives Gain, Low and Presence, b drives Mid, Master and
                        // Resonance, and c drives High alone: 75 settings for each stage.
                        const Knobs k { a, a, b, c, b, a, b };
                        const Analog an = at (k);
                        StageTest::expectStableNetwork (an.den, an.num, an.order,
                                                        std::string (name) + " at " + std::to_string (a) + "/" + std::to_string (b)
                                                            + "/" + std::to_string (c),
                                                        false);
                    }
    }

    // The tone stack's numerator has a zero fixed at s = 0 beside two that the
    // treble pot moves. A small turn of High (1/32, across the setting near 0.14
    // where a moving zero lies as near the first-order pole as the fixed zero
    // does) ramps through the designs in between: halfway, the coefficient line
    // is within 0.5 dB of the design at the middle setting. Sections that
    // traded zeros across that point would share none between the two ends,
    // and halfway the line would miss the middle design by several dB (the
    // treble sweep's swelling).
    TEST (TressaStages, ATrebleTurnRampsThroughTheDesignsInBetween)
    {
        const double fs = 48000.0;
        // Designs the stack at one High setting with the other knobs at half. A non-null inUse
        // hands the designer the coefficients being ramped from, as in a knob turn; nullptr
        // designs from scratch. The ASSERT leaves only this lambda, not the test.
        auto design = [fs] (float high, const double* inUse, std::vector<double>& set, StageTest::Analog& analog) {
            Mark1Ch1ToneStackMasterStage stage;
            stage.setLow (0.5f);
            stage.setMid (0.5f);
            stage.setMaster (0.5f);
            stage.setHigh (high);
            stage.getAnalogCoefficients (analog.den, analog.num);
            set.assign ((size_t) BilinearDesign::numCoefficients (3), 0.0);
            double a0 = 0.0;
            ASSERT_TRUE (BilinearDesign::design (analog.den, analog.num, 3, fs, a0, set.data(), inUse));
        };
        // The four turns join end to end from 0.0625 to 0.1875; the one from 0.125 to 0.15625
        // crosses the setting near 0.14.
        for (float from : { 0.0625f, 0.09375f, 0.125f, 0.15625f })
        {
            std::vector<double> A, B, M;
            StageTest::Analog a, b, m;
            design (from, nullptr, A, a);
            // A must be designed first, since B is designed with A in use. M needs no such link:
            // only its overall response is compared, so how its zeros are shared between sections
            // does not matter.
            design (from + 1.0f / 32.0f, A.data(), B, b);
            design (from + 1.0f / 64.0f, nullptr, M, m);
            std::vector<double> mid (A.size());
            for (size_t k = 0; k < A.size(); ++k)
                mid[k] = A[k] + 0.5 * (B[k] - A[k]);
            double worst = 0.0;
            for (int i = 0; i < 100; ++i)
            {
                // A hundred points evenly spaced in log frequency, from 20 Hz at i = 0 to 20 kHz
                // at i = 99.
                const double f = 20.0 * std::pow (10.0, 3.0 * i / 99.0);
                const auto z1 = std::polar (1.0, -2.0 * 3.141592653589793 * f / fs);
                // Coefficient layout: c[0] and c[1] are the biquad's denominator, c[2] to c[4] its
                // numerator, c[5] the first-order section's denominator, c[6] and c[7] its
                // numerator. Both leading denominator terms are an implied 1.
                auto response = [&z1] (const std::vector<double>& c) {
                    const auto biquad = (c[2] + c[3] * z1 + c[4] * z1 * z1) / (1.0 + c[0] * z1 + c[1] * z1 * z1);
                    return biquad * (c[6] + c[7] * z1) / (1.0 + c[5] * z1);
                };
                worst = std::max (worst, std::abs (std::log (std::abs (response (mid)) / std::abs (response (M)))));
            }
            // The deviation is a natural logarithm of a magnitude ratio: 0.06 * 8.686 is about
            // 0.52 dB.
            EXPECT_LT (worst, 0.06) << "High " << from << " -> " << from + 1.0f / 32.0f;
        }
    }
}
