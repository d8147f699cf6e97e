// The pedal circuit stages against their analog prototypes: each stage's
// measured digital response (its impulse response, transformed) equals
// H(s) at the frequency the bilinear transform maps there, at four working
// rates (44.1 kHz x1, 48 kHz x2, 96 kHz x4, 44.1 kHz x8) and at the ends and
// middle of every pot. Where the circuit is known as a network or in
// factored form, H(s) is built here from that form, not from the stage's
// polynomials, so a slip in a coefficient shows; the other stages are
// checked against the coefficient polynomials typed in again below.
//
// A second table holds the figures the circuit's own description prints.

#include "Dsp/Drives/OverdriveDistortion/DistortionStages.h"
#include "Dsp/Drives/Fuzz/FuzzStages.h"
#include "Dsp/Drives/OverdriveDistortion/OverdriveStages.h"
#include "Dsp/Drives/Frame/PedalTapers.h"
#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Complex;
    using Analog = std::function<Complex (Complex s, const std::vector<float>& knobs)>;

    // Tapers as the pot makers define them, in double.
    double logTaper (double base, double x) { return (std::pow (base, x) - 1.0) / (base - 1.0); }
    // Straight lines between tabulated points at every tenth of the travel, written out here so
    // that a slip in the stage's own taper shows. At x = 0.25, p is 2.5 and i is 2, so the result
    // lies halfway between 2/30 and 0.1, which is 1/12. Nothing holds x in range: a negative x
    // would index before the table, so the knob sets must stay within 0 to 1.
    double sTaper (double x)
    {
        // The curve is symmetric, t(x) + t(1 - x) = 1, so the two legs of a pot swap when the knob
        // is mirrored. The last 1 is doubled because x = 1 gives i = 10, and the interpolation
        // still reads t[i + 1].
        const double t[12] = { 0, 1.0 / 30, 2.0 / 30, 0.1, 0.2, 0.5, 0.8, 0.9, 28.0 / 30, 29.0 / 30, 1, 1 };
        const double p = 10.0 * x;
        // Held at 10 so that i + 1 never passes entry 11, the end of the table.
        const int i = std::min (10, (int) std::floor (p));
        return (1.0 - (p - i)) * t[i] + (p - i) * t[i + 1];
    }

    // A resistor of 0 in parallel with a capacitor gives exactly 0, which several gain stages rely
    // on when their pot is at its end. The sum a + b must not be zero.
    Complex parallel (Complex a, Complex b) { return a * b / (a + b); }
    // Divides by s, so s = 0 cannot be evaluated through this form; the frequencies measured start
    // above DC. The casts to long double are needed because the complex operators accept a scalar
    // only of their own element type.
    Complex capacitor (Complex s, double c) { return 1.0L / (s * (long double) c); }
    Complex resistor (double r) { return Complex ((long double) r, 0.0L); }
    // Coefficients run in ascending powers of s, constant first, so the first one is the DC term
    // and the order is one less than their number. Leading zeros are zeros of H at DC: { 0, 0.1 }
    // is 0.1 s.
    Complex poly (Complex s, std::initializer_list<double> c)
    {
        std::vector<double> v (c);
        return StageTest::evaluatePolynomial (v.data(), (int) v.size() - 1, s);
    }

    // Non-inverting op-amp gain.
    Complex gain (Complex zf, Complex zg) { return 1.0L + zf / zg; }

    // A pedal's output capacitor (1 uF) into the next input (47k): the divider
    // of the resistor against the capacitor and the resistor.
    Complex outputCoupling (Complex s)
    {
        // With r C = 47e3 * 1e-6 = 0.047 s this is a high-pass at about 3.4 Hz. At the 100 Hz
        // where measuring starts it is already close to 1, so it mostly matters as a small phase
        // shift there.
        const Complex r = resistor (47e3);
        return r / (r + capacitor (s, 1e-6));
    }

    // One stage with everything the comparison needs. The stage's class is hidden inside the
    // measure function, so stages of unrelated types can share one vector.
    struct Case
    {
        // Also becomes the test's name, with every character that is not a letter or digit turned
        // into an underscore. Two names must therefore still differ after that, since GoogleTest
        // refuses duplicates.
        std::string name;
        // Each inner vector is one setting of all the pots, in the order of the stage's knob
        // indices. A stage without pots takes { {} }, a single empty setting; an empty outer list
        // would run no measurement at all.
        std::vector<std::vector<float>> knobSets;
        Analog analog;
        // Measured response at a working rate.
        std::function<std::vector<Complex> (const std::vector<float>&, double, const std::vector<double>&)> measure;
        double slowestSeconds;
        double tolerance = 2.0e-4; // of the largest response measured
    };

    // Sets up a fresh stage per call, so no state leaks from one setting or rate into the next.
    // The rate and the knobs are set before update(), and the design is read after it, so that the
    // length of the impulse response is worked out from the setting under test.
    template <class Stage>
    std::vector<Complex> measureStage (const std::vector<float>& knobs, double fs, const std::vector<double>& f,
                                       double slowestSeconds)
    {
        auto stage = std::make_unique<Stage>();
        stage->setSampleRate ((float) fs);
        for (int k = 0; k < (int) knobs.size(); ++k)
            stage->setKnob (k, knobs[(size_t) k]);
        stage->update();
        // The sum of the time constants (a1 / a0) bounds the slowest one.
        double den[Stage::order + 1], num[Stage::order + 1];
        // Both arrays hold order + 1 coefficients, the constant term first, as poly() above has
        // them.
        stage->currentDesign (den, num);
        // For (1 + T1 s)(1 + T2 s) the s coefficient is T1 + T2, never less than the larger of the
        // two. The longer of this and the case's own figure is kept, so a pole that a pot slows
        // down lengthens the measurement by itself. The constant term must not be zero.
        slowestSeconds = std::max (slowestSeconds, std::abs (den[1] / den[0]));
        // Six time constants leave about e^-6, or 0.25 percent, of the slowest decay, and 4096
        // samples more give fast stages a useful length. At 96 kHz a slowest time of 0.02 s needs
        // 11520 + 4096 = 15616 samples. The cap bounds the run time for the slowest stages at the
        // highest rates.
        const long length = std::min<long> (2000000, (long) std::ceil (6.0 * slowestSeconds * fs) + 4096);
        // The branch is chosen at compile time, so a stage needs to offer just one of the two
        // interfaces: a float buffer with a length, or a double taken by reference.
        if constexpr (Stage::isBlockStage)
        {
            // Feeds the block interface one sample at a time. The value passes through float on
            // the way in and out, so float rounding is part of what is measured here.
            return StageTest::measuredResponse ([&] (double& x) {
                float v = (float) x;
                stage->processMono (&v, 1);
                x = v;
            },
                                                f, fs, length);
        }
        else
        {
            // Called once, ahead of the first sample, so the whole impulse response runs as one
            // single block.
            stage->beginBlock();
            return StageTest::measuredResponse ([&] (double& x) { stage->processMono (x); }, f, fs, length);
        }
    }

    // Ties a stage's type to its prototype. The type survives only in the lambda, which calls the
    // measureStage made for it. The tolerance is left to its default, and a case that needs
    // another one changes it afterwards.
    template <class Stage>
    Case makeCase (std::string name, std::vector<std::vector<float>> knobs, double slowest, Analog analog)
    {
        return { std::move (name), std::move (knobs), std::move (analog),
                 [slowest] (const std::vector<float>& k, double fs, const std::vector<double>& f) {
                     // The slowest time was captured by value when the case was made, so every
                     // rate and every knob setting of the case starts from the same figure.
                     return measureStage<Stage> (k, fs, f, slowest);
                 },
                 slowest };
    }

    // The buffers are measured apart from the stages because they are set up through initialise()
    // and clearState(), with no knobs and no design to read a time constant from. The length is
    // therefore a fixed 3 s; the lowest cutoff tested, 4 Hz, has a time constant of about 0.04 s,
    // so the tail has long died away.
    template <class Buffer>
    std::vector<Complex> measureBuffer (double fs, const std::vector<double>& f)
    {
        Buffer stage;
        stage.setSampleRate ((float) fs);
        stage.initialise();
        stage.clearState();
        return StageTest::measuredResponse ([&] (double& x) {
            float v = (float) x;
            stage.processMono (&v, 1);
            x = v;
        },
                                            f, fs, (long) (3.0 * fs));
    }

    // The ends make one leg of the pot 0, so products such as A * B drop out there. The middle is
    // the one setting that shows a wrong A * B coefficient, and should not be taken out to save
    // time.
    const std::vector<std::vector<float>> oneKnob = { { 0.0f }, { 0.5f }, { 1.0f } };
    // The four corners and the middle. In the corners A * B and L * M are both 0, so the cross
    // terms of the long polynomials below are checked by the last set alone.
    const std::vector<std::vector<float>> twoKnobs = { { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 0.5f, 0.5f } };

    // Builds the table anew on each call. The tests address a case by its index, and the count,
    // the names and the test bodies each call this separately, so the order and the number of
    // entries must come out the same every time.
    std::vector<Case> cases()
    {
        std::vector<Case> c;

        // Overdrives.
        c.push_back (makeCase<BluesBreakerGainStage> ("blues gain", oneKnob, 0.02, [] (Complex s, auto& k) {
            // This is a 0.01 s high-pass times a non-inverting gain, put over one denominator; rg
            // with 47 pF across it is the feedback. With the knob at 0, rg is 0, the two brackets
            // become equal and just the high-pass is left.
            const double rg = 500e3 * k[0];
            const Complex q = poly (s, { 1.0, 1.27e-4, 1.551e-9 });
            const Complex d = (1.0L + 0.01L * s) * q * (1.0L + 47e-12L * (long double) rg * s);
            const Complex n = 0.01L * s * (q * (1.0L + 47e-12L * (long double) rg * s) + 1e-8L * (long double) rg * s * (1.0L + 8e-5L * s));
            return n / d;
        }));
        c.push_back (makeCase<BluesBreakerFilterStage> ("blues filter", twoKnobs, 0.05, [] (Complex s, auto& k) {
            // A reversed log pot: at k[0] = 0.5 logTaper (9, 0.5) is (3 - 1) / 8 = 0.25, so u =
            // 0.75, A = 18750 and B = 6250. L and M are the two legs of the second pot and always
            // add up to 100k.
            const double u = 1.0 - logTaper (9.0, 1.0 - k[0]);
            const double A = 25e3 * u, B = 25e3 * (1 - u), L = 100e3 * k[1], M = 100e3 * (1 - k[1]);
            const Complex d = poly (s, { 7800 + B + L + M,
                                         780.068 + 7.8e-5 * A + 0.100068 * B + 0.100868 * L + 0.100088 * M + 1e-8 * A * B
                                             + 1e-8 * A * L + 1e-8 * A * M + 1.2e-7 * B * L + 2e-8 * B * M + 1e-7 * L * M,
                                         0.0068 + 7.8e-6 * A + 6.8e-6 * B + 8.80748e-6 * L + 8.80068e-6 * M + 1e-9 * A * B
                                             + 1.00858e-9 * A * L + 1.00078e-9 * A * M + 2.00748e-9 * B * L
                                             + 2.00068e-9 * B * M + 8.8e-12 * L * M + 1.1e-15 * A * B * L
                                             + 1e-16 * A * B * M + 1e-15 * A * L * M + 2e-15 * B * L * M,
                                         6.8e-11 * L + 6.8e-11 * M + 7.8e-14 * A * L + 7.8e-14 * A * M + 6.8e-14 * B * L
                                             + 6.8e-14 * B * M + 6.8e-17 * L * M + 1e-17 * A * B * L + 1e-17 * A * B * M
                                             + 7.8e-20 * A * L * M + 6.8e-20 * B * L * M + 1e-23 * A * B * L * M });
            // Every numerator term carries L, so at the second knob's 0 the expected response is
            // exactly zero and the comparison takes its branch for silence.
            return 0.3L * poly (s, { 0.0, 0.1 * L, 1e-9 * A * L }) / d;
        }));
        // Numerator and denominator share the s^3 coefficient, so the gain tends to 1 at high
        // frequencies with three zeros at DC. Of all the cases this one has the longest time
        // constant, hence the 1.7 s; the sum of its time constants, 1.793 s, is longer still and
        // sets the length.
        c.push_back (makeCase<CJBufferIn> ("boutique buffer in", { {} }, 1.7, [] (Complex s, auto&) {
            return poly (s, { 0, 0, 0, 0.00141204 }) / poly (s, { 1, 1.793, 0.185402, 0.00141204 });
        }));
        c.push_back (makeCase<CJToneVolumeStage> ("boutique tone/volume", twoKnobs, 0.05, [] (Complex s, auto& k) {
            // At the middle logTaper (81, 0.5) is (9 - 1) / 80 = 0.1, so A = 22.5k and B = 2.5k.
            // The legs always add up to 25k, which keeps the constant term of d fixed.
            const double A = 25e3 * (1.0 - logTaper (81.0, 1.0 - k[0])), B = 25e3 - A;
            const double L = 1e6 * k[1], M = 1e6 - L;
            const Complex d = poly (s, { A + B,
                                         0.0012684 * A + 0.0014884 * B + 2.2e-7 * A * B + 1e-6 * (A * L + A * M + B * L + B * M),
                                         2.79048e-7 * A + 4.99048e-7 * B + 2.684e-10 * A * B + 2.684e-10 * (A * L + A * M)
                                             + 4.884e-10 * (B * L + B * M) + 2.2e-13 * (A * B * L + A * B * M),
                                         1.0648e-11 * (A + B) + 4.84e-14 * A * B + 1.0648e-14 * (A * L + A * M + B * L + B * M)
                                             + 4.84e-17 * (A * B * L + A * B * M) });
            return poly (s, { 0, 1e-6 * (A * L + B * L), 2.684e-10 * A * L + 4.84e-11 * B * L + 2.2e-13 * A * B * L }) / d;
        }));
        c.push_back (makeCase<CJPreClipperFilter> ("boutique pre-clipper", oneKnob, 0.01, [] (Complex s, auto& k) {
            // The 10k in series keeps the feedback from reaching 0 at the bottom of the pot. At
            // the middle r = 100k + 10k = 110k, so between the two corners the gain could approach
            // 1 + 110 / 1 = 111.
            const double r = 1e6 * logTaper (81.0, k[0]) + 10e3;
            return gain (parallel (resistor (r), capacitor (s, 51e-12)), resistor (1e3) + capacitor (s, 0.22e-6));
        }));
        c.push_back (makeCase<LittleGreenToneStage> ("mad tone", oneKnob, 0.01, [] (Complex s, auto& k) {
            // A * B is 0 at both ends, so this network has the same response at 0 and at 1, and
            // the middle is where it changes: 4.7e-8 * 10k * 10k = 4.7 is added to 2.32 in the s
            // term. The rest of the tone control's effect lies in the pre-clipper below.
            const double A = 20e3 * sTaper (k[0]), B = 20e3 * (1 - sTaper (k[0]));
            return poly (s, { A + B, 1.1609e-4 * (A + B) + 4.7e-8 * A * B, 0 })
                   / poly (s, { A + B, 2.2209e-4 * (A + B) + 4.7e-8 * A * B, 4.418e-9 * (A + B) + 9.4e-12 * A * B });
        }));
        c.push_back (makeCase<LittleGreenPreClipperFilter> ("mad pre-clipper", twoKnobs, 0.01, [] (Complex s, auto& k) {
            // The odd base puts the middle of the pot at 0.3: the root of 5.445 is about 2.333,
            // and 1.333 / 4.445 = 0.3, so r = 150k + 5.6k.
            const double r = 500e3 * logTaper (5.445, k[0]) + 5.6e3;
            // The second knob shortens the resistance in one of the two legs to ground. Turned up,
            // t goes to 0, that leg falls from 21k to 1k, and the gain rises where its 1 uF
            // capacitor conducts.
            const double t = 20e3 * (1.0 - sTaper (k[1]));
            const Complex zg = parallel (resistor (2e3) + capacitor (s, 0.22e-6), resistor (1e3 + t) + capacitor (s, 1e-6));
            return gain (parallel (resistor (r), capacitor (s, 100e-12)), zg);
        }));
        c.push_back (makeCase<OCDDriveStage> ("modern drive", oneKnob, 0.01, [] (Complex s, auto& k) {
            // From 18k to 518k, so the gain between the corners can approach 1 + 518 / 2.2, about
            // 236, at the top.
            const double r = 500e3 * logTaper (32.0, k[0]) + 18e3;
            return gain (parallel (resistor (r), capacitor (s, 220e-12)), resistor (2.2e3) + capacitor (s, 68e-9));
        }));
        c.push_back (makeCase<OCDToneVolumeStage> ("modern tone/volume", twoKnobs, 0.05, [] (Complex s, auto& k) {
            // Here both pots act as variable resistances: L and T stand alone, without the second
            // leg that the other tone networks have. The denominator therefore moves with both
            // knobs, even at the ends.
            const double L = 100e3 * logTaper (81.0, k[1]), T = 25e3 * logTaper (81.0, k[0]);
            const Complex d = poly (s, { 1, 0.017133 + 1.047e-6 * L + 4.7e-8 * T,
                                         5.20443e-5 + 4.738251e-9 * L + 8.05251e-10 * T + 4.7e-14 * L * T,
                                         1.69884e-9 + 2.5747821e-12 * L + 2.4460821e-12 * T + 1.84851e-16 * L * T,
                                         7.984548e-17 * (L + T) + 6.0489e-21 * L * T });
            // Fourth order, and each term carries L, so the first setting with the second knob at
            // 0 is silent whatever T is.
            return 0.238L * poly (s, { 0, 1e-6 * L, 1.8933e-8 * L + 4.7e-14 * L * T, 1.287e-13 * L + 8.89851e-16 * L * T, 6.0489e-21 * L * T }) / d;
        }));
        c.push_back (makeCase<TS9InputStage> ("pro input", { {} }, 0.02, [] (Complex s, auto&) {
            return 0.01L * s / (1.0L + 0.01L * s);
        }));
        c.push_back (makeCase<TS9ToneStage> ("pro tone", twoKnobs, 0.02, [] (Complex s, auto& k) {
            // The first pot follows the S curve and the second is linear. The numerator below ends
            // in a written-out 0 for s^3, so the response falls at high frequencies.
            const double A = 10e3 * sTaper (k[0]), B = 10e3 * (1 - sTaper (k[0])), L = 100e3 * k[1], M = 100e3 * (1 - k[1]);
            const Complex d = poly (s, { 11000 * (A + B),
                                         2.7324 * A + 4.9324 * B + 0.00242 * A * B + 0.011 * (A * L + A * M + B * L + B * M),
                                         1.0648e-4 * (A + B) + 4.84e-7 * A * B + 2.7324e-6 * (A * L + A * M)
                                             + 4.9324e-6 * (B * L + B * M) + 2.42e-9 * (A * B * L + A * B * M),
                                         1.0648e-10 * (A * L + A * M + B * L + B * M) + 4.84e-13 * (A * B * L + A * B * M) });
            return 1.2L * poly (s, { 0, 0.01 * (A * L + B * L), 2.684e-6 * A * L + 4.84e-7 * B * L + 2.2e-9 * A * B * L, 0 }) / d;
        }));
        c.push_back (makeCase<TS9PreClipperFilter> ("pro pre-clipper", oneKnob, 0.01, [] (Complex s, auto& k) {
            // At knob 0 r is 51k and the plateau is 1 + 51 / 4.7 = 11.85; the printed figure of
            // 11.52 at 3 kHz further down lies just below it, on the way to the feedback
            // capacitor's corner.
            const double r = 500e3 * logTaper (81.0, k[0]) + 51e3;
            return gain (parallel (resistor (r), capacitor (s, 51e-12)), resistor (4.7e3) + capacitor (s, 47e-9));
        }));

        // Distortions.
        c.push_back (makeCase<Distortion3GainStage> ("classic gain", oneKnob, 0.01, [] (Complex s, auto& k) {
            // The 33k in series sets the least gain: 1 + 33 / 2.2 = 16 at the bottom of the pot
            // against about 470 at its top.
            const double p = 1e6 * logTaper (81.0, k[0]);
            const Complex hp = 0.0018L * s / (1.0L + 0.0018L * s);
            return hp * gain (parallel (resistor (p + 33e3), capacitor (s, 120e-12)), resistor (2.2e3) + capacitor (s, 100e-9));
        }));
        c.push_back (makeCase<Distortion3FilterStage> ("classic filter", oneKnob, 0.01, [] (Complex s, auto& k) {
            const double A = 20e3 * sTaper (k[0]), B = 20e3 * (1 - sTaper (k[0]));
            // The polynomials alone give 4700 / 9400 = 0.5 at DC, for any knob position. The
            // output coupling is kept as a separate factor and takes the DC away.
            return outputCoupling (s) * poly (s, { 4700 * (A + B), 2.362643 * A + 1.093643 * B + 1.269e-4 * A * B, 1.312146e-5 * (A + B) + 2.7918e-8 * A * B, 0 })
                   / poly (s, { 9400 * (A + B), 3.225516 * A + 3.821946 * B + 2.538e-4 * A * B,
                                2.678286587e-4 * A + 3.990432587e-4 * B + 8.386821e-8 * A * B,
                                2.898530514e-9 * (A + B) + 6.1670862e-12 * A * B });
        }));
        c.push_back (makeCase<DS1InputStage> ("heavy input", { {} }, 0.06, [] (Complex s, auto&) {
            // Far above both corners this tends to -6.627e-4 / (0.0517 * 2.25e-4) = -56.97, the
            // figure checked for the heavy input below.
            return -6.627e-4L * s * s / ((1.0L + 0.0517L * s) * (1.0L + 2.25e-4L * s));
        }));
        c.push_back (makeCase<DS1GainStage> ("heavy gain", oneKnob, 0.06, [] (Complex s, auto& k) {
            // One pot shared between the feedback and the leg to ground: what A gains, rb loses,
            // and together they stay at 104.7k. At 0, A is 0 and the gain is exactly 1; at 1 the
            // plateau is 1 + 100 / 4.7, about 22.
            const double A = 100e3 * (1.0 - logTaper (81.0, 1.0 - k[0])), rb = 104.7e3 - A;
            const Complex hp = 0.0068L * s / (1.0L + 0.0068L * s);
            return hp * gain (parallel (resistor (A), capacitor (s, 100e-12)), resistor (rb) + capacitor (s, 0.47e-6));
        }));
        c.push_back (makeCase<DS1ToneStage> ("heavy tone", oneKnob, 0.01, [] (Complex s, auto& k) {
            // The denominator sees just A + B, a fixed 20k, so the knob moves the zeros and never
            // the poles. At DC the output goes from 26800 / 33600, about 0.80, at knob 0 down to
            // 6800 / 33600, about 0.20, at knob 1.
            const double A = 20e3 * k[0], B = 20e3 - A;
            return poly (s, { 6800 + B, 1.3464 + 1.496e-4 * A + 1.98e-4 * B, 1.01728e-7 * A })
                   / poly (s, { 13600 + A + B, 6.29952 + 8.78e-4 * (A + B), 2.238016e-4 + 1.3464e-7 * (A + B) });
        }));
        c.push_back (makeCase<SuperLeadDriveStage> ("lead drive", oneKnob, 0.01, [] (Complex s, auto& k) {
            // A moves a zero and B a pole. At knob 0 the last pole's time is 4.7e-8 * 1.01e6 =
            // 0.047 s, longer than the 0.01 s given for this case, and it is the sum of the time
            // constants in measureStage that makes the measurement long enough.
            const double A = 1e6 * k[0], B = 1e6 * (1 - k[0]);
            return -0.03854L * s * (1.0L + 2.2e-7L * (long double) (A + 1e3) * s)
                   / ((1.0L + 1.64e-4L * s) * (1.0L + 2.2e-4L * s) * (1.0L + 4.7e-8L * (long double) (B + 10e3) * s));
        }));
        c.push_back (makeCase<SuperLeadToneStage> ("lead tone", twoKnobs, 0.01, [] (Complex s, auto& k) {
            // B joins the level pot in the constant term of the denominator, so the first knob
            // changes the low-frequency level a little as well as the treble. With L at 0 both
            // numerator terms vanish.
            const double A = 5e3 * k[0], B = 5e3 * (1 - k[0]), L = 100e3 * k[1], M = 100e3 * (1 - k[1]);
            return outputCoupling (s) * poly (s, { L, 1.5e-4 * L + 1e-7 * A * L })
                   / poly (s, { B + L + M, 1.5e-4 * (B + L + M) + 1e-7 * (A * B + A * L + A * M + B * L + B * M) });
        }));
        c.push_back (makeCase<CrunchBoxGainStageMK2> ("metal gain", oneKnob, 0.01, [] (Complex s, auto& k) {
            // The pot's legs act in different places: A is the feedback and B the series
            // resistance of the second low-pass, so turning up raises the gain and that corner
            // together. At 0, A is 0, the gain factor is exactly 1 and one pole is lost.
            const double A = 100e3 * k[0], B = 100e3 * (1 - k[0]);
            const Complex bp = 0.1L * s / ((1.0L + 1e-4L * s) * (1.0L + 1e-7L * (long double) (B + 10e3) * s));
            return -bp * gain (parallel (resistor (A), capacitor (s, 100e-12)), resistor (1e3) + capacitor (s, 0.22e-6));
        }));
        c.push_back (makeCase<CrunchBoxToneStage> ("metal tone", oneKnob, 0.01, [] (Complex s, auto& k) {
            // Runs from 10.1k at knob 0 down to 100 ohms at knob 1. The reversed log gives 1.1k at
            // the middle.
            const double r = 10e3 * logTaper (81.0, 1.0 - k[0]) + 100;
            return poly (s, { 1, 1.034e-4, 0 }) / poly (s, { 1, 3.234e-4 + 6.1e-8 * r, 1.26126e-11 * r });
        }));
        c.push_back (makeCase<RatGainStage> ("pro distortion gain", oneKnob, 0.01, [] (Complex s, auto& k) {
            // Without a series resistor p reaches 0 at the bottom, where the gain is exactly 1. At
            // the top the two legs to ground, 47 and 560 ohms in parallel above their corners,
            // come to about 43 ohms and allow a gain near 2300 before the feedback capacitor takes
            // over.
            const double p = 100e3 * logTaper (81.0, k[0]);
            const Complex zg = parallel (resistor (47) + capacitor (s, 2.2e-6), resistor (560) + capacitor (s, 4.7e-6));
            return gain (parallel (resistor (p), capacitor (s, 100e-12)), zg);
        }));
        c.push_back (makeCase<RatFilterStage> ("pro distortion filter", oneKnob, 0.01, [] (Complex s, auto& k) {
            // The knob is reversed: full tone leaves just the 1.5k and opens the filter, and tone
            // 0 puts 101.5k in its place. The two corners are checked as figures below.
            const double r = 100e3 * logTaper (81.0, 1.0 - k[0]) + 1.5e3;
            return 1.0L / (1.0L + 3.3e-9L * (long double) r * s);
        }));

        // Fuzzes. Where the circuit's form is a product of simple sections
        // H is built from it; otherwise from the polynomials typed again.
        c.push_back (makeCase<BigMuffSustainStage> ("big fuzz sustain", oneKnob, 0.02, [] (Complex s, auto& k) {
            // A + B is fixed at 10k, so the denominator is the same for all positions and the pot
            // moves the numerator's zero alone.
            const double A = 10e3 * k[0], B = 10e3 - A;
            const Complex d = poly (s, { 622047 + A + B, 383.70679 + 0.62057 * (A + B), 0.01798041823 + 9.022209e-5 * (A + B),
                                         6.437026e-7 + 1.36958e-8 * (A + B) });
            // The constants of the two polynomials are equal, so at DC the factor -330 / 56 =
            // -5.893 in front is the whole gain; the same number is checked below as the row's
            // input gain.
            return (-330.0L / 56.0L) * poly (s, { 622047 + A + B, 292.34 + 6.22 * A }) / d;
        }));
        c.push_back (makeCase<BigMuffToneStage> ("big fuzz tone", oneKnob, 0.02, [] (Complex s, auto& k) {
            // A * B appears in the denominator, so unlike the sustain pot this one moves the
            // poles, and the middle setting is needed to see it.
            const double A = 10e3 * k[0], B = 10e3 - A;
            const Complex d = poly (s, { 34533.33333 + B, 242.1866667 + 0.03867733333 * A + 0.04305333333 * B + 1.12e-6 * A * B,
                                         0.04928 + 2.76864e-5 * A + 2.7552e-5 * B + 8.064e-10 * A * B,
                                         2.688e-9 * (A + B) + 8.064e-14 * A * B });
            return poly (s, { 0, 44 + B / 30, 0.0224 + 4.48e-6 * A + 4e-6 * B, 2.688e-9 * A }) / d;
        }));
        c.push_back (makeCase<BigMuff227SustainStage> ("trans fuzz sustain", oneKnob, 0.02, [] (Complex s, auto& k) {
            // The knob is a pure gain here: r, from 1k to 101k, multiplies the numerator and
            // nothing else.
            const double r = 100e3 * logTaper (81.0, k[0]) + 1e3;
            return -3.3e-9L * (long double) r * s * s / poly (s, { 1, 0.01362, 3.6278e-5, 7.3326e-9 });
        }));
        c.push_back (makeCase<BigMuff227ToneStage> ("trans fuzz tone", oneKnob, 0.02, [] (Complex s, auto& k) {
            const double A = 100e3 * k[0], B = 100e3 - A;
            return poly (s, { 22000 + B, 3.432 + 8.8e-5 * (A + B), 3.432e-8 * A })
                   / poly (s, { 61000 + A + B, 12.012 + 4.78e-4 * (A + B), 3.432e-8 * (A + B) });
        }));
        c.push_back (makeCase<BigMuff227OutputStage> ("trans fuzz output", oneKnob, 0.05, [] (Complex s, auto& k) {
            // Above the corners this tends to -1.5 times the level. The stage's own row keeps the
            // -1.5 in a separate output gain, which is why the figure below multiplies it in.
            return -1.5L * 1e-4L * (long double) k[0] * s * s / poly (s, { 1, 0.03, 1e-4 });
        }));
        c.push_back (makeCase<PFInputStage> ("sustainer input", { {} }, 0.05, [] (Complex s, auto&) {
            return 0.022L * s * (1.0L + 0.11891L * s) / ((1.0L + 0.022L * s) * (1.0L + 0.01551L * s));
        }));
        // Unity at DC, but 27 dB down by 100 Hz (the lowest frequency
        // measured): against that level the float block filter's rounding
        // at the highest rates shows as 0.2%, about -80 dB of the DC gain.
        auto cream = makeCase<PFCreamStage> ("sustainer cream", oneKnob, 0.02, [] (Complex s, auto& k) {
            // Of the two legs P alone appears in the numerator, while the denominator sees their
            // fixed sum, so the knob raises the treble without moving a pole.
            const double P = 50e3 * logTaper (81.0, k[0]), B = 50e3 - P;
            const Complex d = poly (s, { 557047 + B + P, 228.19739 + 0.47037 * (B + P), 0.0064160551 + 9.74033e-5 * (B + P),
                                         7.2897e-8 + 1.551e-9 * (B + P) });
            return poly (s, { 557047 + B + P, 261.79 + 5.57 * P }) / d;
        });
        // Wide enough for the 0.2 percent explained above, and set on this case alone so that the
        // others keep the tighter default.
        cream.tolerance = 2.5e-3;
        c.push_back (cream);
        c.push_back (makeCase<PFPostGainStage> ("sustainer post gain", { {} }, 0.01, [] (Complex s, auto&) {
            return -0.47L * s / ((1.0L + 1.034e-4L * s) * (1.0L + 0.0033L * s));
        }));
        c.push_back (makeCase<PFToneStage> ("sustainer tone", twoKnobs, 0.02, [] (Complex s, auto& k) {
            const double A = 10e3 * k[0], B = 10e3 - A, L = 10e3 * k[1], M = 10e3 - L;
            // The four products with L and M are (A + B)(L + M) = 1e8 at every setting, so q moves
            // with A * B only, from 1e8 at the ends to 1.25e8 at the middle.
            const double q = A * B + A * L + A * M + B * L + B * M;
            const Complex d = poly (s, { 1200 + B + L + M, 6.72 + 0.001344 * A + 0.00572 * B + 0.007064 * (L + M) + 1.12e-6 * q,
                                         8.064e-7 * A + 6.72e-7 * B + 1.4784e-6 * (L + M) + 8.064e-10 * q, 8.064e-14 * q });
            return poly (s, { 0, 0.00132 * L + 1e-6 * B * L, 6.72e-7 * L + 1.344e-10 * A * L + 1.2e-10 * B * L,
                              8.064e-14 * A * L })
                   / d;
        }));
        c.push_back (makeCase<IFZ5FirstStage> ("vintage first", { {} }, 0.06, [] (Complex s, auto&) {
            return -0.0013068L * s * s / poly (s, { 1, 0.0513869, 1.66224894e-4, 2.0268468e-8 });
        }));
        c.push_back (makeCase<IFZ5GainStage> ("vintage gain", oneKnob, 0.06, [] (Complex s, auto& k) {
            // R runs from 10k to 100k and E is the remainder of the 100k track. R scales the
            // numerator directly: -4.84e-9 times 10k and 100k gives the -4.84e-5 and -4.84e-4
            // checked as b2 below.
            const double R = 90e3 * k[0] + 10e3, E = 100e3 - R;
            return -4.84e-9L * (long double) R * s * s
                   / poly (s, { 1, 0.001851 + 2.2e-7 * E + 4.4e-7 * R,
                                8.4788e-8 + 4.0722e-10 * E + 4.1756e-10 * R + 4.84e-14 * E * R,
                                1.865336e-14 * (E + R) + 2.2748e-18 * E * R });
        }));
        c.push_back (makeCase<IFZ5SecondStage> ("vintage second", { {} }, 0.01, [] (Complex s, auto&) {
            return -0.0324L * s / ((1.0L + 6.12e-5L * s) * (1.0L + 0.002214L * s));
        }));
        c.push_back (makeCase<IFZ5ToneStage> ("vintage tone", twoKnobs, 0.02, [] (Complex s, auto& k) {
            // The numerator starts at s^2, so this network blocks DC with two zeros; it is fourth
            // order, and each of its three numerator terms carries L.
            const double A = 100e3 * k[0], B = 100e3 - A, L = 100e3 * k[1], M = 100e3 - L;
            const Complex d = poly (s, { 510000 + L + M,
                                         33949.476 + 0.51765 * A + 0.518772 * B + 0.0676896 * (L + M) + 1.015e-6 * A * (L + M)
                                             + 1.0172e-6 * B * (L + M),
                                         9.59269608 + 2.9171439e-4 * A + 2.9189952e-4 * B + 9.3416598e-5 * (L + M)
                                             + 1.13883e-9 * A * B + 1.710819e-9 * A * (L + M) + 1.711182e-9 * B * (L + M)
                                             + 2.233e-15 * A * B * (L + M),
                                         3.39398829e-8 * A + 3.998808e-8 * B + 1.83889629e-8 * (L + M) + 5.590926e-13 * A * B
                                             + 6.2564139e-13 * A * (L + M) + 6.375006e-13 * B * (L + M)
                                             + 1.09626e-18 * A * B * (L + M),
                                         6.10929e-17 * (A * B + A * L + A * M + B * L + B * M) + 1.1979e-22 * A * B * (L + M) });
            return poly (s, { 0, 0, 3.7026e-5 * L + 1.122e-9 * B * L, 1.221858e-8 * L + 3.7026e-13 * (A + B) * L,
                              6.10929e-17 * A * L })
                   / d;
        }));
        c.push_back (makeCase<ToneBenderGainStage> ("zepp gain", oneKnob, 0.2, [] (Complex s, auto& k) {
            // Reversed, so P is 25k at knob 0 and 0 at knob 1. The high-frequency gain is
            // (0.100047 + 1e-7 P) / (4.7e-5 + 1e-7 P): about 2129 with P at 0, and 0.102547 /
            // 0.002547 = 40.3 with P at 25k.
            const double P = 25e3 * logTaper (81.0, 1.0 - k[0]);
            return poly (s, { 0, 0.1, 0.100047 + 1e-7 * P }) / poly (s, { 1, 0.10047 + 1e-6 * P, 4.7e-5 + 1e-7 * P });
        }));
        c.push_back (makeCase<ToneBenderToneVolumeStage> ("zepp tone/volume", twoKnobs, 0.02, [] (Complex s, auto& k) {
            const double T = 100e3 * k[0], U = 100e3 - T, L = 100e3 * k[1], M = 100e3 - L;
            // (L + M)(T + U) is a fixed 1e10, so T * U is the part that changes. This network has
            // a constant term in its numerator, so it passes DC whenever the level is up.
            const double q = (L + M) * (T + U) + T * U;
            return 1.2L * poly (s, { 33000 * L + L * U, 5.1183 * L + 1.551e-4 * L * (T + U), 5.1183e-8 * L * T })
                   / poly (s, { 1.089e9 + 66000 * (L + M) + 33000 * (T + U) + q, 16.0083 * (L + M) + 10.89 * T + 5.1183 * U + 4.851e-4 * q,
                                5.1183e-8 * q });
        }));
        return c;
    }

    // The stages are told only the product of the two, so a row stands for a host rate with its
    // oversampling.
    struct Rate
    {
        double base;
        int factor;
    };
    const Rate rates[] = { { 44100.0, 1 }, { 48000.0, 2 }, { 96000.0, 4 }, { 44100.0, 8 } };

    // The parameter is an index into cases(), so each stage runs and reports as a test of its own.
    class PedalStageResponse : public ::testing::TestWithParam<int>
    {
    };

    // For each rate and knob setting, measures the stage at four frequencies and compares it with
    // the prototype as complex numbers, so a wrong sign or phase fails just as a wrong level does.
    TEST_P (PedalStageResponse, MatchesItsAnalogPrototypeAtFourRates)
    {
        // The highest must stay below half of the lowest working rate, which is 22.05 kHz.
        const std::vector<double> frequencies = { 100.0, 1000.0, 4000.0, 12000.0 };
        // Kept in a variable because c refers into it; cases() returns a temporary that would
        // otherwise be gone.
        const auto all = cases();
        const auto& c = all[(size_t) GetParam()];
        {
            for (const auto& rate : rates)
            {
                const double fs = rate.base * rate.factor;
                for (const auto& knobs : c.knobSets)
                {
                    const auto measured = c.measure (knobs, fs, frequencies);
                    std::vector<Complex> expected;
                    long double largest = 0.0L;
                    for (double f : frequencies)
                    {
                        // The prototype is evaluated at the warped frequency, since the bilinear
                        // transform bends the axis near the top. At 44.1 kHz the 12 kHz reading
                        // belongs to about 16.1 kHz on the analog side; comparing both at 12 kHz
                        // would fail a correct stage.
                        expected.push_back (c.analog (StageTest::warpedS (f, fs), knobs));
                        // The largest value must be known before any error is judged, hence the
                        // two separate loops over the frequencies.
                        largest = std::max (largest, std::abs (expected.back()));
                    }
                    for (size_t i = 0; i < frequencies.size(); ++i)
                    {
                        // Exact comparison works because a level of 0 makes each numerator
                        // coefficient exactly 0. It also keeps the division by largest below from
                        // being 0 / 0.
                        if (largest == 0.0L) // a level at 0: no output at all
                        {
                            EXPECT_LT ((double) std::abs (measured[i]), 1e-12) << c.name;
                            continue;
                        }
                        const long double error = std::abs (measured[i] - expected[i]);
                        // Measured against the strongest of the four readings, so a deep notch or
                        // a steep roll-off is not judged by its own tiny value.
                        EXPECT_LT ((double) (error / largest), c.tolerance)
                            << c.name << " at " << frequencies[i] << " Hz, rate " << fs << ", knobs "
                            << (knobs.empty() ? -1.0f : knobs[0]) << " " << (knobs.size() > 1 ? knobs[1] : -1.0f)
                            << ": measured " << (double) std::abs (measured[i]) << ", analog " << (double) std::abs (expected[i]);
                    }
                }
            }
        }
    }

    // Range leaves out its upper end, so the indices run from 0 to the last case, and a case added
    // to the table gets its test without a change here.
    INSTANTIATE_TEST_SUITE_P (Stages, PedalStageResponse, ::testing::Range (0, (int) cases().size()),
                              [] (const ::testing::TestParamInfo<int>& info) {
                                  // GoogleTest takes only letters, digits and underscores in these
                                  // names, so "blues gain" becomes "blues_gain".
                                  auto name = cases()[(size_t) info.param].name;
                                  for (auto& ch : name)
                                      if (! std::isalnum ((unsigned char) ch))
                                          ch = '_';
                                  return name;
                              });

    TEST (PedalStageFigures, BuffersAreTheirPrewarpedOnePoles)
    {
        // The trapezoidal one-pole equals the bilinear transform of
        // s / (s + wc) with wc pre-warped: wc = 2 fs tan (pi fc / fs).
        struct BufferCase
        {
            const char* name;
            // One entry for each one-pole section; their responses multiply, as sections in series
            // do.
            std::vector<double> cutoffs;
            double gain;
            // Points at measureBuffer for the buffer's type, in the same way that Case hides its
            // stage.
            std::function<std::vector<Complex> (double, const std::vector<double>&)> measure;
        };
        const BufferCase buffers[] = {
            { "boutique out", { 4.0 }, 0.24, &measureBuffer<CJBufferOut> },
            { "mad in", { 33.0, 16.0 }, 1.0, &measureBuffer<LittleGreenBufferIn> },
        };
        const std::vector<double> frequencies = { 20.0, 100.0, 1000.0 };
        for (const auto& b : buffers)
            for (const auto& rate : rates)
            {
                const double fs = rate.base * rate.factor;
                const auto measured = b.measure (fs, frequencies);
                for (size_t i = 0; i < frequencies.size(); ++i)
                {
                    const Complex s = StageTest::warpedS (frequencies[i], fs);
                    Complex h = (long double) b.gain;
                    for (double fc : b.cutoffs)
                    {
                        // Warping the cutoff just as s is warped makes s equal to j wc at the
                        // cutoff itself, so each section is 3 dB down at exactly fc whatever the
                        // rate. With an unwarped wc the corner would drift as the rate changes.
                        const long double wc = 2.0L * (long double) fs * std::tan (StageTest::pi * (long double) fc / (long double) fs);
                        h *= s / (s + wc);
                    }
                    // Relative to h itself, unlike the stage test: no response here is zero, so
                    // each frequency can be held to its own level.
                    EXPECT_LT ((double) (std::abs (measured[i] - h) / std::abs (h)), 1.0e-4) << b.name << " " << frequencies[i];
                }
            }
    }

    TEST (PedalStageFigures, PrintedFiguresOfTheCircuits)
    {
        // |H| at a frequency from the stage's own analog polynomials.
        struct Figure
        {
            const char* what;
            // Fills the denominator first and then the numerator, five places each.
            std::function<void (double*, double*)> design;
            // Must be the row's real order, because the high-frequency limit divides the two
            // coefficients at this index; one too high would divide 0 by 0.
            int order;
            double hz; // 0: DC; infinity: the high-frequency limit
            double expected;
            double tolerance;
        };
        // Takes a row object only for its type and calls that type's static design. The knobs are
        // copied into the returned function, so the temporary vectors in the table may go.
        auto at = [] (auto stageRow, std::vector<float> knobs) {
            return [stageRow, knobs] (double* a, double* b) {
                // All five places are cleared first, so a row of lower order leaves zeros in the
                // places above it.
                for (int i = 0; i < 5; ++i)
                    a[i] = b[i] = 0.0;
                decltype (stageRow)::design (knobs.data(), a, b);
            };
        };
        namespace O = OverdriveNetworks;
        namespace D = DistortionNetworks;
        const double inf = std::numeric_limits<double>::infinity();
        // For example, the blues gain at knob 0 is the 0.01 s high-pass alone: at 10 Hz the
        // product w T is 0.628, and 0.628 / sqrt (1 + 0.395) = 0.532. The pre-clippers are 1 at
        // both DC and the top, as their capacitors first cut off the leg to ground and then short
        // the feedback.
        const Figure figures[] = {
            { "blues gain, 0, 1 kHz", at (O::BluesGain(), { 0.0f }), 4, 1000.0, 1.000, 0.001 },
            { "blues gain, 0, 10 Hz", at (O::BluesGain(), { 0.0f }), 4, 10.0, 0.532, 0.001 },
            { "blues gain, 1, 1 kHz", at (O::BluesGain(), { 1.0f }), 4, 1000.0, 28.6, 0.05 },
            { "blues gain, 1, 10 kHz", at (O::BluesGain(), { 1.0f }), 4, 10000.0, 96.2, 0.05 },
            { "pro pre-clipper, 0, 3 kHz", at (PreClipperNetworks::Pro(), { 0.0f }), 2, 3000.0, 11.52, 0.01 },
            { "pro pre-clipper, 1, 1 kHz", at (PreClipperNetworks::Pro(), { 1.0f }), 2, 1000.0, 94.6, 0.05 },
            { "pro pre-clipper DC", at (PreClipperNetworks::Pro(), { 0.7f }), 2, 0.0, 1.0, 1e-12 },
            { "pro pre-clipper top", at (PreClipperNetworks::Pro(), { 0.7f }), 2, inf, 1.0, 1e-12 },
            { "boutique pre-clipper DC", at (PreClipperNetworks::Boutique(), { 0.3f }), 2, 0.0, 1.0, 1e-12 },
            { "boutique pre-clipper top", at (PreClipperNetworks::Boutique(), { 0.3f }), 2, inf, 1.0, 1e-12 },
            { "mad pre-clipper DC", at (PreClipperNetworks::Mad(), { 0.6f, 0.2f }), 3, 0.0, 1.0, 1e-12 },
            { "mad pre-clipper top", at (PreClipperNetworks::Mad(), { 0.6f, 0.2f }), 3, inf, 1.0, 1e-12 },
            { "pro distortion gain DC", at (D::ProGain(), { 0.4f }), 3, 0.0, 1.0, 1e-12 },
            { "pro distortion gain top", at (D::ProGain(), { 0.4f }), 3, inf, 1.0, 1e-12 },
            { "heavy input top", at (D::HeavyInput(), {}), 2, inf, 56.97, 0.01 },
            { "pro distortion filter corner, tone 1", at (D::ProFilter(), { 1.0f }), 1, 1.0 / (2 * M_PI * 3.3e-9 * 1.5e3), M_SQRT1_2, 1e-6 },
            { "pro distortion filter corner, tone 0", at (D::ProFilter(), { 0.0f }), 1, 1.0 / (2 * M_PI * 3.3e-9 * 101.5e3), M_SQRT1_2, 1e-6 },
        };
        for (const auto& f : figures)
        {
            double a[5], b[5];
            f.design (a, b);
            double magnitude;
            if (f.hz == 0.0)
                magnitude = std::abs (b[0] / a[0]);
            else if (std::isinf (f.hz))
                magnitude = std::abs (b[f.order] / a[f.order]);
            else
            {
                // Here s is plain j w, with no warping: these are the analog polynomials
                // themselves and no sample rate is involved.
                const Complex s (0.0L, 2.0L * StageTest::pi * (long double) f.hz);
                magnitude = (double) std::abs (StageTest::evaluatePolynomial (b, f.order, s)
                                               / StageTest::evaluatePolynomial (a, f.order, s));
            }
            EXPECT_NEAR (magnitude, f.expected, f.tolerance) << f.what;
        }

        // The corners of the filter's two ends (about 32 kHz and 475 Hz).
        EXPECT_NEAR (1.0 / (2 * M_PI * 3.3e-9 * 1.5e3), 32150.0, 10.0);
        EXPECT_NEAR (1.0 / (2 * M_PI * 3.3e-9 * 101.5e3), 475.2, 0.5);

        // The metal gain stage loses its fourth pole at distortion 0.
        double a[5], b[5];
        // The temporary vector lives until the end of this statement, long enough for the call. At
        // distortion 0 the feedback resistance is 0, and the pole it formed with its capacitor
        // goes with it; the third-order coefficient has to remain.
        D::MetalGain::design (std::vector<float> { 0.0f }.data(), a, b);
        EXPECT_EQ (a[4], 0.0);
        EXPECT_EQ (b[4], 0.0);
        EXPECT_NE (a[3], 0.0);

        // Heavy input: -56.97 is negative (the stage inverts).
        D::HeavyInput::design (nullptr, a, b);
        EXPECT_LT (b[2] / a[2], 0.0);

        // A tone network whose poles do not move with the knob (A + B fixed).
        double a0[5], b0[5], a1[5], b1[5];
        // The two ends are enough: the heavy tone's denominator takes only the sum of the legs,
        // which has to come out the same in both.
        D::HeavyTone::design (std::vector<float> { 0.0f }.data(), a0, b0);
        D::HeavyTone::design (std::vector<float> { 1.0f }.data(), a1, b1);
        for (int i = 0; i <= 2; ++i)
            EXPECT_DOUBLE_EQ (a0[i], a1[i]);
        // Lead tone at Level 0: no numerator.
        D::LeadTone::design (std::vector<float> { 0.4f, 0.0f }.data(), a0, b0);
        EXPECT_EQ (b0[0], 0.0);
        EXPECT_EQ (b0[1], 0.0);
    }

    TEST (PedalStageFigures, FuzzNetworks)
    {
        namespace F = FuzzNetworks;
        // The arrays start at zero, so the terms above a row's order are true zeros and a loop may
        // run over all five.
        struct Design
        {
            double a[5] = {}, b[5] = {};
        };
        auto design = [] (auto row, std::vector<float> knobs) {
            Design d;
            decltype (row)::design (knobs.data(), d.a, d.b);
            return d;
        };
        // Returns the complex value and not its size, because the inverting stages below are
        // judged by their sign.
        auto at = [] (const Design& d, int order, double hz) {
            const Complex s (0.0L, 2.0L * StageTest::pi * (long double) hz);
            return StageTest::evaluatePolynomial (d.b, order, s) / StageTest::evaluatePolynomial (d.a, order, s);
        };

        // The printed figures: the Zepp gain's top gain b2/a2 at the ends of
        // the knob; the Trans output's top gain is its level, times -1.5.
        struct Figure
        {
            const char* what;
            double value, expected, tolerance;
        };
        const Design zepp1 = design (F::ZeppGain(), { 1.0f }), zepp0 = design (F::ZeppGain(), { 0.0f });
        const Design out1 = design (F::TransOutput(), { 1.0f });
        // The tolerances follow how the number arises: half a unit where a printed figure was
        // rounded, and near the limit of double where the value follows directly from the
        // coefficients.
        const Figure figures[] = {
            { "zepp gain top, fuzz 1", zepp1.b[2] / zepp1.a[2], 2129.0, 0.5 },
            { "zepp gain top, fuzz 0", zepp0.b[2] / zepp0.a[2], 40.3, 0.05 },
            { "trans output top, level 1", F::TransOutput::outputGain * out1.b[2] / out1.a[2], -1.5, 1e-12 },
            { "trans output poles", out1.a[1], 0.03, 1e-15 },
            { "vintage gain b2, fuzz 0 (R 10k)", design (F::VintageGain(), { 0.0f }).b[2], -4.84e-5, 1e-18 },
            { "vintage gain b2, fuzz 1 (R 100k)", design (F::VintageGain(), { 1.0f }).b[2], -4.84e-4, 1e-17 },
            { "big sustain input gain", F::BigSustain::inputGain, -5.892857142857143, 1e-15 },
        };
        for (const auto& f : figures)
            EXPECT_NEAR (f.value, f.expected, f.tolerance) << f.what;

        // Silent at Level 0: every numerator term carries the level.
        for (const Design& d : { design (F::TransOutput(), { 0.0f }), design (F::ZeppToneVolume(), { 0.6f, 0.0f }),
                                 design (F::SustainerTone(), { 0.3f, 0.0f }), design (F::VintageTone(), { 0.3f, 0.0f }) })
            for (double b : d.b)
                EXPECT_EQ (b, 0.0);

        // The fuzz pot moves a zero or the gain only: the poles stand still.
        struct Fixed
        {
            const char* what;
            Design low, high;
        };
        const Fixed fixed[] = {
            { "big sustain", design (F::BigSustain(), { 0.0f }), design (F::BigSustain(), { 1.0f }) },
            { "trans sustain", design (F::TransSustain(), { 0.0f }), design (F::TransSustain(), { 1.0f }) },
            { "sustainer cream", design (F::SustainerCream(), { 0.0f }), design (F::SustainerCream(), { 1.0f }) },
        };
        // These rows are third order, so four coefficients. The margin is relative to each one,
        // since they run from large constants down to very small s^3 terms.
        for (const auto& f : fixed)
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR (f.low.a[i], f.high.a[i], 1e-9 * std::abs (f.low.a[i])) << f.what << " a" << i;
        const Design trans = design (F::TransSustain(), { 0.3f });
        const double expectedDen[] = { 1.0, 0.01362, 3.6278e-5, 7.3326e-9 };
        // Checks the values as well as their standing still, at a position between the ends. The
        // margin is wider than above for the reason given at the end of the line.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (trans.a[i], expectedDen[i], 1e-7 * expectedDen[i]) << i; // pot legs in float

        // The inverting band-passes: at the peak of their response (searched on
        // a log grid) the output is opposite to the input.
        struct Inverting
        {
            const char* what;
            Design d;
            int order;
        };
        const Inverting inverting[] = {
            { "sustainer post gain", design (F::SustainerPostGain(), {}), 2 },
            { "vintage second", design (F::VintageSecond(), {}), 2 },
            { "vintage first", design (F::VintageFirst(), {}), 3 },
            { "trans sustain", design (F::TransSustain(), { 0.5f }), 3 },
            { "vintage gain", design (F::VintageGain(), { 0.5f }), 3 },
        };
        // The sign is looked at where the response is strongest, because away from the peak the
        // phase turns by itself and would say nothing about inversion.
        for (const auto& v : inverting)
        {
            double peakHz = 1.0, peak = 0.0;
            // Steps of 2 percent give some 500 points from 1 Hz to 40 kHz, so the point found lies
            // within about one step of the true peak.
            for (double hz = 1.0; hz < 40000.0; hz *= 1.02)
                if (std::abs (at (v.d, v.order, hz)) > peak)
                {
                    peak = (double) std::abs (at (v.d, v.order, hz));
                    peakHz = hz;
                }
            const Complex h = at (v.d, v.order, peakHz);
            // A real part below -0.9 of the peak means that the phase is within about 26 degrees
            // of half a turn; a stage that did not invert would come out positive here.
            EXPECT_LT ((double) h.real(), -0.9 * peak) << v.what << " at " << peakHz << " Hz";
        }
    }

    // Checks the tapers the stages themselves use, in float, against values worked out by hand,
    // including positions outside 0 to 1 that the double versions above do not handle.
    TEST (PedalTapers, EndsMiddlesAndOutOfRangePositions)
    {
        struct Row
        {
            const char* what;
            float value, expected;
        };
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Log 81 at the middle is (9 - 1) / 80 = 0.1 and log 9 is (3 - 1) / 8 = 0.25; the reverse
        // form is 1 - log (1 - x), so 0.9 for base 81. Positions out of range hold at the nearer
        // end and NaN counts as 0, so neither can reach a design as a resistance.
        const Row rows[] = {
            { "S(0)", PedalTaper::sCurve (0.0f), 0.0f },
            { "S(0.5)", PedalTaper::sCurve (0.5f), 0.5f },
            { "S(0.25)", PedalTaper::sCurve (0.25f), 1.0f / 12.0f },
            { "S(1) reads entries 10 and 11", PedalTaper::sCurve (1.0f), 1.0f },
            { "S above 1 holds at 1", PedalTaper::sCurve (1.25f), 1.0f },
            { "S of NaN is S(0)", PedalTaper::sCurve (nan), 0.0f },
            { "S below 0", PedalTaper::sCurve (-3.0f), 0.0f },
            { "log 81 at 0", PedalTaper::log (81.0f, 0.0f), 0.0f },
            { "log 81 at 1", PedalTaper::log (81.0f, 1.0f), 1.0f },
            { "log 81 at 0.5", PedalTaper::log (81.0f, 0.5f), 0.1f },
            { "log 9 at 0.5", PedalTaper::log (9.0f, 0.5f), 0.25f },
            { "log 81 of NaN", PedalTaper::log (81.0f, nan), 0.0f },
            { "log 32 above 1", PedalTaper::log (32.0f, 7.0f), 1.0f },
            { "reverse log 81 at 0.5", PedalTaper::reverseLog (81.0f, 0.5f), 0.9f },
            { "reverse log 9 at 1", PedalTaper::reverseLog (9.0f, 1.0f), 1.0f },
            { "linear of NaN", PedalTaper::linear (nan), 0.0f },
        };
        // A NaN result would fail here too, since no comparison with NaN holds.
        for (const auto& r : rows)
            EXPECT_NEAR (r.value, r.expected, 2e-6f) << r.what;
    }
}
