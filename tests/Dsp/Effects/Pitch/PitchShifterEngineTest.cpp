// The expression-pedal pitch shifter: the sizes by rate, the pitch of sines
// over the pedal's range (measured, not computed), unison as a one-sample
// delay through the filters, the splice search, crossfade lengths, LinkOn
// clearing the rings, and the size of the steps a splice leaves on a sine.

#include "Dsp/Effects/Pitch/TimeVaryingPitchShifter.h"
#include "PitchMeasure.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"
#include "support/SanitizerBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using PS = TimeVaryingPitchShifter;

    // Made ready as the processor makes it, in blocks of up to 256.
    void prepare (PS& e, float fs, int inputs) { EffectTest::prepare (e, fs, inputs, 256); }

    using EffectTest::change;

    float positionOf (int semitones) { return semitones == -36 ? 0.0f : (float) (semitones + 25) / 49.0f; }

    // Runs a sine (same on both channels when stereo) through the engine in
    // blocks of 128 and returns the left output after `skip` samples.
    std::vector<double> run (PS& e, double hz, double fs, int skip, int count, bool stereo, std::vector<double>* rightOut = nullptr)
    {
        std::vector<double> out;
        out.reserve ((size_t) count);
        std::vector<float> l (128), r (128);
        for (int start = 0; start < skip + count; start += 128)
        {
            for (int i = 0; i < 128; ++i)
            {
                const double x = 0.5 * std::sin (2.0 * SignalMeasure::pi * hz * (double) (start + i) / fs);
                l[(size_t) i] = (float) x;
                r[(size_t) i] = (float) (0.8 * x);
            }
            e.process (l.data(), stereo ? r.data() : r.data(), 128);
            for (int i = 0; i < 128; ++i)
                if (start + i >= skip && (int) out.size() < count)
                {
                    out.push_back ((double) l[(size_t) i]);
                    if (rightOut != nullptr)
                        rightOut->push_back ((double) r[(size_t) i]);
                }
        }
        return out;
    }

    TEST (PitchShifterEngine, SizesByRate)
    {
        struct Case
        {
            float fs;
            int N, P, S, X, X36, M, seg, step, T;
        };
        const Case cases[] = {
            { 44100, 2940, 1470, 294, 294, 147, 44, 304, 3, 50 },
            { 48000, 3200, 1600, 320, 320, 160, 48, 330, 3, 54 },
            { 88200, 5880, 2940, 588, 588, 294, 88, 598, 6, 100 },
            { 96000, 6400, 3200, 640, 640, 320, 96, 650, 6, 108 },
            { 192000, 12800, 6400, 1280, 1280, 640, 192, 1290, 12, 216 },
        };
        for (const auto& c : cases)
        {
            const auto z = PS::sizesFor (c.fs);
            EXPECT_EQ (z.ring, c.N) << c.fs;
            EXPECT_EQ (z.lag, c.P) << c.fs;
            EXPECT_EQ (z.upMatch, c.S) << c.fs;
            EXPECT_EQ (z.downMatch, c.X) << c.fs;
            EXPECT_EQ (z.downMatch36, c.X36) << c.fs;
            EXPECT_EQ (z.fadeBase, c.M) << c.fs;
            EXPECT_EQ (z.segment, c.seg) << c.fs;
            EXPECT_EQ (z.step, c.step) << c.fs;
            EXPECT_EQ (z.closeness, c.T) << c.fs;
        }
        const std::pair<float, int> steps[] = { { 0.0f, -36 }, { 1 / 49.0f, -24 }, { 24 / 49.0f, -1 }, { 25 / 49.0f, 0 }, { 26 / 49.0f, 1 }, { 1.0f, 24 } };
        for (const auto& [x, st] : steps)
            EXPECT_EQ (PS::semitonesForIndex (x), st) << x;
    }

    // Unison: the input through the two input filters and the 17 kHz output
    // low-pass, one sample late; the same filters run here on the input.
    TEST (PitchShifterEngine, UnisonIsTheFilteredInputOneSampleLate)
    {
        for (float fs : { 44100.0f, 48000.0f, 96000.0f })
        {
            PS e;
            prepare (e, fs, 1);
            BiquadFilter hp, lp, out;
            hp.setSampleRate (fs);
            hp.configure (BiquadFilter::highpass, 10.0f, 0.707f, 0.0f);
            lp.setSampleRate (fs);
            lp.configure (BiquadFilter::lowpass, 17000.0f, 0.707f, 0.0f);
            out.setSampleRate (fs);
            out.configure (BiquadFilter::lowpass, 17000.0f, 0.707f, 0.0f);
            for (auto* f : { &hp, &lp, &out })
                f->update();

            std::mt19937 random (7);
            std::uniform_real_distribution<float> unit (-0.5f, 0.5f);
            double previous = 0.0;
            std::vector<float> block (128), other (128);
            for (int b = 0; b < 40; ++b)
            {
                std::vector<double> expected (128);
                for (int i = 0; i < 128; ++i)
                {
                    block[(size_t) i] = unit (random);
                    double y = previous;
                    out.processMono (y);
                    expected[(size_t) i] = y;
                    double u = (double) block[(size_t) i];
                    hp.processMono (u);
                    lp.processMono (u);
                    previous = (double) (float) u; // the ring holds floats
                }
                e.process (block.data(), other.data(), 128); // one input: the right gets a copy
                for (int i = 0; i < 128; ++i)
                    ASSERT_NEAR (block[(size_t) i], expected[(size_t) i], 1e-6) << fs << " block " << b << " at " << i;
            }
            EXPECT_EQ (e.getSpliceCount(), 0);
        }
    }

    // The read position runs at r exactly once the ratio has settled, so a sine
    // comes out at r times its frequency; splices only move the phase. Measured
    // over 1.4 s (0.7 s at 96 kHz), the peak lies within two cents of the
    // interval (six for tones under 100 Hz); a ratio resting 0.001 off its
    // target, as a step rule alone leaves it, is 3.5 cents off at -12.
    TEST (PitchShifterEngine, SinesShiftByThePedalsInterval)
    {
        struct Setting
        {
            int start, end;
            float pedal;
        };
        const Setting settings[] = { { -36, 0, 0.0f }, { -24, 12, 0.0f }, { -12, 7, 0.0f }, { -12, 7, 1.0f }, { -12, 12, 0.5f }, { 0, 24, 1.0f } };
        const double rates[] = { 44100.0, 48000.0, 96000.0 };
        const double tones[] = { 110.0, 440.0, 1000.0 };
        std::printf ("pitch shifter error in cents: rate, input Hz, semitones, mono / linked / unlinked\n");
        for (int r = 0; r < 3; ++r)
            for (int t = 0; t < 3; ++t)
                for (int k = 0; k < (int) std::size (settings); ++k)
                {
                    if (! SanitizerBudget::plays (r + t, k))
                        continue;
                    const double fs = rates[r], hz = tones[t];
                    const auto& s = settings[k];
                    const float semis = (float) s.start * (1.0f - s.pedal) + (float) s.end * s.pedal;
                    const double ratio = std::pow (2.0, semis / 12.0);
                    std::printf ("%6.0f %5.0f %+6.1f:", fs, hz, semis);
                    // Stereo, linked and not, at one input frequency.
                    for (int mode = 0; mode < (hz == 440.0 ? 3 : 1); ++mode)
                    {
                        PS e;
                        prepare (e, (float) fs, mode == 0 ? 1 : 2);
                        change (e, PS::pitchStart, positionOf (s.start));
                        change (e, PS::pitchEnd, positionOf (s.end));
                        change (e, PS::pedalPosition, s.pedal);
                        change (e, PS::linkOn, mode == 2 ? 0.0f : 1.0f);
                        const int count = 65536;
                        std::vector<double> right;
                        const auto out = run (e, hz, fs, 8192, count, mode != 0, &right);
                        EXPECT_FLOAT_EQ (e.getRatioInUse(), e.getTargetRatio()) << "settled in tune";
                        const double error = PitchMeasure::cents (PitchMeasure::dominantFrequency (out, fs) / hz / ratio);
                        std::printf (" %+6.2f", error);
                        // Below about 100 Hz out, the splices (every few hundred
                        // samples) come as often as the tone's own cycles and
                        // pull the measured peak by a few cents.
                        const double bound = hz * ratio < 100.0 ? 6.0 : 2.0;
                        EXPECT_LT (std::abs (error), bound) << fs << " " << hz << " " << semis << " mode " << mode;
                        if (mode != 0)
                        {
                            const double errorRight = PitchMeasure::cents (PitchMeasure::dominantFrequency (right, fs) / hz / ratio);
                            EXPECT_LT (std::abs (errorRight), bound) << fs << " " << hz << " " << semis << " right, mode " << mode;
                        }
                    }
                    std::printf ("\n");
                }
    }

    TEST (PitchShifterEngine, SpliceSearchFindsThePlantedCopyAndStaysInRange)
    {
        std::mt19937 random (3);
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        const int span = 1200, len = 150;
        std::vector<float> b ((size_t) span), a ((size_t) len);
        for (int step : { 1, 3, 6 })
            for (int planted : { 0, 3 * 7 * step, span - len - step * 2 })
            {
                for (auto& v : b)
                    v = unit (random);
                planted -= planted % step;
                for (int k = 0; k < len; ++k)
                    a[(size_t) k] = b[(size_t) (planted + k)];
                EXPECT_EQ (PS::findBestSplice (a.data(), b.data(), span, len, step), planted) << step << " " << planted;
            }

        // On any data the offset lies in 0 .. span - len - 1 (0 when nothing fits).
        for (int trial = 0; trial < 200; ++trial)
        {
            const int s = 1 + (int) (random() % 400), l = 1 + (int) (random() % 200), step = 1 + (int) (random() % 12);
            std::vector<float> bb ((size_t) s), aa ((size_t) l);
            for (auto& v : bb)
                v = unit (random);
            for (auto& v : aa)
                v = unit (random);
            const int o = PS::findBestSplice (aa.data(), bb.data(), s, l, step);
            if (s - l <= 0)
                EXPECT_EQ (o, 0);
            else
            {
                EXPECT_GE (o, 0);
                EXPECT_LT (o, s - l) << s << " " << l << " " << step;
            }
        }
    }

    // The search sums several offsets at once: it must choose what a search of
    // one offset at a time chooses (the same sums, the first of equal ones), for
    // offset counts on and off its lanes and on data with many equal sums.
    TEST (PitchShifterEngine, SpliceSearchMatchesTheOffsetByOffsetSearch)
    {
        auto sumAt = [] (const float* a, const float* b, int o, int len, int step) {
            float sum = 0.0f;
            for (int k = 0; k < len; k += step)
                sum += std::abs (b[o + k] - a[k]);
            return sum;
        };
        auto reference = [&] (const float* a, const float* b, int span, int len, int step) {
            const int limit = span - len;
            if (limit <= 0)
                return 0;
            int best = 0;
            for (int o = step; o < limit; o += step)
                if (sumAt (a, b, o, len, step) < sumAt (a, b, best, len, step))
                    best = o;
            if (step < 2)
                return best;
            const int from = std::max (0, best - step + 1), to = std::min (best + step, limit);
            int fine = from;
            for (int o = from + 1; o < to; ++o)
                if (sumAt (a, b, o, len, 1) < sumAt (a, b, fine, len, 1))
                    fine = o;
            return fine;
        };
        std::mt19937 random (8);
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        for (int trial = 0; trial < 400; ++trial)
        {
            const int s = 1 + (int) (random() % 700), l = 1 + (int) (random() % 200), step = 1 + (int) (random() % 12);
            const bool coarse = trial % 2 == 1; // few distinct values: ties
            std::vector<float> bb ((size_t) s), aa ((size_t) l);
            for (auto* v : { &bb, &aa })
                for (auto& x : *v)
                    x = coarse ? std::round (unit (random)) : unit (random);
            EXPECT_EQ (PS::findBestSplice (aa.data(), bb.data(), s, l, step), reference (aa.data(), bb.data(), s, l, step))
                << s << " " << l << " " << step;
        }
    }

    // A crossfade between two copies of a sine of amplitude A at frequency f r
    // moves by at most the sine's own steepest step, 2 pi f r / fs A, plus the
    // weight's step 1/F times the largest difference of the two, 2 A: no sample
    // to sample jump may exceed that (with 10 % for the output filters).
    TEST (PitchShifterEngine, SplicesOnASineLeaveNoStepAboveTheCrossfadeBound)
    {
        struct Case
        {
            int semitones;
            int fadeLength; // at 44.1 kHz
        };
        for (const auto& c : { Case { 24, 11 }, Case { -12, 88 }, Case { 7, 29 }, Case { -5, 58 } })
        {
            PS e;
            prepare (e, 44100.0f, 1);
            change (e, PS::pitchStart, positionOf (c.semitones));
            change (e, PS::pitchEnd, positionOf (c.semitones));
            const double hz = 220.0, amplitude = 0.5;
            const auto out = run (e, hz, 44100.0, 4096, 44100, false);
            EXPECT_EQ (e.getLastFadeLength(), c.fadeLength) << c.semitones;
            EXPECT_GT (e.getSpliceCount(), 10) << c.semitones;
            const double r = std::pow (2.0, c.semitones / 12.0);
            const double bound = 1.1 * amplitude * (2.0 * SignalMeasure::pi * hz * r / 44100.0 + 2.0 / c.fadeLength);
            double largest = 0.0;
            for (size_t i = 1; i < out.size(); ++i)
                largest = std::max (largest, std::abs (out[i] - out[i - 1]));
            EXPECT_LT (largest, bound) << c.semitones;
        }
    }

    // A pedal resting at unison reads one sample behind the write, so the
    // first splice up comes at once, where the old stream has only that
    // sample left. Moving the pedal away from unison on a sine keeps to the
    // crossfade bound above at the interval reached, on every path (the
    // ring beyond the newest sample is the oldest input, a period or so off
    // in phase: crossfading from it jumped by about the sine's amplitude).
    TEST (PitchShifterEngine, LeavingUnisonUpwardLeavesNoStepAboveTheCrossfadeBound)
    {
        struct Case
        {
            int start, end;
            float from, to; // pedal: from rests at unison, to is the move
            int inputs;
            bool linked;
        };
        const Case cases[] = {
            { 0, 12, 0.0f, 1.0f, 1, true },
            { 0, 12, 0.0f, 0.1f, 1, true },
            { 0, 24, 0.0f, 1.0f, 1, true },
            { -12, 12, 0.5f, 1.0f, 1, true },
            { 0, 12, 0.0f, 1.0f, 2, true },
            { 0, 12, 0.0f, 1.0f, 2, false },
        };
        const float fs = 44100.0f;
        const double hz = 220.0, amplitude = 0.5;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << c.start << " to " << c.end << ", pedal " << c.from << " -> " << c.to
                                               << ", " << c.inputs << " inputs" << (c.linked ? "" : ", unlinked"));
            PS e;
            e.setParameter (PS::pitchStart, positionOf (c.start));
            e.setParameter (PS::pitchEnd, positionOf (c.end));
            e.setParameter (PS::pedalPosition, c.from);
            e.setParameter (PS::linkOn, c.linked ? 1.0f : 0.0f);
            prepare (e, fs, c.inputs);
            const int moveAt = 8192, length = moveAt + 8192;
            std::vector<float> l (128), r (128);
            double largest = 0.0;
            float last[2] = { 0.0f, 0.0f };
            for (int start = 0; start < length; start += 128)
            {
                if (start == moveAt)
                    change (e, PS::pedalPosition, c.to);
                for (int i = 0; i < 128; ++i)
                    l[(size_t) i] = r[(size_t) i] = (float) (amplitude * std::sin (2.0 * SignalMeasure::pi * hz * (start + i) / fs));
                e.process (l.data(), r.data(), 128);
                for (int i = 0; i < 128; ++i)
                {
                    for (int ch = 0; ch < c.inputs; ++ch)
                    {
                        const float v = ch == 0 ? l[(size_t) i] : r[(size_t) i];
                        if (start >= moveAt)
                            largest = std::max (largest, (double) std::abs (v - last[ch]));
                        last[ch] = v;
                    }
                }
            }
            const double ratio = PS::targetRatio (c.to, c.start, c.end);
            const int fade = (int) std::floor ((float) PS::sizesFor (fs).fadeBase / (float) ratio);
            const double bound = 1.1 * amplitude * (2.0 * SignalMeasure::pi * hz * ratio / fs + 2.0 / fade);
            EXPECT_GT (e.getSpliceCount(), 0);
            EXPECT_LT (largest, bound);
        }
    }

    TEST (PitchShifterEngine, LinkChangeClearsTheRingsAtTheNextStereoBlock)
    {
        PS e;
        prepare (e, 44100.0f, 2);
        change (e, PS::pitchStart, positionOf (12));
        change (e, PS::pitchEnd, positionOf (12));
        run (e, 440.0, 44100.0, 0, 8192, true);
        const int splicesBefore = e.getSpliceCount();

        // Right after a clear at ratio 2 the first sample splices to the match
        // length and the wet signal stays silent until the read position wraps
        // into new samples (1323 samples at 44.1 kHz).
        change (e, PS::linkOn, 0.0f);
        std::vector<double> right;
        const auto out = run (e, 440.0, 44100.0, 0, 1280, true, &right);
        for (size_t i = 0; i < out.size(); ++i)
        {
            ASSERT_EQ (out[i], 0.0) << i;
            ASSERT_EQ (right[i], 0.0) << i;
        }
        EXPECT_GT (e.getSpliceCount(), splicesBefore);

        // The mono path ignores LinkOn.
        PS m;
        prepare (m, 44100.0f, 1);
        change (m, PS::pitchStart, positionOf (12));
        change (m, PS::pitchEnd, positionOf (12));
        run (m, 440.0, 44100.0, 0, 8192, false);
        change (m, PS::linkOn, 0.0f);
        const auto mono = run (m, 440.0, 44100.0, 0, 512, false);
        EXPECT_GT (*std::max_element (mono.begin(), mono.end()), 0.1);
    }

    // The ratio's steps: a smoothed ratio within 0.001 of r leaves r, except
    // that a settled ratio lands on its target (in tune at rest) and one within
    // 0.0001 of unity snaps to 1.
    TEST (PitchShifterEngine, RatioSettlesOnItsTargetAndTheOutputLowpassFollows)
    {
        PS e;
        prepare (e, 44100.0f, 1);
        change (e, PS::pitchStart, positionOf (-36));
        change (e, PS::pitchEnd, positionOf (-24));
        change (e, PS::pedalPosition, 0.0f);
        run (e, 440.0, 44100.0, 0, 2048, false);
        EXPECT_EQ (e.getRatioInUse(), 0.125f);
        EXPECT_NEAR (e.getOutputCutoff(), 22050.0 * 0.125 * 1.1, 0.01);

        // A small pedal move: the smoothed ratio moves less than 0.001 per sample
        // at first, then r lands on the new target exactly.
        change (e, PS::pedalPosition, 0.01f);
        run (e, 440.0, 44100.0, 0, 4096, false);
        EXPECT_EQ (e.getRatioInUse(), e.getTargetRatio());
        EXPECT_NE (e.getTargetRatio(), 0.125f);

        change (e, PS::pitchStart, positionOf (-12));
        change (e, PS::pitchEnd, positionOf (12));
        change (e, PS::pedalPosition, 0.5f);
        run (e, 440.0, 44100.0, 0, 4096, false);
        EXPECT_EQ (e.getRatioInUse(), 1.0f);
        EXPECT_EQ (e.getOutputCutoff(), 17000.0f);
        const int splices = e.getSpliceCount();
        run (e, 440.0, 44100.0, 0, 20000, false);
        EXPECT_EQ (e.getSpliceCount(), splices);
    }
} // namespace
