/*
 * Measures filters from the outside and compares them with closed-form answers. A block is set up
 * through its setters, designed by update, then driven with an impulse or a tone, and the result
 * is held against the analog prototype taken at the warped frequency. The later tests follow the
 * coefficients in use towards the designed target, sample by sample. Order matters throughout:
 * settings come first, then update, then for BiquadFilterRT a startCoefficientRamp, while the EQ
 * classes glide from update itself.
 */
#include "Dsp/Blocks/Biquad.h"
#include "Dsp/Blocks/SignalMeasure.h"
#include "support/FileNamespace.h"
#include "support/ImpulseResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using namespace SignalMeasure;
    using cplx = std::complex<double>;

    // The cookbook's analog prototypes (normalised to a centre of 1 rad/s).
    // Their bilinear transform, pre-warped at w0, maps digital frequency w to
    // s = j tan(w/2) / tan(w0/2); the digital filter must match them there.
    cplx prototype (int type, cplx s, double Q, double gainDb)
    {
        // A is the square root of the linear gain, because peaking and shelves apply it twice. At
        // +12 dB A is about 1.995; at s = j the peaking form reduces to (A / Q) / (1 / (A Q)) = A
        // * A, about 3.98, which is 12 dB again.
        const double A = std::pow (10.0, gainDb / 40.0), rA = std::sqrt (A);
        switch (type)
        {
            // At s = j the terms s * s + 1 cancel, so low-pass and high-pass have magnitude Q at
            // the centre: 0.7071 gives -3.01 dB.
            case 0: return 1.0 / (s * s + s / Q + 1.0);
            case 1: return s * s / (s * s + s / Q + 1.0);
            case 2: return (s / Q) / (s * s + s / Q + 1.0);
            case 3: return (s * s + 1.0) / (s * s + s / Q + 1.0);
            case 4: return (s * s + s * (A / Q) + 1.0) / (s * s + s / (A * Q) + 1.0);
            // At s = 0 this shelf gives A * A and far above the centre 1; the next case is its
            // mirror image. At s = j both have magnitude A, half the gain in dB.
            case 5: return A * (s * s + (rA / Q) * s + A) / (A * s * s + (rA / Q) * s + 1.0);
            case 6: return A * (A * s * s + (rA / Q) * s + 1.0) / (s * s + (rA / Q) * s + A);
            default: return 1.0;
        }
    }

    cplx prototypeAt (int type, double freq, double centre, double rate, double Q, double gainDb)
    {
        // At the centre the two tangents cancel and s is exactly j. With rate 48000 and centre
        // 12000, a probe at 6000 gives s = 0.414j, not 0.5j: that is the bilinear warping. The
        // frequency must stay below half the rate, where the tangent changes sign.
        const cplx s (0.0, std::tan (pi * freq / rate) / std::tan (pi * centre / rate));
        return prototype (type, s, Q, gainDb);
    }

    // Frequency response of a block measured from its impulse response.
    template <typename Block>
    cplx measured (Block& block, const std::vector<double>& probeFreqs, size_t probe, double rate,
                   std::vector<double>& impulse)
    {
        // The block is run once, on the first probe, and the caller's vector keeps the response
        // for the later ones. Running it again would start from the histories left behind, so each
        // newly configured block needs an empty vector.
        if (impulse.empty())
            impulse = ImpulseResponse::of (1 << 16, [&] (double& x) { block.processMono (x); });
        // One term of a Fourier transform, summed directly so that the probe need not fall on a
        // bin. It is accurate only if the response has died away within the 65536 samples taken.
        cplx sum = 0.0;
        const double w = 2.0 * pi * probeFreqs[probe] / rate;
        for (size_t i = 0; i < impulse.size(); ++i)
            sum += impulse[i] * std::polar (1.0, -w * (double) i);
        return sum;
    }

    // The complex responses are compared, so a phase error fails as well as a level error.
    TEST (BiquadFilter, AllSevenTypesMatchTheirAnalogPrototypes)
    {
        struct Case
        {
            int type;
            float rate, freq, q, gainDb;
        };
        // Each type from 0 to 6 occurs at least once, with corners both low and close to half the
        // rate, where the warping is strongest. Gain matters only to types 4, 5 and 6.
        const Case cases[] = {
            { 0, 48000.0f, 1000.0f, 0.7071068f, 0.0f },
            { 0, 44100.0f, 15000.0f, 3.0f, 0.0f },
            { 1, 48000.0f, 80.0f, 0.7071068f, 0.0f },
            { 1, 96000.0f, 5000.0f, 0.5f, 0.0f },
            { 2, 44100.0f, 700.0f, 2.0f, 0.0f },
            { 3, 48000.0f, 2500.0f, 4.0f, 0.0f },
            { 4, 48000.0f, 3000.0f, 1.4f, 12.0f },
            { 4, 22050.0f, 9000.0f, 0.8f, -20.0f },
            { 5, 44100.0f, 200.0f, 0.7071068f, 9.0f },
            { 5, 192000.0f, 400.0f, 1.0f, -6.0f },
            { 6, 48000.0f, 6000.0f, 0.7071068f, -8.0f },
            { 6, 384000.0f, 10000.0f, 0.9f, 15.0f },
        };
        for (const auto& c : cases)
        {
            BiquadFilter f;
            f.setSampleRate (c.rate);
            f.configure (c.type, c.freq, c.q, c.gainDb);
            f.update();
            // A probe near 0 Hz, one on either side of the centre, the centre itself and one close
            // to half the rate.
            const std::vector<double> probes { 20.0, 0.3 * c.freq, (double) c.freq, 2.0 * c.freq, 0.45 * c.rate };
            std::vector<double> impulse;
            for (size_t p = 0; p < probes.size(); ++p)
            {
                // Twice the centre can pass half the rate: 15000 Hz at 44100 gives 30000, above
                // 22050, where the prototype mapping no longer applies.
                if (probes[p] >= 0.5 * c.rate)
                    continue;
                const cplx got = measured (f, probes, p, c.rate, impulse);
                const cplx want = prototypeAt (c.type, probes[p], c.freq, c.rate, c.q, c.gainDb);
                // Decibels are meaningless near a zero. The notch at its own centre has a wanted
                // value of exactly 0, so below 1e-3 only a small absolute level is asked for.
                if (std::abs (want) > 1e-3)
                {
                    EXPECT_NEAR (toDb (std::abs (got)), toDb (std::abs (want)), 0.001)
                        << "type " << c.type << " fs " << c.rate << " probe " << probes[p];
                }
                else
                {
                    EXPECT_LT (std::abs (got), 2e-3);
                }
                // The fixed part of the tolerance carries the comparison where the wanted value is
                // close to 0, the relative part where it is large.
                EXPECT_LT (std::abs (got - want), 1e-6 + 1e-6 * std::abs (want));
            }
        }
    }

    TEST (BiquadFilter, CutoffAndCentreLevels)
    {
        struct Case
        {
            int type;
            float q, gainDb;
            double expectDb;
        };
        // Butterworth low-pass/high-pass -3.01 dB at fc; band-pass 0 dB at its centre;
        // peaking reaches its gain; the shelves are at half their gain at fc.
        for (auto c : { Case { 0, 0.70710678f, 0.0f, -3.0103 }, Case { 1, 0.70710678f, 0.0f, -3.0103 },
                        Case { 2, 5.0f, 0.0f, 0.0 }, Case { 4, 2.0f, -9.0f, -9.0 },
                        Case { 5, 0.70710678f, 10.0f, 5.0 }, Case { 6, 0.70710678f, -14.0f, -7.0 } })
        {
            BiquadFilter f;
            f.setSampleRate (48000.0f);
            f.configure (c.type, 2000.0f, c.q, c.gainDb);
            f.update();
            // The lambda returns the processed copy of its argument; 2000 Hz is the configured
            // frequency, so each level is read exactly at the corner or centre.
            const double db = gainDb ([&] (double x) { f.processMono (x); return x; }, 2000.0, 48000.0);
            EXPECT_NEAR (db, c.expectDb, 0.002) << "type " << c.type;
        }
    }

    TEST (BiquadFilter, NeutralSettingsPassTheSignal)
    {
        BiquadFilter peak;
        peak.configure (BiquadFilter::peaking, 1234.0f, 1.3f, 0.0f);
        peak.update();
        // At 0 dB A is 1 and the peaking numerator equals its denominator, so after normalisation
        // b0 is 1 and the b and a coefficients agree in pairs.
        const auto& c = peak.getCoefficients();
        EXPECT_NEAR (c.b0, 1.0, 1e-15);
        EXPECT_NEAR (c.b1, c.a1, 1e-15);
        EXPECT_NEAR (c.b2, c.a2, 1e-15);

        // Numbers outside 0 to 6 select no filter. The 6 dB set below must then have no effect,
        // and the comparison is exact because the samples must come through without any rounding.
        for (int type : { 7, -1, 100 })
        {
            BiquadFilter f;
            f.configure (type, 500.0f, 1.0f, 6.0f);
            f.update();
            for (double x : { 0.3, -0.7, 0.25 })
            {
                double l = x, r = -x;
                f.processStereo (l, r);
                EXPECT_EQ (l, x);
                EXPECT_EQ (r, -x);
            }
        }
    }

    // The limit holds on both ways in, setGainDb and configure, and shows in the getter without an
    // update. The other settings read back as given.
    TEST (BiquadFilter, GainIsLimitedToTwentyDb)
    {
        BiquadFilter f;
        f.setGainDb (30.0f);
        EXPECT_EQ (f.getGainDb(), 20.0f);
        f.configure (4, 100.0f, 1.0f, -25.0f);
        EXPECT_EQ (f.getGainDb(), -20.0f);
        EXPECT_EQ (f.getType(), 4);
        EXPECT_EQ (f.getFrequency(), 100.0f);
        EXPECT_EQ (f.getQ(), 1.0f);
    }

    TEST (BiquadFilter, ChannelsKeepSeparateHistories)
    {
        BiquadFilter stereo, mono;
        for (auto* f : { &stereo, &mono })
        {
            f->configure (0, 3000.0f, 2.0f, 0.0f);
            f->update();
        }
        // The right input is silent, so any leak from the left history would make r differ from 0.
        // The left output must equal the mono filter's bit for bit.
        for (int i = 0; i < 200; ++i)
        {
            double l = std::sin (0.1 * i), r = 0.0, m = l;
            stereo.processStereo (l, r);
            mono.processMono (m);
            EXPECT_EQ (l, m);
            EXPECT_EQ (r, 0.0);
        }
    }

    // Settings that the cookbook formulas would turn unstable (above half the
    // rate, a negative or zero Q) are held inside the usable range.
    TEST (BiquadFilter, OutOfRangeSettingsStayStable)
    {
        struct Case
        {
            int type;
            float freq, q;
        };
        // At 22050 Hz half the rate is 11025, so the list covers frequencies above it, exactly on
        // it and below zero, as well as a zero and a negative Q.
        for (auto c : { Case { 0, 15000.0f, 0.7f }, Case { 4, 20000.0f, 2.0f }, Case { 1, -50.0f, 1.0f },
                        Case { 2, 1000.0f, 0.0f }, Case { 6, 8000.0f, -3.0f }, Case { 0, 11025.0f, 1.0f } })
        {
            BiquadFilter f;
            f.setSampleRate (22050.0f);
            f.configure (c.type, c.freq, c.q, 12.0f);
            f.update();
            double peak = 0.0;
            for (int i = 0; i < 100000; ++i)
            {
                // The pattern is two samples up and three down, with mean -0.2, so it excites 0 Hz
                // as well as higher frequencies; the long run gives slow growth time to show.
                double x = (i % 5) < 2 ? 1.0 : -1.0;
                f.processMono (x);
                peak = std::max (peak, std::abs (x));
            }
            EXPECT_TRUE (std::isfinite (peak)) << c.type << " " << c.freq << " " << c.q;
            EXPECT_LT (peak, 100.0) << c.type << " " << c.freq << " " << c.q;
        }
    }

    // A glide filter at `rate` with a 10 ms glide and its first design.
    void designWithTenMsGlide (BiquadFilterRT& f, float rate, int type, float freq)
    {
        // No ramp start is needed here, since the first design goes straight into use.
        f.setSampleRate (rate, 10.0f);
        f.configure (type, freq, 0.7f, 0.0f);
        f.update();
    }

    // A new frequency designed and glided to from the filter in use.
    void glideTo (BiquadFilterRT& f, float freq)
    {
        // update only computes the target; the filter in use moves after startCoefficientRamp.
        f.setFrequency (freq);
        f.update();
        f.startCoefficientRamp();
    }

    TEST (BiquadFilterRT, FirstUpdateAppliesAtOnce)
    {
        BiquadFilterRT f;
        designWithTenMsGlide (f, 48000.0f, 0, 500.0f);
        const auto& cur = f.getCurrentCoefficients();
        const auto& tgt = f.getCoefficients();
        EXPECT_EQ (cur.b0, tgt.b0);
        EXPECT_EQ (cur.a2, tgt.a2);
    }

    TEST (BiquadFilterRT, RampReachesTheTargetInExactlyItsLength)
    {
        BiquadFilterRT f;
        designWithTenMsGlide (f, 48000.0f, 0, 500.0f);
        EXPECT_EQ (f.getRampLength(), 480);
        // Taken by value, because the set in use changes during the glide and the line below is
        // measured from its start.
        const BiquadCoefficients from = f.getCurrentCoefficients();

        f.setFrequency (4000.0f);
        f.update();
        // update alone designs but does not glide.
        double x = 0.1;
        f.processMono (x);
        EXPECT_EQ (f.getCurrentCoefficients().b0, from.b0);

        f.startCoefficientRamp();
        const BiquadCoefficients to = f.getCoefficients();
        // After call i the value must lie i / 480 of the way, so call 240 is halfway. It may not
        // equal the target before call 480, and then all five coefficients must match it exactly.
        for (int i = 1; i <= 480; ++i)
        {
            double l = 0.0, r = 0.0;
            f.processStereo (l, r); // one ramp step per stereo call
            const double b0 = f.getCurrentCoefficients().b0;
            if (i < 480)
            {
                EXPECT_NEAR (b0, from.b0 + (to.b0 - from.b0) * i / 480.0, 1e-14);
                EXPECT_NE (b0, to.b0);
            }
        }
        const auto& cur = f.getCurrentCoefficients();
        EXPECT_EQ (cur.b0, to.b0);
        EXPECT_EQ (cur.b1, to.b1);
        EXPECT_EQ (cur.b2, to.b2);
        EXPECT_EQ (cur.a1, to.a1);
        EXPECT_EQ (cur.a2, to.a2);
        for (int i = 0; i < 100; ++i)
            f.processMono (x);
        EXPECT_EQ (f.getCurrentCoefficients().b0, to.b0);
    }

    TEST (BiquadFilterRT, UpdateDuringAGlideHoldsTheIntermediateFilter)
    {
        BiquadFilterRT f;
        designWithTenMsGlide (f, 44100.0f, 1, 100.0f);
        EXPECT_EQ (f.getRampLength(), 441);
        glideTo (f, 2000.0f);
        double x = 0.0;
        for (int i = 0; i < 100; ++i)
            f.processMono (x);
        // 100 of 441 steps are done, so this is a value between the two designs.
        const double midway = f.getCurrentCoefficients().b0;
        f.setFrequency (50.0f);
        f.update();
        // Longer than the 441 steps of a whole glide, so one still running would have shown. The
        // new start then takes a full 441 steps from the held value.
        for (int i = 0; i < 1000; ++i)
            f.processMono (x);
        EXPECT_EQ (f.getCurrentCoefficients().b0, midway);
        f.startCoefficientRamp();
        for (int i = 0; i < 441; ++i)
            f.processMono (x);
        EXPECT_EQ (f.getCurrentCoefficients().b0, f.getCoefficients().b0);
    }

    TEST (BiquadFilterRT, DefaultAndDegenerateRampLengths)
    {
        BiquadFilterRT f;
        EXPECT_EQ (f.getRampLength(), 2205);
        // A length of 1 means that the first processed sample already uses the target, and its
        // output must be finite.
        f.setSampleRate (48000.0f, 0.0f); // no glide: at least one sample
        EXPECT_EQ (f.getRampLength(), 1);
        f.configure (0, 1000.0f, 0.7f, 0.0f);
        f.update();
        glideTo (f, 3000.0f);
        double x = 0.5;
        f.processMono (x);
        EXPECT_TRUE (std::isfinite (x));
        EXPECT_EQ (f.getCurrentCoefficients().b0, f.getCoefficients().b0);
    }

    TEST (BiquadEQ, RampLengthFollowsTheRateBand)
    {
        struct Case
        {
            float rate;
            int length;
        };
        // The length doubles with the band, so 22050, 44100, 88200 and 176400 Hz all give about 46
        // ms. There is no further doubling above the last band.
        for (auto c : { Case { 22050.0f, 1024 }, Case { 32000.0f, 1024 }, Case { 44100.0f, 2048 },
                        Case { 48000.0f, 2048 }, Case { 88200.0f, 4096 }, Case { 96000.0f, 4096 },
                        Case { 176400.0f, 8192 }, Case { 384000.0f, 8192 } })
        {
            BiquadHighShelfEQ eq;
            eq.setSampleRate (c.rate);
            EXPECT_EQ (eq.getRampLength(), c.length) << c.rate;
        }
    }

    TEST (BiquadEQ, KnobMapsToPlusMinusFifteenDb)
    {
        struct Case
        {
            float knob;
            double expectDb;
        };
        // The mapping is linear, (knob - 0.5) * 30 dB: 0.75 gives 7.5.
        for (auto c : { Case { 0.0f, -15.0 }, Case { 0.5f, 0.0 }, Case { 1.0f, 15.0 }, Case { 0.75f, 7.5 } })
        {
            BiquadPeakEQ peak;
            BiquadHighShelfEQ shelf;
            // The shelf is set and updated through a pointer to its base class, so the reading at
            // 23000 Hz also shows that update reaches the shelf's own design: a peak at 2000 Hz
            // would have almost no gain up there.
            for (BiquadPeakEQ* eq : { &peak, static_cast<BiquadPeakEQ*> (&shelf) })
            {
                eq->setSampleRate (48000.0f);
                eq->setGain (c.knob);
                eq->setQ (1.0f);
                eq->setFrequency (2000.0f);
                eq->update();
            }
            // Peak at its centre; the shelf well above its corner.
            EXPECT_NEAR (gainDb ([&] (double x) { peak.processMono (x); return x; }, 2000.0, 48000.0), c.expectDb, 0.001);
            // A shelf only approaches its full gain, hence the wider tolerance than at the peak's
            // centre.
            EXPECT_NEAR (gainDb ([&] (double x) { shelf.processMono (x); return x; }, 23000.0, 48000.0), c.expectDb, 0.05);
            if (c.knob == 0.5f)
            {
                const auto& t = peak.getTargetCoefficients();
                EXPECT_NEAR (t.b0, 1.0, 1e-7);
                EXPECT_EQ (t.b2, t.a2);
            }
        }
    }

    TEST (BiquadEQ, HighShelfMatchesItsAnalogPrototype)
    {
        BiquadHighShelfEQ shelf;
        shelf.setSampleRate (44100.0f);
        shelf.setGain (0.1f); // -12 dB
        shelf.setQ (0.7071f);
        shelf.setFrequency (3000.0f);
        shelf.update();
        const std::vector<double> probes { 100.0, 1500.0, 3000.0, 6000.0, 15000.0 };
        std::vector<double> impulse;
        for (size_t p = 0; p < probes.size(); ++p)
        {
            // The first update applies at once, so the impulse meets a filter that is already at
            // rest on its design.
            const cplx got = measured (shelf, probes, p, 44100.0, impulse);
            const cplx want = prototypeAt (6, probes[p], 3000.0, 44100.0, 0.7071, -12.0);
            EXPECT_NEAR (toDb (std::abs (got)), toDb (std::abs (want)), 0.002) << probes[p];
        }
    }

    TEST (BiquadEQ, EveryUpdateGlidesFromTheCurrentFilter)
    {
        BiquadPeakEQ eq;
        eq.setSampleRate (44100.0f);
        eq.setFrequency (1000.0f);
        eq.setQ (2.0f);
        eq.setGain (1.0f);
        eq.update(); // first: immediate
        EXPECT_EQ (eq.getCurrentCoefficients().b0, eq.getTargetCoefficients().b0);
        const double loud = eq.getCurrentCoefficients().b0;

        eq.setGain (0.0f);
        eq.update();
        double x = 0.0;
        // Half of the 2048 steps at 44100 Hz, so b0 must be the mean of the old and new values.
        for (int i = 0; i < 1024; ++i)
            eq.processMono (x);
        const double half = eq.getCurrentCoefficients().b0;
        EXPECT_NEAR (half, 0.5 * (loud + eq.getTargetCoefficients().b0), 1e-12);

        eq.setGain (0.5f);
        eq.update(); // glide on from the intermediate filter
        // update sets a new course but does not move the coefficients; the first step comes with
        // the next sample.
        EXPECT_EQ (eq.getCurrentCoefficients().b0, half);
        for (int i = 0; i < 2048; ++i)
        {
            double l = 0.0, r = 0.0;
            eq.processStereo (l, r);
        }
        // Close to the target rather than equal to it, unlike BiquadFilterRT, so the resting value
        // is recorded and compared with itself afterwards.
        EXPECT_NEAR (eq.getCurrentCoefficients().b0, eq.getTargetCoefficients().b0, 1e-12);
        const double settled = eq.getCurrentCoefficients().b0;
        for (int i = 0; i < 100; ++i)
            eq.processMono (x);
        EXPECT_EQ (eq.getCurrentCoefficients().b0, settled); // the glide stops after its length
    }
}
