// The digital circuit filters against their analog prototypes: the bilinear
// transform maps the analog response at 2 fs tan (pi f / fs) to f exactly, so
// the digital response must equal the prototype's there, to round-off.

#include <gtest/gtest.h>

#include "Dsp/Blocks/CircuitFilterTestSupport.h"
#include "support/FileNamespace.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

namespace FDEK_FILE_NAMESPACE
{
    using namespace CircuitFilterTest;

    const double allRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

    // Worst relative error of a coefficient set against the prototype over a
    // log grid up to 0.49 fs, wherever the response is above -80 dB of its peak.
    double worstRelativeError (const AnalogDesign& d, const double* c, int order, double fs)
    {
        constexpr int points = 160;
        std::vector<double> f (points);
        std::vector<Complex> analog (points);
        long double peak = 0.0L;
        for (int i = 0; i < points; ++i)
        {
            f[(size_t) i] = std::pow (10.0, std::log10 (0.49 * fs) * (double) i / (points - 1));
            analog[(size_t) i] = analogResponseAtWarped (d, f[(size_t) i], fs);
            peak = std::max (peak, std::abs (analog[(size_t) i]));
        }
        double worst = 0.0;
        for (int i = 0; i < points; ++i)
        {
            if (std::abs (analog[(size_t) i]) < 1.0e-4L * peak)
                continue;
            const Complex digital = digitalResponse (c, order, f[(size_t) i], fs);
            worst = std::max (worst, (double) (std::abs (digital - analog[(size_t) i]) / std::abs (analog[(size_t) i])));
        }
        return worst;
    }

    template <class Form>
    const double* designedBy (Form& form, const AnalogDesign& d, double fs)
    {
        form.setSampleRate ((float) fs);
        form.setCoefficients (d.den.data(), d.num.data());
        return form.getCoefficients();
    }

    // The worst relative error of a form's design of d at fs. ModSZBase6y
    // glides towards its design: its target is the design.
    template <class Form, int order>
    double worstOfForm (const AnalogDesign& d, double fs)
    {
        Form f;
        if constexpr (std::is_same_v<Form, ModSZBase6y>)
        {
            f.setSampleRate ((float) fs);
            f.setCoefficients (d.den.data(), d.num.data());
            return worstRelativeError (d, f.getTargetCoefficients(), order, fs);
        }
        else
            return worstRelativeError (d, designedBy (f, d, fs), order, fs);
    }

    // By order, the form that designs it.
    double (*const designOfOrder[]) (const AnalogDesign&, double) = { nullptr,
                                                                      &worstOfForm<SZBase1s, 1>,
                                                                      &worstOfForm<SZBase2s, 2>,
                                                                      &worstOfForm<SZBase3s, 3>,
                                                                      &worstOfForm<SZBase4s, 4>,
                                                                      &worstOfForm<SZBase5s, 5>,
                                                                      &worstOfForm<ModSZBase6y, 6> };

    // Orders 1..6 (6 through ModSZBase6y, the only sixth-order family), corners
    // 20 Hz..10 kHz, every supported rate, five prototype shapes per order.
    TEST (CircuitFilterResponse, DesignMatchesAnalogPrototypeToOnePartPerMillion)
    {
        const double corners[] = { 20.0, 63.0, 200.0, 1000.0, 4000.0, 10000.0 };
        for (int order = 1; order <= 6; ++order)
        {
            double worstOfOrder = 0.0;
            for (double fc : corners)
                for (double fs : allRates)
                    for (const auto& d : prototypes (order, fc))
                    {
                        const double worst = designOfOrder[order](d, fs);
                        EXPECT_LT (worst, 1.0e-6) << "order " << order << ", " << d.name << ", fc " << fc << ", fs " << fs;
                        worstOfOrder = std::max (worstOfOrder, worst);
                    }
            char text[32];
            std::snprintf (text, sizeof (text), "%.3g", worstOfOrder);
            RecordProperty ("worstRelativeErrorOrder" + std::to_string (order), text);
        }
    }

