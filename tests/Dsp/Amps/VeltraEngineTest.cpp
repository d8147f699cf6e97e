// The Veltra amp engine: its parameters, the input gain of 0.8 without an
// output gain, the on/off fade to the unscaled input, knob changes reaching
// only the target chain, a sweep at every factor and channel, distortion
// growing with Gain, channel changes without a click, the oversampling
// switch and parameter changes from another thread.

#include "Dsp/Amps/AmpTestSupport.h"
#include "Modules/ModuleAmpVeltraModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
    using Veltra127 = ModuleAmpVeltraModel;

    std::unique_ptr<Veltra127> makePrepared (const AmpTest::Settings& s)
    {
        auto m = std::make_unique<Veltra127>();
        m->reset();
        m->setSampleRate (s.rate);
        m->setBlockSize (s.blockSize, true);
        m->setTempo (120.0f);
        m->setParameter (VeltraLayout::onBypassParameter, s.on ? 1.0f : 0.0f);
        m->setParameter (VeltraLayout::channelParameter, 0.5f * (float) s.channel);
        m->setParameter (VeltraLayout::oversamplingParameter, (float) s.oversampling / 3.0f);
        m->setParameter (VeltraLayout::gainParameter, s.gain);
        m->prepare();
        m->setNumInputsUsed (s.stereo ? 2 : 1);
        return m;
    }

    void change (ModuleModel& m, int parameter, float value)
    {
        m.setParameter (parameter, value);
        m.parameterChanged (parameter);
    }

    std::vector<float> tail (const std::vector<float>& x, size_t from) { return { x.begin() + (long) from, x.end() }; }

    // Index of the first sample from which y equals ref (which starts at
    // `from`) to the end; y.size() if none.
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

    // An engine of its own (without a module class) to see the engine's name.
    class BareVeltra final : public Veltra
    {
    public:
        void readModuleStateXml (const juce::XmlElement*, juce::ActionListener*, bool) override {}
    };
}

TEST (VeltraEngine, ParameterTableNamesAndDefaults)
{
    Veltra127 m;
    const char* names[] = { "OnBypass", "Channel", "Gain", "Low", "Mid", "High", "Presence", "Master", "Oversampling" };
    const float defaults[] = { 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f };
    ASSERT_EQ (m.getNumParameters(), 9);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_STREQ (m.getParameterName (i), names[i]);
        EXPECT_EQ (m.getDefaultValue (i), defaults[i]);
        EXPECT_EQ (m.getParameter (i), defaults[i]);
    }
    EXPECT_STREQ (m.getParameterName (9), "");
    EXPECT_EQ (m.getDefaultValue (9), 0.0f);
    EXPECT_EQ (m.getNumChannels(), 3);

    // Every chain holds the defaults.
    for (int channel = 0; channel < 3; ++channel)
        for (int knob = 0; knob < numVeltraKnobs; ++knob)
            EXPECT_EQ (m.getCore (channel)->getKnob (knob), 0.5f);

    EXPECT_STREQ (BareVeltra().getName(), "Veltra");
    EXPECT_STREQ (m.getName(), "Veltra Amp");
}

// Active: the output is the sounding chain's output for the input times 0.8
// (in float), with no further gain, sample for sample, in every channel.
TEST (VeltraEngine, ActiveOutputIsTheChainOfTheScaledInput)
{
    const auto left = AmpTest::sine (196.0, 0.4, 48000.0, 3000);
    const auto right = AmpTest::sweep (80.0, 4000.0, 0.3, 48000.0, 3000);
    for (int channel = 0; channel < 3; ++channel)
    {
        AmpTest::Settings s;
        s.channel = channel;
        s.oversampling = 1;
        s.gain = 0.7f;
        auto m = makePrepared (s);

        ChannelCore* chain = channel == 0 ? (ChannelCore*) new VeltraAmpClean()
                           : channel == 1 ? (ChannelCore*) new VeltraAmpCrunch()
                                          : (ChannelCore*) new VeltraAmpLead();
        std::unique_ptr<ChannelCore> owned (chain);
        for (int k = 0; k < numVeltraKnobs; ++k)
            chain->setKnob (k, k == veltraGainKnob ? 0.7f : 0.5f);
        chain->setSampleRate (48000.0f);
        chain->setOversampling (1);
        chain->reinitialise();

        std::vector<float> l (left), r (right), el (left), er (right);
        for (auto& v : el)
            v *= 0.8f;
        for (auto& v : er)
            v *= 0.8f;
        for (size_t i = 0; i < l.size(); i += 128)
        {
            const int n = (int) std::min<size_t> (128, l.size() - i);
            m->process (l.data() + i, r.data() + i, n);
            chain->processStereo (el.data() + i, er.data() + i, n);
        }
        EXPECT_EQ (l, el) << channel;
        EXPECT_EQ (r, er) << channel;
    }
}

