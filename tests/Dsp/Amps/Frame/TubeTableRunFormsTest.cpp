// A tube-table chain without feedback runs its host-rate stereo blocks
// stage by stage; the same chain a sample at a time must give the same
// samples bit for bit. Every tube-table amp, every channel, stereo (and mono,
// which runs a sample at a time either way), knobs off their defaults, on
// the generated library tables.

#include "support/CatalogueModules.h"

#include "Dsp/Amps/Frame/TubeTableChain.h"
#include "Processor/Module/ModuleCatalogueInterface.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace FDEK_FILE_NAMESPACE
{
    constexpr float rate = 48000.0f;
    constexpr int blockSize = 128, length = 24000;

    // The amps on the tube-table frame: Brandole 106-108, Pistrel 109-111,
    // Glaivor 112-114, Tollwick 115-117, Diodrum 118-120, Tressa 121-123.
    constexpr ModuleId firstTubeTableAmp = 106, lastTubeTableAmp = 123;

    CatalogueModules::Stereo render (ModuleId id, float channel, int channels, bool byStage)
    {
        TubeTableChainForms::stageByStage = byStage;
        auto m = createModule (id);
        for (int p = 0; p < m->getNumParameters(); ++p)
            if (CatalogueModules::isContinuous (*m, p))
                m->setParameter (p, 0.7f);
        if (const int p = CatalogueModules::findParameter (*m, "Channel"); p >= 0)
            m->setParameter (p, channel); // the one-channel amps have none
        CatalogueModules::prepare (*m, rate, blockSize, channels);
        auto out = CatalogueModules::render (*m, length, blockSize, rate, [] (int i, int c) {
            return 2.0f * CatalogueModules::guitarSignal (i, rate, c);
        });
        TubeTableChainForms::stageByStage = true;
        return out;
    }

    class TubeTableRunForms : public ::testing::TestWithParam<ModuleId>
    {
    };

    TEST_P (TubeTableRunForms, StageByStageGivesTheSamplesOfSampleAtATime)
    {
        const ModuleId id = GetParam();
        auto probe = createModule (id);
        const int channelParameter = CatalogueModules::findParameter (*probe, "Channel");
        const auto* spec = channelParameter >= 0 ? probe->getParameterSpec (channelParameter) : nullptr;
        const int steps = spec != nullptr ? spec->steps : 0;
        for (int c = 0; c <= steps; ++c)
            for (int channels : { 1, 2 })
            {
                const float channel = steps > 0 ? (float) c / (float) steps : 0.0f;
                SCOPED_TRACE (testing::Message() << "channel " << channel << ", " << channels << " lane(s)");
                const auto byStage = render (id, channel, channels, true);
                const auto atATime = render (id, channel, channels, false);
                float peak = 0.0f;
                for (const auto [a, b] : { std::pair { &byStage.left, &atATime.left }, std::pair { &byStage.right, &atATime.right } })
                {
                    ASSERT_EQ (a->size(), b->size());
                    for (size_t i = 0; i < a->size(); ++i)
                    {
                        ASSERT_EQ ((*a)[i], (*b)[i]) << "sample " << i;
                        peak = std::max (peak, std::abs ((*a)[i]));
                    }
                }
                EXPECT_GT (peak, 1.0e-3f) << "the render is not silent";
            }
    }

    INSTANTIATE_TEST_SUITE_P (Catalogue, TubeTableRunForms, ::testing::Range (firstTubeTableAmp, (ModuleId) (lastTubeTableAmp + 1)),
                              [] (const auto& info) { return CatalogueModules::testName (info.param); });
}
