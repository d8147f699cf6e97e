// The effect engine frame: on/off fades (lengths, exact end weights, reversal
// without a jump, clearState once after a fade-out, empty blocks), the kill
// switch, the stereo rule and its message (also from another thread), the
// tempo check, the process dispatch, buffers by capacity and the delivery of
// values and requests through an engine's rows.

#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Utility/KillSwitch.h"
#include "support/AllocationCounter.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // An engine whose wet signal is the constant 1: fed silence, its output is
    // the wet weight of the fade, sample by sample.
    class ProbeEffect : public EffectEngine
    {
    public:
        enum Parameter
        {
            onBypass,
            stereoOn,
            syncOn,
            numProbeParameters
        };
        static constexpr ParameterSpec parameters[numProbeParameters] = {
            { "OnBypass", ParameterKind::toggle, 0, 1.0f },
            { "StereoOn", ParameterKind::toggle, 0, 0.0f },
            { "SyncOn", ParameterKind::toggle, 0, 0.0f },
        };

        explicit ProbeEffect (Dispatch dispatch = Dispatch::stereoOption)
            : EffectEngine ("ProbeEffect", { parameters, numProbeParameters, onBypass, -1 },
                            Frame { dispatch, stereoOn, { syncOn, -1 } })
        {
            initialiseEngine();
        }

        int clears = 0;
        int bodies = 0;
        std::vector<float> tempos;

        void clearState() override { ++clears; }

    protected:
        void processBody (float* left, float* right, int n) override
        {
            ++bodies;
            std::fill (left, left + n, 1.0f);
            if (right != nullptr)
                std::fill (right, right + n, 1.0f);
        }
        void tempoChanged (float bpm) override { tempos.push_back (bpm); }
    };

    template <class Engine>
    void prepareAt (Engine& e, float rate, int blockSize = 512)
    {
        e.reset();
        e.setSampleRate (rate);
        e.setBlockSize (blockSize, true);
        e.setTempo (120.0f);
        e.prepare();
    }

    void toggle (ModuleModel& m, int index, float value)
    {
        m.setParameter (index, value);
        m.parameterChanged (index);
    }

    // The wet weight for each of `count` samples, one sample per block.
    std::vector<float> wetWeights (ProbeEffect& e, int count)
    {
        std::vector<float> out;
        for (int i = 0; i < count; ++i)
        {
            float l = 0.0f, r = 0.0f;
            e.processStereo (&l, &r, 1);
            out.push_back (l);
        }
        return out;
    }

    //==============================================================================
    // Fade length L = trunc(float(fs) * 0.0045f): 44.1 kHz gives 198, 48 kHz 215
    // (the float product lies just below 216), 88.2 kHz 396, 96 kHz 431.
    TEST (EffectFrame, FadeLengthsAndExactEndWeights)
    {
        struct Case
        {
            float rate;
            int length;
        };
        const Case cases[] = { { 44100.0f, 198 }, { 48000.0f, 215 }, { 88200.0f, 396 }, { 96000.0f, 431 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.rate);
            ProbeEffect e;
            prepareAt (e, c.rate);
            EXPECT_EQ (e.getFadeLength(), c.length);
            const float maxStep = 1.0f / (float) c.length * 1.0001f;

            // Off: the wet weight falls from 1 in steps of 1/L and ends at exactly 0.
            const int clearsBefore = e.clears;
            toggle (e, ProbeEffect::onBypass, 0.0f);
            const auto down = wetWeights (e, c.length + 10);
            EXPECT_EQ (down.front(), 1.0f);
            int firstZero = -1;
            for (size_t i = 1; i < down.size(); ++i)
            {
                // The falling weight may pass 0 by less than one step on the
                // fade's last sample; the next one snaps it to exactly 0.
                EXPECT_GT (down[i], -maxStep) << i;
                if (! (down[i] == 0.0f && down[i - 1] <= 0.0f))
                    EXPECT_LE (down[i], down[i - 1]) << i;
                EXPECT_LE (down[i - 1] - down[i], maxStep) << i;
                if (down[i] == 0.0f && firstZero < 0)
                    firstZero = (int) i;
            }
            // The last step may pass the end by less than one step before it snaps.
            EXPECT_GE (firstZero, c.length);
            EXPECT_LE (firstZero, c.length + 2);
            EXPECT_EQ (e.getFadeState(), BypassFadeState::bypassed);
            EXPECT_EQ (e.getWetGain(), 0.0f);
            EXPECT_EQ (e.getDryGain(), 1.0f);
            EXPECT_EQ (e.clears - clearsBefore, 1);

            // Bypassed: the input passes untouched and the body does not run.
            const int bodies = e.bodies;
            std::vector<float> x { 0.25f, -0.5f, 0.125f }, y (x);
            e.processStereo (x.data(), y.data(), 3);
            EXPECT_EQ (x, (std::vector<float> { 0.25f, -0.5f, 0.125f }));
            EXPECT_EQ (e.bodies, bodies);
            EXPECT_EQ (e.clears - clearsBefore, 1);

            // On again: rises from exactly 0 and ends at exactly 1.
            toggle (e, ProbeEffect::onBypass, 1.0f);
            const auto up = wetWeights (e, c.length + 10);
            EXPECT_EQ (up.front(), 0.0f);
            EXPECT_EQ (up.back(), 1.0f);
            EXPECT_EQ (e.getFadeState(), BypassFadeState::active);
            EXPECT_EQ (e.getDryGain(), 0.0f);
            EXPECT_EQ (e.clears - clearsBefore, 1);
        }
    }

    // Setting the switch to the state it has starts nothing; a toggle during a
    // fade turns round from the weight reached, never stepping more than 1/L,
    // and takes only the remaining fraction of the fade.
    TEST (EffectFrame, ReversalMidFadeHasNoJump)
    {
        ProbeEffect e;
        prepareAt (e, 44100.0f);
        const int L = e.getFadeLength();
        const int clearsBefore = e.clears;

        toggle (e, ProbeEffect::onBypass, 1.0f);
        EXPECT_EQ (wetWeights (e, 5), std::vector<float> (5, 1.0f));

        toggle (e, ProbeEffect::onBypass, 0.0f);
        auto w = wetWeights (e, L / 3);
        toggle (e, ProbeEffect::onBypass, 1.0f);
        const auto back = wetWeights (e, L);
        w.insert (w.end(), back.begin(), back.end());

        const float turnedAt = w[(size_t) (L / 3 - 1)];
        EXPECT_NEAR (turnedAt, 1.0f - (float) (L / 3 - 1) / (float) L, 1.0e-4f);
        for (size_t i = 1; i < w.size(); ++i)
            EXPECT_LE (std::abs (w[i] - w[i - 1]), 1.0f / (float) L * 1.0001f) << i;
        // Back at 1 after about the samples it went down, not after a whole fade.
        int reachedOne = -1;
        for (size_t i = (size_t) (L / 3); i < w.size(); ++i)
            if (w[i] == 1.0f && reachedOne < 0)
                reachedOne = (int) i - L / 3;
        EXPECT_GE (reachedOne, L / 3 - 2);
        EXPECT_LE (reachedOne, L / 3 + 3);
        EXPECT_EQ (e.clears, clearsBefore); // no fade-out ended
    }

    TEST (EffectFrame, EmptyBlockChangesNothing)
    {
        ProbeEffect e;
        prepareAt (e, 48000.0f);
        toggle (e, ProbeEffect::onBypass, 0.0f);
        toggle (e, ProbeEffect::syncOn, 1.0f);
        float l = 0.0f, r = 0.0f;
        e.processStereo (&l, &r, 0);
        e.processMono (&l, 0);
        e.process (&l, &r, 0);
        EXPECT_EQ (e.getFadeState(), BypassFadeState::active);
        EXPECT_EQ (e.getWetGain(), 1.0f);
        EXPECT_EQ (e.bodies, 0);
        EXPECT_TRUE (e.tempos.empty());

        // The request waits for the next real block.
        e.processStereo (&l, &r, 1);
        EXPECT_EQ (e.getFadeState(), BypassFadeState::fadingOut);
        EXPECT_EQ (l, 1.0f);
    }

    //==============================================================================
    // The kill switch mutes over the fade and then gives exact zeros; off again
    // it fades back and then passes the input bit for bit.
    TEST (EffectFrame, KillSwitchMutesExactlyThenPassesExactly)
    {
        KillSwitch k;
        prepareAt (k, 44100.0f, 256);
        k.setNumInputsUsed (2);
        EXPECT_EQ (k.getParameter (KillSwitch::onBypass), 0.0f);
        EXPECT_EQ (k.getFadeState(), BypassFadeState::bypassed);

        auto signal = [] (int i) { return 0.5f * (float) std::sin (0.01 * i) + 0.1f; };
        std::vector<float> l (256), r (256);
        auto run = [&] (int start) {
            for (int i = 0; i < 256; ++i)
            {
                l[(size_t) i] = signal (start + i);
                r[(size_t) i] = -signal (start + i);
            }
            k.process (l.data(), r.data(), 256);
        };

        run (0);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (l[(size_t) i], signal (i));

        toggle (k, KillSwitch::onBypass, 1.0f);
        run (256); // 198-sample fade to silence inside this block
        for (int i = 0; i < 256; ++i)
        {
            const float dry = 1.0f - (float) i / 198.0f;
            if (i < 198)
                ASSERT_NEAR (l[(size_t) i], dry * signal (256 + i), 1.0e-5f) << i;
            else if (i >= 200)
                ASSERT_EQ (l[(size_t) i], 0.0f) << i;
            ASSERT_EQ (r[(size_t) i], -l[(size_t) i]) << i;
        }
        run (512);
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (l[(size_t) i], 0.0f);
            ASSERT_EQ (r[(size_t) i], 0.0f);
        }

        toggle (k, KillSwitch::onBypass, 0.0f);
        run (768);
        EXPECT_EQ (l[0], 0.0f);
        EXPECT_NEAR (l[100], (100.0f / 198.0f) * signal (868), 1.0e-5f);
        run (1024);
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (l[(size_t) i], signal (1024 + i));
            ASSERT_EQ (r[(size_t) i], -signal (1024 + i));
        }

        // Mono: the muted left channel is copied to the right.
        toggle (k, KillSwitch::onBypass, 1.0f);
        k.setNumInputsUsed (1);
        run (1280);
        run (1536);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (r[(size_t) i], 0.0f);
    }

    //==============================================================================
    struct Listener : juce::ActionListener
    {
        std::vector<juce::String> messages;
        void actionListenerCallback (const juce::String& m) override { messages.push_back (m); }
    };

    void pump (int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // The floor hears of a change of need once: on a mono input a change of the
    // stereo option sends one message, the same value again none; on a stereo
    // input nothing is sent, and the next mono-input call with the value wanted
    // before sends it again.
    TEST (EffectFrame, StereoRuleMessages)
    {
        ProbeEffect e;
        Listener listener;
        e.addActionListener (&listener);
        prepareAt (e, 48000.0f);

        struct Step
        {
            int inputs;
            float stereo;
            int messages;
            bool wide;
        };
        const Step steps[] = {
            { 1, 1.0f, 1, true },
            { 1, 1.0f, 1, true },
            { 1, 0.0f, 2, false },
            { 1, 0.3f, 2, false },
            { 2, 1.0f, 2, true },
            { 2, 0.0f, 2, false },
            { 1, 0.0f, 3, false },
            { 1, 1.0f, 4, true },
            { 2, 1.0f, 4, true },
            { 1, 1.0f, 5, true },
        };
        int row = 0;
        for (const auto& s : steps)
        {
            SCOPED_TRACE (row++);
            e.setNumInputsUsed (s.inputs);
            e.setParameter (ProbeEffect::stereoOn, s.stereo);
            pump (1);
            EXPECT_EQ ((int) listener.messages.size(), s.messages);
            EXPECT_EQ (e.isWideOutputOn(), s.wide);
        }
        for (const auto& m : listener.messages)
            EXPECT_EQ (m, "ModuleViewController arrangeModelInputsOutputs");

        // From another thread (the audio thread of a macro): no allocation there,
        // the timer sends it on the message thread.
        e.setNumInputsUsed (1);
        size_t allocations = 1;
        std::thread audio ([&] {
            AllocationCounter::Scope scope;
            e.setParameter (ProbeEffect::stereoOn, 0.0f);
            e.setParameter (ProbeEffect::stereoOn, 0.0f);
            allocations = scope.count();
        });
        audio.join();
        EXPECT_EQ (allocations, 0u);
        EXPECT_TRUE (e.isArrangeMessagePending());
        EXPECT_EQ ((int) listener.messages.size(), 5);
        e.timerCallback();
        e.timerCallback();
        pump (1);
        EXPECT_EQ ((int) listener.messages.size(), 6);
        e.removeActionListener (&listener);
    }

    // A new engine starts with the need and its announcement equal to the
    // default: the first change on a mono input is announced.
    TEST (EffectFrame, NewEngineAnnouncesTheFirstChange)
    {
        ProbeEffect e;
        const int atStart = e.getArrangeMessagesSent() + (e.isArrangeMessagePending() ? 1 : 0);
        e.setParameter (ProbeEffect::stereoOn, 0.0f);
        EXPECT_EQ (e.getArrangeMessagesSent() + (e.isArrangeMessagePending() ? 1 : 0), atStart);
        e.setParameter (ProbeEffect::stereoOn, 1.0f);
        EXPECT_EQ (e.getArrangeMessagesSent() + (e.isArrangeMessagePending() ? 1 : 0), atStart + 1);
    }

    //==============================================================================
    // Dispatch by inputs: the base rule processes mono and copies; the stereo
    // option copies first and runs stereo; always-stereo copies first.
    TEST (EffectFrame, ProcessDispatchTable)
    {
        using D = EffectEngine::Dispatch;
        struct Case
        {
            D dispatch;
            float stereo;
            int inputs;
            bool stereoCall;
        };
        const Case cases[] = {
            { D::base, 1.0f, 1, false },
            { D::base, 1.0f, 2, true },
            { D::stereoOption, 0.0f, 1, false },
            { D::stereoOption, 1.0f, 1, true },
            { D::stereoOption, 0.0f, 2, true },
            { D::alwaysStereo, 0.0f, 1, true },
            { D::alwaysStereo, 0.0f, 2, true },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE ((int) c.dispatch * 100 + c.inputs * 10 + (int) c.stereo);

            // A body that marks what it was given: right null in mono.
            struct Marker : ProbeEffect
            {
                using ProbeEffect::ProbeEffect;
                bool sawRight = false;
                void processBody (float* l, float* r, int n) override
                {
                    sawRight = r != nullptr;
                    for (int i = 0; i < n; ++i)
                        l[i] = 2.0f * l[i];
                    if (r != nullptr)
                        for (int i = 0; i < n; ++i)
                            r[i] = 3.0f * r[i];
                }
            } e { c.dispatch };
            prepareAt (e, 48000.0f);
            e.setParameter (ProbeEffect::stereoOn, c.stereo);
            e.setNumInputsUsed (c.inputs);

            float l[4] = { 1, 1, 1, 1 }, r[4] = { 5, 5, 5, 5 };
            e.process (l, r, 4);
            EXPECT_EQ (e.sawRight, c.stereoCall);
            EXPECT_EQ (l[3], 2.0f);
            // Mono input: right is the copy of left, taken before (stereo) or after (mono).
            const float expectRight = c.inputs == 2 ? 15.0f : c.stereoCall ? 3.0f
                                                                           : 2.0f;
            EXPECT_EQ (r[3], expectRight);
        }
    }

    // With a sync switch on, a tempo that moved reaches the engine at the next
    // block's start, once; with it off the tempo is not looked at.
    TEST (EffectFrame, TempoReachesTheNextBlockOnly)
    {
        ProbeEffect e;
        prepareAt (e, 48000.0f);
        float l[8] {}, r[8] {};
        e.processStereo (l, r, 8);
        e.setTempo (90.0f);
        e.processStereo (l, r, 8);
        EXPECT_TRUE (e.tempos.empty());

        e.setParameter (ProbeEffect::syncOn, 1.0f);
        e.processStereo (l, r, 8);
        e.processStereo (l, r, 8);
        ASSERT_EQ (e.tempos.size(), 1u);
        EXPECT_EQ (e.tempos[0], 90.0f);

        const float odd[] = { 140.0f, 140.0f, std::nanf (""), std::nanf (""), 0.0f, -1.0f };
        for (float t : odd)
        {
            e.setTempo (t);
            e.processStereo (l, r, 8);
        }
        // 140 once; NaN every block (it equals nothing); 0 and -1 once each.
        ASSERT_EQ (e.tempos.size(), 6u);
        EXPECT_EQ (e.tempos[1], 140.0f);
        EXPECT_TRUE (std::isnan (e.tempos[2]) && std::isnan (e.tempos[3]));
        EXPECT_EQ (e.tempos[4], 0.0f);
        EXPECT_EQ (e.tempos[5], -1.0f);
    }

    //==============================================================================
    // A module added between two preparations gets buffers of the block size of
    // its time; the next preparation (no reallocation asked, the size being no
    // larger than before) must still grow them, and a block larger than any runs
    // in pieces: no overflow (ASan), no allocation.
    TEST (EffectFrame, BuffersByCapacityAndLongBlocksInPieces)
    {
        KillSwitch early;
        early.setSampleRate (48000.0f);
        early.setBlockSize (1024, true);
        early.prepare();
        early.setBlockSize (512, false);
        early.prepare();

        KillSwitch added;
        added.setSampleRate (48000.0f);
        added.setBlockSize (512, true);
        added.prepare();

        for (KillSwitch* k : { &early, &added })
        {
            k->setBlockSize (1024, false);
            k->prepare();
            k->setNumInputsUsed (2);
            toggle (*k, KillSwitch::onBypass, 1.0f); // fading while the long block runs
        }

        std::vector<float> l (4096, 0.5f), r (4096, -0.5f);
        for (KillSwitch* k : { &early, &added })
        {
            std::fill (l.begin(), l.end(), 0.5f);
            std::fill (r.begin(), r.end(), -0.5f);
            AllocationCounter::Scope scope;
            k->process (l.data(), r.data(), 4096);
            EXPECT_EQ (scope.count(), 0u);
            EXPECT_NEAR (l[100], 0.5f * (1.0f - 100.0f / 215.0f), 1.0e-5f);
            EXPECT_EQ (l[300], 0.0f);
            EXPECT_EQ (l[4095], 0.0f);
            EXPECT_EQ (r[4095], 0.0f);
        }
    }
    //==============================================================================
    // An engine whose rows log what reaches it: a setter at once, a setter at
    // block start followed by its design, a setter at once with a design, and
    // a row that drives nothing.
    class RowProbe : public EffectEngine
    {
        void atOnce (float v) { log.push_back ("atOnce " + std::to_string (v)); }
        void atBlockStart (float v) { log.push_back ("atBlockStart " + std::to_string (v)); }
        void designBlockStart() { log.push_back ("designBlockStart"); }
        void storeKnob (float v) { log.push_back ("storeKnob " + std::to_string (v)); }
        void designKnob() { log.push_back ("designKnob"); }

        using Rows = EffectRows<RowProbe>;

    public:
        static constexpr auto rows = Rows::table ({
            Rows::onBypass(),
            Rows::setAtOnce<&RowProbe::atOnce> (Rows::toggle ("Switch", "Switch")),
            Rows::design<&RowProbe::designBlockStart> (
                Rows::setAtBlockStart<&RowProbe::atBlockStart> (Rows::knob ("Late", "Late", 0.25f))),
            Rows::design<&RowProbe::designKnob> (Rows::setAtOnce<&RowProbe::storeKnob> (Rows::knob ("Knob", "Knob"))),
            Rows::knob ("Read", "Read"),
        });
        static constexpr auto parameters = ParameterRows::specsOf (rows);

        RowProbe() : EffectEngine ("RowProbe", rows, parameters, Frame {}) { initialiseEngine(); }

        std::vector<std::string> log;

    protected:
        void processBody (float*, float*, int) override { log.push_back ("block"); }
    };

    TEST (EffectFrame, RowsDeliverValuesAtOnceAndRequestsAtBlockStart)
    {
        RowProbe e;
        // The defaults reach the setters that run at once, nothing else.
        EXPECT_EQ (e.log, (std::vector<std::string> { "atOnce 0.000000", "storeKnob 0.500000" }));
        prepareAt (e, 48000.0f);
        e.setNumInputsUsed (1);
        e.log.clear();

        struct Case
        {
            const char* name;
            std::vector<std::pair<const char*, float>> changes; // stored, then requested
            std::vector<std::string> expected;
        };
        const Case cases[] = {
            { "at once, clamped; nothing at the request", { { "Switch", 1.7f } }, { "atOnce 1.000000", "block" } },
            { "at block start, then its design", { { "Late", 0.75f } }, { "atBlockStart 0.750000", "designBlockStart", "block" } },
            { "a NaN stores the default", { { "Late", std::nanf ("") } }, { "atBlockStart 0.250000", "designBlockStart", "block" } },
            { "stored at once, designed at the request", { { "Knob", 0.1f } }, { "storeKnob 0.100000", "designKnob", "block" } },
            { "two changes: the last value, once", { { "Late", 0.2f }, { "Late", 0.4f } }, { "atBlockStart 0.400000", "designBlockStart", "block" } },
            { "a row that drives nothing", { { "Read", 0.9f } }, { "block" } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            for (const auto& [key, value] : c.changes)
            {
                const int index = ParameterRows::indexOf (RowProbe::rows, key);
                e.setParameter (index, value);
                e.parameterChanged (index);
            }
            float x = 0.0f;
            e.process (&x, &x, 1);
            EXPECT_EQ (e.log, c.expected);
            e.log.clear();
        }

        // Outside the table nothing is delivered.
        e.setParameter (-1, 0.5f);
        e.setParameter ((int) RowProbe::rows.size(), 0.5f);
        e.parameterChanged ((int) RowProbe::rows.size());
        EXPECT_TRUE (e.log.empty());
    }
} // namespace