// Switching off fades from the chain's output to the unscaled input over the
// 4.5 ms fade (215 samples at 48 kHz); from its end the input passes exactly.
// Switching on again: the chains were cleared, so after the fade the output
// is exactly a freshly prepared engine's.
TEST (VeltraEngine, SwitchingOffFadesToTheUnscaledInput)
{
    AmpTest::Settings s;
    s.blockSize = 64;
    auto m = makePrepared (s);
    const auto input = AmpTest::sine (110.0, 0.25, 48000.0, 6000);
    const size_t off = 1024, on = 2048;
    const auto y = AmpTest::run (*m, input, 64, [&] (int start) {
        if (start == (int) off)
            change (*m, 0, 0.0f);
        if (start == (int) on)
            change (*m, 0, 1.0f);
    });
    EXPECT_EQ (m->getFadeLength(), 215);

    size_t exactOff = off;
    while (exactOff < on && y[exactOff] != input[exactOff])
        ++exactOff;
    for (size_t i = exactOff; i < on; ++i)
        ASSERT_EQ (y[i], input[i]) << i;
    EXPECT_GE (exactOff - off, 215u);
    EXPECT_LE (exactOff - off, 217u);

    auto fresh = makePrepared (s);
    const auto reference = AmpTest::run (*fresh, tail (input, on), 64);
    const size_t exactOn = firstExactFrom (y, reference, on);
    EXPECT_GE (exactOn - on, 215u);
    EXPECT_LE (exactOn - on, 217u);
}

// A Presence change (setParameter and parameterChanged) redesigns only the
// presence stage of the target chain; the other chains only store it.
TEST (VeltraEngine, PresenceChangeReachesOnlyThePresenceStageOfTheTargetChain)
{
    AmpTest::Settings s;
    s.channel = 1;
    auto m = makePrepared (s);
    std::vector<float> l (64, 0.1f), r (l);
    m->process (l.data(), r.data(), 64);

    auto& crunch = m->getCrunchChain();
    const std::vector<double> gainBefore (crunch.getGainStage().getTargetCoefficients(),
                                          crunch.getGainStage().getTargetCoefficients() + 5);
    const std::vector<double> stackBefore (crunch.getToneStack().getTargetCoefficients(),
                                           crunch.getToneStack().getTargetCoefficients() + 8);
    const std::vector<double> presenceBefore (crunch.getPresenceStage().getTargetCoefficients(),
                                              crunch.getPresenceStage().getTargetCoefficients() + 5);

    change (*m, VeltraLayout::presenceParameter, 0.9f);
    EXPECT_EQ (crunch.getPresenceStage().getPresence(), 0.5f) << "nothing happens before the next block";
    m->process (l.data(), r.data(), 64);

    EXPECT_EQ (crunch.getPresenceStage().getPresence(), 0.9f);
    EXPECT_NE (presenceBefore, std::vector<double> (crunch.getPresenceStage().getTargetCoefficients(),
                                                    crunch.getPresenceStage().getTargetCoefficients() + 5));
    EXPECT_TRUE (crunch.getPresenceStage().isRamping()) << "the new design glides in";
    EXPECT_EQ (gainBefore, std::vector<double> (crunch.getGainStage().getTargetCoefficients(),
                                                crunch.getGainStage().getTargetCoefficients() + 5));
    EXPECT_EQ (stackBefore, std::vector<double> (crunch.getToneStack().getTargetCoefficients(),
                                                 crunch.getToneStack().getTargetCoefficients() + 8));
    EXPECT_EQ (m->getCleanChain().getPresenceStage().getPresence(), 0.5f);
    EXPECT_EQ (m->getLeadChain().getPresenceStage().getPresence(), 0.5f);
    EXPECT_EQ (m->getCleanChain().getKnob (veltraPresenceKnob), 0.9f) << "stored for when it is brought into play";

    change (*m, VeltraLayout::channelParameter, 1.0f);
    m->process (l.data(), r.data(), 64);
    EXPECT_EQ (m->getLeadChain().getPresenceStage().getPresence(), 0.9f);
}

