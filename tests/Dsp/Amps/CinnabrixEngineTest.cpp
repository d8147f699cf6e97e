// The Cinnabrix amps on the ChannelAmpEngine machinery: their parameters and
// two channels, knob updates reaching the network that carries them in the
// target core only, channel changes without a click and with an exact end,
// changes from another thread, and the amps as sound (a sweep at every factor
// and channel stays finite and bounded, distortion grows with Gain).

#include "Dsp/Amps/AmpTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
    using CA = ModuleAmpCinnabrixAModel;
    using CB = ModuleAmpCinnabrixBModel;
    using CC = ModuleAmpCinnabrixCModel;

    void change (ModuleModel& m, int parameter, float value)
    {
        m.setParameter (parameter, value);
        m.parameterChanged (parameter);
    }

    // Index of the first sample from which y equals ref to the end (y.size() if none).
    size_t firstExactFrom (const std::vector<float>& y, const std::vector<float>& ref, size_t from)
    {
        size_t first = y.size();
        for (size_t i = y.size(); i-- > from;)
        {
            if (y[i] != ref[i - from])
                break;
            first = i;
        }
        return first;
    }

    std::vector<float> tail (const std::vector<float>& x, size_t from) { return { x.begin() + (long) from, x.end() }; }

    // The engines on their own (without a module class), to see their names.
    template <class Engine>
    class Bare final : public Engine
    {
    public:
        void readModuleStateXml (const juce::XmlElement*, juce::ActionListener*, bool) override {}
    };

    template <class Module>
    class CinnabrixSoundTest : public ::testing::Test
    {
    };

    using CinnabrixModules = ::testing::Types<CA, CB, CC>;
    TYPED_TEST_SUITE (CinnabrixSoundTest, CinnabrixModules);
}

//==============================================================================
TEST (CinnabrixEngine, ParameterTableNamesAndDefaults)
{
    CB m;
    const char* names[] = { "OnBypass", "Channel", "Gain", "Low", "Mid", "High", "Presence", "Master", "Oversampling" };
    const float defaults[] = { 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f };
    ASSERT_EQ (m.getNumParameters(), 9);
    EXPECT_EQ (m.getNumChannels(), 2);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_STREQ (m.getParameterName (i), names[i]);
        EXPECT_EQ (m.getDefaultValue (i), defaults[i]);
        EXPECT_EQ (m.getParameter (i), defaults[i]) << "a new engine holds its defaults";
        EXPECT_EQ (m.getMacroIndex (i), 0);
    }
    EXPECT_STREQ (m.getParameterName (9), "");
    EXPECT_EQ (m.getDefaultValue (9), 0.0f);

    EXPECT_STREQ (Bare<CinnabrixA>().getName(), "Cinnabrix A");
    EXPECT_STREQ (Bare<CinnabrixB>().getName(), "Cinnabrix B");
    EXPECT_STREQ (Bare<CinnabrixC>().getName(), "CinnabrixC") << "without the blank";
    EXPECT_STREQ (CC().getName(), "Cinnabrix Amp C") << "the module replaces it with its display name";
}

