// The amp level rule against the data library: every tube-table amp the
// catalogue builds, each channel at defaults, within +-6 dB of the median of
// the channel-stage amps, peaking below 0 dBFS. The tube-table amps are
// built by later work; until then this measures and prints the reference.

#include "support/AmpLevels.h"
#include "support/SanitizerBudget.h"

#include "Platform/PlatformPaths.h"
#include "DataLibrary/LibraryFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

TEST (AmpLevels, TubeTableAmpsSitAroundTheChannelStageMedian)
{
    // The tube-table amps read the library this run computed.
    const auto common = LibraryFiles::libraries().getParentDirectory().getParentDirectory();
    setenv ("FERROCANTO_COMMON_DATA_DIR", common.getFullPathName().toRawUTF8(), 1);

    const auto reference = AmpLevels::channelStageLevels();
    ASSERT_FALSE (reference.empty());
    const double median = AmpLevels::medianDb (reference);
    for (const auto& l : reference)
        std::printf ("  channel-stage amp %d: %.1f dB RMS, peak %.1f dBFS\n", l.id, l.rmsDb, l.peakDb);
    std::printf ("  median %.1f dB RMS\n", median);
    EXPECT_TRUE (std::isfinite (median));

    // Clean channels that share every table they read with a louder channel
    // of the same amp (Tressa A, B and C channel 1 with their channel 2;
    // Diodrum A channel 1 with its channels 2 and 3): the gap between the
    // two comes from their fixed gain networks and master tapers alone, so
    // no table scale lifts the one without the other, and the master's
    // taper passes about 1 % (Tressa) or 5 % (Diodrum A) at mid position.
    // A clean channel's power amp is not driven into its limits at the
    // defaults, where the louder channels' are, so it plays the test's notes
    // quieter. These may sit under the window at their defaults (not over
    // it); somewhere between there and Master 1 they reach it, as a player
    // sets them.
    struct SharedTableChannel
    {
        ModuleId id;
        float channel;
    };
    const SharedTableChannel sharedTableChannels[] = { { 118, 0.0f }, { 121, 0.0f }, { 122, 0.0f }, { 123, 0.0f } };
    auto sharesTables = [&] (ModuleId id, float channel) {
        for (const auto& s : sharedTableChannels)
            if (s.id == id && s.channel == std::max (channel, 0.0f))
                return true;
        return false;
    };

    // Under a sanitizer each amp plays two of the four channel settings, the
    // amps taking turns.
    const float channels[] = { -1.0f, 0.0f, 0.5f, 1.0f };
    for (ModuleId id = 106; id <= 123; ++id)
    {
        if (! ModuleCatalogue::isBuilt (id))
            continue;
        for (int c = 0; c < (int) std::size (channels); ++c)
        {
            if (! SanitizerBudget::plays (id, c))
                continue;
            const float channel = channels[c];
            const auto l = AmpLevels::measure (id, channel);
            std::printf ("  tube-table amp %d channel %.1f: %.1f dB RMS, peak %.1f dBFS\n", id, channel, l.rmsDb, l.peakDb);
            EXPECT_LT (l.peakDb, 0.0) << id << " channel " << channel;
            if (! sharesTables (id, channel))
            {
                EXPECT_NEAR (l.rmsDb, median, AmpLevels::windowDb) << id << " channel " << channel;
                continue;
            }
            EXPECT_LT (l.rmsDb, median + AmpLevels::windowDb) << id << " channel " << channel;
            const auto up = AmpLevels::measure (id, channel, { { "Master", 1.0f } });
            std::printf ("    at Master 1: %.1f dB RMS, peak %.1f dBFS\n", up.rmsDb, up.peakDb);
            EXPECT_GT (up.rmsDb, median - AmpLevels::windowDb) << id << " channel " << channel << " at Master 1";
            EXPECT_LT (up.peakDb, 0.0) << id << " channel " << channel << " at Master 1";
        }
    }
}
