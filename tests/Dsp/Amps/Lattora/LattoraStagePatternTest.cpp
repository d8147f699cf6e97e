// The life of a circuit stage as its owners drive it: silence before the
// first design, repeatable designs, the first design at once and later ones
// ramped from the next block, the pot ends, and knob changes from another
// thread while the audio thread runs. Every stage of the Lattora and the
// Cinnabrix channel cores (and the Brandole tone stacks) takes part.

#include <gtest/gtest.h>

#include "Dsp/Amps/Cinnabrix/CinnabrixStages.h"
#include "Dsp/Amps/Lattora/LattoraStages.h"
#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "support/ControlThreadRun.h"
#include "support/FileNamespace.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace FDEK_FILE_NAMESPACE
{
    // Deterministic noise in [-1, 1).
    struct Noise
    {
        // Fixed seed: two Noise objects give the same sequence, so a failing run can be repeated
        // exactly.
        uint32_t state = 2024u;
        // A linear congruential step; the top 24 bits of the state, 0 to 16777215, are divided by
        // 2^23 and shifted down by 1. A state of 0 gives -1, and the largest value is 1 - 2^-23,
        // just short of 1.
        double next()
        {
            // The unsigned product is meant to wrap modulo 2^32; a signed type would make the
            // overflow undefined.
            state = state * 1664525u + 1013904223u;
            return (double) (state >> 8) / 8388608.0 - 1.0;
        }
    };

    // Common face for stage classes whose methods differ, so one loop can drive them through the
    // same calls. The usual order is setSampleRate, setKnobs, reset, update, then blockStart
    // before each run of process.
    struct Stage
    {
        // Stages are owned and deleted through unique_ptr<Stage>, which needs a virtual
        // destructor.
        virtual ~Stage() = default;
        virtual void setSampleRate (float rate) = 0;
        virtual void reset() = 0;
        virtual void update() = 0;
        virtual void blockStart() = 0;
        virtual double process (double x) = 0;
        // Positions run from 0 to 1. A stage without tone pots ignores the first three; `other`
        // goes to whichever level knobs the stage has.
        virtual void setKnobs (float low, float mid, float high, float other) = 0;
        virtual std::vector<double> target() const = 0;  // the design the stage glides to
        virtual std::vector<double> current() const = 0; // the coefficients in use
        virtual bool ramped() const = 0;
        // In samples at the rate last set; 0 for a stage without a ramp.
        virtual int rampLength() const = 0;
        virtual bool requested() const = 0;
    };

    // Adapter from a concrete stage S to the interface. The StageTest traits tell at compile time
    // what S offers, and `if constexpr` drops the other branch, so S need not have the methods
    // named there.
    template <class S>
    struct StageOf final : Stage
    {
        S s;
        // Serves as the end offset when the coefficient array is copied into a vector.
        static constexpr int count = S::numCoefficients;

        void setSampleRate (float rate) override { s.setSampleRate (rate); }
        void reset() override { s.reset(); }
        void update() override { s.update(); }
        // Opens a block: this is where a pending knob change gets designed. Stages with a ramp
        // also begin their glide here.
        void blockStart() override
        {
            if constexpr (StageTest::HasRamp<S>::value)
                s.startCoefficientRamp();
            else
                s.beginBlock();
        }
        // processMono works in place on the by-value parameter, so the caller's sample stays
        // untouched and the result is returned.
        double process (double x) override
        {
            s.processMono (x);
            return x;
        }
        void setKnobs (float low, float mid, float high, float other) override
        {
            if constexpr (StageTest::HasSetLow<S>::value)
            {
                s.setLow (low);
                s.setMid (mid);
                s.setHigh (high);
            }
            StageTest::setLevelKnobsItHas (s, other);
        }
        // Copies the coefficients, so a vector kept by a test still holds the old design after the
        // stage makes a new one. The braces hold two pointers, which cannot convert to double, so
        // they select the vector's range constructor and not a two-element list.
        std::vector<double> target() const override
        {
            if constexpr (StageTest::HasRamp<S>::value)
                return { s.getTargetCoefficients(), s.getTargetCoefficients() + count };
            else
                return { s.getCoefficients(), s.getCoefficients() + count };
        }
        // Without a ramp this reads the same array as target(), so the two agree at any moment.
        std::vector<double> current() const override
        {
            if constexpr (StageTest::HasRamp<S>::value)
                return { s.getCurrentCoefficients(), s.getCurrentCoefficients() + count };
            else
                return { s.getCoefficients(), s.getCoefficients() + count };
        }
        bool ramped() const override { return StageTest::HasRamp<S>::value; }
        int rampLength() const override
        {
            if constexpr (StageTest::HasRamp<S>::value)
                return s.getTransitionLength();
            else
                return 0;
        }
        bool requested() const override { return s.isUpdateRequested(); }
    };

    // One row of the stage table: how to build the stage and what the pot-end test may expect of
    // it.
    struct StageKind
    {
        const char* name;
        // Builds a fresh stage per call, so no filter state or design leaks from one case into the
        // next.
        std::function<std::unique_ptr<Stage>()> make;
        // False for fixed networks, which the pot-end test skips.
        bool hasKnobs;
        bool silentWhenOtherIsZero;        // Master or Gain at 0 mutes the network
        bool silentWhenToneIsZero = false; // so do Low, Mid and High all at 0
    };

    // Wraps construction of StageOf<S> in a std::function, so rows for different stage classes fit
    // in one vector.
    template <class S>
    std::function<std::unique_ptr<Stage>()> maker()
    {
        return [] { return std::make_unique<StageOf<S>>(); };
    }

    // A new stage joins the loops below by getting a row here. Rows that leave out the last flag
    // get false; MVCleanGainTS is the one that sets it.
    const std::vector<StageKind> kinds {
        { "AZCleanLeadTS", maker<AZCleanLeadTS>(), true, false },
        { "AZLeadBoostTS", maker<AZLeadBoostTS>(), true, false },
        { "KRKCleanTS", maker<KRKCleanTS>(), true, false },
        { "KRKLeadTS", maker<KRKLeadTS>(), true, false },
        { "KRKLeadBoostTS", maker<KRKLeadBoostTS>(), true, false },
        { "JTM45ToneStackStage", maker<JTM45ToneStackStage>(), true, true },
        { "M800ToneStackStage", maker<M800ToneStackStage>(), true, true },
        { "M900ToneStackStage", maker<M900ToneStackStage>(), true, false },
        { "CRVCleanLeadTS", maker<CRVCleanLeadTS>(), true, false },
        { "CRVLeadBoostTS", maker<CRVLeadBoostTS>(), true, false },
        { "CRVGain", maker<CRVGain>(), true, true },
        { "KRKGain", maker<KRKGain>(), true, true },
        { "CRVAfg1", maker<CRVAfg1>(), false, false },
        { "CRVAfg2", maker<CRVAfg2>(), false, false },
        { "KRKAfg1", maker<KRKAfg1>(), false, false },
        { "KRKAfg2", maker<KRKAfg2>(), false, false },
        { "MVCleanGainTS", maker<MVCleanGainTS>(), true, true, true },
        { "MVLeadGain", maker<MVLeadGain>(), true, true },
        { "MVLeadTS", maker<MVLeadTS>(), true, false },
        { "MVMasterPresence", maker<MVMasterPresence>(), true, true },
        { "BKVGGain", maker<BKVGGain>(), true, false },
        { "BKVGTS", maker<BKVGTS>(), true, false },
        { "BKVGPresence", maker<BKVGPresence>(), true, false },
        { "JCInput", maker<JCInput>(), false, false },
        { "JCGain", maker<JCGain>(), true, false },
        { "JCTSPresenceMaster", maker<JCTSPresenceMaster>(), true, true },
    };

    // Runs n samples of noise through the stage; returns the largest |output|,
    // or infinity if any output is not finite.
    double runNoise (Stage& stage, Noise& noise, int n)
    {
        double peak = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double y = stage.process (noise.next());
            // Must come before the max: std::max (peak, NaN) returns peak, so a NaN would
            // otherwise vanish from the result.
            if (! std::isfinite (y))
                return std::numeric_limits<double>::infinity();
            peak = std::max (peak, std::abs (y));
        }
        return peak;
    }

    TEST (LattoraStagePattern, SilentUntilTheFirstDesign)
    {
        for (const auto& k : kinds)
        {
            auto stage = k.make();
            stage->setSampleRate (48000.0f);
            // Opening a block with nothing designed must not bring the stage to life.
            stage->blockStart();
            Noise noise;
            // Compared with exact zero: before a design no trace of the input may come through.
            EXPECT_EQ (runNoise (*stage, noise, 2000), 0.0) << k.name;

            stage->setKnobs (0.5f, 0.5f, 0.5f, 0.5f);
            stage->update();
            stage->blockStart();
            EXPECT_GT (runNoise (*stage, noise, 2000), 0.0) << k.name;

            // Reset must drop the design as well as the filter state. The knobs were set earlier,
            // yet the following block start alone may not bring the sound back.
            stage->reset();
            stage->blockStart();
            EXPECT_EQ (runNoise (*stage, noise, 2000), 0.0) << k.name << " after reset";
        }

        // The shelf is checked apart from the table because it is driven by processStereoSample
        // and processSample. It gets a rate but no design, so both paths must stay silent.
        AZLowShelf shelf;
        shelf.setSampleRate (48000.0f);
        double peak = 0.0;
        Noise noise;
        for (int i = 0; i < 2000; ++i)
        {
            double l = noise.next(), r = noise.next(), m = noise.next();
            shelf.processStereoSample (l, r);
            shelf.processSample (m);
            peak = std::max ({ peak, std::abs (l), std::abs (r), std::abs (m) });
        }
        EXPECT_EQ (peak, 0.0);
    }

    // Unchanged positions give the same design; a fixed stage hands over the same
    // constants every time.
    TEST (LattoraStagePattern, UpdateIsRepeatable)
    {
        for (const auto& k : kinds)
        {
            auto stage = k.make();
            stage->setSampleRate (96000.0f);
            stage->setKnobs (0.3f, 0.7f, 0.1f, 0.9f);
            stage->reset();
            stage->update();
            const auto first = stage->target();
            // A second update with the knobs untouched; the vectors are compared for exact
            // equality, with no tolerance.
            stage->update();
            EXPECT_EQ (stage->target(), first) << k.name;
            // The knobs are not set again after this reset, so the match also shows that their
            // positions survive it.
            stage->reset();
            stage->update();
            EXPECT_EQ (stage->target(), first) << k.name;
        }
    }

    // After initialise the first design applies from the next sample; a knob
    // change made later is designed at the next block start, and the coefficients
    // glide to it over the ramp of the stage's rate band.
    TEST (LattoraStagePattern, FirstDesignAtOnceLaterOnesRampFromTheNextBlock)
    {
        // The expected length depends on both the stage and the rate, so these cases have a table
        // of their own.
        struct RampCase
        {
            const char* name;
            std::function<std::unique_ptr<Stage>()> make;
            float rate;
            int length;
        };
        // Lengths step up with the rate to keep the glide time similar. For KRKCleanTS, 2048
        // samples at 22050 Hz and 16384 at 176400 Hz both last about 93 ms, whereas AZCleanLeadTS
        // at 44100 Hz takes 2048 samples, about 46 ms.
        const std::vector<RampCase> cases {
            { "AZCleanLeadTS", maker<AZCleanLeadTS>(), 32000.0f, 1024 },
            { "AZCleanLeadTS", maker<AZCleanLeadTS>(), 44100.0f, 2048 },
            { "AZCleanLeadTS", maker<AZCleanLeadTS>(), 352800.0f, 8192 },
            { "KRKCleanTS", maker<KRKCleanTS>(), 22050.0f, 2048 },
            { "KRKCleanTS", maker<KRKCleanTS>(), 44100.0f, 4096 },
            { "KRKCleanTS", maker<KRKCleanTS>(), 88200.0f, 8192 },
            { "KRKLeadTS", maker<KRKLeadTS>(), 96000.0f, 4096 },
            { "KRKCleanTS", maker<KRKCleanTS>(), 176400.0f, 16384 },
            { "JTM45ToneStackStage", maker<JTM45ToneStackStage>(), 48000.0f, 2048 },
            { "CRVCleanLeadTS", maker<CRVCleanLeadTS>(), 192000.0f, 8192 },
            { "CRVGain", maker<CRVGain>(), 48000.0f, 2048 },
            { "KRKGain", maker<KRKGain>(), 384000.0f, 8192 },
            { "MVCleanGainTS", maker<MVCleanGainTS>(), 48000.0f, 2048 },
            { "BKVGTS", maker<BKVGTS>(), 176400.0f, 8192 },
            { "BKVGPresence", maker<BKVGPresence>(), 96000.0f, 4096 },
            { "MVMasterPresence", maker<MVMasterPresence>(), 22050.0f, 1024 },
            { "JCTSPresenceMaster", maker<JCTSPresenceMaster>(), 192000.0f, 8192 },
        };

        for (const auto& c : cases)
        {
            auto stage = c.make();
            stage->setSampleRate (c.rate);
            stage->setKnobs (0.5f, 0.5f, 0.5f, 0.5f);
            // Reset comes before update so that the design counts as the first one and is taken
            // over without a glide.
            stage->reset();
            stage->update();
            const auto first = stage->target();
            EXPECT_EQ (stage->current(), first) << c.name << ": the first design applies at once";
            EXPECT_EQ (stage->rampLength(), c.length) << c.name << " at " << c.rate;

            Noise noise;
            stage->blockStart();
            runNoise (*stage, noise, 100);

            stage->setKnobs (0.9f, 0.1f, 0.8f, 0.2f);
            // Moving a knob only raises the request; the design waits for the block start.
            EXPECT_TRUE (stage->requested()) << c.name;
            EXPECT_EQ (stage->target(), first) << c.name << ": nothing is designed where the knob moves";
            // The running block must finish on the old coefficients even though a request is
            // pending.
            runNoise (*stage, noise, 100);
            EXPECT_EQ (stage->current(), first) << c.name;

            // Designs the pending positions, clears the request and arms the ramp, but leaves the
            // coefficients in use as they are.
            stage->blockStart();
            EXPECT_FALSE (stage->requested()) << c.name;
            const auto second = stage->target();
            EXPECT_NE (second, first) << c.name;
            EXPECT_EQ (stage->current(), first) << c.name << ": the ramp starts with the next sample";

            // One sample must already leave the old design without reaching the new one.
            runNoise (*stage, noise, 1);
            EXPECT_NE (stage->current(), first) << c.name;
            EXPECT_NE (stage->current(), second) << c.name;
            // With the sample before and the one after, this adds up to the ramp length: for 2048,
            // 1 + 2046 + 1. After 2047 samples the glide must still be under way.
            runNoise (*stage, noise, c.length - 2);
            EXPECT_NE (stage->current(), second) << c.name << ": still gliding one sample before the end";
            runNoise (*stage, noise, 1);
            // Exact equality: the ramp has to land on the target itself, not within rounding of
            // it.
            EXPECT_EQ (stage->current(), second) << c.name << ": on the target after the ramp";
        }
    }

    // Every pot at either end: the split parts of a pot become 0 ohms, the design
    // stays usable and the output finite; Master or Gain at 0 mutes the network
    // (and so do all three tone pots at 0 in the MV clean gain and tone network).
    TEST (LattoraStagePattern, PotEndsGiveUsableDesigns)
    {
        for (const auto& k : kinds)
        {
            if (! k.hasKnobs)
                continue;
            // Each bit of corner is one pot: bit 0 low, bit 1 mid, bit 2 high, bit 3 other. Corner
            // 5, binary 0101, sets low and high to 1 and mid and other to 0.
            for (int corner = 0; corner < 16; ++corner)
            {
                const float low = (float) (corner & 1), mid = (float) ((corner >> 1) & 1);
                const float high = (float) ((corner >> 2) & 1), other = (float) ((corner >> 3) & 1);
                const std::string where = std::string (k.name) + " at " + std::to_string (low) + "/" + std::to_string (mid)
                                          + "/" + std::to_string (high) + "/" + std::to_string (other);

                // From a design in the middle, glide to the corner.
                auto stage = k.make();
                stage->setSampleRate (44100.0f);
                stage->setKnobs (0.5f, 0.5f, 0.5f, 0.5f);
                stage->reset();
                stage->update();
                // Set after the first design, so the corner is reached through a block start and a
                // glide, where the stage has one.
                stage->setKnobs (low, mid, high, other);
                stage->blockStart();
                // Checked before any audio runs, so a bad design is reported as such and not as
                // bad output.
                for (double c : stage->target())
                    ASSERT_TRUE (std::isfinite (c)) << where;

                Noise noise;
                // Long enough to outlast the glide: the 44.1 kHz ramps listed in the previous test
                // are 2048 and 4096 samples.
                const double gliding = runNoise (*stage, noise, 8192);
                EXPECT_TRUE (std::isfinite (gliding)) << where;

                // Then a steady tail: noise in, the output's level measured.
                const double peak = runNoise (*stage, noise, 20000);
                // runNoise reports bad output as infinity, which would pass the "greater than"
                // check below, so it has to be ruled out first.
                ASSERT_TRUE (std::isfinite (peak)) << where;
                // Exact comparison with 0 is sound because the positions come straight from bits.
                // With only `other` turned up, corner 8, MVCleanGainTS must still be mute through
                // its tone flag. The two limits leave a gap, so a level between 1e-9 and 1e-6
                // fails either way.
                if ((k.silentWhenOtherIsZero && other == 0.0f)
                    || (k.silentWhenToneIsZero && low == 0.0f && mid == 0.0f && high == 0.0f))
                    EXPECT_LT (peak, 1.0e-9) << where << ": muted";
                else
                    EXPECT_GT (peak, 1.0e-6) << where;
            }
        }
    }

    // Knobs turned on another thread while the audio thread runs blocks: the
    // output stays finite and, once the knobs rest, the next block designs their
    // last positions.
    TEST (LattoraStagePattern, KnobsFromAnotherThreadWhileBlocksRun)
    {
        // Used directly, not through the adapter, because the test needs getAnalogCoefficients.
        CRVLeadBoostTS stage;
        stage.setSampleRate (192000.0f);
        // Gives the stage a design before the threads start, so the blocks process real output
        // from the beginning.
        stage.update();

        // Written by the knob callback and read below without a lock, so the helper must have
        // finished the callback before it returns.
        float last[3] = {};
        const bool allFinite = ControlThreadRun::blocksWhileControlsTurn<Noise> (stage, [&] {
            // The callback's own generator, so its knob positions do not depend on how the threads
            // interleave.
            Noise noise;
            for (int i = 0; i < 20000; ++i)
            {
                // Maps noise from [-1, 1) to a position in [0, 1): -0.5 becomes 0.25.
                for (float& v : last)
                    v = (float) (0.5 + 0.5 * noise.next());
                stage.setLow (last[0]);
                stage.setMid (last[1]);
                stage.setHigh (last[2]);
                // Yields every 16th turn, giving the audio thread a chance to run between knob
                // changes.
                if (i % 16 == 0)
                    std::this_thread::yield();
            }
        });
        EXPECT_TRUE (allFinite);

        double den[6], num[6], expectedDen[6], expectedNum[6];
        stage.getAnalogCoefficients (den, num);
        // A fresh stage given just the final positions; its analog polynomials are read without a
        // rate or an update.
        CRVLeadBoostTS reference;
        reference.setLow (last[0]);
        reference.setMid (last[1]);
        reference.setHigh (last[2]);
        reference.getAnalogCoefficients (expectedDen, expectedNum);
        // Six coefficients per polynomial, for a fifth-order network. They must match exactly; a
        // design mixing old and new knob positions would show up here.
        for (int k = 0; k < 6; ++k)
        {
            EXPECT_EQ (den[k], expectedDen[k]);
            EXPECT_EQ (num[k], expectedNum[k]);
        }
        // No request may be left over: a block must have started after the last knob change and
        // taken it in.
        EXPECT_FALSE (stage.isUpdateRequested());
    }
}
