// Edits on the message thread while an audio thread processes blocks and
// applies macros, and a host thread applies live scenes to every module of
// every line. Meant to run under ThreadSanitizer (-DFDEK_SANITIZE=thread) or
// AddressSanitizer; in a plain build it checks that output stays finite and
// that the floor ends consistent with nothing left in its trash.

#include <gtest/gtest.h>

#include "Processor/Floor/FloorTestModules.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "support/FileNamespace.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // Prepared for 128 samples, less than the audio thread's longest block.
    struct StressFloor : FloorModel
    {
        StressFloor()
        {
            setModuleFactory (FloorTest::factory());
            setSampleRate (48000.0f);
            setBlockSize (128, true);
            setNumInputs (2);
        }
    };

    TEST (FloorConcurrency, EditsWhileBlocksAndScenesRun)
    {
        StressFloor floor;
        // Apart from the floor itself, these atomics are all that the three threads share. The
        // phase, the buffers and the random generator each belong to one thread.
        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 }, badSamples { 0 }, scenes { 0 };

        std::thread audio ([&] {
            std::vector<float> l (512), r (512);
            double phase = 0.0;
            for (int block = 0; ! stop.load(); ++block)
            {
                // Blocks 49, 99 and so on have 300 samples, so buffers must grow while edits are
                // going on. The vectors of 512 leave room for that.
                const int n = block % 50 == 49 ? 300 : 128; // now and then longer than prepared
                for (int i = 0; i < n; ++i, phase += 0.031)
                    l[(size_t) i] = r[(size_t) i] = (float) std::sin (phase);
                if (block % 16 == 0)
                    floor.arrangeChannels();
                // Changes between 120 and 90 at each eighth block, so that modules are given a
                // really new tempo.
                if (block % 8 == 0)
                    floor.setTempo (block % 16 == 0 ? 120.0f : 90.0f);
                floor.process (l.data(), r.data(), n);
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (l[(size_t) i]) || ! std::isfinite (r[(size_t) i]))
                        badSamples.fetch_add (1);
                if (block % 4 == 0) // a MIDI-mapped macro
                    floor.forEachModuleOnAllLines ([block] (ModuleModel& m) { m.applyMacro (9, (float) (block % 10) / 10.0f); });
                blocks.fetch_add (1);
            }
        });

        std::thread host ([&] {
            for (int scene = 0; ! stop.load(); scene = (scene + 1) % 8)
            {
                // Parameter 0 is set from the module's live switch for the scene and then
                // announced with parameterChanged, on modules that the other threads may be
                // processing or removing at that moment.
                floor.forEachModuleOnAllLines ([scene] (ModuleModel& m) {
                    m.setParameter (0, m.getLiveSwitch (scene) ? 1.0f : 0.0f);
                    m.parameterChanged (0);
                });
                scenes.fetch_add (1);
                std::this_thread::yield();
            }
        });

        const ModuleId kinds[] = { FloorTest::gainId, FloorTest::widenerId, 107, 1900, ModuleCatalogue::containerId };
        // The fixed seed repeats the same choices, but how they interleave with the other threads
        // differs from run to run.
        std::mt19937 random (7u);
        auto pick = [&random] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };

        int edits = 0;
        // Goes on until there have been both 3000 edits and 2000 blocks, so a slow audio thread
        // still gets its share.
        for (; edits < 3000 || blocks.load() < 2000; ++edits)
        {
            const int floors = floor.getNumFloors();
            const int f = pick (0, floors - 1);
            const int size = floor.getFloor (f)->getNumModules();
            // May be one past the last module, which makes replace, remove and move face a column
            // without a module.
            const int column = pick (0, size);
            switch (pick (0, 7))
            {
                case 0:
                case 1:
                    // The limit keeps lines short enough for blocks to stay quick.
                    if (size < 12)
                        if (auto* m = floor.insertModule (f, column, kinds[pick (0, 4)], nullptr))
                        {
                            // Macro 9 is the one the audio thread applies, so parameter 1 of new
                            // modules is written from there too.
                            m->setMacroIndex (1, 9);
                            m->setLiveSwitch (pick (0, 7), true);
                        }
                    break;
                case 2: floor.replaceModule (f, column, kinds[pick (0, 4)], nullptr); break;
                case 3: floor.removeModule (f, column, true); break;
                case 4:
                {
                    const int g = pick (0, floors - 1);
                    floor.moveModule (f, column, g, pick (0, floor.getFloor (g)->getNumModules()));
                    break;
                }
                case 5:
                    // A container preset loaded into a container of the main floor.
                    if (auto* c = dynamic_cast<ModuleContainerModel*> (floor.getModule (0, column)))
                    {
                        // The preset is taken before the lines are emptied. The container stays
                        // silent from setLoading (true) until lines and parameters are complete,
                        // and the floor table is rebuilt last.
                        auto preset = c->createFilterXml();
                        c->setLoading (true);
                        floor.clearModules (c->getLine (0)->getFloorId());
                        floor.clearModules (c->getLine (1)->getFloorId());
                        c->readFilterXml (*preset, nullptr);
                        c->applyAllParameters();
                        c->setLoading (false);
                        floor.rebuildFloorTable();
                    }
                    break;
                case 6:
                    // Clearing is rare, about one in 41 of these picks, or the floors would be
                    // empty most of the time.
                    if (pick (0, 40) == 0)
                        floor.clearModules (f);
                    break;
                default: break;
            }
            floor.arrangeChannels();
            if (edits % 3 == 0)
                floor.timerCallback(); // as the 300 ms timer would, but far more often
        }

        stop.store (true);
        // Both threads must have ended before the checks: the floor is then read by one thread
        // only, and no block can hold back the trash.
        audio.join();
        host.join();

        EXPECT_EQ (badSamples.load(), 0);
        EXPECT_GE (blocks.load(), 2000);
        EXPECT_GT (scenes.load(), 0);
        std::cout << "[ stress   ] " << edits << " edits, " << blocks.load() << " blocks, " << scenes.load()
                  << " scene passes\n";

        // After all the edits each floor must still carry its own index in the table.
        for (int k = 0; k < floor.getNumFloors(); ++k)
            EXPECT_EQ (floor.getFloor (k)->getFloorId(), k);
        FloorTest::drainTrash (floor);
        EXPECT_EQ (floor.getNumTrashedModules(), 0);
        EXPECT_EQ (floor.getNumRetiredLists(), 0);
    }
} // namespace