//==============================================================================
// Bound on the output: the last shaper is the pentode, whose output lies
// within [-1, 1]; after it come the post-pentode filters, the presence
// network (gain at most 1), the master (0.5 here), G4, the post-master
// high-pass, the output filters and G5. |G4 G5| m is 5.5 (Clean), 2 (Crunch)
// and 1 (Lead); the filters' ringing and the high-pass's overshoot at most
// double a swing: bounds 11, 4 and 2. (Measured: 4.4, 0.93, 0.90.)
TEST (VeltraEngine, SweepGivesFiniteBoundedOutputAtEveryFactorAndChannel)
{
    const double rate = 48000.0;
    const auto input = AmpTest::sweep (100.0, 5000.0, 0.8, rate, 9600);
    for (int exponent = 0; exponent <= 3; ++exponent)
        for (int channel = 0; channel < 3; ++channel)
        {
            AmpTest::Settings s;
            s.channel = channel;
            s.oversampling = exponent;
            s.gain = 1.0f;
            auto m = makePrepared (s);
            ASSERT_EQ (m->getCore (channel)->getOversamplingFactor(), 1 << exponent);

            const auto y = AmpTest::run (*m, input, 128);
            EXPECT_TRUE (AmpTest::allFinite (y)) << "exponent " << exponent << " channel " << channel;
            const double p = AmpTest::peak (y);
            const double bound[] = { 11.0, 4.0, 2.0 };
            EXPECT_LT (p, bound[channel]) << "exponent " << exponent << " channel " << channel;
            EXPECT_GT (p, 0.05) << "exponent " << exponent << " channel " << channel;
        }
}

// A quiet 250 Hz tone: the energy of harmonics 2..10 relative to the
// fundamental grows at least 1.5-fold from Gain 0.3 to 0.6 to 0.9, in every
// channel at every factor.
TEST (VeltraEngine, HarmonicsRiseWithGain)
{
    const double rate = 48000.0, freq = 250.0;
    const auto input = AmpTest::sine (freq, 0.003, rate, 12000);
    for (int exponent = 0; exponent <= 3; ++exponent)
        for (int channel = 0; channel < 3; ++channel)
        {
            double previous = 0.0;
            for (float gain : { 0.3f, 0.6f, 0.9f })
            {
                AmpTest::Settings s;
                s.channel = channel;
                s.oversampling = exponent;
                s.gain = gain;
                auto m = makePrepared (s);
                const auto y = AmpTest::run (*m, input, 128);
                const double ratio = AmpTest::harmonicRatio (y, 4000, 8000, freq, rate);
                EXPECT_GT (ratio, 1.5 * previous) << "exponent " << exponent << " channel " << channel << " gain " << gain;
                previous = ratio;
            }
        }
}

