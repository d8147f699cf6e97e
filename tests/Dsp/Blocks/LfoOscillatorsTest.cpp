// The LFO oscillators: table shapes against their formulas (in double
// precision here), frequency by counted crossings, glide lengths by rate
// band, interpolation across the table's end, tremolo shapes, and reads that
// stay inside the tables whatever the rate.

#include "Dsp/Blocks/LfoOscillators.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace FDEK_FILE_NAMESPACE
{
    // Drives the oscillators through their own calls and compares them with values worked out
    // here. triangle gives the ramp that charge and logCurve bend into the expected table entries,
    // and a few fixed numbers then check those formulas as well. The tests over time mostly use
    // start to bring an oscillator to a settled step, then read it value by value and count
    // crossings or follow the step. A rate given to setRate is looked at only after update, an
    // order the tests keep throughout.
    constexpr double pi = 3.14159265358979323846;

    // One period over 1024 entries, from the bottom: 0 at i = 0, 0.5 at 256, the top 1 at 512, 0.5
    // again at 768. Entry 1023 is 1/512 and not 0, since the period closes on entry 0 of the next
    // round.
    double triangle (int i)
    {
        const double u = i / 1024.0;
        return u < 0.5 ? 2.0 * u : 1.0 - 2.0 * (u - 0.5);
    }

    // Keeps the ends of a ramp from 0 to 1 and lowers what lies between: v = 0 gives log (1) = 0,
    // v = 1 gives log (k) / log (k) = 1, and v = 0.5 gives log (1.38106) / log (2.23134) =
    // 0.40226. For v within 0..1 the divisor stays at 1 or more, so the logarithm is defined.
    double charge (double v)
    {
        const double k = 2.2313356;
        return std::log (k / (k - (k - 1.0) * v)) / std::log (k);
    }

    // Maps 0..1 onto -1..1 and lifts the middle, more so for a larger a: v = 0.5 gives 0.38096
    // with a = 4.445 and 0.19549 with a = 1.2313356, where a straight line would give 0.
    double logCurve (double v, double a) { return 2.0 * std::log (1.0 + a * v) / std::log (1.0 + a) - 1.0; }

    // The snap comes last because it needs the target step that update has worked out from the
    // rate. Without it the first reads would glide, and counts or steps taken from them would not
    // belong to hz alone.
    template <class Osc>
    void start (Osc& osc, float fs, float hz)
    {
        osc.setSampleRate (fs);
        osc.reset();
        osc.setRate (hz);
        osc.update();
        osc.snapIncrement();
    }

    // Upward crossings of `level` over `reads` reads.
    template <class Read>
    int crossings (Read&& read, int reads, float level)
    {
        // The first read only fills previous, so reads values give reads - 1 comparisons. A value
        // exactly on the level counts once: 0.4, 0.5, 0.6 against 0.5 counts at the second value
        // and not again at the third.
        int count = 0;
        float previous = read();
        for (int i = 1; i < reads; ++i)
        {
            const float v = read();
            if (previous < level && v >= level)
                ++count;
            previous = v;
        }
        return count;
    }

    TEST (LfoOscillators, TableShapesAgainstTheirFormulas)
    {
        WavetableTriangleOsc tri;
        WavetableMXRPhaserTriOsc phaser;
        WavetableMXRPhaserTriOsc90 phaser90;
        WavetableTriChorusOsc chorus;
        WavetableCosOsc cosine;
        WavetableSineOsc sine;

        for (int i = 0; i < 1024; ++i)
        {
            const double v = triangle (i);
            ASSERT_NEAR (tri.entry (0, i), charge (v), 2.0e-6) << i;
            ASSERT_NEAR (tri.entry (1, i), charge (1.0 - v), 2.0e-6) << i;
            ASSERT_NEAR (phaser.entry (0, i), logCurve (v, 4.445), 2.0e-6) << i;
            ASSERT_NEAR (phaser.entry (1, i), logCurve (1.0 - v, 4.445), 2.0e-6) << i;
            ASSERT_NEAR (phaser90.entry (0, i), logCurve (v, 1.2313356), 2.0e-6) << i;
            // The added half period starts the first table at its bottom: w = 0.5 gives 0.5 + 0.5
            // cos (pi) = 0. The other two run 2/3 and 1/3 of a period ahead of it.
            const double w = i / 1024.0 + 0.5;
            ASSERT_NEAR (chorus.entry (0, i), 0.5 + 0.5 * std::cos (2 * pi * w), 2.0e-6) << i;
            ASSERT_NEAR (chorus.entry (1, i), 0.5 + 0.5 * std::cos (2 * pi * (w + 2.0 / 3.0)), 2.0e-6) << i;
            ASSERT_NEAR (chorus.entry (2, i), 0.5 + 0.5 * std::cos (2 * pi * (w + 1.0 / 3.0)), 2.0e-6) << i;
            ASSERT_NEAR (cosine.entry (0, i), 0.5 + 0.5 * std::cos (2 * pi * i / 1024.0), 2.0e-6) << i;
            ASSERT_NEAR (sine.entry (0, i), 0.5 + 0.5 * std::sin (2 * pi * i / 1024.0), 2.0e-6) << i;
            // The second table is the first half a period on.
            ASSERT_NEAR (tri.entry (1, i), tri.entry (0, (i + 512) % 1024), 2.0e-6) << i;
        }

        // The published values at i = 0, 128, 256, 512.
        struct Row
        {
            const WavetableOsc<2>* osc;
            float values[4];
        };
        // Typed in as numbers, so a mistake shared by a table and its formula above would still
        // show.
        const Row rows[] = {
            { &tri, { 0.0f, 0.184965f, 0.402257f, 1.0f } },
            { &phaser, { -1.0f, -0.118096f, 0.380963f, 1.0f } },
            { &phaser90, { -1.0f, -0.331243f, 0.195485f, 1.0f } },
        };
        // The triangle stands at 0, 0.25, 0.5 and 1 at these entries, so each row gives both ends
        // of the curve and two points of its bend.
        const int at[4] = { 0, 128, 256, 512 };
        for (const auto& r : rows)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR (r.osc->entry (0, at[k]), r.values[k], 2.0e-6) << k;
        // A third of a period apart, the three start at 0, 0.75 and 0.75: cos is -1 for the first
        // and 0.5 for both others.
        EXPECT_NEAR (chorus.entry (0, 0), 0.0f, 1.0e-6f);
        EXPECT_NEAR (chorus.entry (1, 0), 0.75f, 1.0e-6f);
        EXPECT_NEAR (chorus.entry (2, 0), 0.75f, 1.0e-6f);
    }

    // Frequency by counting crossings over ten seconds.
    TEST (LfoOscillators, FrequencyByCrossings)
    {
        struct Case
        {
            float fs;
            float hz;
        };
        const Case cases[] = { { 44100.0f, 1.0f }, { 48000.0f, 3.3f }, { 96000.0f, 7.0f }, { 32000.0f, 0.5f } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.fs + c.hz);
            const int reads = (int) (10.0f * c.fs);
            // Rounded, not cut off: 3.3f lies just under 3.3, so ten seconds give 32.9999995 and a
            // plain cast would expect 32 crossings, not 33. The checks allow one either way, as a
            // crossing at the very start or end may fall outside the reads.
            const int expected = (int) std::lround (10.0 * c.hz);

            WavetableTriangleOsc tri;
            start (tri, c.fs, c.hz);
            EXPECT_NEAR (crossings ([&] { return tri.getNextValue(); }, reads, 0.5f), expected, 1);

            WavetableSineOsc sine;
            start (sine, c.fs, c.hz);
            EXPECT_NEAR (crossings ([&] { return sine.getNextValue(); }, reads, 0.5f), expected, 1);

            PulsarOsc trem;
            start (trem, c.fs, c.hz);
            trem.setShape (0.5f);
            EXPECT_NEAR (crossings ([&] { return trem.getNextValue(); }, reads, 0.5f), expected, 1);
        }

        // One period of 1 Hz at 44.1 kHz: back at the start after 44100 reads.
        WavetableTriangleOsc tri;
        start (tri, 44100.0f, 1.0f);
        // The step is counted in table entries per read: 1024 entries in 44100 reads, about
        // 0.02322.
        EXPECT_NEAR (tri.getTargetStep(), 1024.0f / 44100.0f, 1.0e-9f);
        const float first = tri.getNextValue();
        // With the read above this makes 44100 reads, so the next one is the first of the second
        // period. Its tolerance leaves room for the rounding of that many float sums.
        for (int i = 1; i < 44100; ++i)
            tri.getNextValue();
        EXPECT_NEAR (tri.getNextValue(), first, 1.0e-3f);
    }

    // A rate change glides the step linearly over the band's length; a change
    // during a glide glides on from the step reached.
    TEST (LfoOscillators, GlideLengthsByBand)
    {
        struct Case
        {
            float fs;
            int length;
        };
        // The length doubles from band to band, which keeps the glide's duration close: 1024 reads
        // last 32 ms at 32 kHz, 2048 last 46 ms at 44.1 kHz, and 8192 last 43 ms at 192 kHz.
        const Case cases[] = { { 32000.0f, 1024 }, { 44100.0f, 2048 }, { 48000.0f, 2048 }, { 96000.0f, 4096 }, { 192000.0f, 8192 } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.fs);
            WavetableTriangleOsc osc;
            start (osc, c.fs, 1.0f);
            EXPECT_EQ (osc.getGlideLength(), c.length);
            const float from = osc.getCurrentStep();
            osc.setRate (2.0f);
            osc.update();
            const float to = osc.getTargetStep();
            EXPECT_NEAR (to, 2.0f * from, 1.0e-7f);

            // The k-th read leaves the step k / length of the way along. At 48 kHz it goes from
            // 0.02133 to 0.04267, and after 1024 of the 2048 reads it stands at 0.032.
            for (int k = 1; k <= c.length; ++k)
            {
                osc.getNextValue();
                const float expected = from + (to - from) * (float) k / (float) c.length;
                ASSERT_NEAR (osc.getCurrentStep(), expected, 1.0e-4f * to) << k; // float sums
            }
            // One read past the end must not carry the step further. At 48 kHz another increment
            // would be 1/4096 of the target, more than the 1/10000 allowed.
            osc.getNextValue();
            EXPECT_NEAR (osc.getCurrentStep(), to, 1.0e-4f * to);

            // Halfway through a glide back to 1 Hz, on to 3 Hz: from the step reached.
            osc.setRate (1.0f);
            osc.update();
            for (int k = 0; k < c.length / 2; ++k)
                osc.getNextValue();
            const float reached = osc.getCurrentStep();
            EXPECT_NEAR (reached, 1.5f * from, 1.0e-4f * to);
            osc.setRate (3.0f);
            osc.update();
            osc.getNextValue();
            // The new glide takes the full length again, not what was left of the old one: from
            // 1.5 to 3 times the 1 Hz step, the first read covers 1.5 / length of that step.
            EXPECT_NEAR (osc.getCurrentStep(), reached + (3.0f * from - reached) / (float) c.length, 1.0e-5f * to);
        }
    }

    TEST (LfoOscillators, ReadsAcrossTheTableEndAndStereoPairs)
    {
        WavetableTriangleOsc osc;
        osc.setSampleRate (44100.0f);
        osc.reset();
        // Chosen to make the step 1023.5 entries: the first read is at phase 0, the second halfway
        // between the last entry and the first.
        osc.setRate (1023.5f * 44100.0f / 1024.0f);
        osc.update();
        osc.snapIncrement();
        float a, b;
        osc.readNextStereoValues (&a, &b);
        EXPECT_EQ (a, 0.0f); // table phase 0: A at its bottom, B at its top
        EXPECT_NEAR (b, 1.0f, 1.0e-6f);
        osc.readNextValue (&a);
        // The right-hand neighbour of entry 1023 is entry 0, so the value is the mean of the two.
        EXPECT_NEAR (a, 0.5f * (osc.entry (0, 1023) + osc.entry (0, 0)), 1.0e-7f);

        // The tri-chorus reads three values; its getNextValue is 1 and moves nothing.
        WavetableTriChorusOsc chorus;
        start (chorus, 48000.0f, 2.0f);
        EXPECT_EQ (chorus.getNextValue(), 1.0f);
        EXPECT_EQ (chorus.getTablePhase(), 0.0f);
        float x, y, z;
        chorus.readNextValues (&x, &y, &z);
        EXPECT_NEAR (x, 0.0f, 1.0e-6f);
        EXPECT_NEAR (y, 0.75f, 1.0e-6f);
        EXPECT_GT (chorus.getTablePhase(), 0.0f);

        // The reverb's reading without the glide runs at the target at once.
        WavetableCosOsc cosine;
        // Set up by hand, because start would snap the step and hide whether this read skips the
        // glide. One read must move the phase by the whole target step, 100 * 1024 / 48000 =
        // 2.1333 entries.
        cosine.setSampleRate (48000.0f);
        cosine.reset();
        cosine.setRate (100.0f);
        cosine.update();
        cosine.readWithoutGlide();
        EXPECT_NEAR (cosine.getTablePhase(), 100.0f * 1024.0f / 48000.0f, 1.0e-5f);
    }

    TEST (LfoOscillators, TremoloShapes)
    {
        const int period = 10000;
        // Restarts the oscillator, runs one period (1 Hz at 10 kHz is 10000 reads) and returns the
        // share of neighbouring pairs (previous, current) that meet the predicate. There are 9999
        // pairs but the divisor is 10000, so even a predicate that holds throughout gives 0.9999.
        auto fraction = [&] (PulsarOscBase& osc, float shape, auto&& predicate) {
            osc.setSampleRate (10000.0f);
            osc.reset();
            osc.setShape (shape);
            osc.setRate (1.0f);
            osc.update();
            int count = 0;
            float previous = osc.getNextValue();
            for (int i = 1; i < period; ++i)
            {
                const float v = osc.getNextValue();
                count += predicate (previous, v) ? 1 : 0;
                previous = v;
            }
            return (double) count / period;
        };

        PulsarOscSquare square;
        // The width at 1 goes from 15 % of the period at Shape 0 to 85 % at Shape 1; 0.001 allows
        // ten reads either way.
        EXPECT_NEAR (fraction (square, 0.0f, [] (float p, float) { return p == 1.0f; }), 0.15, 0.001);
        EXPECT_NEAR (fraction (square, 1.0f, [] (float p, float) { return p == 1.0f; }), 0.85, 0.001);

        PulsarOscTriangle tri;
        // At Shape 1 nearly every pair falls, with the rise squeezed into a read or so; at 0.5
        // falling and rising take equal time.
        EXPECT_NEAR (fraction (tri, 1.0f, [] (float p, float v) { return v < p; }), 0.9998, 0.0003);
        EXPECT_NEAR (fraction (tri, 0.5f, [] (float p, float v) { return v < p; }), 0.5, 0.001);

        // The shaped sine keeps its extremes and starts at the top; Shape 0 widens
        // the troughs (more time below the middle), Shape 1 the peaks.
        PulsarOsc sine;
        // Read directly, since fraction keeps its first value to itself.
        for (float shape : { 0.0f, 0.5f, 1.0f })
        {
            sine.setSampleRate (10000.0f);
            sine.reset();
            sine.setShape (shape);
            sine.setRate (1.0f);
            sine.update();
            EXPECT_NEAR (sine.getNextValue(), 1.0f, 1.0e-6f);
        }
        const double below0 = fraction (sine, 0.0f, [] (float, float v) { return v < 0.5f; });
        const double below5 = fraction (sine, 0.5f, [] (float, float v) { return v < 0.5f; });
        const double below1 = fraction (sine, 1.0f, [] (float, float v) { return v < 0.5f; });
        EXPECT_NEAR (below5, 0.5, 0.002);
        EXPECT_GT (below0, below5 + 0.05);
        EXPECT_LT (below1, below5 - 0.05);
    }

    // Rates no engine asks for (NaN, huge, negative) still read inside the tables
    // and give finite values (under ASan this also proves no read outside).
    TEST (LfoOscillators, AbsurdRatesStayInsideTheTables)
    {
        // At 48 kHz, 1e9 Hz asks for a step of about 21 million entries, many times round the
        // table in one read; the negative rates ask for steps backwards.
        const float rates[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -5.0f, 1.0e9f, -1.0e9f };
        for (float hz : rates)
        {
            WavetableTriangleOsc tri;
            PulsarOsc trem;
            for (OscBaseClass* osc : { (OscBaseClass*) &tri, (OscBaseClass*) &trem })
            {
                osc->setSampleRate (48000.0f);
                osc->reset();
                osc->setRate (hz);
                osc->update();
                // Longer than the 2048 reads a wavetable glide takes at 48 kHz, so the reads go on
                // past its length.
                for (int i = 0; i < 5000; ++i)
                    ASSERT_TRUE (std::isfinite (osc->getNextValue())) << hz;
            }
        }
    }
} // namespace
