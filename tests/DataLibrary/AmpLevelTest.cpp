// The amp level rule against the data library: every tube-table amp the
// catalogue builds, each channel at defaults, within +-6 dB of the median of
// the channel-stage amps, peaking below 0 dBFS. The tube-table amps are
// built by later work; until then this measures and prints the reference.

#include "support/AmpLevels.h"

#include "Platform/PlatformPaths.h"
#include "DataLibrary/LibraryFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

    for (ModuleId id = 106; id <= 123; ++id)
    {
        if (! ModuleCatalogue::isBuilt (id))
            continue;
        for (float channel : { -1.0f, 0.0f, 0.5f, 1.0f })
        {
            const auto l = AmpLevels::measure (id, channel);
            std::printf ("  tube-table amp %d channel %.1f: %.1f dB RMS, peak %.1f dBFS\n", id, channel, l.rmsDb, l.peakDb);
            EXPECT_NEAR (l.rmsDb, median, AmpLevels::windowDb) << id << " channel " << channel;
            EXPECT_LT (l.peakDb, 0.0) << id << " channel " << channel;
        }
    }
}
