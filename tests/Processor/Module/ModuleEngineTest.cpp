// The module-engine frame on an engine without channels: a gain whose knob
// takes effect by request and whose "Oversampling" choice is rebuilt behind a
// fade to silence. What the frame owes every engine built on it: the table's
// parameters, requests in stamp order, pieces of the prepared size, the on/off
// fade and the rebuild while the audio thread is held.

#include "Processor/Module/ModuleEngine.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    namespace GainLayout
    {
        enum Parameter { onBypassParameter = 0, gainParameter, oversamplingParameter, typeParameter, numParameters };

        // Rows stand in the order of the Parameter enum, because the enumerators index both this
        // table and the engine's parameters. The last column is the default: a fresh engine
        // reports 0.25 for Gain.
        inline constexpr ParameterSpec parameters[numParameters] = {
            { "OnBypass", ParameterKind::toggle, 0, 1.0f },
            { "Gain", ParameterKind::continuous, 0, 0.25f },
            { "Oversampling", ParameterKind::choice, 3, 0.0f },
            { "Type", ParameterKind::choice, 1, 0.0f }, // a table loaded behind silence
        };
    }

    // Parameter changes reach the sound in two steps: applyParameter stores the value, and
    // performRequest later copies it to where processBody reads it. The public counters let the
    // tests tell a stored value from a performed request.
    class GainEngine final : public ModuleEngine
    {
    public:
        GainEngine()
            : ModuleEngine ("GainEngine", { GainLayout::parameters, GainLayout::numParameters,
                                            GainLayout::onBypassParameter, GainLayout::oversamplingParameter })
        {
            // Called from this body and not from the base constructor, where a virtual call would
            // not yet reach the overrides below. The member initialisers have run by now too, so a
            // default stored from here on is not overwritten by 0.
            initialiseEngine();
        }
        // Stopped here, while the object is still a GainEngine, so that no timer callback can
        // arrive when the overrides are already gone.
        ~GainEngine() override { stopTimer(); }

        float appliedGain = 0.0f; // audio thread
        int rebuilds = 0;         // message thread
        int requestsPerformed = 0;

    private:
        // The factor 4 turns the default gain of 0.25 into unity, so an untouched engine passes
        // ones through as ones. A mono call has no right channel, hence the null check.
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
        // Counts every request, whichever parameter it is for. Type starts its rebuild by hand
        // here; Oversampling needs no case, as its index was handed to the base class in the
        // constructor.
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
        // Takes over the stored gain without a request, so requestsPerformed is still 0 after
        // prepare.
        void prepareBody() override { appliedGain = storedGain.load(); }

        // Atomic because the value is stored when a parameter is set and loaded when the request
        // is performed, which may be on different threads.
        std::atomic<float> storedGain { 0.0f };
    };

    // setParameter alone only stores the value; parameterChanged raises the request that makes it
    // take effect.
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

    // With an input of ones, each output sample is the engine's gain at that moment. The last
    // block may be shorter: 3000 samples in blocks of 128 are 23 full blocks and one of 56.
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
    // Values above the range are clamped to 1, and a NaN falls back to the parameter's default.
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
    // Checks the first sample, so the request must be performed before the block is processed: 0.5
    // x 4 = 2.
    EXPECT_EQ (runOnes (*m, 128, 128).front(), 2.0f);
    EXPECT_EQ (m->requestsPerformed, 1) << "a parameter changed twice counts once";
}

TEST (ModuleEngine, ALongBlockRunsInPiecesLikeShortBlocks)
{
    auto a = makePrepared (128);
    auto b = makePrepared (128);
    change (*a, GainLayout::onBypassParameter, 0.0f);
    change (*b, GainLayout::onBypassParameter, 0.0f);
    // Off and on are both requested before any audio runs, so both engines start with the same
    // pending changes. The outputs must then match sample for sample, however the 3000 samples are
    // cut.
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
    // The ramp includes both ends: sample 0 is 0, sample 43 is 43 / 215 = 0.2 and sample 215 is 1.
    for (int i = 0; i <= length; ++i)
        ASSERT_NEAR (out[(size_t) i], (float) i / (float) length, 1.0e-5f) << i;
    EXPECT_EQ (out.back(), 1.0f);
    EXPECT_EQ (m->getFadeState(), BypassFadeState::bypassed);
}

TEST (ModuleEngine, TheRebuildRunsOnTheTimerBehindSilence)
{
    // Two ways into the same rebuild: the index given to the base constructor, and the call to
    // startRebuild in performRequest.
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

        // Called by hand in place of the running timer. The rebuild happens inside this call, and
        // the fade back in starts only after it.
        m->timerCallback();
        EXPECT_EQ (m->rebuilds, 1);
        EXPECT_FALSE (m->isSilentReached());
        EXPECT_EQ (m->getFadeState(), BypassFadeState::fadingInFromSilence);
        out = runOnes (*m, length + 256, 128);
        // The gain of 0.5 set during the hold gives 0.5 x 4 = 2; had that request been lost, the
        // output would return to 1.
        EXPECT_EQ (out.back(), 2.0f) << "the request that waited took effect";
        EXPECT_EQ (m->getFadeState(), BypassFadeState::active);
    }
}
}
