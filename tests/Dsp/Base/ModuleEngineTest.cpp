// The module-engine frame on an engine without channels: a gain whose knob
// takes effect by request and whose "Oversampling" choice is rebuilt behind a
// fade to silence. What the frame owes every engine built on it: the table's
// parameters, requests in stamp order, pieces of the prepared size, the on/off
// fade and the rebuild while the audio thread is held.

#include "Dsp/Base/ModuleEngine.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    namespace GainLayout
    {
        enum Parameter
        {
            onBypassParameter = 0,
            gainParameter,
            oversamplingParameter,
            typeParameter,
            numParameters
        };

        inline constexpr ParameterSpec parameters[numParameters] = {
            { "OnBypass", ParameterKind::toggle, 0, 1.0f },
            { "Gain", ParameterKind::continuous, 0, 0.25f },
            { "Oversampling", ParameterKind::choice, 3, 0.0f },
            { "Type", ParameterKind::choice, 1, 0.0f }, // a table loaded behind silence
        };
    }

    // A test engine on the gain layout: the body's overrides and members, then
    // Built<Body> on top, which calls initialiseEngine once those members
    // exist and stops the timer before they go.
    class GainLayoutBody : public ModuleEngine
    {
    protected:
        explicit GainLayoutBody (const char* name)
            : ModuleEngine (name, { GainLayout::parameters, GainLayout::numParameters, GainLayout::onBypassParameter,
                                    GainLayout::oversamplingParameter })
        {
        }
    };

    template <class Body>
    class Built final : public Body
    {
    public:
        Built() { this->initialiseEngine(); }
        ~Built() override { this->stopTimer(); }
    };

    class GainBody : public GainLayoutBody
    {
    public:
        GainBody() : GainLayoutBody ("GainEngine") { }

        float appliedGain = 0.0f; // audio thread
        int rebuilds = 0;         // message thread
        int requestsPerformed = 0;

    private:
        void processBody (float* left, float* right, int n) override
        {
            for (int i = 0; i < n; ++i)
            {
                left[i] *= 4.0f * appliedGain;
                if (right != nullptr)
                    right[i] *= 4.0f * appliedGain;
            }
        }
        void applyParameter (int index, float value) override
        {
            if (index == GainLayout::gainParameter)
                storedGain.store (value);
        }
        bool performRequest (int index) override
        {
            ++requestsPerformed;
            if (index == GainLayout::gainParameter)
                appliedGain = storedGain.load();
            if (index == GainLayout::typeParameter)
                startRebuild();
            return true;
        }
        void rebuild() override { ++rebuilds; }
        void prepareBody() override { appliedGain = storedGain.load(); }

        std::atomic<float> storedGain { 0.0f };
    };
    using GainEngine = Built<GainBody>;

    // A lightly damped two-pole resonator at 1 kHz (decay time constant about
    // 10 ms at 48 kHz): a body that rings when its input jumps.
    struct Resonator
    {
        double y1 = 0.0, y2 = 0.0;
        float process (float x) noexcept
        {
            const double radius = std::exp (-1.0 / (0.01 * 48000.0));
            const double c = 2.0 * radius * std::cos (2.0 * 3.141592653589793 * 1000.0 / 48000.0);
            const double y = 0.05 * x + c * y1 - radius * radius * y2;
            y2 = y1;
            y1 = y;
            return (float) y;
        }
    };

    class RingingBody : public GainLayoutBody
    {
    public:
        RingingBody() : GainLayoutBody ("RingingEngine") { }

    private:
        void processBody (float* left, float*, int n) override
        {
            for (int i = 0; i < n; ++i)
                left[i] = resonator.process (left[i]);
        }
        void clearState() override { resonator = {}; }

        Resonator resonator;
    };
    using RingingEngine = Built<RingingBody>;

    void change (ModuleModel& m, int parameter, float value)
    {
        m.setParameter (parameter, value);
        m.parameterChanged (parameter);
    }

    std::unique_ptr<GainEngine> makePrepared (int blockSize = 128)
    {
        auto m = std::make_unique<GainEngine>();
        m->setSampleRate (48000.0f);
        m->setBlockSize (blockSize, true);
        m->prepare();
        return m;
    }

    std::vector<float> runOnes (ModuleEngine& m, int length, int block)
    {
        std::vector<float> out ((size_t) length, 1.0f);
        for (int start = 0; start < length; start += block)
            m.processMono (out.data() + start, std::min (block, length - start));
        return out;
    }

    TEST (ModuleEngine, ParametersComeFromTheTable)
    {
        GainEngine m;
        ASSERT_EQ (m.getNumParameters(), 4);
        EXPECT_STREQ (m.getParameterName (1), "Gain");
        EXPECT_EQ (m.getParameter (1), 0.25f) << "defaults applied";
        m.setParameter (1, 7.0f);
        EXPECT_EQ (m.getParameter (1), 1.0f);
        m.setParameter (1, std::nanf (""));
        EXPECT_EQ (m.getParameter (1), 0.25f);
        m.setParameter (5, 0.5f); // out of the table: ignored

        m.setParameter (1, 0.625f);
        GainEngine copy;
        copy.readModuleStateXml (m.createModuleStateXml()->getFirstChildElement(), nullptr, false);
        EXPECT_EQ (copy.getParameter (1), 0.625f) << "the state form is the table's";
    }

    TEST (ModuleEngine, AKnobTakesEffectByRequestAtTheNextBlock)
    {
        auto m = makePrepared();
        EXPECT_EQ (runOnes (*m, 128, 128).back(), 1.0f) << "0.25 x 4";
        m->setParameter (GainLayout::gainParameter, 0.5f);
        EXPECT_EQ (runOnes (*m, 128, 128).back(), 1.0f) << "stored only";
        m->parameterChanged (GainLayout::gainParameter);
        m->parameterChanged (GainLayout::gainParameter);
        EXPECT_EQ (runOnes (*m, 128, 128).front(), 2.0f);
        EXPECT_EQ (m->requestsPerformed, 1) << "a parameter changed twice counts once";
    }

    // The one write stores as setParameter does (limited to 0..1, a value
    // that is no number giving the default) and asks for the value: the next
    // block plays what was stored, through one request per write.
    TEST (ModuleEngine, OneWriteStoresTheLimitedValueAndAsksForIt)
    {
        struct Case
        {
            float written, stored;
        };
        const Case cases[] = { { 0.5f, 0.5f }, { 7.0f, 1.0f }, { -1.0f, 0.0f }, { std::nanf (""), 0.25f }, { INFINITY, 0.25f } };
        auto m = makePrepared();
        int requests = m->requestsPerformed;
        for (const auto& c : cases)
        {
            m->writeParameter (GainLayout::gainParameter, c.written);
            EXPECT_EQ (m->getParameter (GainLayout::gainParameter), c.stored) << c.written;
            EXPECT_EQ (runOnes (*m, 128, 128).front(), 4.0f * c.stored) << c.written;
            EXPECT_EQ (m->requestsPerformed, ++requests) << c.written;
        }
    }

    TEST (ModuleEngine, ALongBlockRunsInPiecesLikeShortBlocks)
    {
        auto a = makePrepared (128);
        auto b = makePrepared (128);
        change (*a, GainLayout::onBypassParameter, 0.0f);
        change (*b, GainLayout::onBypassParameter, 0.0f);
        change (*a, GainLayout::onBypassParameter, 1.0f);
        change (*b, GainLayout::onBypassParameter, 1.0f);
        const auto whole = runOnes (*a, 3000, 3000);
        const auto pieces = runOnes (*b, 3000, 128);
        EXPECT_EQ (whole, pieces);
    }

    TEST (ModuleEngine, OnOffFadesOverFourAndAHalfMilliseconds)
    {
        auto m = makePrepared();
        m->setParameter (GainLayout::gainParameter, 0.0f); // wet silent: the output is the dry gain
        m->parameterChanged (GainLayout::gainParameter);
        change (*m, GainLayout::onBypassParameter, 0.0f);
        const int length = ModuleEngine::bypassFadeLength (48000.0f);
        ASSERT_EQ (length, 215); // the single-precision product 48000 x 0.0045 lies just below 216
        const auto out = runOnes (*m, 512, 128);
        for (int i = 0; i <= length; ++i)
            ASSERT_NEAR (out[(size_t) i], (float) i / (float) length, 1.0e-5f) << i;
        EXPECT_EQ (out.back(), 1.0f);
        EXPECT_EQ (m->getFadeState(), BypassFadeState::bypassed);
    }

    TEST (ModuleEngine, TheRebuildRunsOnTheTimerBehindSilence)
    {
        for (const int parameter : { (int) GainLayout::oversamplingParameter, (int) GainLayout::typeParameter })
        {
            SCOPED_TRACE (parameter);
            auto m = makePrepared();
            change (*m, parameter, 1.0f);
            const int length = ModuleEngine::silenceFadeLength (48000.0f);
            auto out = runOnes (*m, length + 256, 128);
            EXPECT_EQ (m->getFadeState(), BypassFadeState::silent);
            EXPECT_TRUE (m->isSilentReached());
            EXPECT_EQ (out.back(), 0.0f);

            // Held: no request is performed and the output stays silent.
            change (*m, GainLayout::gainParameter, 0.5f);
            EXPECT_EQ (runOnes (*m, 128, 128).back(), 0.0f);
            EXPECT_EQ (m->rebuilds, 0);

            m->timerCallback();
            EXPECT_EQ (m->rebuilds, 1);
            EXPECT_FALSE (m->isSilentReached());
            EXPECT_EQ (m->getFadeState(), BypassFadeState::fadingInFromSilence);
            out = runOnes (*m, length + 256, 128);
            EXPECT_EQ (out.back(), 2.0f) << "the request that waited took effect";
            EXPECT_EQ (m->getFadeState(), BypassFadeState::active);
        }
    }

    // Switched off, an engine is cleared; switched on again while a tone plays,
    // it must not start as a fresh body would on the running tone (a jump into a
    // resonance that rings on past the 4.5 ms fade). Against an engine never
    // switched off, the difference once the fade has ended stays under a
    // quarter of what that fresh start leaves at the same moment (a ramp of
    // 4.5 ms into a 1 kHz resonance excites it some 30 dB less than a jump),
    // whatever the tone's phase at the switch.
    TEST (ModuleEngine, ABodySwitchedOnAgainDoesNotRingFromAJump)
    {
        auto tone = [] (int i) { return 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * i / 48000.0); };
        const int fade = ModuleEngine::bypassFadeLength (48000.0f);
        for (int switchOn : { 9600, 9600 + 64, 9600 + 128, 9600 + 192 })
        {
            SCOPED_TRACE (switchOn);
            RingingEngine always, switched;
            for (auto* m : { &always, &switched })
            {
                m->setSampleRate (48000.0f);
                m->setBlockSize (64, true);
                m->prepare();
            }
            Resonator fresh;
            double worstSwitched = 0.0, worstFresh = 0.0;
            std::vector<float> a (64), b (64);
            for (int start = 0; start < switchOn + fade + 960; start += 64)
            {
                if (start == 4800)
                    change (switched, GainLayout::onBypassParameter, 0.0f);
                if (start == switchOn)
                    change (switched, GainLayout::onBypassParameter, 1.0f);
                for (int i = 0; i < 64; ++i)
                    a[(size_t) i] = b[(size_t) i] = tone (start + i);
                always.processMono (a.data(), 64);
                switched.processMono (b.data(), 64);
                for (int i = 0; i < 64; ++i)
                {
                    const float f = start + i >= switchOn ? fresh.process (tone (start + i)) : 0.0f;
                    if (start + i > switchOn + fade)
                    {
                        worstSwitched = std::max (worstSwitched, (double) std::abs (b[(size_t) i] - a[(size_t) i]));
                        worstFresh = std::max (worstFresh, (double) std::abs (f - a[(size_t) i]));
                    }
                }
            }
            EXPECT_EQ (switched.getFadeState(), BypassFadeState::active);
            EXPECT_GT (worstFresh, 1.0e-3) << "the fresh start rings";
            EXPECT_LT (worstSwitched, 0.25 * worstFresh);
        }
    }
}
