// Patches loaded in quick succession while an audio thread plays: host state
// restores and preset steps (MIDI program changes step presets up to four
// times a second, a host may restore states faster still). The floors they
// replace must not pile up: a load frees the floor it replaced once no block
// holds it, and each tick of the trash timer every module that no block can
// reach any more, while the blocks keep running.

#include <gtest/gtest.h>
#include "Platform/PlatformPaths.h"
#include "Processor/Floor/FloorTestModules.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    // Every gain module alive in the process, wherever it is: on a floor, in
    // a container's line, in a trash.
    std::atomic<int> liveModules { 0 };

    struct CountedModule : TestGainModule
    {
        CountedModule() { liveModules.fetch_add (1); }
        ~CountedModule() override { liveModules.fetch_sub (1); }
    };

    std::unique_ptr<ModuleModel> createCounted (ModuleId id)
    {
        if (id == FloorTest::gainId)
            return std::make_unique<CountedModule>();
        return FloorTest::create (id);
    }

    const ModuleFactory countedFactory { &createCounted, &FloorTest::idForName };

    std::unique_ptr<Processor> makeProcessor()
    {
        auto p = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
        p->floorModel->setModuleFactory (countedFactory);
        return p;
    }

    int gainsOnAllLines (const FloorModel& floor)
    {
        int n = 0;
        floor.forEachModuleOnAllLines ([&n] (ModuleModel& m) { n += dynamic_cast<CountedModule*> (&m) != nullptr ? 1 : 0; });
        return n;
    }

    class RapidLoads : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = Platform::mainPresetFolder();
            folder.deleteRecursively();
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override { folder.deleteRecursively(); }

        // A patch of `plain` gain modules and, when `perLine` > 0, a container
        // holding that many on each line; written as a preset file and kept as
        // a host state.
        void addPatch (const juce::String& fileName, int plain, int perLine)
        {
            auto source = makeProcessor();
            auto* listener = source->floorController.get();
            for (int i = 0; i < plain; ++i)
                source->floorModel->addModule (0, FloorTest::gainId, listener);
            if (perLine > 0)
            {
                ASSERT_NE (source->floorModel->addModule (0, ModuleCatalogue::containerId, listener), nullptr);
                for (int line = 1; line <= 2; ++line)
                    for (int i = 0; i < perLine; ++i)
                        source->floorModel->addModule (line, FloorTest::gainId, listener);
            }
            ASSERT_TRUE (source->createPatchXml (true)->writeTo (folder.getChildFile (fileName)));
            states.emplace_back();
            source->getStateInformation (states.back());
            largestPatch = juce::jmax (largestPatch, plain + 2 * perLine);
        }

        juce::File folder;
        std::vector<juce::MemoryBlock> states;
        int largestPatch = 0;
    };

    TEST_F (RapidLoads, ReplacedFloorsAreFreedWhileTheAudioThreadPlays)
    {
        addPatch ("A.hfdkp", 8, 2);
        addPatch ("B.hfdkp", 5, 0);
        addPatch ("C.hfdkp", 3, 4);
        const int before = liveModules.load();

        auto p = makeProcessor();
        p->setPlayConfigDetails (2, 2, 48000.0, 256);
        p->prepareToPlay (48000.0, 256);
        p->selectPreset ("A.hfdkp");

        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };
        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (! stop.load())
            {
                buffer.clear();
                {
                    // As every host wrapper calls it: under the processor's
                    // callback lock, which suspendProcessing takes.
                    const juce::ScopedLock hostLock (p->getCallbackLock());
                    p->processBlock (buffer, midi);
                }
                blocks.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });

        // A load every 50 ms, the message loop running between them as in the
        // program, so the floor's own timer ticks when it will. At any moment
        // the modules alive are at most those of the floor in place and of
        // the floors replaced within two ticks (a block running across a tick
        // holds back what it may see for one more).
        const auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };
        const int loads = 40, msPerLoad = 50;
        const int bound = (2 * FloorModel::trashIntervalMs / msPerLoad + 2) * largestPatch;
        int mostAlive = 0;
        for (int step = 0; step < loads; ++step)
        {
            switch (step % 3)
            {
                case 0:
                {
                    const auto& state = states[(size_t) (step / 3) % states.size()];
                    p->setStateInformation (state.getData(), (int) state.getSize());
                    break;
                }
                case 1: p->changePreset (2); break;
                default: p->changePreset (1); break;
            }
            mostAlive = juce::jmax (mostAlive, liveModules.load() - before);
            pump (msPerLoad);
        }
        EXPECT_LE (mostAlive, bound);

        // Within a second of the last load nothing is left but the floor in place.
        pump (1000);
        const int blocksSeen = blocks.load();
        EXPECT_EQ (liveModules.load() - before, gainsOnAllLines (*p->floorModel));
        EXPECT_EQ (p->floorModel->getNumTrashedModules(), 0);

        stop.store (true);
        audio.join();
        EXPECT_GT (blocksSeen, loads) << "the audio thread ran beside the loads";
        std::printf ("%d loads beside %d blocks: at most %d modules alive (bound %d)\n", loads, blocksSeen, mostAlive,
                     bound);
    }
} // namespace
