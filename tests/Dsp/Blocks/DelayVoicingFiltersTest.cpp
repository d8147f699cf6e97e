// The delays' fixed voicing stages: every analog stage's measured response
// against its H(s) evaluated here at the frequency the bilinear transform
// (without pre-warping) maps to, the circuit figures the stages are known by,
// silence (or a pass) before the first update, and the tape shelves undoing
// each other.

#include "Dsp/Blocks/DelayVoicingFilters.h"
#include "Dsp/Blocks/SignalMeasure.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <memory>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using Complex = std::complex<double>;

    struct Stage
    {
        const char* name;
        std::vector<double> num, den; // ascending powers of s, as the circuit gives them
        std::function<std::unique_ptr<ModuleBase>()> make;
    };

    template <class T>
    std::unique_ptr<ModuleBase> make()
    {
        return std::make_unique<T>();
    }

    const std::vector<Stage>& stages()
    {
        static const std::vector<Stage> list {
            { "dd3 pre-emphasis", { 0, -0.03299999992, -8.840699874e-06, 0 }, { 1, 0.04726898888, 2.260474709e-06, 2.405600861e-12 }, make<BossDD3PreEmphasisFilter> },
            { "dd3 before compressor", { 0, 0.9999999975, 0.0001862999996 }, { 1, 1.047186297, 0.0001890917996 }, make<BossDD3BeforeCompressor> },
            { "dd3 de-emphasis", { 0, -0.04699999988, -2.208999968e-06, 0 }, { 1, 0.03326945091, 8.891955768e-06, 2.405600861e-12 }, make<BossDD3DeEmphasisFilter> },
            { "bbd pre-emphasis", { 100000, 40012, 4.8 }, { 200000, 40012, 2.4 }, make<EHXMemoryManPreEmphasisStage> },
            { "bbd de-emphasis", { 240000, -17978.832, -0.712543392, 0 }, { 240000, 24021.168, 2.117056608, 2.56608e-05 }, make<EHXMemoryManDeEmphasisStage> },
            { "bbd anti-aliasing", { 3366000000.0, 0, 0 }, { 2475000000.0, 106920, 4.71132288 }, make<EHXMemoryManAntiAliasingStage> },
            { "bbd reconstruction 1", { 1, 0.27025, 0, 0 }, { 1, 0.1142964, 3.12868224e-06, 2.131432704e-10 }, make<EHXMemoryManFirstReconstructionStage> },
            { "bbd reconstruction 2", { 1, 0.2538, 0, 0, 0 }, { 1, 0.183407059, 1.668285355e-05, 6.066259277e-10, 7.084300111e-15 }, make<EHXMemoryManSecondReconstructionStage> },
            { "lo-fi pre-emphasis", { -360000, 0 }, { 180000, 3.0456 }, make<DBPreEmphasisFilter> },
            { "lo-fi de-emphasis", { -12000, 0 }, { 24000, 0.0288 }, make<DBDeEmphasisFilter> },
            { "lo-fi anti-alias 1", { -20000, 0, 0 }, { 10000, 1.1, 2.068e-05 }, make<DBDAntiAlias1> },
            { "lo-fi anti-alias 2", { -10000, 0, 0 }, { 10000, 0.66, 3.3e-05 }, make<DBDAntiAlias2> },
            { "reverse input", { 1, 0.001692918, 7.76628e-10 }, { 1, 0.000846918, 7.76628e-10 }, make<BackTalkInput> },
            { "reverse output", { -18000, -15.228, 0 }, { 9000, 15.236262, 6.989652e-06 }, make<BackTalkOutput> },
        };
        return list;
    }

    Complex evaluate (const std::vector<double>& p, Complex s)
    {
        Complex r = 0.0;
        for (size_t k = p.size(); k-- > 0;)
            r = r * s + p[k];
        return r;
    }

    // H(s) at the analog frequency that lands on f: 2 fs tan (pi f / fs).
    Complex analogAtWarped (const Stage& st, double f, double fs)
    {
        const Complex s (0.0, 2.0 * fs * std::tan (SignalMeasure::pi * f / fs));
        return evaluate (st.num, s) / evaluate (st.den, s);
    }

    Complex measured (ModuleBase& stage, double f, double fs)
    {
        stage.clearState();
        return SignalMeasure::complexGain ([&] (double x) { stage.processMono (x); return x; }, f, fs, 8192, 8192);
    }

    double analogGain (const Stage& st, double hz)
    {
        return std::abs (evaluate (st.num, Complex (0.0, 2.0 * SignalMeasure::pi * hz))
                         / evaluate (st.den, Complex (0.0, 2.0 * SignalMeasure::pi * hz)));
    }

    TEST (DelayVoicingFilters, AnalogStagesFollowTheirPrototypeAtTheWarpedFrequency)
    {
        for (const double fs : { 44100.0, 96000.0 })
            for (const auto& st : stages())
            {
                auto stage = st.make();
                stage->setSampleRate ((float) fs);
                stage->update();
                for (const double f : { 100.0, 1000.0, 5000.0, 15000.0 })
                {
                    const Complex expected = analogAtWarped (st, f, fs);
                    const Complex got = measured (*stage, f, fs);
                    EXPECT_NEAR (std::abs (got - expected) / std::abs (expected), 0.0, 2e-3)
                        << st.name << " at " << f << " Hz, " << fs << " Hz";
                }
            }
    }

    // Figures the circuits are known by, from the prototypes (the digital stage
    // follows them by the test above).
    TEST (DelayVoicingFilters, PrototypeFigures)
    {
        const auto& s = stages();
        auto find = [&] (const char* name) -> const Stage& {
            for (const auto& st : s)
                if (std::string (st.name) == name)
                    return st;
            throw std::runtime_error (name);
        };
        // Shelf 0.5 at DC to 2 in the treble.
        EXPECT_NEAR (analogGain (find ("bbd pre-emphasis"), 0.001), 0.5, 1e-4);
        EXPECT_NEAR (analogGain (find ("bbd pre-emphasis"), 1.0e6), 2.0, 1e-3);
        // The reverse shelves together are a flat gain of 2 (-2 with the inversion).
        for (double hz : { 10.0, 100.0, 1000.0, 10000.0 })
            EXPECT_NEAR (analogGain (find ("reverse input"), hz) * analogGain (find ("reverse output"), hz), 2.0, 0.01) << hz;
    }

    TEST (DelayVoicingFilters, DcResponses)
    {
        struct Case
        {
            std::function<std::unique_ptr<ModuleBase>()> make;
            double settled; // output for a unit step, long after
            const char* name;
        };
        const Case cases[] = {
            { make<BossDD3PreEmphasisFilter>, 0.0, "dd3 pre-emphasis" },
            { make<BossDD3BeforeCompressor>, 0.0, "dd3 before compressor" },
            { make<DBPreEmphasisFilter>, -2.0, "lo-fi pre-emphasis" },
            { make<EHXMemoryManPreEmphasisStage>, 0.5, "bbd pre-emphasis" },
        };
        for (const auto& c : cases)
        {
            auto stage = c.make();
            stage->setSampleRate (44100.0f);
            stage->update();
            double y = 0.0;
            for (int i = 0; i < 44100 * 30; ++i) // the DC block's slow pole (0.15 Hz)
            {
                y = 1.0;
                stage->processMono (y);
            }
            EXPECT_NEAR (y, c.settled, 1e-4) << c.name;
        }
    }

    TEST (DelayVoicingFilters, BeforeUpdateAnalogAndOnePoleStagesAreSilentAndBiquadSetsPass)
    {
        std::vector<std::unique_ptr<ModuleBase>> silent;
        for (const auto& st : stages())
            silent.push_back (st.make());
        silent.push_back (std::make_unique<EchoplexPreTapeFilter>());
        silent.push_back (std::make_unique<EchoplexPostTapeFilter>());
        for (auto& stage : silent)
            for (double x : { 1.0, -0.5, 0.25 })
            {
                double y = x;
                stage->processMono (y);
                EXPECT_EQ (y, 0.0);
            }

        std::vector<std::unique_ptr<ModuleBase>> passing;
        passing.push_back (std::make_unique<BossDD3PreEmphasis2>());
        passing.push_back (std::make_unique<BossDD3DeEmphasis2>());
        passing.push_back (std::make_unique<EchoplexPreEmphasisFilter>());
        passing.push_back (std::make_unique<EchoplexDeEmphasisFilter>());
        for (auto& stage : passing)
            for (double x : { 1.0, -0.5, 0.25 })
            {
                double l = x, r = -x;
                stage->processStereo (l, r);
                EXPECT_EQ (l, x);
                EXPECT_EQ (r, -x);
            }
    }

    // The tape shelves are inverse filters: together they return any sine at its level.
    TEST (DelayVoicingFilters, TapeShelvesUndoEachOther)
    {
        for (const double fs : { 44100.0, 48000.0, 96000.0 })
        {
            EchoplexPreEmphasisFilter pre;
            EchoplexDeEmphasisFilter de;
            for (ModuleBase* s : { (ModuleBase*) &pre, (ModuleBase*) &de })
            {
                s->setSampleRate ((float) fs);
                s->update();
            }
            for (const double f : { 50.0, 2150.0, 12000.0 })
            {
                const Complex g = SignalMeasure::complexGain ([&] (double x) { pre.processMono (x); de.processMono (x); return x; },
                                                              f, fs);
                EXPECT_NEAR (std::abs (g - 1.0), 0.0, 1e-6) << f << " Hz at " << fs;
            }
            // And the boost itself is there: +18 dB well above the corner.
            pre.clearState();
            EXPECT_NEAR (SignalMeasure::gainDb ([&] (double x) { pre.processMono (x); return x; }, 15000.0, fs), 18.0, 1.0);
        }
    }

    // The digital delay's low-pass sets hold their top section at 0.499 fs at
    // low rates and stay stable.
    TEST (DelayVoicingFilters, BiquadSetsStayBoundedAtLowRates)
    {
        for (const float fs : { 22050.0f, 32000.0f })
        {
            BossDD3DeEmphasis2 de;
            BossDD3PreEmphasis2 pre;
            de.setSampleRate (fs);
            pre.setSampleRate (fs);
            de.update();
            pre.update();
            double peak = 0.0;
            for (int i = 0; i < 48000; ++i)
            {
                double x = i % 2 == 0 ? 1.0 : -1.0, y = x;
                de.processMono (x);
                pre.processMono (y);
                peak = std::max ({ peak, std::abs (x), std::abs (y) });
            }
            EXPECT_LT (peak, 10.0) << fs;
            EXPECT_TRUE (std::isfinite (peak));
        }
    }

    // The tape path's one-poles: a band around 60 Hz .. 2 kHz into the tape, and
    // the 5.5 kHz playback low-pass (-3 dB near its corner for a one-pole).
    TEST (DelayVoicingFilters, TapePathOnePoles)
    {
        EchoplexPreTapeFilter pre;
        EchoplexPostTapeFilter post;
        pre.setSampleRate (48000.0f);
        post.setSampleRate (48000.0f);
        pre.update();
        post.update();
        auto preGain = [&] (double f) {
            pre.clearState();
            return std::abs (SignalMeasure::complexGain ([&] (double x) { pre.processMono (x); return x; }, f, 48000.0, 48000));
        };
        EXPECT_GT (preGain (400.0), 0.8);
        EXPECT_LT (preGain (10.0), 0.3);
        EXPECT_LT (preGain (15000.0), 0.25);
        // Impulse-invariant pole at exp(-2 pi 5500 / fs): the DC gain is exactly 1.
        double y = 0.0;
        for (int i = 0; i < 1000; ++i)
        {
            y = 1.0;
            post.processMono (y);
        }
        EXPECT_NEAR (y, 1.0, 1e-12);
    }
} // namespace
