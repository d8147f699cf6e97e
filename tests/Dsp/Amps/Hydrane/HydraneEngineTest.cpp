// The Hydrane bass amp engines (Valve, Fet, Drive): the parameter table, the
// input gain of 2 and output gain of 0.5 around the chain, knob changes
// reaching the member that carries them (stages sharing a design take both
// stored knobs), the compressor switch, a sweep at every oversampling factor,
// long blocks, distortion growing with Gain and the oversampling switch.
// Changes from another thread: AmpEngineSuiteTest.cpp.

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Modules/ModuleAmpHydraneModels.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    using namespace HydraneLayout;
    static_assert (AmpRows::present ({ indices.onBypass, indices.gain, indices.low, indices.high, indices.oversampling }), "the knobs these tests move");

    template <class Module>
    std::unique_ptr<Module> makeAmp (const AmpTest::Settings& s, const std::vector<std::pair<int, float>>& values = {})
    {
        auto m = std::make_unique<Module>();
        m->reset();
        m->setSampleRate (s.rate);
        m->setBlockSize (s.blockSize, true);
        m->setTempo (120.0f);
        m->setParameter (indices.onBypass, s.on ? 1.0f : 0.0f);
        m->setParameter (indices.oversampling, (float) s.oversampling / 3.0f);
        m->setParameter (indices.gain, s.gain);
        for (const auto& [p, v] : values)
            m->setParameter (p, v);
        m->prepare();
        m->setNumInputsUsed (s.stereo ? 2 : 1);
        return m;
    }

    using AmpTest::change;

    template <class Module>
    struct Amp
    {
        using Type = Module;
    };

    // Runs `test` for each of the three amps.
    template <typename Test>
    void forEachAmp (Test&& test)
    {
        test (Amp<ModuleAmpHydraneValveModel>(), "Valve");
        test (Amp<ModuleAmpHydraneFetModel>(), "Fet");
        test (Amp<ModuleAmpHydraneDriveModel>(), "Drive");
    }

    // Oversampling steps round half to even; values are limited to 0..1.
    TEST (HydraneEngine, StepsRoundHalfToEvenAndValuesAreLimited)
    {
        ModuleAmpHydraneFetModel m;
        m.setParameter (indices.oversampling, 1.0f / 6.0f);
        EXPECT_EQ (m.getOversamplingExponent(), 0);
        m.setParameter (indices.oversampling, 0.5f);
        EXPECT_EQ (m.getOversamplingExponent(), 2);
        m.setParameter (indices.oversampling, 7.0f);
        EXPECT_EQ (m.getOversamplingExponent(), 3);
        m.setParameter (contourParameter, std::nanf (""));
        EXPECT_EQ (m.getParameter (contourParameter), 0.5f);
        m.setParameter (indices.low, -2.0f);
        EXPECT_EQ (m.getParameter (indices.low), 0.0f);
        m.prepare(); // the store reaches the chain
        EXPECT_EQ (m.getChain().getKnob (HydraneKnob::low), 0.0f);
    }

    // Active: the output is half the chain's output for twice the input, sample
    // for sample (the dither generators of both chains start alike).
    TEST (HydraneEngine, ActiveOutputIsHalfTheChainOfTheDoubledInput)
    {
        const auto left = AmpTest::sine (55.0, 0.4, 48000.0, 3000);
        const auto right = AmpTest::sweep (40.0, 3000.0, 0.3, 48000.0, 3000);
        forEachAmp ([&] (auto amp, const char* which) {
            using Module = typename decltype (amp)::Type;
            AmpTest::Settings s;
            s.oversampling = 1;
            s.gain = 0.7f;
            auto m = makeAmp<Module> (s, { { compressorOnParameter, 1.0f }, { highBoostOnParameter, 1.0f } });

            Module reference;
            auto& chain = reference.getChain();
            for (int k = 0; k < knobNumber (HydraneKnob::count); ++k)
                chain.setKnob (k, m->getChain().getKnob (k));
            chain.setSampleRate (48000.0f);
            chain.setOversampling (1);
            chain.reinitialise();

            std::vector<float> l (left), r (right), el (left), er (right);
            for (auto* v : { &el, &er })
                for (auto& x : *v)
                    x *= 2.0f;
            for (size_t i = 0; i < l.size(); i += 128)
            {
                const int n = (int) std::min<size_t> (128, l.size() - i);
                m->process (l.data() + i, r.data() + i, n);
                chain.processStereo (el.data() + i, er.data() + i, n);
            }
            for (auto* v : { &el, &er })
                for (auto& x : *v)
                    x *= 0.5f;
            EXPECT_EQ (l, el) << which;
            EXPECT_EQ (r, er) << which;
        });
    }

    // A knob change reaches the member that carries it at the next block; a
    // stage whose design two knobs share takes both stored values; a value given
    // without parameterChanged waits for that, or for the next prepare.
    TEST (HydraneEngine, KnobChangesReachTheirMembers)
    {
        AmpTest::Settings s;
        auto m = makeAmp<ModuleAmpHydraneValveModel> (s);
        const auto& chain = m->getChain();
        std::vector<float> l (128, 0.0f), r (128, 0.0f);
        auto block = [&] { m->process (l.data(), r.data(), 128); };

        m->setParameter (highBoostOnParameter, 1.0f); // stored only
        m->setParameter (contourParameter, 0.9f);
        block();
        EXPECT_EQ (chain.getBoost().getKnobPosition (1), 0.0);
        EXPECT_EQ (chain.getContour().getKnobPosition (0), 0.5);

        change (*m, lowBoostOnParameter, 1.0f);
        block();
        EXPECT_EQ (chain.getBoost().getKnobPosition (0), 1.0);
        EXPECT_EQ (chain.getBoost().getKnobPosition (1), 1.0); // the stage's other switch, as stored
        EXPECT_EQ (chain.getContour().getKnobPosition (0), 0.5);

        auto read = [&] (int parameter) -> double {
            switch (parameter)
            {
                case indices.low: return chain.getLowHigh().getKnobPosition (0);
                case indices.high: return chain.getLowHigh().getKnobPosition (1);
                case midLowParameter: return chain.getMidLow().getKnobPosition (0);
                case midLowFreqParameter: return chain.getMidLow().getKnobPosition (1);
                case midHighParameter: return chain.getMidHigh().getKnobPosition (0);
                case midHighFreqParameter: return chain.getMidHigh().getKnobPosition (1);
                case contourParameter: return chain.getContour().getKnobPosition (0);
                case outputVolumeParameter: return chain.getPowerAmp().getOutputVolume();
                case compressorParameter: return chain.getCompressor().getTargetThreshold();
                case indices.gain: return chain.getPreAmp().preAmp.getGain();
                default: return -1.0;
            }
        };
        struct Case
        {
            int parameter;
            float value;
        };
        const Case cases[] = {
            { indices.low, 0.2f },
            { indices.high, 0.3f },
            { midLowParameter, 0.4f },
            { midLowFreqParameter, 0.6f },
            { midHighParameter, 0.7f },
            { midHighFreqParameter, 0.8f },
            { contourParameter, 0.1f },
            { outputVolumeParameter, 0.25f },
            { compressorParameter, 1.0f },
            { indices.gain, 0.9f },
        };
        for (const auto& c : cases)
        {
            change (*m, c.parameter, c.value);
            block();
            const double expected = c.parameter == compressorParameter
                                        ? (double) HydraneCompressor6::thresholdForKnob (c.value)
                                        : (double) c.value;
            EXPECT_EQ (read (c.parameter), expected) << m->getParameterName (c.parameter);
        }

        // The stored values reach every member at the next prepare.
        m->setParameter (indices.low, 0.75f);
        m->prepare();
        EXPECT_EQ (chain.getLowHigh().getKnobPosition (0), 0.75);
    }

    // The compressor switch is on above 0.5 (as the state file writes it), also
    // after a prepare; it acts only when the on-state changes: sending "on" again
    // restarts nothing.
    TEST (HydraneEngine, CompressorSwitch)
    {
        AmpTest::Settings s;
        const auto input = AmpTest::sine (82.0, 0.5, 48000.0, 9600);
        auto m = makeAmp<ModuleAmpHydraneDriveModel> (s);
        const auto& compressor = m->getChain().getCompressor();

        change (*m, compressorOnParameter, 0.3f);
        AmpTest::run (*m, input, 128);
        EXPECT_FALSE (compressor.isOn());
        m->prepare();
        AmpTest::run (*m, input, 128);
        EXPECT_FALSE (compressor.isOn());

        change (*m, compressorOnParameter, 0.7f);
        std::vector<float> l (128, 0.1f), r (128, 0.1f);
        m->process (l.data(), r.data(), 128);
        EXPECT_TRUE (compressor.isOn());
        EXPECT_TRUE (compressor.isFading());
        EXPECT_GT (compressor.getMix(), 0.0);
        EXPECT_LT (compressor.getMix(), 1.0);
        AmpTest::run (*m, input, 128);
        EXPECT_EQ (compressor.getMix(), 1.0);

        // "On" again: a twin that is not told gives the same samples.
        auto twin = makeAmp<ModuleAmpHydraneDriveModel> (s, { { compressorOnParameter, 1.0f } });
        auto one = makeAmp<ModuleAmpHydraneDriveModel> (s, { { compressorOnParameter, 1.0f } });
        AmpTest::run (*twin, input, 128);
        AmpTest::run (*one, input, 128);
        change (*one, compressorOnParameter, 1.0f);
        EXPECT_EQ (AmpTest::run (*one, input, 128), AmpTest::run (*twin, input, 128));

        // Off: the fade-out ends and the compressor stops.
        change (*one, compressorOnParameter, 0.0f);
        AmpTest::run (*one, input, 128);
        EXPECT_FALSE (one->getChain().getCompressor().isOn());
    }

    // A bass sweep at every factor, mono and stereo, with the knobs and switches
    // turned up: finite and bounded (the power amps' curves lie within +-1.2,
    // the output high-pass at most doubles a swing, the volume is at most 1,
    // 2 x 0.5 around it), and every member runs at the oversampled rate.
    TEST (HydraneEngine, SweepGivesFiniteBoundedOutputAtEveryFactor)
    {
        const auto input = AmpTest::sweep (30.0, 6000.0, 0.9, 48000.0, 24000);
        forEachAmp ([&] (auto amp, const char* which) {
            using Module = typename decltype (amp)::Type;
            for (int e = 0; e < 4; ++e)
                for (bool stereo : { false, true })
                {
                    AmpTest::Settings s;
                    s.oversampling = e;
                    s.gain = 1.0f;
                    s.stereo = stereo;
                    auto m = makeAmp<Module> (s, { { compressorOnParameter, 1.0f },
                                                   { lowBoostOnParameter, 1.0f },
                                                   { highBoostOnParameter, 1.0f },
                                                   { indices.low, 1.0f },
                                                   { indices.high, 1.0f },
                                                   { outputVolumeParameter, 1.0f } });
                    EXPECT_EQ (m->getChain().getOversampledRate(), 48000.0f * (float) (1 << e));
                    EXPECT_EQ (m->getChain().getMidHigh().getSampleRate(), 48000.0f * (float) (1 << e));
                    EXPECT_EQ (m->getChain().getPowerAmp().getSampleRate(), 48000.0f * (float) (1 << e));
                    std::vector<float> l (input), r (input);
                    for (size_t i = 0; i < l.size(); i += 128)
                    {
                        const int n = (int) std::min<size_t> (128, l.size() - i);
                        if (stereo)
                            m->processStereo (l.data() + i, r.data() + i, n);
                        else
                            m->processMono (l.data() + i, n);
                    }
                    EXPECT_TRUE (AmpTest::allFinite (l)) << which << " e " << e;
                    EXPECT_LT (AmpTest::peak (l), 2.5) << which << " e " << e;
                    EXPECT_GT (AmpTest::peak (l, 12000), 0.01) << which << " e " << e;
                    if (stereo)
                        EXPECT_NEAR (AmpTest::peak (r), AmpTest::peak (l), 1.0e-3) << which << " e " << e;
                }
        });
    }

    // A block longer than the prepared size gives what blocks of the prepared
    // size give.
    TEST (HydraneEngine, LongBlocksMatchPreparedBlocks)
    {
        const auto input = AmpTest::sine (70.0, 0.4, 48000.0, 4096);
        AmpTest::Settings s;
        s.oversampling = 2;
        auto a = makeAmp<ModuleAmpHydraneFetModel> (s);
        auto b = makeAmp<ModuleAmpHydraneFetModel> (s);
        EXPECT_EQ (AmpTest::run (*a, input, 4096), AmpTest::run (*b, input, 128));
    }

    // Distortion grows with Gain in the Valve and Fet amps (at least 1.5-fold
    // from 0.3 to 0.6 to 0.9), measured on a low E; the Drive amp's fixed first
    // valve stage overdrives at any Gain.
    TEST (HydraneEngine, HarmonicsRiseWithGain)
    {
        const double rate = 48000.0, f = 41.2;
        const auto input = AmpTest::sine (f, 0.3, rate, 48000);
        auto ratioAt = [&] (auto amp, float gain) {
            using Module = typename decltype (amp)::Type;
            AmpTest::Settings s;
            s.oversampling = 2;
            s.gain = gain;
            auto m = makeAmp<Module> (s);
            const auto y = AmpTest::run (*m, input, 128);
            return AmpTest::harmonicRatio (y, 24000, 23300, f, rate);
        };
        double valve = 0.0, fet = 0.0;
        for (float gain : { 0.3f, 0.6f, 0.9f })
        {
            const double v = ratioAt (Amp<ModuleAmpHydraneValveModel>(), gain);
            const double t = ratioAt (Amp<ModuleAmpHydraneFetModel>(), gain);
            EXPECT_GT (v, 1.5 * valve) << gain;
            EXPECT_GT (t, 1.5 * fet) << gain;
            valve = v;
            fet = t;
        }
        for (float gain : { 0.1f, 0.9f })
            EXPECT_GT (ratioAt (Amp<ModuleAmpHydraneDriveModel>(), gain), 0.5) << gain;
    }

    // An oversampling change: fade to silence, the chain rebuilt at the next
    // tick at the new factor, fade in from silence over 0.25 s.
    TEST (HydraneEngine, OversamplingSwitchRebuildsTheChain)
    {
        const float rate = 48000.0f;
        const int length = ChannelAmpEngine::silenceFadeLength (rate);
        const auto input = AmpTest::sine (110.0, 0.25, rate, 3 * length + 2048);
        AmpTest::Settings s;
        auto m = makeAmp<ModuleAmpHydraneValveModel> (s);
        size_t restart = 0;
        const auto y = AmpTest::run (*m, input, 128, [&] (int start) {
            if (start == 1024)
                change (*m, indices.oversampling, 1.0f);
            if (restart == 0 && start > 1024 + length + 256)
            {
                EXPECT_EQ (m->getFadeState(), BypassFadeState::silent);
                EXPECT_EQ (m->getChain().getOversamplingFactor(), 1);
                m->timerCallback();
                EXPECT_EQ (m->getChain().getOversamplingFactor(), 8);
                EXPECT_EQ (m->getChain().getContour().getSampleRate(), 8.0f * rate);
                restart = (size_t) start;
            }
        });
        ASSERT_GT (restart, 0u);
        for (size_t i = 1024 + (size_t) length + 2; i < restart; ++i)
            ASSERT_EQ (y[i], 0.0f) << i;
        EXPECT_EQ (m->getFadeState(), BypassFadeState::active);
        EXPECT_GT (AmpTest::peak (y, y.size() - 2048), 0.01);
    }
}
