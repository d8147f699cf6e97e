// The wah pedals: the settled filter against H(s) built here from each
// pedal's weight table at the bilinear transform's warped frequency; the
// resonance of the analog circuits along the pedal; no path at DC; the pedal
// taper held in 0..1 whatever the envelope adds; level law; the grey pedal's
// stereo span.

#include "Dsp/Effects/Filter/WahEngine.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    struct Pedal
    {
        const char* name;
        std::unique_ptr<WahEngine> (*make)();
    };
    const Pedal pedals[] = {
        { "CB", [] { return std::unique_ptr<WahEngine> (new CryBabyWah535Q()); } },
        { "AX", [] { return std::unique_ptr<WahEngine> (new VertexAxisWah()); } },
        { "VG", [] { return std::unique_ptr<WahEngine> (new VoxGreyWah()); } },
    };

    using EffectTest::prepare;

    // H(s) of the circuit from the weight table, at the element values.
    std::complex<double> analog (const WahModel& m, double F, double qv, double R, bool stereo, std::complex<double> s)
    {
        const double ra = 1e5 * F, rb = 1e5 * (1 - F);
        const double rq = m.rqBase + m.rqSpan * qv;
        const double c = m.cBase + (stereo ? m.cSpanStereo : m.cSpanMono) * (1 - R);
        const double products[12] = { ra * rb * rq, rb * rq, ra * rq, ra * rb, rb, ra,
                                      c * ra * rb * rq, c * rb * rq, c * ra * rq, c * ra * rb, c * rb, c * ra };
        double k[7] {};
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 12; ++j)
                k[i] += m.weights[i][j] * products[j];
        const auto num = k[6] * s * s * s + k[5] * s * s + k[4] * s;
        const auto den = k[3] * s * s * s + k[2] * s * s + k[1] * s + k[0];
        return num / den;
    }

    double resonance (const WahModel& m, double F, bool stereo = false)
    {
        double best = 0, bestF = 0;
        for (double f = 50; f < 8000; f *= 1.002)
        {
            const double a = std::abs (analog (m, F, m.powerQ ? (std::pow (16.0, 0.5) - 1) / 15 : 0.5,
                                               WahEngine::rangeValue (0.5f), stereo, { 0, 2 * pi * f }));
            if (a > best)
            {
                best = a;
                bestF = f;
            }
        }
        return bestF;
    }

    TEST (WahEngine, SettledFilterMatchesTheCircuitAtTheWarpedFrequency)
    {
        for (const auto& pedal : pedals)
            for (float pedalPos : { 0.0f, 0.4f, 1.0f })
                for (float fs : { 44100.0f, 96000.0f })
                {
                    SCOPED_TRACE (std::string (pedal.name) + " " + std::to_string (pedalPos) + " " + std::to_string (fs));
                    auto e = pedal.make();
                    e->setParameter (WahEngine::pedalPos, pedalPos);
                    e->setParameter (WahEngine::range, 0.3f);
                    e->setParameter (WahEngine::q, 0.7f);
                    e->setParameter (WahEngine::level, 1.0f);
                    prepare (*e, fs, 1);
                    std::vector<float> x ((size_t) fs, 0.0f), y (x.size());
                    e->process (x.data(), y.data(), (int) x.size()); // the control settles
                    std::vector<float> h (1 << 15, 0.0f), r (h.size());
                    h[0] = 1.0f;
                    e->process (h.data(), r.data(), (int) h.size());

                    const double F = WahEngine::taper (pedalPos, false);
                    const double qv = pedal.make()->qValue (0.7f);
                    for (double f : { 100.0, 300.0, 500.0, 800.0, 1200.0, 2000.0, 5000.0 })
                    {
                        const auto measured = EffectTest::impulseSpectrum (h, 2 * pi * f / fs);
                        const double warped = 2.0 * fs * std::tan (pi * f / fs);
                        const auto expected = analog (e->getModel(), F, qv, WahEngine::rangeValue (0.3f), false, { 0, warped });
                        EXPECT_NEAR (20 * std::log10 (std::abs (measured)), 20 * std::log10 (std::abs (expected)), 0.05) << f;
                    }
                }
    }

    // Range and Q at 0.5: the circuits resonate near 280 Hz with the pedal
    // back, 410 Hz half way and 1.7 kHz fully forward.
    TEST (WahEngine, ResonanceAlongThePedal)
    {
        const WahModel* models[] = { &WahModels::cryBaby, &WahModels::vertex, &WahModels::voxGrey };
        for (const auto* m : models)
        {
            SCOPED_TRACE (m->dspName);
            EXPECT_NEAR (resonance (*m, 0.0), 280.0, 280.0 * 0.1);
            EXPECT_NEAR (resonance (*m, 0.5), 410.0, 410.0 * 0.1);
            EXPECT_NEAR (resonance (*m, 1.0), 1700.0, 1700.0 * 0.1);
        }
        // The grey pedal's smaller stereo span puts its stereo resonance higher.
        EXPECT_GT (resonance (WahModels::voxGrey, 0.5, true), resonance (WahModels::voxGrey, 0.5, false));
    }

    TEST (WahEngine, NoPathAtDcAndTheLevelLaw)
    {
        for (const auto& pedal : pedals)
        {
            auto e = pedal.make();
            e->setParameter (WahEngine::level, 1.0f);
            prepare (*e, 48000.0f, 2);
            std::vector<float> l (48000, 0.5f), r (48000, 0.5f);
            e->process (l.data(), r.data(), 48000);
            EXPECT_LT (std::abs (l.back()), 1e-4f) << pedal.name;
            EXPECT_LT (std::abs (r.back()), 1e-4f) << pedal.name;
        }
        EXPECT_EQ (WahEngine::levelGain (0.0f), 0.0f);
        EXPECT_NEAR (WahEngine::levelGain (0.5f), 0.3f, 2e-3f);
        EXPECT_NEAR (WahEngine::levelGain (1.0f), 1.0f, 1e-6f);
        EXPECT_NEAR (WahEngine::rangeValue (0.5f), 0.649f, 1e-3f);
    }

    // The taper keeps F in 0..1 for any control (pedal plus envelope beyond the
    // travel); a loud input with the envelope at full stays finite.
    TEST (WahEngine, TaperHoldsAndTheEnvelopeStaysBounded)
    {
        struct Case
        {
            float control;
            bool down;
            float F;
        };
        const Case cases[] = { { 0.0f, false, 0.0f }, { 1.0f, false, 1.0f }, { 0.0f, true, 1.0f }, { 1.0f, true, 0.0f }, { 3.0f, false, 1.0f }, { -2.0f, false, 0.0f }, { 3.0f, true, 0.0f }, { std::nanf (""), false, 0.0f } };
        for (const auto& c : cases)
            EXPECT_EQ (WahEngine::taper (c.control, c.down), c.F) << c.control << " " << c.down;

        for (const auto& pedal : pedals)
            for (bool link : { false, true })
            {
                auto e = pedal.make();
                e->setParameter (WahEngine::envAmount, 1.0f);
                e->setParameter (WahEngine::pedalPos, 0.8f);
                e->setParameter (WahEngine::linkOn, link ? 1.0f : 0.0f);
                prepare (*e, 48000.0f, 2);
                std::vector<float> l (9600), r (9600);
                for (size_t i = 0; i < l.size(); ++i)
                {
                    l[i] = 0.9f * (float) std::sin (0.05 * (double) i);
                    r[i] = (i / 1000) % 2 == 0 ? 0.0f : 0.9f * (float) std::sin (0.031 * (double) i);
                }
                e->process (l.data(), r.data(), (int) l.size());
                for (size_t i = 0; i < l.size(); ++i)
                    ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i]) && std::abs (l[i]) < 50.0f) << pedal.name;
            }
    }

    // The filter is made again only when an element value changes: an engine
    // whose pedal, Range or Q moves, or that turns from one input to two, then
    // plays as an engine set there from the start once its control smoothers
    // have settled.
    TEST (WahEngine, MovedControlsReachTheFilter)
    {
        struct Move
        {
            const char* what;
            int parameter;
            float from, to;
            int inputsFrom, inputsTo;
        };
        const Move moves[] = { { "pedal", WahEngine::pedalPos, 0.1f, 0.9f, 1, 1 }, { "range", WahEngine::range, 0.0f, 1.0f, 1, 1 }, { "q", WahEngine::q, 0.2f, 0.9f, 1, 1 }, { "inputs", WahEngine::range, 0.2f, 0.2f, 1, 2 } };
        auto impulse = [] (WahEngine& e, int inputs) {
            std::vector<float> quiet (48000, 0.0f), other (quiet.size());
            e.setNumInputsUsed (inputs);
            e.process (quiet.data(), other.data(), (int) quiet.size()); // smoothers and control settle
            std::vector<float> l (4096, 0.0f), r (l.size(), 0.0f);
            l[0] = r[0] = 1.0f;
            e.process (l.data(), r.data(), (int) l.size());
            return l;
        };
        for (const auto& pedal : pedals)
            for (const auto& m : moves)
            {
                SCOPED_TRACE (std::string (pedal.name) + " " + m.what);
                auto moved = pedal.make();
                moved->setParameter (m.parameter, m.from);
                prepare (*moved, 48000.0f, m.inputsFrom);
                const auto before = impulse (*moved, m.inputsFrom);
                moved->setParameter (m.parameter, m.to);
                moved->parameterChanged (m.parameter);
                const auto after = impulse (*moved, m.inputsTo);

                auto fresh = pedal.make();
                fresh->setParameter (m.parameter, m.to);
                prepare (*fresh, 48000.0f, m.inputsTo);
                const auto expected = impulse (*fresh, m.inputsTo);
                double difference = 0.0, change = 0.0;
                for (size_t i = 0; i < after.size(); ++i)
                {
                    difference = std::max (difference, (double) std::abs (after[i] - expected[i]));
                    change = std::max (change, (double) std::abs (after[i] - before[i]));
                }
                EXPECT_LT (difference, 1e-5);
                if (std::string (m.what) != "inputs" || std::string (pedal.name) == "VG")
                    EXPECT_GT (change, 1e-3); // the move is heard
            }
    }

    // A knob jumped (Range, Q), SweepDownOn flipped or the pedal switched on
    // while a 220 Hz tone plays lands on the settled sound (within 1 dB of
    // the new setting held from 10 ms on, never 1 dB over the louder
    // setting: EffectTest::expectSweptFilterMovesLandOnTheSettledSound). A
    // filter that takes the new values from a state belonging to the old
    // ones (or from silence) rings at its own resonance against the tone for
    // tens of milliseconds, up to 12 dB over either setting.
    TEST (WahEngine, JumpsAndSwitchingOnLandOnTheSettledSound)
    {
        for (const auto& pedal : pedals)
            EffectTest::expectSweptFilterMovesLandOnTheSettledSound<WahEngine> (pedal.make, pedal.name);
    }

    // Range jumping between its ends every 5 ms on full-scale noise at full Q:
    // the capacitance changes 14x within milliseconds. The output stays near
    // the circuit's own gain (a direct-form filter re-weighting its output
    // history swung past 30x here).
    TEST (WahEngine, FastRangeChangesStayNearTheCircuitGain)
    {
        for (float fs : { 48000.0f, 96000.0f })
        {
            VertexAxisWah e;
            e.setParameter (WahEngine::q, 1.0f);
            e.setParameter (WahEngine::level, 1.0f);
            prepare (e, fs, 2);
            std::mt19937 random (1);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f), unit (0.0f, 1.0f);
            const int every = (int) (0.005f * fs);
            double peak = 0.0;
            std::vector<float> l ((size_t) every), r ((size_t) every);
            for (int block = 0; block < 400; ++block)
            {
                e.setParameter (WahEngine::range, unit (random) < 0.5f ? 0.0f : 1.0f);
                for (size_t i = 0; i < l.size(); ++i)
                {
                    l[i] = noise (random);
                    r[i] = noise (random);
                }
                e.process (l.data(), r.data(), every);
                for (float v : l)
                    peak = std::max (peak, (double) std::abs (v));
            }
            EXPECT_LT (peak, 15.0) << fs;
        }
    }
} // namespace