//==============================================================================
// No click at a channel change. During the crossfade y = o a + n b with
// o + n = 1, a the sounding chain's output, b the new chain's, the gains
// moving by 1/L per sample, so
//   |y[i] - y[i-1]| <= max (|a[i] - a[i-1]|, |b[i] - b[i-1]|) + (|a[i-1]| + |b[i-1]|) / L,
// checked sample by sample against a (an engine that stays) and b (a fresh
// engine on the new channel fed from the change on).
TEST (VeltraEngine, ChannelChangeCrossfadesWithoutAClick)
{
    const float rate = 48000.0f;
    const int length = ChannelAmpEngine::channelCrossfadeLength (rate);
    const size_t at = 1024;
    const auto input = AmpTest::sine (110.0, 0.25, rate, (int) at + length + 512);

    for (auto [from, to] : { std::pair { 0, 1 }, std::pair { 1, 2 }, std::pair { 2, 0 }, std::pair { 0, 2 } })
    {
        AmpTest::Settings s;
        s.blockSize = 64;
        s.channel = from;
        auto m = makePrepared (s);
        auto stay = makePrepared (s);
        s.channel = to;
        auto fresh = makePrepared (s);

        const auto y = AmpTest::run (*m, input, 64, [&] (int start) {
            if (start == (int) at)
                change (*m, 1, 0.5f * (float) to);
        });
        const auto a = AmpTest::run (*stay, input, 64);
        const auto b = AmpTest::run (*fresh, tail (input, at), 64);

        for (size_t i = at + 1; i < at + (size_t) length + 2; ++i)
        {
            const double da = std::abs (a[i] - a[i - 1]);
            const double db = std::abs (b[i - at] - b[i - at - 1]);
            const double bound = std::max (da, db) + (std::abs (a[i - 1]) + std::abs (b[i - at - 1])) / length + 1.0e-6;
            ASSERT_LE (std::abs (y[i] - y[i - 1]), bound) << from << " -> " << to << " at " << i - at;
        }
        EXPECT_EQ (m->getChannelSounding(), to);
        // From the crossfade's end on, exactly the new channel.
        EXPECT_EQ (firstExactFrom (y, b, at) - at, (size_t) length) << from << " -> " << to;
    }
}

// An oversampling change: fade to silence, the target chain rebuilt at the
// tick, fade in; afterwards exactly a fresh engine at the new factor.
TEST (VeltraEngine, OversamplingSwitchRebuildsTheTargetChain)
{
    const float rate = 48000.0f;
    const int length = ChannelAmpEngine::silenceFadeLength (rate);
    const auto input = AmpTest::sine (110.0, 0.25, rate, 3 * length + 2048);
    AmpTest::Settings s;
    s.blockSize = 128;
    s.channel = 2;
    auto m = makePrepared (s);
    size_t restart = 0;
    const auto y = AmpTest::run (*m, input, 128, [&] (int start) {
        if (start == 1024)
            change (*m, VeltraLayout::oversamplingParameter, 1.0f);
        if (restart == 0 && start > 1024 + length + 256)
        {
            EXPECT_EQ (m->getFadeState(), BypassFadeState::silent);
            m->timerCallback();
            EXPECT_EQ (m->getCore (2)->getOversamplingFactor(), 8);
            EXPECT_EQ (m->getCore (0)->getOversamplingFactor(), 1) << "only the target chain";
            restart = (size_t) start;
        }
    });
    ASSERT_GT (restart, 0u);
    for (size_t i = 1024 + (size_t) length + 2; i < restart; ++i)
        ASSERT_EQ (y[i], 0.0f) << i;

    s.oversampling = 3;
    auto fresh = makePrepared (s);
    const auto reference = AmpTest::run (*fresh, tail (input, restart), 128);
    const size_t exact = firstExactFrom (y, reference, restart);
    EXPECT_GE (exact - restart, (size_t) length);
    EXPECT_LE (exact - restart, (size_t) length + 2);
}

//==============================================================================
// Parameter changes from the message thread while the audio thread runs:
// every block stays finite and bounded, and the engine ends where it was
// sent. (Under the thread sanitizer, this is the race check.)
TEST (VeltraEngine, ChangesFromAnotherThreadWhileProcessing)
{
    auto m = makePrepared ({});
    std::atomic<bool> stop { false }, bad { false };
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
                if (! std::isfinite (l[(size_t) i]) || std::abs (l[(size_t) i]) > 11.0f)
                    bad.store (true);
            blocks.fetch_add (1);
        }
    });

    std::mt19937 random (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_int_distribution<int> parameter (0, 8);
    for (int i = 0; i < 200; ++i)
    {
        change (*m, parameter (random), unit (random));
        if (i % 20 == 0)
            m->timerCallback();
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    change (*m, 0, 1.0f);
    change (*m, 1, 0.5f);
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
