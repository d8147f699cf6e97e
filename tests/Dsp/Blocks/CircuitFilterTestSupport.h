#pragma once

// Shared helpers for the circuit-filter tests: analog prototypes built from
// their poles and zeros, independent evaluation of analog and digital
// responses in long double, and one probe interface over all 38 forms.

#include "Dsp/Blocks/FxSZBase.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/SZBaseFlushed.h"
#include "Dsp/Blocks/SZBaseTransitions.h"

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CircuitFilterTest
{
    using Complex = std::complex<long double>;
    using Polynomial = std::vector<double>; // ascending powers of s

    constexpr double pi = 3.14159265358979323846;

    inline Polynomial multiply (const Polynomial& a, const Polynomial& b)
    {
        Polynomial r (a.size() + b.size() - 1, 0.0);
        for (size_t i = 0; i < a.size(); ++i)
            for (size_t j = 0; j < b.size(); ++j)
                r[i + j] += a[i] * b[j];
        return r;
    }

    inline Polynomial padded (Polynomial p, int order)
    {
        p.resize ((size_t) order + 1, 0.0);
        return p;
    }

    // 1 + s / w
    inline Polynomial realFactor (double w) { return { 1.0, 1.0 / w }; }
    // 1 + s / (Q w) + s^2 / w^2
    inline Polynomial pairFactor (double w, double q) { return { 1.0, 1.0 / (q * w), 1.0 / (w * w) }; }

    struct AnalogDesign
    {
        std::string name;
        Polynomial den, num; // order + 1 entries each
    };

    inline Polynomial butterworth (int order, double w)
    {
        Polynomial p { 1.0 };
        if (order % 2 != 0)
            p = multiply (p, realFactor (w));
        for (int k = 0; k < order / 2; ++k)
        {
            const double angle = pi * (2.0 * k + 1.0) / (2.0 * order);
            p = multiply (p, pairFactor (w, 1.0 / (2.0 * std::sin (angle))));
        }
        return p;
    }

    // Prototypes of order N with their corner at fc: the shapes circuit
    // sections take (low and high pass, resonance, notches of tone stacks,
    // repeated poles of buffered RC ladders).
    inline std::vector<AnalogDesign> prototypes (int order, double fc)
    {
        const double w = 2.0 * pi * fc;
        std::vector<AnalogDesign> list;

        const Polynomial bw = butterworth (order, w);
        list.push_back ({ "butterworth lowpass", bw, padded ({ 1.0 }, order) });
        {
            Polynomial hp (order + 1, 0.0);
            hp[order] = bw[order];
            list.push_back ({ "butterworth highpass", bw, hp });
        }
        {
            Polynomial ladder { 1.0 };
            for (int i = 0; i < order; ++i)
                ladder = multiply (ladder, realFactor (w));
            list.push_back ({ "repeated poles", ladder, padded ({ 1.0 }, order) });
        }
        if (order >= 2)
        {
            // Resonant band pass (Q 8) with the rest of the order as real poles far above.
            Polynomial den = pairFactor (w, 8.0);
            for (int i = 2; i < order; ++i)
                den = multiply (den, realFactor (w * 6.0 * i));
            list.push_back ({ "resonant bandpass", den, padded ({ 0.0, 1.0 / (8.0 * w) }, order) });

            // Tone-stack shape: a notch (zero pair of Q 1.5) inside poles spread
            // over a decade, and a zero at DC for odd orders.
            Polynomial num = pairFactor (w, 1.5);
            Polynomial den2 = pairFactor (w * 0.9, 0.6);
            for (int i = 2; i < order; ++i)
            {
                den2 = multiply (den2, realFactor (w * (i % 2 == 0 ? 0.2 : 4.0)));
                num = multiply (num, i % 2 == 0 ? Polynomial { 1.0, 1.0 / (w * 0.3) } : Polynomial { 0.0, 1.0 / w });
            }
            list.push_back ({ "tone stack", den2, padded (num, order) });
        }
        else
            list.push_back ({ "shelf", realFactor (w), { 1.0, 1.0 / (w * 4.0) } });
        return list;
    }

    inline Complex evaluateAnalog (const Polynomial& p, Complex s)
    {
        Complex v = 0.0L;
        for (int i = (int) p.size() - 1; i >= 0; --i)
            v = v * s + (long double) p[(size_t) i];
        return v;
    }

    // Analog prototype at the frequency the bilinear transform maps to f.
    inline Complex analogResponseAtWarped (const AnalogDesign& d, double f, double fs)
    {
        const long double warped = 2.0L * fs * std::tan ((long double) pi * f / fs);
        const Complex s (0.0L, warped);
        return evaluateAnalog (d.num, s) / evaluateAnalog (d.den, s);
    }

    // Response of a coefficient set laid out as documented in BilinearDesign.h:
    // biquads a1 a2 b0 b1 b2, then a1 b0 b1 of a first-order section.
    inline Complex digitalResponse (const double* c, int order, double f, double fs)
    {
        const Complex z1 = std::polar (1.0L, -2.0L * (long double) pi * f / fs);
        Complex h = 1.0L;
        for (int s = 0; s < order / 2; ++s, c += 5)
        {
            const Complex a = 1.0L + (long double) c[0] * z1 + (long double) c[1] * z1 * z1;
            const Complex b = (long double) c[2] + (long double) c[3] * z1 + (long double) c[4] * z1 * z1;
            h *= b / a;
        }
        if (order % 2 != 0)
            h *= ((long double) c[1] + (long double) c[2] * z1) / (1.0L + (long double) c[0] * z1);
        return h;
    }

    //==========================================================================
    // One interface over every form.

    enum class Family
    {
        immediate,
        crossfade,
        ramp,
        fifthOrder,
        timeVarying,
        pedal
    };

    struct Probe
    {
        virtual ~Probe() = default;
        virtual int order() const = 0;
        virtual void setSampleRate (float rate) = 0;
        virtual void reset() = 0;
        virtual void design (const double* den, const double* num) = 0;
        virtual void beginTransition() { }
        // What the owner does at the start of each block.
        virtual void blockStart() = 0;
        virtual double processMono (double x) = 0;
        virtual void processStereo (double& l, double& r) = 0;
        // Coefficients in use (the new filter's in a crossfade form).
        virtual const double* current() const = 0;
        virtual int transitionLength() const { return 0; }
        virtual int transitionCount() const { return 0; }
    };

    // What every probe does alike: it owns its form and passes the rate, the
    // reset and the design on to it.
    template <class Form>
    struct FormProbe : Probe
    {
        Form form;
        int order() const override { return Form::order; }
        void setSampleRate (float rate) override { form.setSampleRate (rate); }
        void reset() override { form.reset(); }
        void design (const double* den, const double* num) override { form.setCoefficients (den, num); }
    };

    // The forms that run doubles in place.
    template <class Form>
    struct InPlaceProbe : FormProbe<Form>
    {
        double processMono (double x) override
        {
            this->form.processMono (x);
            return x;
        }
        void processStereo (double& l, double& r) override { this->form.processStereo (l, r); }
    };

    // The forms whose coefficients glide from the ones in use, counting the glide.
    template <class Base>
    struct GlideCounted : Base
    {
        const double* current() const override { return this->form.getCurrentCoefficients(); }
        int transitionLength() const override { return this->form.getTransitionLength(); }
        int transitionCount() const override { return this->form.getTransitionCount(); }
    };

    template <class Form>
    struct SZProbe : InPlaceProbe<Form>
    {
        void beginTransition() override { this->form.beginTransition(); }
        void blockStart() override { this->form.beginBlock(); }
        const double* current() const override
        {
            if constexpr (std::is_same_v<Form, SZBaseImmediate<Form::order>>)
                return this->form.getCoefficients();
            else if constexpr (std::is_same_v<Form, SZBaseCrossfade<Form::order>>)
                return this->form.getNewCoefficients();
            else
                return this->form.getCurrentCoefficients();
        }
        int transitionLength() const override
        {
            if constexpr (std::is_same_v<Form, SZBaseImmediate<Form::order>>)
                return 0;
            else
                return this->form.getTransitionLength();
        }
        int transitionCount() const override
        {
            if constexpr (std::is_same_v<Form, SZBaseImmediate<Form::order>>)
                return 0;
            else
                return this->form.getTransitionCount();
        }
    };

    template <class Form>
    struct ModProbe : GlideCounted<InPlaceProbe<Form>>
    {
        void blockStart() override { this->form.startCoefficientRamp(); }
    };

    // The flushed forms with their owner's part: a flush at each block start
    // (the tests start blocks every 128 samples at most, as FlushClock does).
    template <class Form>
    struct FlushedProbe : InPlaceProbe<Form>
    {
        void blockStart() override
        {
            this->form.beginBlock();
            this->form.flushTiny();
        }
        const double* current() const override { return this->form.getCoefficients(); }
    };

    // Float blocks: the block starts inside each processing call.
    template <class Form>
    struct FxProbe : GlideCounted<FormProbe<Form>>
    {
        void blockStart() override { }
        double processMono (double x) override
        {
            float v = (float) x;
            this->form.processMono (&v, 1);
            return v;
        }
        void processStereo (double& l, double& r) override
        {
            float a = (float) l, b = (float) r;
            this->form.processStereo (&a, &b, 1);
            l = a;
            r = b;
        }
    };

    struct FormInfo
    {
        std::string name;
        Family family;
        std::function<std::unique_ptr<Probe>()> make;
        bool floatOutput; // output rounded to float
        bool guarded;     // the 1e-20 guard in the recursion, or the flush at block starts
    };

    template <class P>
    std::function<std::unique_ptr<Probe>()> maker()
    {
        return [] { return std::make_unique<P>(); };
    }

    inline std::vector<FormInfo> allForms()
    {
        return {
            { "SZBase1s", Family::immediate, maker<SZProbe<SZBase1s>>(), false, true },
            { "SZBase2s", Family::immediate, maker<SZProbe<SZBase2s>>(), false, true },
            { "SZBase3s", Family::immediate, maker<SZProbe<SZBase3s>>(), false, true },
            { "SZBase4s", Family::immediate, maker<SZProbe<SZBase4s>>(), false, true },
            { "SZBase5s", Family::immediate, maker<SZProbe<SZBase5s>>(), false, true },
            { "SZBaseFlushed1", Family::immediate, maker<FlushedProbe<SZBaseFlushed1>>(), false, true },
            { "SZBaseFlushed2", Family::immediate, maker<FlushedProbe<SZBaseFlushed2>>(), false, true },
            { "SZBaseFlushed3", Family::immediate, maker<FlushedProbe<SZBaseFlushed3>>(), false, true },
            { "SZBaseFlushed4", Family::immediate, maker<FlushedProbe<SZBaseFlushed<4>>>(), false, true },
            { "SZBaseFlushed5", Family::immediate, maker<FlushedProbe<SZBaseFlushed5>>(), false, true },
            { "SZBase1", Family::crossfade, maker<SZProbe<SZBase1>>(), false, true },
            { "SZBase2", Family::crossfade, maker<SZProbe<SZBase2>>(), false, true },
            { "SZBase3", Family::crossfade, maker<SZProbe<SZBase3>>(), false, true },
            { "SZBase4", Family::crossfade, maker<SZProbe<SZBase4>>(), false, true },
            { "SZBase5", Family::crossfade, maker<SZProbe<SZBase5>>(), false, true },
            { "SZBase1x", Family::ramp, maker<SZProbe<SZBase1x>>(), false, true },
            { "SZBase2x", Family::ramp, maker<SZProbe<SZBase2x>>(), false, true },
            { "SZBase3x", Family::ramp, maker<SZProbe<SZBase3x>>(), false, true },
            { "SZBase4x", Family::ramp, maker<SZProbe<SZBase4x>>(), false, true },
            { "SZBase5x", Family::ramp, maker<SZProbe<SZBase5x>>(), false, true },
            { "SZBase5xII", Family::fifthOrder, maker<SZProbe<SZBase5xII>>(), false, false },
            { "SZBase5xTII", Family::fifthOrder, maker<SZProbe<SZBase5xTII>>(), false, false },
            { "SZBase5y", Family::fifthOrder, maker<SZProbe<SZBase5y>>(), false, false },
            { "SZBase5yTII", Family::fifthOrder, maker<SZProbe<SZBase5yTII>>(), false, false },
            { "ModSZBase1y", Family::timeVarying, maker<ModProbe<ModSZBase1y>>(), true, true },
            { "ModSZBase2y", Family::timeVarying, maker<ModProbe<ModSZBase2y>>(), true, true },
            { "ModSZBase3y", Family::timeVarying, maker<ModProbe<ModSZBase3y>>(), true, true },
            { "ModSZBase4y", Family::timeVarying, maker<ModProbe<ModSZBase4y>>(), true, true },
            { "ModSZBase5y", Family::timeVarying, maker<ModProbe<ModSZBase5y>>(), true, true },
            { "ModSZBase6y", Family::timeVarying, maker<ModProbe<ModSZBase6y>>(), true, true },
            { "ModSZBase1yTII", Family::timeVarying, maker<ModProbe<ModSZBase1yTII>>(), false, false },
            { "ModSZBase2yTII", Family::timeVarying, maker<ModProbe<ModSZBase2yTII>>(), false, false },
            { "ModSZBase3yTII", Family::timeVarying, maker<ModProbe<ModSZBase3yTII>>(), false, false },
            { "ModSZBase4yTII", Family::timeVarying, maker<ModProbe<ModSZBase4yTII>>(), false, false },
            { "ModSZBase5yTII", Family::timeVarying, maker<ModProbe<ModSZBase5yTII>>(), false, false },
            { "ModSZBase6yTII", Family::timeVarying, maker<ModProbe<ModSZBase6yTII>>(), false, false },
            { "ModSZBase3x", Family::timeVarying, maker<ModProbe<ModSZBase3x>>(), true, true },
            { "ModSZBase4x", Family::timeVarying, maker<ModProbe<ModSZBase4x>>(), true, true },
            { "ModSZBase5x", Family::timeVarying, maker<ModProbe<ModSZBase5x>>(), true, true },
            { "FxSZBase1", Family::pedal, maker<FxProbe<FxSZBase1>>(), true, true },
            { "FxSZBase2", Family::pedal, maker<FxProbe<FxSZBase2>>(), true, true },
            { "FxSZBase3", Family::pedal, maker<FxProbe<FxSZBase3>>(), true, true },
            { "FxSZBase4", Family::pedal, maker<FxProbe<FxSZBase4>>(), true, true },
        };
    }

    // Deterministic noise in [-1, 1).
    struct Noise
    {
        uint32_t state = 12345u;
        double next()
        {
            state = state * 1664525u + 1013904223u;
            return (double) (state >> 8) / 8388608.0 - 1.0;
        }
    };
}
