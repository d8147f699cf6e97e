// The Brandole engines on the tube-table frame: a damaged table refused, the
// knob routing, the ramp and warm-up lengths by rate, a channel change that
// never restarts or warms up a chain on the audio thread, and the
// oversampling switch with the amp on and off. (Tables loaded, a missing one
// silencing its amp: TubeTableEngineSuiteTest.cpp; sound, bounds, the
// click-free crossfade and the thread test: AmpEngineSuiteTest.cpp.)

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Dsp/Amps/Brandole/BrandoleEngines.h"
#include "support/LibraryTables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace FDEK_FILE_NAMESPACE
{
    using AmpTest::change;
    using AmpTest::energy;
    static_assert (AmpRows::present ({ BrandoleLayout::indices.onBypass, BrandoleLayout::indices.channel, BrandoleLayout::indices.gain, BrandoleLayout::indices.presence, BrandoleLayout::indices.bias, BrandoleLayout::indices.master, BrandoleLayout::indices.oversampling }), "the knobs these tests move");

    constexpr auto make = &AmpTest::familyEngine<106, JTM45, JCM800, JCM900>;

    int chainRuns (const TubeTableAmpEngine& e)
    {
        int runs = 0;
        for (int c = 0; c < e.getNumChannels(); ++c)
            runs += e.getChannel (c)->getChainRuns();
        return runs;
    }

    // One value damaged in a table the amp reads: the table is refused and the
    // amp is silent as without it, never loud (one -inf in a tube curve used to
    // give a peak of 422 instead of 0.3).
    TEST (BrandoleEngines, ADamagedTableSilencesItsAmp)
    {
        struct Case
        {
            const char* file;
            std::int64_t offset;
            float value;
        };
        const auto intBits = [] (std::int32_t v) {
            float f;
            std::memcpy (&f, &v, 4);
            return f;
        };
        const auto input = AmpTest::sine (220.0, 0.3, 48000.0, 2048);
        for (const auto& c : { Case { "BRD0TPOutput.dat", 164 + 4 * 100, -INFINITY },
                               Case { "BRD0TPOutput.dat", 164, std::nanf ("") },
                               Case { "BRD0T1.dat", 0, 1e30f },              // a bias
                               Case { "BRD0T1.dat", 4 * 30, INFINITY },      // a component
                               Case { "BRD0T1.meta", 136, intBits (256) } }) // nx 257 read as 256: the ".dat" no longer fits
        {
            LibraryTables::Damaged damaged (c.file, c.offset, c.value);
            auto e = make (106);
            EXPECT_FALSE (e->areTablesLoaded()) << c.file << " at " << c.offset;
            AmpTest::prepare (*e, {});
            EXPECT_EQ (energy (AmpTest::run (*e, input, 128)), 0.0) << c.file << " at " << c.offset;
        }
        auto e = make (106);
        EXPECT_TRUE (e->areTablesLoaded()) << "the damaged copies are gone";
    }

    // A knob stays in the module's store; a change reaches the target
    // channel's stages only, and the other channel takes it from the store
    // when it comes into play.
    TEST (BrandoleEngines, KnobsReachTheTargetAndTheOtherChannelTakesThemFromTheStore)
    {
        JTM45 e;
        AmpTest::prepare (e, {});
        std::vector<float> l (128, 0.0f), r (l);
        change (e, BrandoleLayout::indices.gain, 0.8f);
        change (e, BrandoleLayout::indices.master, 0.3f);
        e.process (l.data(), r.data(), 128);

        EXPECT_EQ (e.channelOf<0>().getPreAmp().getGainPosition(), 0.8f);
        EXPECT_EQ (e.channelOf<0>().getPreAmp().getMasterPosition(), 0.3f);
        EXPECT_EQ (e.channelOf<1>().getPreAmp().getGainPosition(), 0.5f) << "the idle channel is not designed";

        AmpTest::switchChannel (e, BrandoleLayout::indices.channel, 1.0f, l, r);
        EXPECT_EQ (e.getChannelTarget(), 1);
        EXPECT_EQ (e.channelOf<1>().getPreAmp().getGainPosition(), 0.8f);
        EXPECT_EQ (e.channelOf<1>().getPreAmp().getMasterPosition(), 0.3f);
    }

    // A knob stored without a request (a silent load) reaches the channel the
    // timer prepares for a switch: it is restarted from the store.
    TEST (BrandoleEngines, AChannelPreparedForASwitchTakesTheStoredKnobs)
    {
        JTM45 e;
        AmpTest::prepare (e, {});
        std::vector<float> l (128, 0.0f), r (l);
        e.process (l.data(), r.data(), 128);
        e.setParameter (BrandoleLayout::indices.gain, 0.8f);

        AmpTest::switchChannel (e, BrandoleLayout::indices.channel, 1.0f, l, r);
        ASSERT_EQ (e.getChannelTarget(), 1);
        EXPECT_EQ (e.channelOf<1>().getPreAmp().getGainPosition(), 0.8f);
        EXPECT_EQ (e.channelOf<0>().getPreAmp().getGainPosition(), 0.5f) << "the sounding channel had no request";
    }

    // The Bias pot moves the output pair's grid between cold and hot, and a
    // push-pull pair biased cold still idles with some current: it only loses
    // small-signal gain to crossover distortion, it never shuts a note off.
    // A decaying note (-6 to -66 dBFS over 1.5 s) through every channel at each
    // end of the pot against its centre: every window where the centre sounds
    // stays within 12 dB of it (a pot that put the grid far past cut-off left
    // Brandole C 43 dB down, and the decays of A and B went silent).
    TEST (BrandoleEngines, AColdOrHotBiasStillPlaysTheWholeDecay)
    {
        constexpr double rate = 48000.0;
        constexpr int length = 72000, window = 2048;
        auto note = AmpTest::sine (220.0, 1.0, rate, length);
        for (int i = 0; i < length; ++i)
            note[(size_t) i] *= (float) (0.5 * std::pow (10.0, -3.0 * i / (double) length));

        auto render = [&] (ModuleId id, int channel, float bias) {
            auto e = make (id);
            AmpTest::Settings s;
            s.channel = channel;
            AmpTest::prepare (*e, s);
            change (*e, BrandoleLayout::indices.bias, bias);
            e->timerCallback();
            AmpTest::run (*e, std::vector<float> (24000, 0.0f), 128); // the warm-up and the bias glide
            return AmpTest::run (*e, note, 128);
        };
        auto rms = [] (const std::vector<float>& x, int from) {
            return std::sqrt (energy ({ x.begin() + from, x.begin() + from + window }) / window);
        };

        for (ModuleId id : { 106, 107, 108 })
            for (int channel : { 0, 1 })
            {
                const auto centre = render (id, channel, 0.5f);
                for (float bias : { 0.0f, 1.0f })
                {
                    const auto y = render (id, channel, bias);
                    ASSERT_TRUE (AmpTest::allFinite (y));
                    for (int from = 0; from + window <= length; from += window)
                    {
                        const double reference = rms (centre, from);
                        if (reference < 1.0e-4)
                            continue;
                        const double db = 20.0 * std::log10 (std::max (rms (y, from), 1.0e-12) / reference);
                        EXPECT_LT (std::fabs (db), 12.0)
                            << "amp " << id << " channel " << channel << " bias " << bias << " at " << from;
                    }
                }
            }
    }

    // The power amp's loop (power tubes, presence network, 30 Hz high-pass,
    // back to the phase inverter's input) has no delay in the circuit, which
    // keeps it stable with far stronger tubes. With power tubes four times as
    // strong and Presence at 0 (the most feedback at high frequencies),
    // Brandole C plays a tone and the silence after it at 1x and 8x: the
    // output holds nothing but the tone's harmonics (f0 = fs / 109, so that
    // every harmonic and every alias of one lands on a multiple of f0, and
    // half the rate halfway between two), and the tail dies away.
    TEST (BrandoleEngines, FourTimesStrongerPowerTubesKeepBrandoleCStable)
    {
        constexpr double rate = 48000.0;
        constexpr int period = 109, cycles = 110, n = period * cycles; // bin `cycles` is f0
        constexpr int toneLength = 3 * n, silenceLength = 48000;
        const LibraryTables::Scaled stronger ("BRD2TPOutput.dat", 4.0f);

        // The share of the energy of y[from, from + n) (Hann window) in bins
        // more than 3 bins from every harmonic of f0.
        auto inharmonicShare = [] (const std::vector<float>& y, int from) {
            std::vector<double> c ((size_t) n), s ((size_t) n), x ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                c[(size_t) i] = std::cos (2.0 * AmpTest::pi * i / n);
                s[(size_t) i] = std::sin (2.0 * AmpTest::pi * i / n);
                x[(size_t) i] = (double) y[(size_t) (from + i)] * (0.5 - 0.5 * c[(size_t) i]);
            }
            double inharmonic = 0.0, total = 0.0;
            for (int k = 1; k < n / 2; ++k)
            {
                double re = 0.0, im = 0.0;
                for (int i = 0, phase = 0; i < n; ++i, phase = (phase + k) % n)
                {
                    re += x[(size_t) i] * c[(size_t) phase];
                    im += x[(size_t) i] * s[(size_t) phase];
                }
                const double power = re * re + im * im;
                const int fromHarmonic = std::min (k % cycles, cycles - k % cycles);
                total += power;
                if (fromHarmonic > 3)
                    inharmonic += power;
            }
            return inharmonic / total;
        };

        for (int channel : { 0, 1 })
            for (int exponent : { 0, 3 })
            {
                auto e = make (108);
                ASSERT_TRUE (e->areTablesLoaded());
                AmpTest::Settings s;
                s.channel = channel;
                s.oversampling = exponent;
                AmpTest::prepare (*e, s);
                change (*e, BrandoleLayout::indices.presence, 0.0f);
                e->timerCallback();
                AmpTest::run (*e, std::vector<float> (24000, 0.0f), 128);

                auto input = AmpTest::sine (rate / period, 0.5, rate, toneLength);
                input.resize ((size_t) (toneLength + silenceLength), 0.0f);
                const auto y = AmpTest::run (*e, input, 128);
                const auto where = "channel " + std::to_string (channel) + " at x" + std::to_string (1 << exponent);
                ASSERT_TRUE (AmpTest::allFinite (y)) << where;

                const double tone = energy ({ y.begin() + 2 * n, y.begin() + 3 * n }) / n;
                ASSERT_GT (tone, 1.0e-4) << where;
                const double share = inharmonicShare (y, 2 * n);
                EXPECT_LT (share, 1.0e-4) << where;

                // The silence: each quarter second quieter than the one before,
                // the last one far below the tone.
                double before = tone;
                for (int q = 0; q < 4; ++q)
                {
                    const int from = toneLength + q * silenceLength / 4;
                    const double quarter = energy ({ y.begin() + from, y.begin() + from + silenceLength / 4 }) / (silenceLength / 4);
                    EXPECT_LT (quarter, before) << where << ", quarter " << q;
                    before = quarter;
                }
                EXPECT_LT (before, 1.0e-8 * tone) << where;
            }
    }

    // At every rate: the on/off fade, the mute around an oversampling change,
    // the channel crossfade (1024 below 34050 Hz, 2048 below 68000, 4096 below
    // 136000, else 8192) and the warm-up, counted in samples.
    TEST (BrandoleEngines, FadeCrossfadeMuteAndWarmUpLengthsByRate)
    {
        struct Lengths
        {
            float rate;
            int bypass, mute, crossfade, warmUp;
        };
        const Lengths table[] = {
            { 32000.0f, 144, 8000, 1024, 11200 },
            { 44100.0f, 198, 11025, 2048, 15435 },
            { 48000.0f, 215, 12000, 2048, 16800 },
            { 96000.0f, 431, 24000, 4096, 33600 },
            { 192000.0f, 863, 48000, 8192, 67200 },
        };
        for (const auto& t : table)
        {
            JCM800 e;
            AmpTest::Settings s;
            s.rate = t.rate;
            s.blockSize = 1;
            AmpTest::prepare (e, s);
            std::vector<float> one (1, 0.1f), other (1, 0.1f);
            auto count = [&] (const std::function<bool()>& running) {
                int n = 0;
                while (running() && n < 200000)
                {
                    e.process (one.data(), other.data(), 1);
                    ++n;
                }
                return n;
            };

            EXPECT_EQ (TubeTableChannelCore::warmUpLength (t.rate), t.warmUp) << t.rate;

            change (e, BrandoleLayout::indices.channel, 1.0f);
            e.process (one.data(), other.data(), 1);
            e.timerCallback();                       // restarts and warms up the incoming channel
            e.process (one.data(), other.data(), 1); // the crossfade starts here
            EXPECT_TRUE (e.isCrossfading());
            EXPECT_EQ (e.getFadeLength(), t.crossfade) << t.rate;
            // It ends within its length (and a sample for the gains' rounding).
            EXPECT_LE (count ([&] { return e.isCrossfading(); }), t.crossfade + 1) << t.rate;

            change (e, BrandoleLayout::indices.onBypass, 0.0f);
            e.process (one.data(), other.data(), 1);
            EXPECT_EQ (e.getFadeLength(), t.bypass) << t.rate;
            change (e, BrandoleLayout::indices.onBypass, 1.0f);
            count ([&] { return e.getFadeState() != BypassFadeState::active; });

            change (e, BrandoleLayout::indices.oversampling, 1.0f / 3.0f);
            e.process (one.data(), other.data(), 1);
            EXPECT_EQ (e.getFadeState(), BypassFadeState::fadingOutToSilence);
            EXPECT_EQ (e.getFadeLength(), t.mute) << t.rate;
            EXPECT_NEAR (count ([&] { return e.getFadeState() != BypassFadeState::silent; }), t.mute, 0.002 * t.mute) << t.rate;
        }
    }

    // A channel change arriving on the audio thread (MIDI, a macro, a scene)
    // returns at once: the blocks go on with the sounding channel and no chain
    // of the incoming one is restarted or warmed up there; the timer prepares
    // it, and the crossfade starts with the next block.
    TEST (BrandoleEngines, ChannelChangeOnTheAudioThreadLeavesTheWarmUpToTheTimer)
    {
        JCM900 e;
        AmpTest::Settings s;
        s.blockSize = 64;
        AmpTest::prepare (e, s);
        std::vector<float> l (64, 0.1f), r (l);
        const int before = e.getChannel (1)->getChainRuns();
        const int soundingBefore = e.getChannel (0)->getChainRuns();

        for (int block = 0; block < 5; ++block)
        {
            if (block == 1)
                change (e, BrandoleLayout::indices.channel, 1.0f);
            e.process (l.data(), r.data(), 64);
        }
        EXPECT_EQ (e.getChannel (1)->getChainRuns(), before) << "nothing of the incoming channel ran on the audio thread";
        EXPECT_EQ (e.getChannel (0)->getChainRuns(), soundingBefore + 5);
        EXPECT_EQ (e.getChannelTarget(), 0);
        EXPECT_FALSE (e.isCrossfading());

        e.timerCallback();
        EXPECT_EQ (e.getChannel (1)->getChainRuns(), before + 2) << "restarted and warmed up by the timer";
        e.process (l.data(), r.data(), 64);
        EXPECT_TRUE (e.isCrossfading());
        EXPECT_EQ (e.getChannelTarget(), 1);
    }

    // Oversampling on: fade to silence, the rebuild at the timer's tick, fade
    // in, the channel at the new factor. Off: no fade, the input passes, and
    // the tick rebuilds the channel behind it.
    TEST (BrandoleEngines, OversamplingSwitchWithTheAmpOnAndOff)
    {
        const auto input = AmpTest::sine (330.0, 0.2, 48000.0, 48000);
        for (bool on : { true, false })
        {
            JTM45 e;
            AmpTest::Settings s;
            s.on = on;
            AmpTest::prepare (e, s);
            bool sawSilence = false, passedInput = true;
            std::vector<float> l (input), r (input);
            for (int start = 0; start < (int) input.size(); start += 128)
            {
                if (start == 1280)
                    change (e, BrandoleLayout::indices.oversampling, 2.0f / 3.0f);
                if (start % 4800 == 0)
                    e.timerCallback();
                e.process (l.data() + start, r.data() + start, 128);
                sawSilence = sawSilence || e.getFadeState() == BypassFadeState::silent;
                for (int i = start; i < start + 128; ++i)
                    passedInput = passedInput && l[(size_t) i] == input[(size_t) i];
            }
            EXPECT_EQ (e.getChannel (0)->getOversamplingFactor(), 4) << on;
            EXPECT_EQ (sawSilence, on);
            EXPECT_EQ (passedInput, ! on);
            EXPECT_EQ (e.getFadeState(), on ? BypassFadeState::active : BypassFadeState::bypassed);
            if (on)
                EXPECT_GT (energy (l, l.size() - 4800), 1.0e-3);
        }
    }

    // After a fade to bypass the chains are cleared on the audio thread; the
    // timer, polling, warms the sounding channel up again.
    TEST (BrandoleEngines, TheTimerWarmsUpAfterAFadeToBypass)
    {
        JCM800 e;
        AmpTest::prepare (e, {});
        std::vector<float> l (512, 0.1f), r (l);
        e.process (l.data(), r.data(), 512);
        change (e, BrandoleLayout::indices.onBypass, 0.0f);
        e.process (l.data(), r.data(), 512);
        EXPECT_EQ (e.getFadeState(), BypassFadeState::bypassed);
        const int runs = e.getChannel (0)->getChainRuns();
        e.process (l.data(), r.data(), 512);
        EXPECT_EQ (e.getChannel (0)->getChainRuns(), runs) << "a bypassed block runs nothing";
        e.timerCallback();
        EXPECT_EQ (e.getChannel (0)->getChainRuns(), runs + 1) << "the warm-up";
        e.timerCallback();
        EXPECT_EQ (e.getChannel (0)->getChainRuns(), runs + 1) << "once";
    }

    // update() (the floor's, from any thread) runs no chain itself: it asks for
    // the rebuild, which waits for the fade to silence and the timer's tick.
    TEST (BrandoleEngines, UpdateRebuildsOnlyBehindSilence)
    {
        JTM45 e;
        AmpTest::prepare (e, {});
        std::vector<float> l (128, 0.1f), r (l);
        e.process (l.data(), r.data(), 128);
        const int runs = chainRuns (e);
        e.update();
        EXPECT_EQ (chainRuns (e), runs);
        e.timerCallback();
        EXPECT_EQ (chainRuns (e), runs) << "not silent yet: no rebuild";

        bool silent = false;
        for (int block = 0; block < 200 && ! silent; ++block)
        {
            e.process (l.data(), r.data(), 128);
            silent = e.getFadeState() == BypassFadeState::silent;
        }
        ASSERT_TRUE (silent);
        const int beforeTick = chainRuns (e);
        e.timerCallback();
        EXPECT_GT (chainRuns (e), beforeTick) << "rebuilt and warmed up at the tick";
        e.process (l.data(), r.data(), 128);
        EXPECT_EQ (e.getFadeState(), BypassFadeState::fadingInFromSilence);
    }
}
