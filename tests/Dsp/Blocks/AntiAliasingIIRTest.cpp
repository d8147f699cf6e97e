/*
 * Checks a sixth-order Butterworth low-pass whose design is picked from a table by sample rate and
 * mode. The tests compare its coefficients with a quoted set, its measured gain with the
 * closed-form law, and the chosen design on both sides of the rate bounds. Rate and mode are only
 * stored when set; update() turns them into coefficients, so a filter has to be updated before it
 * is measured. The rest covers equal designs, gain at DC and the separation of the two channels.
 */
#include "Dsp/Blocks/AntiAliasingIIR.h"
#include "Dsp/Blocks/SignalMeasure.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace FDEK_FILE_NAMESPACE
{
    using namespace SignalMeasure;

    AntiAliasingIIR make (float rate, float modeValue)
    {
        AntiAliasingIIR f;
        f.setSampleRate (rate);
        f.setMode (modeValue);
        f.update();
        return f;
    }

    // Gives a mode value that setMode turns back into this mode: 0 for mode 1, 0.5 for mode 2 and
    // 1 for mode 3.
    float modeValueFor (int mode) { return mode == 1 ? 0.0f : mode == 2 ? 0.5f
                                                                        : 1.0f; }

    // The one set quoted with the design: 44.1 kHz, 20 kHz cutoff.
    TEST (AntiAliasingIIR, DesignFormulaReproducesTheQuotedSet)
    {
        const auto f = make (44100.0f, 1.0f);
        const auto& c = f.getCoefficients();
        const double b[4] = { 0.567334434144287, 3.40400660486572, 8.5100165121643, 11.3466886828857 };
        const double fb[6] = { -4.87227599010569, -9.97981273425932, -10.9880532424332,
                               -6.85320462001487, -2.29418883822245, -0.321868360198817 };
        // Four values describe the whole numerator, as it is a multiple of (1 + z)^6 and so
        // symmetric: the others are 6, 15 and 20 times b[0].
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (c.b[i], b[i], 1e-13 * std::abs (b[i])) << "b" << i;
        // The feedback terms start at c[1]. Their signs are those of terms added to the output:
        // the full numerator sums to 64 * b[0] = 36.309, the same as 1 minus the sum of these six,
        // which gives a gain of 1 at DC.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (c.c[i + 1], fb[i], 1e-13 * std::abs (fb[i])) << "c" << i + 1;
    }

    // Every row and mode: 3.01 dB down at its actual cutoff fc fs / fd, and the
    // Butterworth law |H|^2 = 1 / (1 + (tan(pi f / fs) / tan(pi fc / fd))^12)
    // elsewhere, measured at the row's own design rate and at its lowest rate.
    TEST (AntiAliasingIIR, EveryRowCutsWhereItsDesignSays)
    {
        struct Row
        {
            float rate;
            double designRate;
            bool modeIgnored;
        };
        const Row rows[] = { { 22050.0f, 44100.0, true }, { 32000.0f, 48000.0, true }, { 44100.0f, 44100.0, false }, { 48000.0f, 48000.0, false }, { 88200.0f, 88200.0, false }, { 96000.0f, 96000.0, false }, { 176400.0f, 176400.0, false }, { 192000.0f, 192000.0, false }, { 384000.0f, 384000.0, false }, { 352800.0f, 384000.0, false }, { 23025.0f, 48000.0, true }, { 34050.0f, 44100.0, false }, { 46000.0f, 48000.0, false }, { 68000.0f, 88200.0, false }, { 92000.0f, 96000.0, false }, { 136000.0f, 176400.0, false }, { 184200.0f, 192000.0, false }, { 272400.0f, 384000.0, false } };
        for (const auto& row : rows)
            for (int mode = 1; mode <= 3; ++mode)
            {
                // Modes 1, 2 and 3 cut at 10, 15 and 20 kHz; rows that ignore the mode stay at 20
                // kHz.
                const double designCutoff = row.modeIgnored ? 20000.0 : mode * 5000.0 + 5000.0;
                // A design run at another rate keeps its coefficients, so its cutoff moves with
                // the rate: 20 kHz designed at 48 kHz lands at 13.33 kHz when run at 32 kHz.
                const double cutoff = designCutoff * row.rate / row.designRate;
                auto f = make (row.rate, modeValueFor (mode));
                // The filter is captured by reference, so its state carries over from one call to
                // the next.
                auto run = [&] (double x) {
                    f.processMono (x);
                    return x;
                };
                EXPECT_NEAR (gainDb (run, cutoff, row.rate), -3.0103, 0.002) << row.rate << " mode " << mode;
                // The cutoff warped by the bilinear transform. A probe at the cutoff gives t = 1
                // below, hence 10 log10 (1/2) = -3.0103 dB.
                const double K = std::tan (pi * designCutoff / row.designRate);
                for (double ratio : { 0.3, 0.8, 1.2 })
                {
                    const double probe = cutoff * ratio;
                    // The tangent grows without bound towards half the rate, so probes there are
                    // left out: at 44.1 kHz in mode 3, 1.2 * 20 kHz = 24 kHz is above the limit of
                    // 21.6 kHz.
                    if (probe >= 0.49 * row.rate)
                        continue;
                    // Clears what the previous tone left in the filter, so that its tail does not
                    // add to this measurement.
                    f.clearState();
                    const double t = std::tan (pi * probe / row.rate) / K;
                    const double expected = -10.0 * std::log10 (1.0 + std::pow (t, 12.0));
                    EXPECT_NEAR (gainDb (run, probe, row.rate), expected, 0.002) << row.rate << " mode " << mode << " at " << probe;
                }
            }
    }

    TEST (AntiAliasingIIR, RowBoundariesAndModes)
    {
        struct Case
        {
            float rate;
            int mode;
            double designRate, cutoff;
        };
        // Pairs sit on both sides of a bound, which belongs to the row above it. At 34049 Hz mode
        // 2 still gives 20 kHz, as the mode is ignored there; at 34050 Hz it gives 15 kHz. Rates
        // beyond the table keep the last row, and mode 7 designs like mode 3.
        for (auto c : { Case { 23024.0f, 1, 44100.0, 20000.0 }, Case { 23025.0f, 1, 48000.0, 20000.0 },
                        Case { 34049.0f, 2, 48000.0, 20000.0 }, Case { 34050.0f, 2, 44100.0, 15000.0 },
                        Case { 45999.0f, 1, 44100.0, 10000.0 }, Case { 46000.0f, 1, 48000.0, 10000.0 },
                        Case { 68000.0f, 3, 88200.0, 20000.0 }, Case { 92000.0f, 3, 96000.0, 20000.0 },
                        Case { 136000.0f, 2, 176400.0, 15000.0 }, Case { 184200.0f, 2, 192000.0, 15000.0 },
                        Case { 272399.0f, 3, 192000.0, 20000.0 }, Case { 272400.0f, 3, 384000.0, 20000.0 },
                        Case { 768000.0f, 1, 384000.0, 10000.0 }, Case { 48000.0f, 7, 48000.0, 20000.0 } })
        {
            const auto d = AntiAliasingIIR::designFor (c.rate, c.mode);
            EXPECT_EQ (d.designRate, c.designRate) << c.rate;
            EXPECT_EQ (d.cutoff, c.cutoff) << c.rate;
        }

        AntiAliasingIIR f;
        struct Mode
        {
            float value;
            int mode;
        };
        // Both 0.25 and 0.5 select mode 2, and a value just above 0.5 already selects mode 3.
        for (auto m : { Mode { 0.0f, 1 }, Mode { 0.25f, 2 }, Mode { 0.5f, 2 }, Mode { 0.51f, 3 }, Mode { 1.0f, 3 } })
        {
            f.setMode (m.value);
            EXPECT_EQ (f.getMode(), m.mode) << m.value;
        }
    }

    // Designs with the same cutoff-to-design-rate ratio are one polynomial.
    TEST (AntiAliasingIIR, SharedDesignsAreIdentical)
    {
        const auto a = make (88200.0f, 1.0f).getCoefficients(); // 20 kHz at 88.2 kHz
        const auto b = make (44100.0f, 0.0f).getCoefficients(); // 10 kHz at 44.1 kHz
        const auto c = make (22050.0f, 0.0f).getCoefficients(); // 20 kHz at 44.1 kHz, whatever the mode
        const auto d = make (44100.0f, 1.0f).getCoefficients();
        // Compared exactly, not within a tolerance: 20 / 88.2 and 10 / 44.1 are the same ratio and
        // must give the same bits.
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (a.b[i], b.b[i]);
            EXPECT_EQ (c.b[i], d.b[i]);
        }
        for (int i = 1; i <= 6; ++i)
        {
            EXPECT_EQ (a.c[i], b.c[i]);
            EXPECT_EQ (c.c[i], d.c[i]);
        }
    }

    TEST (AntiAliasingIIR, ConstantPassesAndRateWaitsForUpdate)
    {
        auto f = make (48000.0f, 1.0f);
        double l = 0.0, r = 0.0;
        for (int i = 0; i < 2000; ++i)
        {
            // Both inputs are set again in each pass because processStereo overwrites them with
            // its output; 2000 samples let the start-up transient die away.
            l = 0.75;
            r = -0.3;
            f.processStereo (l, r);
        }
        EXPECT_NEAR (l, 0.75, 1e-12);
        EXPECT_NEAR (r, -0.3, 1e-12);

        // A copy, so that it still holds the old design after update() replaces the filter's own.
        const auto before = f.getCoefficients();
        f.setSampleRate (96000.0f);
        f.setMode (0.0f);
        EXPECT_EQ (f.getCoefficients().b[0], before.b[0]);
        EXPECT_EQ (f.getCoefficients().c[1], before.c[1]);
        f.update();
        EXPECT_NE (f.getCoefficients().b[0], before.b[0]);
    }

    TEST (AntiAliasingIIR, StereoChannelsAreIndependent)
    {
        auto stereo = make (44100.0f, 1.0f), mono = make (44100.0f, 1.0f);
        for (int i = 0; i < 300; ++i)
        {
            // The right channel gets a single impulse while the left gets the same sine as the
            // mono filter. The exact match of left and mono shows that nothing leaks across.
            double l = std::sin (0.3 * i), r = i == 0 ? 1.0 : 0.0, m = l;
            stereo.processStereo (l, r);
            mono.processMono (m);
            EXPECT_EQ (l, m);
        }
    }
}