// Channel: the integer nearest to the value, ties to even (0.5 is Clean);
// Oversampling: nearest to 3 x value. Values outside 0..1 are limited, so no
// channel or factor that does not exist is ever selected.
TEST (CinnabrixEngine, StepsRoundHalfToEvenAndValuesAreClamped)
{
    struct Case
    {
        int parameter;
        float value;
        int expectedChannel, expectedExponent;
        float stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 1, 0.25f, 0, 0, 0.25f },
        { 1, 0.5f, 0, 0, 0.5f }, // 0.5 -> 0 (even)
        { 1, std::nextafter (0.5f, 1.0f), 1, 0, std::nextafter (0.5f, 1.0f) },
        { 1, 0.75f, 1, 0, 0.75f },
        { 1, 1.0f, 1, 0, 1.0f },
        { 1, 7.0f, 1, 0, 1.0f },
        { 1, -3.0f, 0, 0, 0.0f },
        { 1, nan, 0, 0, 0.0f },
        { 8, 1.0f / 6.0f, 0, 0, 1.0f / 6.0f }, // 0.5 -> 0
        { 8, 0.5f, 0, 2, 0.5f },               // 1.5 -> 2
        { 8, 1.0f, 0, 3, 1.0f },
        { 8, 40.0f, 0, 3, 1.0f },
    };
    for (const auto& c : cases)
    {
        CA m;
        m.setParameter (c.parameter, c.value);
        EXPECT_EQ (m.getChannelRequested(), c.expectedChannel) << c.parameter << " " << c.value;
        EXPECT_EQ (m.getOversamplingExponent(), c.expectedExponent) << c.parameter << " " << c.value;
        EXPECT_EQ (m.getParameter (c.parameter), c.stored) << c.parameter << " " << c.value;
        for (int channel = 0; channel < 2; ++channel)
        {
            m.getCore (channel)->prepareFilters();
            EXPECT_EQ (m.getCore (channel)->getOversamplingFactor(), 1 << c.expectedExponent);
        }
        EXPECT_EQ (m.getCore (2), nullptr);
    }
}

//==============================================================================
// A knob change recomputes, in the target core only, the network that
// carries the knob; the other core takes the stored value when it is brought
// into play.
TEST (CinnabrixEngine, KnobUpdatesReachOnlyTheTargetCore)
{
    std::vector<float> l (64, 0.0f), r (l);
    {
        auto m = AmpTest::makePrepared<CA> ({});
        change (*m, 2, 0.9f);
        change (*m, 4, 0.2f);
        m->process (l.data(), r.data(), 64);
        EXPECT_EQ (m->getCleanCore().getGainToneNetwork().getGain(), 0.9f);
        EXPECT_EQ (m->getCleanCore().getGainToneNetwork().getMid(), 0.2f) << "Mid shares the gain and tone network";
        EXPECT_EQ (m->getLeadCore().getGainNetwork().getGain(), 0.5f) << "stored, not handed on";

        change (*m, 1, 1.0f);
        m->process (l.data(), r.data(), 64);
        EXPECT_EQ (m->getLeadCore().getGainNetwork().getGain(), 0.9f) << "taken over when brought into play";
        EXPECT_EQ (m->getLeadCore().getToneStack().getMid(), 0.2f);
    }
    {
        auto m = AmpTest::makePrepared<CB> ({});
        change (*m, 7, 0.2f);
        m->process (l.data(), r.data(), 64);
        EXPECT_DOUBLE_EQ (m->getCleanCore().getMasterSmoother().getTargetGain(), (double) 0.2f) << "a master ramp";
        EXPECT_DOUBLE_EQ (m->getLeadCore().getMasterSmoother().getTargetGain(), 0.5);
    }
    {
        AmpTest::Settings s;
        s.channel = 1;
        auto m = AmpTest::makePrepared<CC> (s);
        change (*m, 6, 0.8f);
        change (*m, 7, 0.3f);
        m->process (l.data(), r.data(), 64);
        EXPECT_EQ (m->getLeadCore().getToneNetwork().getPresence(), 0.8f);
        EXPECT_EQ (m->getLeadCore().getToneNetwork().getMaster(), 0.3f);
        EXPECT_EQ (m->getCleanCore().getToneNetwork().getPresence(), 0.5f);
    }
}

