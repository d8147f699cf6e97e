// The modulation rate law: divisions by knob (ties to even), the synced and
// free laws computed here from their definitions, the 0.01 Hz floor, odd
// tempos, and a tempo change reaching a synced engine at the next block.

#include "Dsp/Effects/Frame/ChoiceTexts.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Frame/ModulationRate.h"
#include "Dsp/Base/ParameterRow.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace FDEK_FILE_NAMESPACE
{
    using ModulationRate::FreeLaw;

    // Pins the knob law: the knob times 18, rounded to the nearest index with ties going to the
    // even one. So 0.25 gives 4.5 and plays index 4, while 0.75 gives 13.5 and plays 14. A knob
    // outside 0 .. 1, or NaN, is not clamped to the nearer end but falls back to index 8, the
    // quarter note.
    TEST (ModulationRate, DivisionsByKnob)
    {
        struct Case
        {
            float knob;
            int index;
        };
        const Case cases[] = {
            { 0.0f, 0 },
            { 1.0f, 18 },
            { 0.25f, 4 } /* 4.5 to even */,
            { 0.75f, 14 } /* 13.5 to even */,
            { 0.5f, 9 },
            { -0.1f, 8 },
            { 1.5f, 8 },
            { std::numeric_limits<float>::quiet_NaN(), 8 },
        };
        for (const auto& c : cases)
            EXPECT_EQ (ModulationRate::divisionIndex (c.knob), c.index) << c.knob;

        // Every knob value whose product with 18 lies in 7.5 .. 8.5 plays a quarter note.
        for (float x = 7.5f / 18.0f; x <= 8.5f / 18.0f; x = std::nextafter (x, 1.0f))
        {
            // The loop's bounds are themselves rounded quotients, so the product can come out a
            // hair outside 7.5 .. 8.5 and is checked again here. Both ends belong to index 8,
            // since 7.5 and 8.5 are ties and 8 is the even neighbour of each.
            const float p = x * 18.0f;
            if (p < 7.5f || p > 8.5f)
                continue;
            // An ASSERT, so that a broken law stops at the first wrong value; the walk visits
            // nearly two million floats.
            ASSERT_EQ (ModulationRate::divisionIndex (x), 8) << x;
        }
        // Periods count eighth notes: index 4 lasts 6 of them, three beats, which is the 3.0 in
        // the 90 bpm row of the Frequencies test.
        EXPECT_EQ (ModulationRate::divisionPeriods[ModulationRate::divisionIndex (0.25f)], 6.0f);
        // The text list and the period table are separate, so an entry added to one alone fails
        // here.
        EXPECT_EQ (ParameterRows::choiceCount (ChoiceTexts::rateDivisions), ModulationRate::numDivisions);
        EXPECT_EQ (ParameterRows::choiceAt (ChoiceTexts::rateDivisions, 8), "1/4");
        EXPECT_EQ (ParameterRows::choiceAt (ChoiceTexts::rateDivisions, 18), "1/32T");
    }

    TEST (ModulationRate, Frequencies)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        struct Case
        {
            FreeLaw law;
            bool sync;
            float rate;
            float rateSync;
            float bpm;
            double hz;
            double tolerance;
        };
        // Worked rows: the modulation law at 0.5 gives 8 x 0.0125 x 20 = 2 Hz, the tremolo law
        // about 6 Hz, and both reach 20 Hz at 1. Synced at 120 bpm, 8/18 is a quarter note of 0.5
        // s, hence 2 Hz. The unsynced row with rateSync 1 shows that the division is ignored while
        // sync is off.
        const Case cases[] = {
            // Free laws.
            { FreeLaw::modulation, false, 0.0f, 0.0f, 120.0f, 0.01, 0.0 },
            { FreeLaw::modulation, false, 0.5f, 0.0f, 120.0f, (9.0 - 1.0) * 0.0125 * 20.0, 1e-5 },
            { FreeLaw::modulation, false, 1.0f, 0.0f, 120.0f, 20.0, 1e-4 },
            { FreeLaw::tremolo, false, 0.5f, 0.0f, 120.0f, (std::sqrt (5.445) - 1.0) / 4.445 * 20.0, 1e-4 },
            { FreeLaw::tremolo, false, 1.0f, 0.0f, 120.0f, 20.0, 1e-4 },
            { FreeLaw::tremolo, false, 0.0f, 1.0f, 120.0f, 0.01, 0.0 },
            // Synced: one period of b eighth notes at the tempo.
            { FreeLaw::modulation, true, 0.0f, 8.0f / 18.0f, 120.0f, 2.0, 1e-6 },
            { FreeLaw::modulation, true, 0.0f, 0.0f, 120.0f, 0.0625, 1e-7 },
            { FreeLaw::tremolo, true, 0.0f, 1.0f, 120.0f, 1.0 / (0.5 * 0.083), 1e-3 }, // above the free maximum
            { FreeLaw::modulation, true, 0.0f, 0.25f, 90.0f, 1.0 / ((60.0 / 90.0) * 3.0), 1e-6 },
            // Tempos that are not finite or not positive play as tempo 0.
            { FreeLaw::modulation, true, 0.5f, 0.5f, nan, 0.01, 0.0 },
            { FreeLaw::modulation, true, 0.5f, 0.5f, 0.0f, 0.01, 0.0 },
            { FreeLaw::modulation, true, 0.5f, 0.5f, -1.0f, 0.01, 0.0 },
            { FreeLaw::modulation, true, 0.5f, 0.5f, std::numeric_limits<float>::infinity(), 0.01, 0.0 },
        };
        int row = 0;
        for (const auto& c : cases)
        {
            const float f = ModulationRate::frequency (c.law, c.sync, c.rate, c.rateSync, c.bpm);
            // The extra 1e-9 lets the rows of tolerance 0 pass: 0.01 held as a float differs from
            // the double 0.01 by about 2e-10.
            EXPECT_NEAR (f, c.hz, c.tolerance + 1e-9) << "row " << row;
            ++row;
        }
        // The same division as the tremolo row above, now under the other law: the choice of law
        // shapes the free rate and leaves the synced one alone, 1 / 0.0415 s = 24.096 Hz.
        EXPECT_NEAR (ModulationRate::frequency (FreeLaw::modulation, true, 0, 1.0f, 120.0f), 24.1, 0.01);
    }

    // A synced engine that re-derives its LFO rate when the tempo moved.
    class SyncedProbe : public EffectEngine
    {
    public:
        static constexpr ParameterSpec parameters[] = {
            { "OnBypass", ParameterKind::toggle, 0, 1.0f },
            { "SyncOn", ParameterKind::toggle, 0, 1.0f },
        };
        SyncedProbe() : EffectEngine ("SyncedProbe", { parameters, 2, 0, -1 }, Frame { Dispatch::base, -1, { 1, -1 } })
        {
            initialiseEngine();
        }
        WavetableTriangleOsc lfo;
        std::vector<float> ratesSeenInBlocks;

    protected:
        void prepareBody() override
        {
            lfo.setSampleRate (sampleRate);
            lfo.reset();
        }
        // The division is fixed at a quarter note, so the rate in Hz is simply the tempo over 60,
        // down to the 0.01 Hz floor.
        void tempoChanged (float bpm) override
        {
            ModulationRate::updateRate (lfo, FreeLaw::modulation, true, 0.0f, 8.0f / 18.0f, bpm);
            lfo.snapIncrement();
        }
        void processBody (float* l, float*, int n) override
        {
            // Taken before any sample is made, so each entry is the rate its block started with.
            ratesSeenInBlocks.push_back (lfo.getRate());
            for (int i = 0; i < n; ++i)
                l[i] = lfo.getNextValue();
        }
    };

    TEST (ModulationRate, TempoReachesTheNextBlock)
    {
        SyncedProbe e;
        e.setSampleRate (48000.0f);
        e.setBlockSize (64, true);
        e.setTempo (120.0f);
        e.prepare();
        e.setNumInputsUsed (1);

        std::vector<float> l (64), r (64);
        // The repeated 120 checks that an unchanged tempo keeps its rate. The three unusable
        // tempos in a row are followed by 240, so the engine must also recover from them.
        const float tempos[] = { 120.0f, 120.0f, 60.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, -1.0f, 240.0f };
        const float expected[] = { 2.0f, 2.0f, 1.0f, 0.01f, 0.01f, 0.01f, 4.0f };
        for (size_t k = 0; k < std::size (tempos); ++k)
        {
            e.setTempo (tempos[k]);
            e.process (l.data(), r.data(), 64);
            // One body call for each process call, so back() below belongs to the tempo just set;
            // as an ASSERT it also keeps back() off an empty vector.
            ASSERT_EQ (e.ratesSeenInBlocks.size(), k + 1);
            EXPECT_NEAR (e.ratesSeenInBlocks.back(), expected[k], 1e-6f) << k;
            for (float v : l)
                ASSERT_TRUE (std::isfinite (v));
        }
    }
} // namespace
