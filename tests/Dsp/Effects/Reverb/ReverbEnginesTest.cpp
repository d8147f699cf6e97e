// The room, hall and plate reverbs: their lengths at 44.1 and 48 kHz and the
// taps inside their lines at every rate; the decay measured from impulse
// responses (Schroeder backward integration in the octave around 250 Hz)
// against the loop law computed here from the tank's gains and lengths; the
// modes (dual mono, wide stereo, the clear on a mode change); the first wet
// samples; the laws at their published points.

#include "Dsp/Effects/Reverb/ConcertHallReverb.h"
#include "Dsp/Effects/Reverb/PlateReverb3.h"
#include "Dsp/Effects/Reverb/RoomReverb.h"
#include "Dsp/Effects/Reverb/ShimmerReverb.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"
#include "support/ReverbDecay.h"
#include "support/SanitizerBudget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    // Blocks of 256 unless a test asks for others.
    void prepare (ModuleModel& e, float fs, int inputs, int blockSize = 256) { EffectTest::prepare (e, fs, inputs, blockSize); }

    using EffectTest::change;

    void run (ModuleModel& e, std::vector<float>& left, std::vector<float>* right, int blockSize = 256)
    {
        EffectTest::run (e, left, right, blockSize);
    }

    using EffectTest::noise;

    using ReverbDecay::rt60OfCurve;

    enum Kind
    {
        room,
        hall,
        plate,
        shimmer
    };

    std::unique_ptr<ReverbEngine> make (Kind k)
    {
        switch (k)
        {
            case room: return std::make_unique<RoomReverb>();
            case hall: return std::make_unique<ConcertHallReverb>();
            case plate: return std::make_unique<PlateReverb3>();
            default: return std::make_unique<ShimmerReverb>();
        }
    }

    const char* nameOf (Kind k) { return k == room ? "room" : k == hall ? "hall"
                                                          : k == plate  ? "plate"
                                                                        : "shimmer"; }

    std::vector<int> flat (std::initializer_list<const int*> arrays, std::initializer_list<int> sizes)
    {
        std::vector<int> v;
        auto s = sizes.begin();
        for (const int* a : arrays)
            v.insert (v.end(), a, a + *s++);
        return v;
    }

    std::vector<int> lengthsOf (ReverbEngine& e, Kind k)
    {
        if (k == room)
        {
            const auto l = static_cast<RoomReverb&> (e).getLengths();
            auto v = flat ({ l.diffusers, l.mods, l.stageAllpasses, &l.tapLine, l.stageDelays, l.taps[0], l.taps[1], &l.depth },
                           { 8, 4, 4, 1, 4, 8, 8, 1 });
            return v;
        }
        if (k == hall)
        {
            const auto l = static_cast<ConcertHallReverb&> (e).getLengths();
            return flat ({ l.halves[0], l.halves[1], l.taps[0], l.taps[1], &l.depth }, { 10, 10, 4, 4, 1 });
        }
        if (k == shimmer)
        {
            const auto l = static_cast<ShimmerReverb&> (e).getLengths();
            return flat ({ l.inputAllpasses, l.mods, l.allpasses, l.delays, l.taps[0], l.taps[1], &l.depth }, { 4, 4, 4, 4, 4, 4, 1 });
        }
        const auto l = static_cast<PlateReverb3&> (e).getLengths();
        return flat ({ l.inputAllpasses, l.mods, l.allpassesA, l.allpassesB, l.delays, l.taps[0], l.taps[1], &l.depth, &l.reduction },
                     { 4, 4, 4, 4, 4, 4, 4, 1, 1 });
    }

    TEST (ReverbEngines, LawsAtTheirPoints)
    {
        const float xs[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
        const double decay[] = { 0.0, 0.528, 0.792, 0.924, 0.99 };
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR (ReverbEngine::decayLaw (xs[i]), decay[i], 5e-7);
            EXPECT_NEAR (ReverbEngine::toneLaw (xs[i]), decay[i] / 0.99, 5e-7);
        }
    }

    TEST (ReverbEngines, LengthTablesAt44100And48000)
    {
        struct Case
        {
            Kind kind;
            float rate;
            std::vector<int> lengths;
        };
        const Case cases[] = {
            { room, 44100.0f, { 157, 223, 337, 557, 191, 257, 307, 499, 1259, 947, 1283, 1181, 1553, 1361, 1381, 1399, 3001, 2861, 3163, 2477, 3571, 181, 1201, 2579, 2953, 2423, 1637, 1163, 2333, 269, 1277, 2267, 2957, 2633, 1949, 1201, 2017, 40 } },
            { room, 48000.0f, { 173, 251, 367, 599, 211, 277, 331, 547, 1361, 1031, 1399, 1277, 1693, 1471, 1511, 1511, 3271, 3119, 3433, 2699, 3889, 197, 1301, 2797, 3209, 2647, 1777, 1277, 2539, 293, 1381, 2467, 3217, 2879, 2129, 1307, 2203, 43 } },
            { hall, 34125.0f, { 239, 397, 1061, 613, 1949, 347, 1277, 821, 1361, 1579, 211, 331, 631, 373, 2039, 503, 1361, 691, 1459, 1579, 479, 631, 313, 11, 41, 0, 193, 1579, 37 } },
            { hall, 44100.0f, { 311, 509, 1367, 797, 2521, 449, 1637, 1061, 1723, 2039, 269, 431, 809, 479, 2633, 647, 1733, 907, 1889, 2039, 607, 809, 409, 11, 53, 0, 251, 2039, 47 } },
            { hall, 48000.0f, { 337, 557, 1483, 863, 2741, 487, 1777, 1151, 1877, 2213, 293, 463, 881, 521, 2861, 709, 1889, 967, 2053, 2213, 659, 881, 439, 11, 59, 0, 271, 2213, 52 } },
            { plate, 46000.0f, { 157, 223, 337, 449, 787, 643, 587, 379, 1231, 947, 787, 587, 1451, 1151, 983, 1187, 1559, 1949, 1693, 2447, 0, 337, 293, 1801, 0, 929, 0, 2267, 35, 2 } },
            { plate, 44100.0f, { 149, 223, 331, 431, 751, 617, 557, 359, 1181, 907, 751, 557, 1399, 1097, 941, 1151, 1499, 1867, 1607, 2347, 0, 331, 281, 1721, 0, 887, 0, 2179, 33, 2 } },
            { plate, 48000.0f, { 163, 233, 347, 467, 821, 673, 607, 397, 1289, 991, 821, 607, 1523, 1193, 1031, 1237, 1627, 2029, 1753, 2551, 0, 349, 307, 1871, 0, 967, 0, 2371, 36, 2 } },
            { shimmer, 23000.0f, { 151, 223, 331, 443, 1249, 1439, 1579, 1259, 1747, 1327, 1979, 1381, 3559, 2939, 3967, 4441, 0, 1873, 2089, 2791, 0, 919, 1231, 2267, 50 } },
            { shimmer, 44100.0f, { 293, 421, 631, 857, 2393, 2753, 3023, 2441, 3347, 2557, 3797, 2647, 6823, 5641, 7621, 8521, 0, 3593, 4013, 5351, 0, 1759, 2357, 4339, 95 } },
            { shimmer, 48000.0f, { 317, 463, 691, 929, 2609, 3011, 3301, 2657, 3643, 2801, 4133, 2879, 7417, 6143, 8297, 9257, 0, 3911, 4363, 5827, 0, 1913, 2557, 4729, 104 } },
        };
        for (const auto& c : cases)
        {
            auto e = make (c.kind);
            e->setSampleRate (c.rate);
            EXPECT_EQ (lengthsOf (*e, c.kind), c.lengths) << nameOf (c.kind) << " at " << c.rate;
        }

        struct Reduction
        {
            float rate;
            int d;
        };
        for (const auto& r : { Reduction { 32000.0f, 1 }, Reduction { 34050.0f, 2 }, Reduction { 48000.0f, 2 }, Reduction { 136000.0f, 4 },
                               Reduction { 136200.0f, 8 }, Reduction { 384000.0f, 8 } })
            EXPECT_EQ (PlateReverb3::reductionOf (r.rate), r.d) << r.rate;
    }

    TEST (ReverbEngines, TapsStayInsideTheirLinesAtEveryRate)
    {
        for (float fs : { 22050.0f, 32000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f, 352800.0f, 384000.0f })
        {
            RoomReverb r;
            r.setSampleRate (fs);
            const auto l = r.getLengths();
            for (int side = 0; side < 2; ++side)
                for (int t = 0; t < 8; ++t)
                    EXPECT_LE (l.taps[side][t], t < 4 ? l.tapLine : l.stageDelays[t - 4]) << fs;
            for (int k = 0; k < 4; ++k)
                EXPECT_LT (l.depth, l.mods[k]) << fs;

            ConcertHallReverb h;
            h.setSampleRate (fs);
            const auto hl = h.getLengths();
            const int delayAt[2][3] = { { 2, 5, 9 }, { 2, 5, 9 } };
            for (int side = 0; side < 2; ++side)
                for (int t = 0; t < 4; ++t)
                {
                    const auto& tap = ConcertHallReverb::taps[side][t];
                    EXPECT_LE (hl.taps[side][t], hl.halves[tap.half][delayAt[tap.half][tap.delay]]) << fs;
                }

            // The shimmer and the plate read each output tap from the delay of its index.
            auto tapsInsideTheirDelays = [fs] (const auto& lengths) {
                for (int side = 0; side < 2; ++side)
                    for (int t = 0; t < 4; ++t)
                        EXPECT_LE (lengths.taps[side][t], lengths.delays[t]) << fs;
            };
            ShimmerReverb s;
            s.setSampleRate (fs);
            tapsInsideTheirDelays (s.getLengths());
            // The shifter's furthest read stays inside its line.
            EXPECT_LT (fs * 0.075 + 0.4 * fs, s.getShifter().getBufferLength()) << fs;

            PlateReverb3 p;
            p.setSampleRate (fs);
            tapsInsideTheirDelays (p.getLengths());
            EXPECT_LT (p.getHighBandDelay().getWholeDelay(), ChirpFractionalDelay::ringSize) << fs;
        }
    }

    // The tail's decay against the loop law: every pass round the tank
    // multiplies by the loop gain (g^4 for the room, plate and shimmer; 1.0201 g^6
    // for the hall, whose two damping mixes pass 0.322 + 0.688 at low
    // frequencies) and takes the loop time. An all-pass of length L and gain a
    // in the loop delays frequency w by L (1 - a^2) / (1 + 2 a cos wL + a^2) (a
    // modulated one at its mean length L - D/2), so the loop time, and with it
    // the decay rate, differs from mode to mode: the slow modes (where the
    // all-passes delay most) set the late tail. The expected curve is the mean
    // over the octave around 250 Hz of each mode's exponential decay, integrated
    // backwards and fitted from -5 to -25 dB exactly as the measured response.
    // At Tone 1 nothing else in the loop acts on 250 Hz. The tolerance, 12 %,
    // covers the early taps and diffusion still sounding at -5 dB, the LFOs'
    // sweep, and the hall's fourteen 0.75 all-passes, whose slowest modes the
    // mean over the band weights a little more than a 2 s fit sees them.
    struct Section
    {
        double length, gain; // gain 0: a plain delay
    };

    double predictedRt60 (const std::vector<Section>& loop, double loopGain, double fs, size_t samples)
    {
        const int points = 500;
        std::vector<double> rates (points); // energy decay per sample of each mode
        for (int k = 0; k < points; ++k)
        {
            const double w = 2 * pi * (177.0 + (354.0 - 177.0) * (k + 0.5) / points) / fs;
            double tau = 0.0;
            for (const auto& s : loop)
                tau += s.length * (1 - s.gain * s.gain) / (1 + 2 * s.gain * std::cos (w * s.length) + s.gain * s.gain);
            rates[(size_t) k] = 2.0 * std::log (loopGain) / tau;
        }
        std::vector<double> energy (samples, 0.0);
        for (size_t i = 0; i < samples; i += 64)
        {
            double sum = 0.0;
            for (double r : rates)
                sum += std::exp (r * (double) i);
            for (size_t j = i; j < std::min (samples, i + 64); ++j)
                energy[j] = sum;
        }
        return rt60OfCurve (energy, fs);
    }

    TEST (ReverbEngines, DecayFollowsTheLoopLaw)
    {
        const double fs = 44100.0;
        auto allpasses = [] (std::initializer_list<double> lengths, double gain, double shortenBy = 0.0) {
            std::vector<Section> v;
            for (double l : lengths)
                v.push_back ({ l - shortenBy, gain });
            return v;
        };
        auto join = [] (std::initializer_list<std::vector<Section>> parts) {
            std::vector<Section> v;
            for (const auto& p : parts)
                v.insert (v.end(), p.begin(), p.end());
            return v;
        };
        struct Loop
        {
            Kind kind;
            std::vector<Section> sections; // at 44.1 kHz
            double extraGain;
            int gainsPerLoop;
        };
        const Loop loops[] = {
            { room, join ({ allpasses ({ 1259, 947, 1283, 1181 }, 0.6, 20), allpasses ({ 1553, 1361, 1381, 1399 }, 0.5), allpasses ({ 2861, 3163, 2477, 3571 }, 0.0) }), 1.0, 4 },
            { hall, join ({ allpasses ({ 311, 509, 2521, 1061, 1723, 269, 431, 2633, 907, 1889 }, 0.75), allpasses ({ 797, 1637, 479, 1733 }, 0.75, 23.5), allpasses ({ 1367, 449, 2039, 809, 647, 2039 }, 0.0) }),
              1.0201, 6 },
            { plate, join ({ allpasses ({ 751, 617, 557, 359 }, 0.6, 16.5), allpasses ({ 1181, 907, 751, 557, 1399, 1097, 941, 1151 }, 0.6), allpasses ({ 1499, 1867, 1607, 2347 }, 0.0) }), 1.0, 4 },
            { shimmer, join ({ allpasses ({ 2393, 2753, 3023, 2441 }, 0.6, 47.5), allpasses ({ 3347, 2557, 3797, 2647 }, 0.6), allpasses ({ 6823, 5641, 7621, 8521 }, 0.0) }), 1.0, 4 },
        };
        for (const auto& loop : loops)
            for (float reverbValue : { 0.25f, 0.5f })
            {
                const double g = ReverbEngine::decayLaw (reverbValue);
                const double loopGain = loop.extraGain * std::pow (g, loop.gainsPerLoop);
                double loopSamples = 0.0;
                for (const auto& s : loop.sections)
                    loopSamples += s.length;
                const double simple = 60.0 / (-20.0 * std::log10 (loopGain)) * loopSamples / fs;
                const size_t samples = (size_t) (fs * simple * 1.6);
                const double expected = predictedRt60 (loop.sections, loopGain, fs, samples);

                auto e = make (loop.kind);
                e->setParameter (ReverbEngine::reverb, reverbValue);
                e->setParameter (ReverbEngine::tone, 1.0f);
                e->setParameter (ReverbEngine::dryLevel, 0.0f);
                prepare (*e, (float) fs, 1);
                std::vector<float> x (samples, 0.0f);
                x[0] = 1.0f;
                run (*e, x, nullptr);
                const double measured = ReverbDecay::rt60At250Hz (x, fs);
                EXPECT_NEAR (measured, expected, 0.12 * expected) << nameOf (loop.kind) << " Reverb " << reverbValue << " (one loop time: " << simple << " s)";
            }
    }

    // Reverb 1: the energy of the tail falls from each second to the next, in
    // every mode.
    TEST (ReverbEngines, LongestDecayStillDies)
    {
        const float fs = 44100.0f;
        for (Kind k : { room, hall, plate, shimmer })
            for (int mode = 0; mode < 3; ++mode) // mono, dual mono, wide
            {
                if (! SanitizerBudget::plays ((int) k, mode))
                    continue;
                auto e = make (k);
                e->setParameter (ReverbEngine::reverb, 1.0f);
                e->setParameter (ReverbEngine::stereoOnParameter, mode == 2 ? 1.0f : 0.0f);
                prepare (*e, fs, mode == 0 ? 1 : 2);
                std::vector<float> l = noise ((size_t) fs * 5, 3), r = noise ((size_t) fs * 5, 4);
                for (size_t i = (size_t) (fs / 10); i < l.size(); ++i)
                    l[i] = r[i] = 0.0f;
                run (*e, l, mode == 0 ? nullptr : &r);
                double previous = 1e300;
                for (int s = 1; s < 5; ++s)
                {
                    double energy = 0.0;
                    for (size_t i = (size_t) (s * fs); i < (size_t) ((s + 1) * fs); ++i)
                        energy += (double) l[i] * l[i] + (double) r[i] * r[i];
                    EXPECT_LT (energy, previous) << nameOf (k) << " mode " << mode << " second " << s;
                    EXPECT_GT (energy, 0.0);
                    previous = energy;
                }
            }
    }

    TEST (ReverbEngines, DualMonoIsTwoTanksWideStereoIsOne)
    {
        for (Kind k : { room, hall, plate, shimmer })
        {
            for (bool wide : { false, true })
            {
                auto e = make (k);
                e->setParameter (ReverbEngine::stereoOnParameter, wide ? 1.0f : 0.0f);
                prepare (*e, 48000.0f, 2);
                auto l = noise (24000, 9), r = l, mono = l;
                run (*e, l, &r);
                EXPECT_EQ (l == r, ! wide) << nameOf (k);

                // Dual mono: each side is the mono path.
                if (! wide)
                {
                    auto m = make (k);
                    prepare (*m, 48000.0f, 1);
                    run (*m, mono, nullptr);
                    EXPECT_EQ (mono, l) << nameOf (k);
                }
            }
        }
    }

    TEST (ReverbEngines, ModeChangeClearsAtTheNextStereoBlock)
    {
        for (Kind k : { room, hall, plate, shimmer })
        {
            for (bool toggle : { false, true })
            {
                auto e = make (k);
                prepare (*e, 48000.0f, 2);
                auto l = noise (9600, 1), r = noise (9600, 2);
                run (*e, l, &r);
                if (toggle)
                    change (*e, ReverbEngine::stereoOnParameter, 1.0f);
                std::vector<float> zl (512, 0.0f), zr (512, 0.0f);
                run (*e, zl, &zr);
                double energy = 0.0;
                for (size_t i = 0; i < zl.size(); ++i)
                    energy += (double) zl[i] * zl[i] + (double) zr[i] * zr[i];
                if (toggle)
                    EXPECT_EQ (energy, 0.0) << nameOf (k); // the tank starts silent in the new mode
                else
                    EXPECT_GT (energy, 1e-6) << nameOf (k); // the tail rings on
            }
        }
    }

    TEST (ReverbEngines, FirstWetSamples)
    {
        struct Case
        {
            Kind kind;
            int first;
            double sign;
        };
        for (const auto& c : { Case { room, 180, 1.0 }, Case { hall, 10, -1.0 } })
        {
            auto e = make (c.kind);
            e->setParameter (ReverbEngine::dryLevel, 0.0f);
            prepare (*e, 44100.0f, 1);
            std::vector<float> x (400, 0.0f);
            x[0] = 1.0f;
            run (*e, x, nullptr);
            for (int i = 0; i < c.first; ++i)
                ASSERT_EQ (x[(size_t) i], 0.0f) << nameOf (c.kind) << " " << i;
            EXPECT_GT (x[(size_t) c.first] * c.sign, 0.0f) << nameOf (c.kind);
        }
    }

    TEST (ReverbEngines, ReverbZeroStillSoundsTheStages)
    {
        // Nothing recirculates, but each stage takes the diffused input: the
        // response ends once the longest path through one pass has gone by.
        auto e = std::make_unique<RoomReverb>();
        e->setParameter (ReverbEngine::reverb, 0.0f);
        e->setParameter (ReverbEngine::dryLevel, 0.0f);
        prepare (*e, 44100.0f, 1);
        std::vector<float> x (44100, 0.0f);
        x[0] = 1.0f;
        run (*e, x, nullptr);
        double early = 0.0, late = 0.0;
        for (size_t i = 0; i < 4000; ++i)
            early += (double) x[i] * x[i];
        for (size_t i = 30000; i < x.size(); ++i)
            late += (double) x[i] * x[i];
        EXPECT_GT (early, 1e-3);
        EXPECT_LT (late, early * 1e-6);
    }

    TEST (ReverbEngines, DryAndWetLevels)
    {
        // Wet 0, dry 0.5: the input unchanged; dry 0: nothing of it.
        for (Kind k : { room, hall, plate, shimmer })
        {
            auto e = make (k);
            e->setParameter (ReverbEngine::wetLevel, 0.0f);
            prepare (*e, 48000.0f, 1);
            auto x = noise (4800, 5), in = x;
            run (*e, x, nullptr);
            EXPECT_EQ (x, in) << nameOf (k);
        }
    }

    TEST (ReverbEngines, HallToneSetsItsCutoffs)
    {
        ConcertHallReverb h;
        prepare (h, 48000.0f, 1);
        EXPECT_FLOAT_EQ (h.getToneCutoff(), 4250.0f);
        h.setParameter (ReverbEngine::tone, 0.0f);
        EXPECT_FLOAT_EQ (h.getToneCutoff(), 4250.0f); // stored only
        h.parameterChanged (ReverbEngine::tone);
        std::vector<float> x (16, 0.0f);
        run (h, x, nullptr); // the audio thread carries the request out
        EXPECT_FLOAT_EQ (h.getToneCutoff(), 1000.0f);
        change (h, ReverbEngine::tone, 1.0f);
        run (h, x, nullptr);
        EXPECT_FLOAT_EQ (h.getToneCutoff(), 7500.0f);
    }

    // An impulse's tail gains a component an octave above a tone fed in; a room
    // given the same tone has next to nothing there.
    TEST (ReverbEngines, ShimmerTailRisesAnOctave)
    {
        const double fs = 44100.0, f = 330.0;
        auto octaveRatio = [&] (ReverbEngine& e) {
            e.setParameter (ReverbEngine::dryLevel, 0.0f);
            e.setParameter (ReverbEngine::tone, 1.0f);
            prepare (e, (float) fs, 1);
            std::vector<float> x ((size_t) fs * 3, 0.0f);
            for (size_t i = 0; i < (size_t) (fs / 2); ++i)
                x[i] = (float) (0.25 * std::sin (2 * pi * f * (double) i / fs));
            run (e, x, nullptr);
            // The tail from 1 s on: components at f and 2 f.
            auto component = [&] (double hz) {
                std::complex<double> sum = 0.0;
                for (size_t i = (size_t) fs; i < x.size(); ++i)
                    sum += (double) x[i] * std::polar (1.0, -2 * pi * hz * (double) i / fs);
                return std::abs (sum);
            };
            return component (2 * f) / component (f);
        };
        ShimmerReverb s;
        RoomReverb r;
        EXPECT_GT (octaveRatio (s), 0.1);
        EXPECT_LT (octaveRatio (r), 0.01);
    }
} // namespace