// A channel change crossfades over the band's length (2048 samples at
// 44.1 kHz) and ends exactly on a fresh engine's output on the new channel.
TEST (CinnabrixEngine, ChannelCrossfadeEndsExactly)
{
    const float rate = 44100.0f;
    const int length = ChannelAmpEngine::channelCrossfadeLength (rate);
    ASSERT_EQ (length, 2048);
    auto check = [&] (auto tag) {
        using Module = decltype (tag);
        AmpTest::Settings s;
        s.rate = rate;
        s.blockSize = 64;
        auto m = AmpTest::makePrepared<Module> (s);
        const size_t at = 512;
        const auto input = AmpTest::sine (110.0, 0.25, rate, (int) at + length + 1024);
        const auto y = AmpTest::run (*m, input, 64, [&] (int start) {
            if (start == (int) at)
                change (*m, 1, 1.0f);
        });
        EXPECT_EQ (m->getFadeLength(), length);
        EXPECT_EQ (m->getChannelSounding(), 1);

        s.channel = 1;
        auto fresh = AmpTest::makePrepared<Module> (s);
        const auto reference = AmpTest::run (*fresh, tail (input, at), 64);
        EXPECT_EQ (firstExactFrom (y, reference, at) - at, (size_t) length) << m->getName();
    };
    check (CA());
    check (CB());
    check (CC());
}

// No click at a channel change: during the crossfade y = o a + n b with
// o + n = 1 moving by 1/L per sample, so each step of y is at most
//   max (|a[i] - a[i-1]|, |b[i] - b[i-1]|) + (|a[i-1]| + |b[i-1]|) / L,
// a the old channel alone, b a fresh engine on the new channel fed from the
// change on. Checked sample by sample, both ways, on each amp.
TEST (CinnabrixEngine, ChannelChangeCrossfadesWithoutAClick)
{
    const float rate = 48000.0f;
    const int length = ChannelAmpEngine::channelCrossfadeLength (rate);
    const size_t at = 1024;
    const auto input = AmpTest::sine (110.0, 0.25, rate, (int) at + length + 512);

    auto check = [&] (auto tag, int from, int to) {
        using Module = decltype (tag);
        AmpTest::Settings s;
        s.blockSize = 64;
        s.channel = from;
        auto m = AmpTest::makePrepared<Module> (s);
        auto stay = AmpTest::makePrepared<Module> (s);
        s.channel = to;
        auto fresh = AmpTest::makePrepared<Module> (s);

        const auto y = AmpTest::run (*m, input, 64, [&] (int start) {
            if (start == (int) at)
                change (*m, 1, (float) to);
        });
        const auto a = AmpTest::run (*stay, input, 64);
        const auto b = AmpTest::run (*fresh, tail (input, at), 64);

        double worst = 0.0;
        for (size_t i = at + 1; i < at + (size_t) length + 2; ++i)
        {
            const double da = std::abs (a[i] - a[i - 1]);
            const double db = std::abs (b[i - at] - b[i - at - 1]);
            const double bound = std::max (da, db) + (std::abs (a[i - 1]) + std::abs (b[i - at - 1])) / length + 1.0e-6;
            const double jump = std::abs (y[i] - y[i - 1]);
            worst = std::max (worst, jump / bound);
            ASSERT_LE (jump, bound) << m->getName() << " " << from << " -> " << to << " at " << i - at;
        }
        EXPECT_GT (worst, 0.0);
    };

    for (auto [from, to] : { std::pair { 0, 1 }, std::pair { 1, 0 } })
    {
        check (CA(), from, to);
        check (CB(), from, to);
        check (CC(), from, to);
    }
}

