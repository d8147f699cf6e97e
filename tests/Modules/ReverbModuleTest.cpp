// The reverb modules over their engines: a mono-fed module widens to two
// channels while StereoOn is on, announces each real change once, and then
// runs wide stereo on the copied input (two different outputs); with StereoOn
// off, one signal in both channels comes out as one signal; a stored state
// read back sets every knob.

#include "Modules/ModuleFxReverbModels.h"
#include "support/CatalogueModules.h"
#include "support/FileNamespace.h"
#include "support/SeededNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    const ModuleId reverbIds[] = { 2000, 2001, 2002, 2003, 2004, 2005 };

    // Every reverb of the catalogue, each a case (one not built here skips).
    class ReverbModules : public ::testing::TestWithParam<ModuleId>
    {
    protected:
        void SetUp() override
        {
            if (! ModuleCatalogue::isBuilt (GetParam()))
                GTEST_SKIP() << "not built";
        }
    };

    INSTANTIATE_TEST_SUITE_P (Every, ReverbModules, ::testing::ValuesIn (reverbIds),
                              [] (const auto& info) { return "id" + std::to_string (info.param); });

    // Messages announced so far: off the message thread a change only raises
    // a flag that the engine's timer sends, so the timer runs first.
    int announced (EffectEngine& e)
    {
        if (e.isArrangeMessagePending())
            e.timerCallback();
        return e.getArrangeMessagesSent() + (e.isArrangeMessagePending() ? 1 : 0);
    }

    TEST_P (ReverbModules, WideningOnAMonoInputAndItsMessage)
    {
        const ModuleId id = GetParam();
        auto m = createModule (id);
        auto* engine = dynamic_cast<EffectEngine*> (m.get());
        ASSERT_NE (engine, nullptr);
        m->reset();
        m->setSampleRate (48000.0f);
        m->setBlockSize (256, true);
        m->prepare();
        m->setNumInputsUsed (1);
        const int atStart = announced (*engine);

        m->setParameter (1, 1.0f);
        EXPECT_EQ (m->getNumOutputsUsed(), 2);
        EXPECT_EQ (announced (*engine), atStart + 1);
        m->setParameter (1, 1.0f); // no change, no message
        EXPECT_EQ (announced (*engine), atStart + 1);

        // Wide stereo on the copied mono input: two different outputs.
        auto left = SeededNoise::uniform<float> (4800, 3, -0.5f, 0.5f);
        std::vector<float> right (left.size());
        for (size_t i = 0; i < left.size(); i += 256)
            m->process (left.data() + i, right.data() + i, (int) std::min<size_t> (256, left.size() - i));
        EXPECT_NE (left, right);

        m->setParameter (1, 0.0f);
        EXPECT_EQ (m->getNumOutputsUsed(), 1);
        EXPECT_EQ (announced (*engine), atStart + 2);

        // On a stereo input the option changes no channel count.
        m->setNumInputsUsed (2);
        m->setParameter (1, 1.0f);
        EXPECT_EQ (m->getNumOutputsUsed(), 2);
        EXPECT_EQ (announced (*engine), atStart + 2);
    }

    // StereoOn off is the shared form: both channels run through one tank, so a
    // signal that is the same in both comes out the same in both (no side).
    TEST_P (ReverbModules, StereoOffKeepsOneSignalOneSignal)
    {
        const ModuleId id = GetParam();
        auto m = CatalogueModules::makePrepared (id, 48000.0f, 256, 2);
        m->setParameter (1, 0.0f);
        m->parameterChanged (1);
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> d (-0.5f, 0.5f);
        double mid = 0.0, side = 0.0;
        std::vector<float> left (256), right (256);
        for (int block = 0; block < 375; ++block) // 2 s: an impulse-rich start, then the tail
        {
            for (int i = 0; i < 256; ++i)
                left[(size_t) i] = right[(size_t) i] = block < 40 ? d (rng) : 0.0f;
            m->process (left.data(), right.data(), 256);
            for (int i = 0; i < 256; ++i)
            {
                mid += 0.25 * (double) (left[(size_t) i] + right[(size_t) i]) * (left[(size_t) i] + right[(size_t) i]);
                side += 0.25 * (double) (left[(size_t) i] - right[(size_t) i]) * (left[(size_t) i] - right[(size_t) i]);
            }
        }
        ASSERT_GT (mid, 0.0);
        EXPECT_LT (10.0 * std::log10 ((side + 1e-30) / mid), -120.0) << "side against mid, dB";
    }

    TEST_P (ReverbModules, StoredStateRestoresEveryKnob)
    {
        const ModuleId id = GetParam();
        auto a = createModule (id);
        const float values[6] = { 0.0f, 1.0f, 0.125f, 0.875f, 0.25f, 0.75f };
        const int count = a->getNumParameters();
        for (int p = 0; p < count; ++p)
            a->setParameter (p, values[p]);
        const auto state = a->createModuleStateXml();
        auto b = createModule (id);
        b->readModuleStateXml (state->getFirstChildElement(), nullptr, true);
        for (int p = 0; p < count; ++p)
            EXPECT_FLOAT_EQ (b->getParameter (p), values[p]) << p;
    }
} // namespace
