// The audio thread never allocates in steady state. Allocations made on the
// calling thread are counted (support/AllocationCounter), while processBlock
// runs through the states a
// session passes: switching the limiter, bypass fades, input modes, gain and
// tempo changes, host tempo, MIDI in the block, the tuner on and muting,
// live scenes and macros over a floor that holds modules and a container.

#include <gtest/gtest.h>
#include "Processor/Plugin/PluginProcessor.h"
#include "Processor/Floor/FloorTestModules.h"
#include "support/AllocationCounter.h"
#include "support/FileNamespace.h"

#include <cstdlib>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using CountAllocations = AllocationCounter::Scope;

    using Processor = FerrocantoOneV2PluginAudioProcessor;

    struct HostPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (true);
            return info;
        }
        double bpm = 128.0;
    };

    TEST (Realtime, TheCounterSeesAllocations)
    {
        // A sanitizer owns malloc (its allocator is what finds the faults), so
        // the counter cannot replace it there and sees operator new only; the
        // malloc of juce::HeapBlock below would go uncounted.
        if (! AllocationCounter::isCountingMalloc())
            GTEST_SKIP() << "malloc is the sanitizer's own in this build: the counter cannot see it";

        std::size_t counted = 0;
        {
            CountAllocations scope;
            auto p = std::make_unique<int> (3);
            juce::HeapBlock<float> block (100);
            std::vector<double> v (10);
            // Keep the compiler from eliding the unused allocations.
            static void* volatile sink;
            sink = p.get();
            sink = block.get();
            sink = v.data();
            counted = scope.count();
        }
        EXPECT_GE (counted, 3);
    }

    TEST (Realtime, ProcessBlockDoesNotAllocateInSteadyState)
    {
        struct Layout
        {
            int ins, outs;
            double fs;
            int blockSize;
        };
        for (const auto layout : { Layout { 2, 2, 48000.0, 128 }, Layout { 1, 1, 44100.0, 64 }, Layout { 1, 2, 96000.0, 512 } })
        {
            SCOPED_TRACE (juce::String (layout.ins) + " in " + juce::String (layout.outs) + " out");
            auto p = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
            p->floorModel->setModuleFactory (FloorTest::factory());
            for (const ModuleId id : { FloorTest::gainId, ModuleCatalogue::containerId, FloorTest::gainId })
                p->floorModel->addModule (0, id, p->floorController.get());
            p->floorModel->getModule (0)->setMacroIndex (1, 9);
            p->floorModel->getModule (2)->setLiveSwitch (3, true);
            HostPlayHead playHead;
            p->setPlayHead (&playHead);
            p->setPlayConfigDetails (layout.ins, layout.outs, layout.fs, layout.blockSize);
            p->prepareToPlay (layout.fs, layout.blockSize);

            const int numChannels = juce::jmax (layout.ins, layout.outs);
            juce::AudioBuffer<float> buffer (numChannels, layout.blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (256);
            juce::Random random (7);

            auto block = [&] (int numSamples) {
                for (int ch = 0; ch < numChannels; ++ch)
                    for (int i = 0; i < numSamples; ++i)
                        buffer.setSample (ch, i, 1.5f * (random.nextFloat() - 0.5f));
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), numChannels, numSamples);
                midi.clear();
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 11, random.nextInt (128)), 0);
                midi.addEvent (juce::MidiMessage::programChange (1, 3), numSamples / 2);
                CountAllocations scope;
                p->processBlock (view, midi);
                return scope.count();
            };

            // Warm up at the prepared size (and smaller blocks).
            for (int b = 0; b < 8; ++b)
                block (layout.blockSize);

            long total = 0;
            // A session, with changes arriving between blocks.
            for (int step = 0; step < 160; ++step)
            {
                switch (step % 16)
                {
                    case 0: p->setParameterValue (4, 1.0f); break;                           // limiter on (ramp)
                    case 2: p->setParameterValue (0, 0.0f); break;                           // fade out
                    case 4: p->setParameterValue (0, 1.0f); break;                           // fade in (reversed)
                    case 5: p->setParameterValue (1, (float) (step / 16 % 4) / 3.0f); break; // input mode
                    case 6: p->setParameterValue (2, random.nextFloat()); break;             // input gain ramp
                    case 7: p->setParameterValue (3, random.nextFloat()); break;             // output gain ramp
                    case 8: p->setParameterValue (6, random.nextFloat()); break;             // manual tempo
                    case 9:
                        p->setParameterValue (5, 1.0f);
                        playHead.bpm += 1.0;
                        break;                                      // host tempo
                    case 10: p->setParameterValue (4, 0.0f); break; // limiter off (ramp)
                    case 11: p->setParameterValue (5, 0.0f); break;
                    case 12: p->setParameterValue (17, random.nextFloat()); break;      // macro parameter
                    case 3: p->setParameterValue (8, (float) (step % 7) / 7.0f); break; // live scene
                    case 13: p->tuner->setParameter (0, 1.0f); break;                   // tuner on
                    case 14: p->tuner->setParameter (1, 1.0f); break;                   // tuner muting
                    case 15:
                        p->tuner->setParameter (1, 0.0f);
                        p->tuner->getPitch();
                        break;
                    case 1: p->tuner->setParameter (0, step > 32 ? 1.0f : 0.0f); break;
                    default: break;
                }
                total += block (step % 3 == 0 ? layout.blockSize : juce::jmax (1, layout.blockSize / (1 + step % 5)));
            }
            EXPECT_EQ (total, 0);

            // The one allowed growth, a block larger than any seen, is seen here.
            buffer.setSize (numChannels, layout.blockSize * 4);
            EXPECT_GT (block (layout.blockSize * 4), 0);
            EXPECT_EQ (block (layout.blockSize * 4), 0);
            p->setPlayHead (nullptr);
        }
    }
}