// Parameter changes from the message thread while the audio thread runs:
// every block stays finite and bounded, and the engine ends where it was
// sent. (Run under the thread sanitizer, this is the race check.)
TYPED_TEST (CinnabrixSoundTest, ChangesFromAnotherThreadWhileProcessing)
{
    auto m = AmpTest::makePrepared<TypeParam> ({});
    std::atomic<bool> stop { false };
    std::atomic<bool> bad { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        std::vector<float> l (128), r (128);
        int n = 0;
        while (! stop.load())
        {
            for (int i = 0; i < 128; ++i, ++n)
                l[(size_t) i] = r[(size_t) i] = (float) (0.5 * std::sin (0.02 * n));
            m->process (l.data(), r.data(), 128);
            for (int i = 0; i < 128; ++i)
                if (! std::isfinite (l[(size_t) i]) || std::abs (l[(size_t) i]) > 20.0f)
                    bad.store (true);
            blocks.fetch_add (1);
        }
    });

    std::mt19937 random (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_int_distribution<int> parameter (0, 8);
    for (int i = 0; i < 300; ++i)
    {
        change (*m, parameter (random), unit (random));
        if (i % 20 == 0)
            m->timerCallback();
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    change (*m, 0, 1.0f);
    change (*m, 1, 1.0f);
    for (int i = 0; i < 2000 && ! (m->getFadeState() == BypassFadeState::active && m->getChannelSounding() == 1); ++i)
    {
        m->timerCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    stop.store (true);
    audio.join();

    EXPECT_FALSE (bad.load());
    EXPECT_GT (blocks.load(), 10);
    EXPECT_EQ (m->getFadeState(), BypassFadeState::active);
    EXPECT_EQ (m->getChannelSounding(), 1);
}

//==============================================================================
// Bound on the output: the last nonlinear stage of every core is a triode
// on FCLUT1, whose output lies within [-1.468, 1]; its one-pole high-pass
// keeps it within the curve's span, 2.47. After it come at most: Cinnabrix A
// x2 (lead), Cinnabrix B the presence shelf of the lead core (at Presence
// 0.5 a gain of 21 at low and 37.4 at high frequencies, an impulse response
// of absolute sum 37.4 + 16.4) and x0.1, Cinnabrix C x1.2 (lead); the engine
// halves. So |y| <= 2.47 (A), 6.6 (B), 1.48 (C); half as much again leaves
// room for the decimation filter's overshoot.
TYPED_TEST (CinnabrixSoundTest, SweepGivesFiniteBoundedOutputAtEveryFactorAndChannel)
{
    const double bound = std::is_same_v<TypeParam, CA> ? 3.7 : std::is_same_v<TypeParam, CB> ? 9.9 : 2.2;
    const double rate = 48000.0;
    const auto input = AmpTest::sweep (100.0, 5000.0, 0.8, rate, 12000);

    for (int exponent = 0; exponent <= 3; ++exponent)
        for (int channel = 0; channel < 2; ++channel)
        {
            AmpTest::Settings s;
            s.channel = channel;
            s.oversampling = exponent;
            s.gain = 1.0f;
            auto m = AmpTest::makePrepared<TypeParam> (s);
            ASSERT_EQ (m->getCore (channel)->getOversamplingFactor(), 1 << exponent);

            const auto y = AmpTest::run (*m, input, 128);
            EXPECT_TRUE (AmpTest::allFinite (y)) << "exponent " << exponent << " channel " << channel;
            const double p = AmpTest::peak (y);
            EXPECT_LT (p, bound) << "exponent " << exponent << " channel " << channel;
            EXPECT_GT (p, 0.01) << "the amp passes the sweep; exponent " << exponent << " channel " << channel;
        }
}

// A quiet 250 Hz tone (-50 dBFS) at Gain 0.3, 0.6 and 0.9: the energy of
// harmonics 2..10 relative to the fundamental grows at least 1.5-fold per
// step in both channels at every factor.
TYPED_TEST (CinnabrixSoundTest, HarmonicsRiseWithGain)
{
    const double rate = 48000.0, freq = 250.0;
    const auto input = AmpTest::sine (freq, 0.003, rate, 16000);

    for (int exponent = 0; exponent <= 3; ++exponent)
        for (int channel = 0; channel < 2; ++channel)
        {
            double previous = 0.0;
            for (float gain : { 0.3f, 0.6f, 0.9f })
            {
                AmpTest::Settings s;
                s.channel = channel;
                s.oversampling = exponent;
                s.gain = gain;
                auto m = AmpTest::makePrepared<TypeParam> (s);
                const auto y = AmpTest::run (*m, input, 128);
                const double ratio = AmpTest::harmonicRatio (y, 8000, 8000, freq, rate);
                EXPECT_GT (ratio, 1.5 * previous)
                    << "exponent " << exponent << " channel " << channel << " gain " << gain;
                previous = ratio;
            }
        }
}
