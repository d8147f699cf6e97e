// The Pistrel engines on the tube-table frame: the BrightOn switch. (Tables
// loaded, A and B from the same files and C from its own, a missing one
// silencing its amps: TubeTableEngineSuiteTest.cpp; sound, bounds, the
// click-free crossfade and the thread test: AmpEngineSuiteTest.cpp.)

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Dsp/Amps/Pistrel/PistrelEngines.h"
#include "support/LibraryTables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using AmpTest::change;
    using AmpTest::energy;

    constexpr auto make = &AmpTest::familyEngine<109, FT, FS, FV>;

    // BrightOn is a switch: on only above 0.5, in the target channel's tone stack.
    TEST (PistrelEngines, BrightOnCountsAsOnAboveOneHalf)
    {
        struct Case
        {
            float value;
            bool on;
        };
        for (const auto& c : { Case { 0.0f, false }, Case { 0.5f, false }, Case { 0.5001f, true }, Case { 1.0f, true } })
        {
            FV e;
            AmpTest::prepare (e, {});
            std::vector<float> l (128, 0.0f), r (l);
            change (e, PistrelLayout::brightParameter, c.value);
            e.process (l.data(), r.data(), 128);
            EXPECT_EQ (e.channelOf<0>().getPreAmp().getToneStack().getSetting().bright, c.on) << c.value;
        }
    }

    // The bright capacitor lies across the upper part of the volume pot: at
    // Volume 0.5 it lifts a quiet treble tone against a quiet bass one, at
    // Volume 1 that part is gone and the switch changes nothing.
    TEST (PistrelEngines, BrightLiftsTheTrebleBelowFullVolumeOnly)
    {
        const auto treble = AmpTest::sine (5000.0, 0.003, 48000.0, 9600);
        const auto bass = AmpTest::sine (150.0, 0.003, 48000.0, 9600);
        for (ModuleId id : { 109, 110, 111 })
            for (int channel : { 0, 1 })
            {
                auto render = [&] (float volume, bool bright, const std::vector<float>& input) {
                    auto e = make (id);
                    AmpTest::Settings s;
                    s.channel = channel;
                    AmpTest::prepare (*e, s);
                    change (*e, PistrelLayout::volumeParameter, volume);
                    change (*e, PistrelLayout::brightParameter, bright ? 1.0f : 0.0f);
                    return AmpTest::run (*e, input, 128);
                };
                const double lift = energy (render (0.5f, true, treble), 4800) / energy (render (0.5f, false, treble), 4800);
                const double bassLift = energy (render (0.5f, true, bass), 4800) / energy (render (0.5f, false, bass), 4800);
                EXPECT_GT (lift, 1.26 * bassLift) << id << " channel " << channel; // at least 1 dB more on the treble

                const auto off = render (1.0f, false, treble), on = render (1.0f, true, treble);
                for (size_t i = 0; i < off.size(); ++i)
                    ASSERT_NEAR (on[i], off[i], 1.0e-6 * (1.0 + std::abs (off[i]))) << id << " channel " << channel << " " << i;
            }
    }
}