    // Random circuits: poles anywhere from 20 Hz to 10 kHz with Q up to 20,
    // zeros anywhere (right half plane and DC included), denominators and
    // numerators of lower degree than the order.
    TEST (CircuitFilterResponse, RandomCircuitsMatchTheirPrototypes)
    {
        Noise noise;
        auto uniform = [&] (double a, double b) { return a + (b - a) * 0.5 * (noise.next() + 1.0); };
        auto randomPolynomial = [&] (int order, int degree, bool stable) {
            Polynomial p { 1.0 };
            int d = 0;
            while (d < degree)
            {
                const double w = 2.0 * pi * std::exp (uniform (std::log (20.0), std::log (10000.0)));
                const double sign = stable || uniform (0.0, 1.0) < 0.5 ? 1.0 : -1.0;
                if (degree - d >= 2 && uniform (0.0, 1.0) < 0.6)
                {
                    const double q = std::exp (uniform (std::log (0.3), std::log (20.0)));
                    p = multiply (p, { 1.0, sign / (q * w), 1.0 / (w * w) });
                    d += 2;
                }
                else
                {
                    p = multiply (p, (! stable && uniform (0.0, 1.0) < 0.2) ? Polynomial { 0.0, 1.0 / w } : Polynomial { 1.0, sign / w });
                    d += 1;
                }
            }
            return padded (p, order);
        };

        for (int trial = 0; trial < 1500; ++trial)
        {
            const int order = 3 + trial % 4;
            const double fs = allRates[(size_t) (trial / 4) % 8];
            const int denDegree = order - (uniform (0.0, 1.0) < 0.15 ? 1 : 0);
            const int numDegree = std::min (order, (int) uniform (0.0, order + 1.0));
            AnalogDesign d { "random", randomPolynomial (order, denDegree, true), randomPolynomial (order, numDegree, false) };
            const double scale = std::exp (uniform (-5.0, 5.0));
            for (auto& v : d.num)
                v *= scale;

            double a0 = 0.0, c[BilinearDesign::numCoefficients (6)];
            ASSERT_TRUE (BilinearDesign::design (d.den.data(), d.num.data(), order, fs, a0, c));
            EXPECT_LT (worstRelativeError (d, c, order, fs), 1.0e-6) << "trial " << trial << ", order " << order << ", fs " << fs;
        }
    }

    // Every form runs its design: a sine in, amplitude and phase out, against the
    // prototype. Forms whose output is rounded to float are held to 2e-7, the
    // double forms to 1e-8.
    TEST (CircuitFilterResponse, EveryFormPassesSinesAsThePrototype)
    {
        for (const auto& info : allForms())
        {
            auto probe = info.make();
            const int order = probe->order();
            for (double fs : { 48000.0, 384000.0 })
            {
                for (const auto& d : { prototypes (order, 1000.0)[0], prototypes (order, 300.0).back() })
                {
                    for (double f : { 100.0, 1000.0, 6000.0 })
                    {
                        probe->reset();
                        probe->setSampleRate ((float) fs);
                        probe->design (d.den.data(), d.num.data());

                        const int period = (int) std::lround (fs / f);
                        const int settle = (int) (0.08 * fs) / period * period;
                        const int measured = std::max (8, (int) (0.02 * fs) / period) * period;
                        Complex sum = 0.0L;
                        for (int n = 0; n < settle + measured; ++n)
                        {
                            if (n % 128 == 0)
                                probe->blockStart();
                            const double phase = 2.0 * pi * (double) (n % period) / (double) period;
                            const double y = probe->processMono (std::cos (phase));
                            if (n >= settle)
                                sum += (long double) y * std::polar (1.0L, (long double) -phase);
                        }
                        const Complex measuredResponse = sum * (2.0L / (long double) measured);
                        const Complex expected = analogResponseAtWarped (d, f, fs);
                        const double error = (double) (std::abs (measuredResponse - expected) / std::abs (expected));
                        EXPECT_LT (error, info.floatOutput ? 2.0e-7 : 1.0e-8)
                            << info.name << ", " << d.name << ", fs " << fs << ", f " << f;
                    }
                }
            }
        }
    }

