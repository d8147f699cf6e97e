// The tables modules share are freed with the last module that holds them,
// and a floor frees removed modules only from its trash, on the message
// thread: blocks on the audio thread never free a table, even while the
// modules that held it wait in the trash.

#include "Dsp/Blocks/SharedTables.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Floor/FloorModel.h"
#include "Processor/Floor/FloorTestModules.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    TEST (FloorSharedTables, RemovedModulesFreeTheirTablesFromTheTrashNeverFromABlock)
    {
        // The sandbox's drive tables dated back, as an installed library's
        // are, so that the pedals share them.
        for (const auto& f : Platform::lookUpTableFolder().findChildFiles (juce::File::findFiles, false))
            f.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

        const auto before = SharedTables::usage();
        FloorModel floor;
        floor.setSampleRate (48000.0f);
        floor.setBlockSize (128, true);
        constexpr ModuleId pedal = 301; // a PCA4 diode stage
        for (int i = 0; i < 2; ++i)
            ASSERT_NE (floor.addModule (0, pedal, nullptr), nullptr);
        floor.setNumInputs (2);
        floor.arrangeChannels();
        floor.prepare();
        const auto held = SharedTables::usage();
        ASSERT_TRUE (floor.getModule (0)->areTablesLoaded());
        EXPECT_EQ (held.tables, before.tables + 1) << "the two pedals read one table";

        // One pedal removed: the blocks that run while it waits in the trash
        // free nothing, and the trash frees the module but not the table the
        // pedal still on the floor holds.
        const auto playBlocks = [&floor] {
            std::thread audio ([&floor] {
                std::vector<float> left (128, 0.1f), right (128, -0.1f);
                for (int block = 0; block < 64; ++block)
                    floor.process (left.data(), right.data(), 128);
            });
            audio.join();
        };
        floor.removeModule (0, 1, true);
        EXPECT_EQ (floor.getNumTrashedModules(), 1);
        playBlocks();
        EXPECT_EQ (SharedTables::usage(), held) << "nothing freed by the blocks";
        FloorTest::drainTrash (floor);
        EXPECT_EQ (SharedTables::usage(), held) << "held by the pedal still on the floor";

        // The last pedal removed: still nothing freed by a block; the trash
        // frees the table with it.
        floor.removeModule (0, 0, true);
        EXPECT_EQ (floor.getNumTrashedModules(), 1);
        playBlocks();
        EXPECT_EQ (SharedTables::usage(), held) << "nothing freed by the blocks";
        FloorTest::drainTrash (floor);
        EXPECT_EQ (SharedTables::usage(), before) << "freed by the trash with the last module";
    }
}
