// The Tressa engines on the tube-table frame: each engine with its own
// copies of the tables, the three-way channel choice and the knobs that
// reach the sound. (Tables loaded, the diode curve by its own file name, a
// missing one silencing its amp: TubeTableEngineSuiteTest.cpp; bounds, the
// click-free crossfade and the thread test: AmpEngineSuiteTest.cpp.)

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Dsp/Amps/Tressa/TressaEngines.h"
#include "support/LibraryTables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using AmpTest::change;
    using AmpTest::energy;
    static_assert (AmpRows::present ({ TressaLayout::indices.channel, TressaLayout::indices.gain, TressaLayout::indices.low, TressaLayout::indices.mid, TressaLayout::indices.high, TressaLayout::indices.presence, TressaLayout::indices.resonance, TressaLayout::indices.master, TressaLayout::indices.bias, TressaLayout::indices.sag }), "the knobs these tests move");

    constexpr auto make = &AmpTest::familyEngine<121, Mark1Amp, Mark2Amp, Mark3Amp>;

    TEST (TressaEngines, TwelveParametersWithResonance)
    {
        for (ModuleId id : { 121, 122, 123 })
        {
            auto e = make (id);
            EXPECT_EQ (e->getNumParameters(), 12) << id;
            EXPECT_STREQ (e->getParameterName (TressaLayout::indices.resonance), "Resonance") << id;
        }
    }

    // Each engine reads its own copy: one built before a file goes missing keeps
    // sounding, one built after has none.
    TEST (TressaEngines, EachEngineLoadsItsOwnCopies)
    {
        Mark1Amp before;
        LibraryTables::Removed removed ("Tressa00TPAOutput.dat");
        Mark1Amp after;
        EXPECT_TRUE (before.areTablesLoaded());
        EXPECT_FALSE (after.areTablesLoaded());
        EXPECT_EQ (after.getNumTablesLoaded(), 9);
        AmpTest::prepare (before, {});
        EXPECT_GT (energy (AmpTest::run (before, AmpTest::sine (220.0, 0.1, 48000.0, 2048), 128), 1024), 1.0e-9);
    }

    // The channel is the nearest of 0, 1, 2 to twice the value, halves to even.
    TEST (TressaEngines, ChannelValuesSelectByRoundingHalvesToEven)
    {
        Mark2Amp e;
        AmpTest::prepare (e, {});
        const std::pair<float, int> cases[] = { { 0.2f, 0 }, { 0.25f, 0 }, { 0.3f, 1 }, { 0.5f, 1 }, { 0.75f, 2 }, { 1.0f, 2 } };
        for (const auto& [value, channel] : cases)
        {
            change (e, TressaLayout::indices.channel, value);
            std::vector<float> l (128, 0.0f), r (l);
            for (int block = 0; block < 24; ++block) // the warm-up, then the crossfade
            {
                e.process (l.data(), r.data(), 128);
                e.timerCallback();
            }
            EXPECT_EQ (e.getChannelTarget(), channel) << value;
        }
    }

    // The design targets of every knob stage of every channel, by name.
    using Designs = std::map<std::string, std::vector<double>>;

    template <class Stage>
    std::vector<double> targetOf (const Stage& stage)
    {
        const double* t = stage.getTargetCoefficients();
        return { t, t + Stage::numCoefficients };
    }

    template <class Engine>
    Designs designsOf (Engine& e)
    {
        Designs d;
        auto add = [&d] (int c, auto& channel) {
            const std::string n = std::to_string (c);
            d[n + " gain"] = targetOf (channel.getPreAmp().getGainStage());
            d[n + " tone stack"] = targetOf (channel.getPreAmp().getToneStack());
            d[n + " presence"] = targetOf (channel.getPowerAmp().getPresenceResonanceStage());
        };
        add (0, e.template channelOf<0>());
        add (1, e.template channelOf<1>());
        add (2, e.template channelOf<2>());
        return d;
    }

    template <class Engine>
    void expectRouting()
    {
        namespace L = TressaLayout;
        const std::pair<int, const char*> routes[] = {
            { L::indices.gain, "gain" },
            { L::indices.low, "tone stack" },
            { L::indices.mid, "tone stack" },
            { L::indices.high, "tone stack" },
            { L::indices.master, "tone stack" },
            { L::indices.presence, "presence" },
            { L::indices.resonance, "presence" },
            { L::indices.bias, nullptr },
            { L::indices.sag, nullptr },
        };
        for (const auto& [parameter, stage] : routes)
        {
            Engine e;
            AmpTest::Settings s;
            s.channel = 1;
            AmpTest::prepare (e, s);
            std::vector<float> l (128, 0.0f), r (l);
            e.process (l.data(), r.data(), 128);
            const auto before = designsOf (e);
            change (e, parameter, 0.8f);
            e.process (l.data(), r.data(), 128);
            const auto after = designsOf (e);
            std::vector<std::string> changed;
            for (const auto& [name, design] : after)
                if (design != before.at (name))
                    changed.push_back (name);
            const std::vector<std::string> expected = stage != nullptr ? std::vector<std::string> { std::string ("1 ") + stage }
                                                                       : std::vector<std::string> {};
            EXPECT_EQ (changed, expected) << e.getParameterName (parameter);

            // An idle channel takes the knob from the store when it comes into play.
            AmpTest::switchChannel (e, L::indices.channel, 1.0f, l, r);
            ASSERT_EQ (e.getChannelTarget(), 2);
            if (stage != nullptr)
            {
                const std::string name = std::string ("2 ") + stage;
                EXPECT_NE (designsOf (e).at (name), before.at (name)) << e.getParameterName (parameter);
            }
            else
            {
                const auto& pair = e.template channelOf<2>().getPowerAmp().powerTubes;
                EXPECT_EQ (parameter == L::indices.bias ? pair.getBiasKnob() : pair.getSagAmount(), 0.8f)
                    << e.getParameterName (parameter);
            }
        }
    }

    // A knob designs only the stage that holds it, in the sounding channel:
    // Gain the gain network, Low, Mid, High and Master the tone stack, Presence
    // and Resonance the power amp's feedback network; Bias and Sag reach the
    // push-pull pairs without a design. An idle channel takes it from the store
    // when it comes into play.
    TEST (TressaEngines, EachKnobDesignsOnlyItsStageInTheSoundingChannel)
    {
        expectRouting<Mark1Amp>();
        expectRouting<Mark2Amp>();
        expectRouting<Mark3Amp>();
    }

    // Resonance takes feedback away below a few hundred hertz (its pot in the
    // feedback network's shunt), so the power amp's low end rises: a quiet
    // 80 Hz tone comes out louder at Resonance 1 than at 0 in every channel,
    // and by more than a 3 kHz tone does.
    TEST (TressaEngines, ResonanceRaisesTheLowEnd)
    {
        const double rate = 48000.0;
        for (ModuleId id : { 121, 122, 123 })
            for (int channel : { 0, 1, 2 })
            {
                double rise[2] = {};
                int i = 0;
                for (double freq : { 80.0, 3000.0 })
                {
                    double level[2] = {};
                    for (int k = 0; k < 2; ++k)
                    {
                        auto e = make (id);
                        AmpTest::Settings s;
                        s.channel = channel;
                        s.gain = 0.2f;
                        AmpTest::prepare (*e, s);
                        change (*e, TressaLayout::indices.resonance, (float) k);
                        level[k] = energy (AmpTest::run (*e, AmpTest::sine (freq, 0.01, rate, 24000), 128), 12000);
                    }
                    rise[i++] = level[1] / level[0];
                }
                EXPECT_GT (rise[0], 1.2) << id << " channel " << channel;
                EXPECT_GT (rise[0], 1.1 * rise[1]) << id << " channel " << channel;
            }
    }
}