    // Runs two probes side by side on one noise signal and returns the largest
    // difference relative to the signal's peak, first with one design, then
    // after a ramp to a second design has ended and its transient has died
    // away (while coefficients move, the structures' states differ in meaning).
    double largestDifference (Probe& a, Probe& b, double fs)
    {
        const auto first = prototypes (a.order(), 800.0)[0];
        const auto second = prototypes (a.order(), 2500.0).back();
        Noise noise;
        double peak = 0.0, worst = 0.0;
        for (auto* p : { &a, &b })
        {
            p->setSampleRate ((float) fs);
            p->design (first.den.data(), first.num.data());
        }
        const int redesignAt = 6000, compareAgainAt = redesignAt + 8192 + 8000;
        for (int n = 0; n < compareAgainAt + 6000; ++n)
        {
            if (n == redesignAt)
                for (auto* p : { &a, &b })
                    p->design (second.den.data(), second.num.data());
            if (n % 64 == 0)
                for (auto* p : { &a, &b })
                    p->blockStart();
            const double x = noise.next();
            const double ya = a.processMono (x), yb = b.processMono (x);
            peak = std::max (peak, std::abs (ya));
            if (n < redesignAt || n >= compareAgainAt)
                worst = std::max (worst, std::abs (ya - yb));
        }
        return worst / peak;
    }

    TEST (CircuitFilterResponse, DirectFormsAndTransposedFormsAgree)
    {
        struct Pair
        {
            const char* name;
            std::function<std::unique_ptr<Probe>()> a, b;
            double tolerance;
        };
        const Pair pairs[] = {
            // Direct form I rounds its output to float; transposed form II does not.
            { "ModSZBase1y/TII", maker<ModProbe<ModSZBase1y>>(), maker<ModProbe<ModSZBase1yTII>>(), 1.0e-7 },
            { "ModSZBase2y/TII", maker<ModProbe<ModSZBase2y>>(), maker<ModProbe<ModSZBase2yTII>>(), 1.0e-7 },
            { "ModSZBase3y/TII", maker<ModProbe<ModSZBase3y>>(), maker<ModProbe<ModSZBase3yTII>>(), 1.0e-7 },
            { "ModSZBase4y/TII", maker<ModProbe<ModSZBase4y>>(), maker<ModProbe<ModSZBase4yTII>>(), 1.0e-7 },
            { "ModSZBase5y/TII", maker<ModProbe<ModSZBase5y>>(), maker<ModProbe<ModSZBase5yTII>>(), 1.0e-7 },
            { "ModSZBase6y/TII", maker<ModProbe<ModSZBase6y>>(), maker<ModProbe<ModSZBase6yTII>>(), 1.0e-7 },
            // The fifth-order forms: same design, same ramp length, all in double.
            { "SZBase5x/5xII", maker<SZProbe<SZBase5x>>(), maker<SZProbe<SZBase5xII>>(), 1.0e-12 },
            { "SZBase5x/5xTII", maker<SZProbe<SZBase5x>>(), maker<SZProbe<SZBase5xTII>>(), 1.0e-12 },
            { "SZBase5x/5y", maker<SZProbe<SZBase5x>>(), maker<SZProbe<SZBase5y>>(), 1.0e-12 },
            { "SZBase5x/5yTII", maker<SZProbe<SZBase5x>>(), maker<SZProbe<SZBase5yTII>>(), 1.0e-12 },
        };
        for (const auto& pair : pairs)
            for (double fs : { 44100.0, 352800.0 })
            {
                auto a = pair.a(), b = pair.b();
                EXPECT_LT (largestDifference (*a, *b, fs), pair.tolerance) << pair.name << " at " << fs;
            }
    }

    TEST (CircuitFilterResponse, DirectFormIOutputIsFloatTransposedIsDouble)
    {
        ModSZBase3y direct;
        ModSZBase3yTII transposed;
        const auto d = prototypes (3, 1000.0)[0];
        for (SZBase* f : { (SZBase*) &direct, (SZBase*) &transposed })
        {
            f->setSampleRate (48000.0f);
            f->setCoefficients (d.den.data(), d.num.data());
        }
        Noise noise;
        int transposedNotFloat = 0;
        for (int n = 0; n < 1000; ++n)
        {
            double x = noise.next(), y = x;
            direct.processMono (x);
            transposed.processMono (y);
            EXPECT_EQ (x, (double) (float) x);
            transposedNotFloat += y != (double) (float) y ? 1 : 0;
        }
        EXPECT_GT (transposedNotFloat, 900);
    }
}
