#pragma once

// Helpers for the circuit-stage tests: a small nodal-analysis solver for RC
// networks (complex admittance matrix solved by Gaussian elimination in long
// double), the analog response at the frequency the bilinear transform maps a
// digital frequency to, and the measured response of a stage (its impulse
// response run until it has died away, transformed at a few frequencies).

#include "support/ImpulseResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <cmath>
#include <complex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace StageTest
{
    using Complex = std::complex<long double>;

    // Which controls a stage has: Trait<S> is true where S has `call`.
#define FDEK_STAGE_TEST_HAS(Trait, call)                                              \
    template <class S, class = void>                                                  \
    struct Trait : std::false_type                                                    \
    {                                                                                 \
    };                                                                                \
    template <class S>                                                                \
    struct Trait<S, std::void_t<decltype (std::declval<S&>().call)>> : std::true_type \
    {                                                                                 \
    }

    FDEK_STAGE_TEST_HAS (HasSetLow, setLow (0.0f));
    FDEK_STAGE_TEST_HAS (HasSetMaster, setMaster (0.0f));
    FDEK_STAGE_TEST_HAS (HasSetPresence, setPresence (0.0f));
    FDEK_STAGE_TEST_HAS (HasSetGain, setGain (0.0f));
    FDEK_STAGE_TEST_HAS (HasRamp, startCoefficientRamp());

    // One position for each of gain, presence and master that a stage has: a
    // stage takes at most one of them, so one position sweeps whichever it is.
    template <class Stage>
    void setLevelKnobsItHas (Stage& stage, float position)
    {
        if constexpr (HasSetGain<Stage>::value)
            stage.setGain (position);
        if constexpr (HasSetPresence<Stage>::value)
            stage.setPresence (position);
        if constexpr (HasSetMaster<Stage>::value)
            stage.setMaster (position);
    }

    // Tone-stack positions and one more knob: the gain, presence or master of
    // the stage under test.
    template <class T>
    struct ToneKnobs
    {
        T low, mid, high, other;
    };

    // The middle, crossed settings and the pot ends the tone-stack response
    // tests share, then a last setting of the family's own.
    template <class T>
    std::vector<ToneKnobs<T>> toneKnobSweep (ToneKnobs<T> last)
    {
        return { { T (0.5), T (0.5), T (0.5), T (0.5) },
                 { T (0.1), T (0.9), T (0.3), T (0.8) },
                 { T (0.8), T (0.2), T (0.95), T (0.3) },
                 { T (1.0), T (0.0), T (1.0), T (1.0) },
                 last };
    }

    constexpr long double pi = 3.14159265358979323846264338327950288L;

    // The rates a stage runs at: a base rate times the oversampling factor.
    struct RatePlan
    {
        double baseRate;
        int factor;

        // "44100 Hz x8", for the failure messages.
        std::string label() const { return std::to_string ((int) baseRate) + " Hz x" + std::to_string (factor); }
    };

    // Both base rates, every factor: the matched and the bilinear designs.
    inline const std::vector<RatePlan> ratePlans { { 44100.0, 1 }, { 48000.0, 2 }, { 96000.0, 4 }, { 44100.0, 8 } };

    // Each setting at each rate of ratePlans: `check (setting, fs, plan)`, fs
    // the plan's rate.
    template <class Settings, class Check>
    void forEachSettingAndRate (const Settings& settings, Check&& check)
    {
        for (const auto& setting : settings)
            for (const auto& plan : ratePlans)
                check (setting, plan.baseRate * plan.factor, plan);
    }

    template <class Setting, class Check>
    void forEachSettingAndRate (std::initializer_list<Setting> settings, Check&& check)
    {
        forEachSettingAndRate<std::initializer_list<Setting>> (settings, check);
    }

    // About three to the octave over the audio band, both ends included.
    inline const std::vector<double> testFrequencies { 20.0, 63.0, 200.0, 650.0, 2000.0, 6500.0, 15000.0, 20000.0 };

    // s = j 2 fs tan (pi f / fs): the analog frequency that the bilinear
    // transform without pre-warping maps to f at the rate fs.
    inline Complex warpedS (double f, double fs)
    {
        return { 0.0L, 2.0L * (long double) fs * std::tan (pi * (long double) f / (long double) fs) };
    }

    // The analog coefficients a stage hands over are exactly `den` and `num`
    // (its count of each, lowest power of s first).
    template <size_t N, class Stage>
    void expectAnalogCoefficients (Stage& stage, const double (&den)[N], const double (&num)[N])
    {
        double d[N], n[N];
        stage.getAnalogCoefficients (d, n);
        for (size_t i = 0; i < N; ++i)
        {
            EXPECT_EQ (d[i], den[i]) << "den[" << i << "]";
            EXPECT_EQ (n[i], num[i]) << "num[" << i << "]";
        }
    }

    inline Complex evaluatePolynomial (const double* p, int order, Complex s)
    {
        Complex v = 0.0L;
        for (int i = order; i >= 0; --i)
            v = v * s + (long double) p[i];
        return v;
    }

    //==========================================================================
    // A linear network of resistors and capacitors between numbered nodes.
    // Node 0 is ground, node 1 the input, driven by an ideal 1 V source.
    class Network
    {
    public:
        static constexpr int ground = 0;
        static constexpr int input = 1;

        // A resistance of 0 ohms (a pot turned to its end) becomes 1 micro-ohm.
        void resistor (int a, int b, double ohms) { elements.push_back ({ a, b, std::max (ohms, 1.0e-6), false }); }
        void capacitor (int a, int b, double farads) { elements.push_back ({ a, b, farads, true }); }

        // Voltage at `output` for the 1 V input, at the complex frequency s.
        Complex transfer (int output, Complex s) const
        {
            int numNodes = 2;
            for (const auto& e : elements)
                numNodes = std::max ({ numNodes, e.a + 1, e.b + 1 });
            const int n = numNodes - 2; // unknowns: nodes 2..
            std::vector<std::vector<Complex>> y ((size_t) n, std::vector<Complex> ((size_t) n + 1, 0.0L));

            for (const auto& e : elements)
            {
                const Complex g = e.capacitor ? s * (long double) e.value : Complex (1.0L / (long double) e.value);
                stamp (y, e.a, e.b, g);
            }

            // Gaussian elimination with partial pivoting.
            for (int col = 0; col < n; ++col)
            {
                int pivot = col;
                for (int r = col + 1; r < n; ++r)
                    if (std::abs (y[(size_t) r][(size_t) col]) > std::abs (y[(size_t) pivot][(size_t) col]))
                        pivot = r;
                std::swap (y[(size_t) col], y[(size_t) pivot]);
                for (int r = 0; r < n; ++r)
                {
                    if (r == col)
                        continue;
                    const Complex f = y[(size_t) r][(size_t) col] / y[(size_t) col][(size_t) col];
                    for (int c = col; c <= n; ++c)
                        y[(size_t) r][(size_t) c] -= f * y[(size_t) col][(size_t) c];
                }
            }
            if (output == input)
                return 1.0L;
            const int row = output - 2;
            return y[(size_t) row][(size_t) n] / y[(size_t) row][(size_t) row];
        }

    private:
        struct Element
        {
            int a, b;
            double value;
            bool capacitor;
        };

        // Rows and columns are unknown nodes 2..; the last column is the
        // right-hand side, fed by elements that touch the 1 V input.
        static void stamp (std::vector<std::vector<Complex>>& y, int a, int b, Complex g)
        {
            const int n = (int) y.size();
            auto addTerm = [&] (int node, int other) {
                if (node < 2)
                    return;
                y[(size_t) node - 2][(size_t) node - 2] += g;
                if (other >= 2)
                    y[(size_t) node - 2][(size_t) other - 2] -= g;
                else if (other == input)
                    y[(size_t) node - 2][(size_t) n] += g; // g * 1 V
            };
            addTerm (a, b);
            addTerm (b, a);
        }

        std::vector<Element> elements;
    };

    //==========================================================================
    // Measured digital response: `step (x)` runs one sample through the stage
    // (in place). The impulse response runs for `length` samples and is
    // transformed at each frequency (Hz at the rate fs).
    //
    // The transform sums in double with a rotating phasor that is set afresh
    // from the exact angle every 1024 samples, so its phase never drifts by
    // more than 1024 roundings (about 1e-13): far below the 1e-6 the checks
    // resolve, and many times faster than long double arithmetic.
    template <typename Step>
    std::vector<Complex> measuredResponse (Step&& step, const std::vector<double>& frequencies, double fs, long length)
    {
        const auto h = ImpulseResponse::of ((size_t) length, step);

        constexpr long anchor = 1024;
        std::vector<Complex> sum;
        for (double f : frequencies)
        {
            const long double w = -2.0L * pi * (long double) f / (long double) fs;
            const double stepRe = (double) std::cos (w), stepIm = (double) std::sin (w);
            double accRe = 0.0, accIm = 0.0;
            for (long start = 0; start < length; start += anchor)
            {
                const long double angle = std::fmod (w * (long double) start, 2.0L * pi);
                double re = (double) std::cos (angle), im = (double) std::sin (angle);
                const long end = std::min (length, start + anchor);
                for (long i = start; i < end; ++i)
                {
                    const double v = h[(size_t) i];
                    accRe += v * re;
                    accIm += v * im;
                    const double nextRe = re * stepRe - im * stepIm;
                    im = re * stepIm + im * stepRe;
                    re = nextRe;
                }
            }
            sum.emplace_back ((long double) accRe, (long double) accIm);
        }
        return sum;
    }

    // Long enough for the impulse response of a network whose poles are all
    // real and negative to fall below 1e-13 of its start: the sum of the time
    // constants is a1 / a0, so none is longer.
    inline long impulseLength (const double* den, double fs)
    {
        const double longest = std::abs (den[1] / den[0]);
        return (long) std::ceil (30.0 * longest * fs) + 4096;
    }

    //==========================================================================
    // Roots of a real polynomial (ascending coefficients, p[degree] != 0) by
    // Durand-Kerner iteration in long double.
    inline std::vector<Complex> roots (const std::vector<double>& p)
    {
        int degree = (int) p.size() - 1;
        while (degree > 0 && p[(size_t) degree] == 0.0)
            --degree;
        std::vector<Complex> r ((size_t) degree);
        if (degree == 0)
            return r;

        // Scale s so that the roots lie near the unit circle.
        const long double scale = std::pow (std::abs ((long double) p[0] / (long double) p[(size_t) degree]),
                                            1.0L / (long double) degree);
        std::vector<long double> q ((size_t) degree + 1);
        for (int i = 0; i <= degree; ++i)
            q[(size_t) i] = (long double) p[(size_t) i] * std::pow (scale, (long double) (i - degree))
                            / (long double) p[(size_t) degree];

        const Complex seed (0.4L, 0.9L);
        for (int i = 0; i < degree; ++i)
            r[(size_t) i] = std::pow (seed, (long double) i);
        for (int iteration = 0; iteration < 2000; ++iteration)
        {
            long double change = 0.0L;
            for (int i = 0; i < degree; ++i)
            {
                Complex v = 1.0L; // monic: q[degree] is 1
                for (int k = degree - 1; k >= 0; --k)
                    v = v * r[(size_t) i] + q[(size_t) k];
                Complex denominator = 1.0L;
                for (int j = 0; j < degree; ++j)
                    if (j != i)
                        denominator *= r[(size_t) i] - r[(size_t) j];
                const Complex delta = v / denominator;
                r[(size_t) i] -= delta;
                change = std::max (change, std::abs (delta));
            }
            if (change < 1.0e-16L)
                break;
        }
        for (auto& x : r)
            x *= scale;
        return r;
    }

    // Half a unit in the last printed digit of a decimal number such as
    // "1.8056346e-10" or "0.00800637", widened to a full unit: the tolerance
    // within which a value "agrees to the digits printed".
    inline double lastDigitUnit (const std::string& printed)
    {
        const auto e = printed.find_first_of ("eE");
        const std::string mantissa = printed.substr (0, e);
        const int exponent = e == std::string::npos ? 0 : std::stoi (printed.substr (e + 1));
        const auto dot = mantissa.find ('.');
        const int decimals = dot == std::string::npos ? 0 : (int) (mantissa.size() - dot - 1);
        return std::pow (10.0, exponent - decimals);
    }

    //==========================================================================
    // The stage-response harness every stage family shares.
    //
    // A stage's measured response (its impulse response transformed at each
    // frequency) against its analog prototype at s = j 2 fs tan (pi f / fs),
    // the frequency the bilinear transform maps f to. The error at each
    // frequency is |measured - expected| over the tolerance's scale; one above
    // 1 fails, naming `where`, the frequency and both magnitudes.
    struct ResponseTolerance
    {
        long double relative;  // of the value
        long double peakFloor; // of the response's peak
        bool additive;         // scale relative |H| + floor peak; else relative max (|H|, floor peak)

        long double scale (long double value, long double peak) const
        {
            return additive ? relative * value + peakFloor * peak : relative * std::max (value, peakFloor * peak);
        }
    };

    // Double precision stages: 2e-6 of the value, with a floor 100 dB below
    // the response's peak for the depths of a notch.
    constexpr ResponseTolerance doubleStage { 2.0e-6L, 1.0e-5L, false };
    // Stages whose output is rounded to single precision: 1e-5 of the value
    // plus that rounding noise, 1e-6 of the peak (-120 dB).
    constexpr ResponseTolerance singleStage { 1.0e-5L, 1.0e-6L, true };

    // Returns the worst error (1 is the limit).
    inline double expectResponseMatches (const std::vector<Complex>& measured, const std::vector<Complex>& expected,
                                         const std::vector<double>& frequencies, const ResponseTolerance& tolerance,
                                         const std::string& where)
    {
        long double peak = 0.0L;
        for (const auto& h : expected)
            peak = std::max (peak, std::abs (h));
        double worst = 0.0;
        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            const double error = (double) (std::abs (measured[i] - expected[i]) / tolerance.scale (std::abs (expected[i]), peak));
            worst = std::max (worst, error);
            EXPECT_LT (error, 1.0) << where << ", " << frequencies[i] << " Hz: measured " << (double) std::abs (measured[i])
                                   << ", analog " << (double) std::abs (expected[i]);
        }
        return worst;
    }

    // What a per-sample stage (`step (x)` in place) gives out for 4800
    // samples of a sine of 0.05 rad a sample, as energy: exactly 0 where the
    // network is muted.
    template <typename Step>
    double sineEnergy (Step&& step)
    {
        double energy = 0.0;
        for (int i = 0; i < 4800; ++i)
        {
            double x = std::sin (0.05 * i);
            step (x);
            energy += x * x;
        }
        return energy;
    }

    // H (s) of the analog prototype.
    using Prototype = std::function<Complex (Complex s)>;

    // The prototype given by a stage's own polynomials (ascending powers).
    inline Prototype polynomials (const double* den, const double* num, int order)
    {
        std::vector<double> d (den, den + order + 1), n (num, num + order + 1);
        return [d, n, order] (Complex s) { return evaluatePolynomial (n.data(), order, s) / evaluatePolynomial (d.data(), order, s); };
    }

    // Runs a per-sample stage (`step (x)` in place) from an impulse until its
    // response has died away (by its denominator) and checks it against the
    // prototype at each frequency. Returns the worst error.
    template <typename Step>
    double expectStageMatches (Step&& step, const double* den, double fs, const std::vector<double>& frequencies,
                               const Prototype& prototype, const ResponseTolerance& tolerance, const std::string& where)
    {
        const auto measured = measuredResponse (std::forward<Step> (step), frequencies, fs, impulseLength (den, fs));
        std::vector<Complex> expected;
        for (double f : frequencies)
            expected.push_back (prototype (warpedS (f, fs)));
        return expectResponseMatches (measured, expected, frequencies, tolerance, where);
    }

    // A stage with the matched design at a base rate (below 68000 Hz) against
    // its analog prototype at the true frequency: within 0.1 dB to 2 kHz, and
    // up to 20 kHz never more than 0.5 dB hot nor 4 dB low (the bilinear
    // image of a bright network is 4-6 dB hot at 20 kHz; the matched one
    // falls short by up to 3.2 dB there at 44.1 kHz). A cascade of matched
    // sections may name its own bound for hot (`hotDb`).
    template <typename Step>
    void expectStageFollowsAnalog (Step&& step, const double* den, double fs, const std::vector<double>& frequencies,
                                   const Prototype& prototype, const std::string& where, double hotDb = 0.5)
    {
        const auto measured = measuredResponse (std::forward<Step> (step), frequencies, fs, impulseLength (den, fs));
        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            const double f = frequencies[i];
            const Complex analog = prototype (Complex (0.0L, 2.0L * (long double) pi * (long double) f));
            const double db = 20.0 * std::log10 ((double) (std::abs (measured[i]) / std::abs (analog)));
            if (f <= 2000.0)
                EXPECT_NEAR (db, 0.0, 0.1) << where << ", " << f << " Hz";
            EXPECT_LT (db, hotDb) << where << ", " << f << " Hz";
            EXPECT_GT (db, -4.0) << where << ", " << f << " Hz";
        }
    }

    // The laws of a network made of resistors and capacitors, in the nodal
    // form of its voltage ratio: finite coefficients, a denominator of no
    // negative coefficient, and poles real and negative (`realPoles`; else
    // only in the left half-plane). A mistyped constant or element in a
    // table breaks them somewhere on a grid of knob positions.
    inline void expectStableNetwork (const double* den, const double* num, int order, const std::string& where,
                                     bool realPoles = true)
    {
        for (int k = 0; k <= order; ++k)
        {
            ASSERT_TRUE (std::isfinite (den[k]) && std::isfinite (num[k])) << where;
            if (realPoles)
                EXPECT_GE (den[k], 0.0) << where << ", a" << k;
        }
        for (const auto& p : roots (std::vector<double> (den, den + order + 1)))
        {
            EXPECT_LT (p.real(), 0.0L) << where << ": pole " << (double) p.real() << " + j " << (double) p.imag();
            if (realPoles)
                EXPECT_LE (std::abs (p.imag()), 1.0e-6L * std::abs (p))
                    << where << ": pole " << (double) p.real() << " + j " << (double) p.imag();
        }
    }

    // A passive network: no numerator coefficient is negative or exceeds the
    // denominator's of the same power.
    inline void expectPassiveNumerator (const double* den, const double* num, int order, const std::string& where)
    {
        for (int k = 0; k <= order; ++k)
        {
            EXPECT_GE (num[k], 0.0) << where << ", b" << k;
            EXPECT_LE (num[k], den[k] * (1.0 + 1.0e-12)) << where << ", b" << k;
        }
    }

    //==========================================================================
    // A stage's analog polynomials at some setting, and the printed values
    // they are checked against.
    struct Analog
    {
        int order = 0;
        double den[7] = {}, num[7] = {};
    };

    template <class Stage, typename Setup>
    std::function<Analog()> analogOf (Setup setup)
    {
        return [setup] {
            Stage stage;
            setup (stage);
            Analog a;
            a.order = Stage::order;
            stage.getAnalogCoefficients (a.den, a.num);
            return a;
        };
    }

    struct Expected
    {
        const char* coefficient; // "a1", "b3", ...
        const char* printed;
    };

    // The coefficient a name stands for: "a3" is the denominator's s^3 term, "b3" the numerator's.
    inline double pick (const Analog& a, const std::string& name)
    {
        const int k = name[1] - '0';
        return name[0] == 'a' ? a.den[k] : a.num[k];
    }
}
