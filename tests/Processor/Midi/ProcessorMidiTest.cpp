// The processor's MIDI side and its 250 ms timer: mapped MIDI reaches the host
// parameters and the tuner through the audio road; a learn is announced to
// the editor through the floor controller; preset steps requested by MIDI are
// taken one per tick, next first; a tap sequence ends (and hands its tempo
// change to the editor's history) three seconds after its last tap; a learn
// times out after six seconds; the mapper is reached under the lock the
// audio thread's MIDI handling takes.

#include <gtest/gtest.h>
#include "Processor/Edit/FloorControllerFakes.h"
#include "Processor/Midi/MidiTestSupport.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <atomic>
#include <memory>
#include <thread>

namespace FDEK_FILE_NAMESPACE
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    // createPluginFilter() hands over a raw pointer that the caller owns, so it goes straight into
    // a unique_ptr. The cast is unchecked and relies on the factory building this processor class.
    std::unique_ptr<Processor> makeProcessor()
    {
        return std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    }

    // The layout, two channels in and two out, is set before prepareToPlay, as a host would do it.
    // Tests that need no audio skip this call.
    void prepare (Processor& p, double fs = 48000.0, int blockSize = 128)
    {
        p.setPlayConfigDetails (2, 2, fs, blockSize);
        p.prepareToPlay (fs, blockSize);
    }

    // Runs one silent block through the processor. The MIDI comes by value because processBlock
    // takes a non-const reference, and this way a caller can pass a freshly built buffer.
    void process (Processor& p, juce::MidiBuffer midi, int n = 128)
    {
        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        p.processBlock (buffer, midi);
    }

    // The editor and the floor view the controller needs to pass things on.
    struct EditorRig
    {
        // Must stay above editor, which is constructed from it; members are built in declaration
        // order and destroyed in reverse.
        UndoHistory history;
        FakeEditor editor { history };
        FakeFloorView view;
        juce::StringArray names, exclusions;
        Processor& processor;

        // The controller receives plain addresses of this rig's members, so the rig has to stay in
        // place while it is attached.
        explicit EditorRig (Processor& p) : processor (p)
        {
            p.floorController->setView (&view, &names, &exclusions);
            p.floorController->setEditor (&editor);
        }
        // Detaches both before the members die, so the controller is not left with dangling
        // pointers. It still uses the processor, so a test must declare the rig after the
        // processor, which makes the rig go first.
        ~EditorRig()
        {
            processor.floorController->setEditor (nullptr);
            processor.floorController->setView (nullptr, nullptr, nullptr);
        }
    };

    TEST (ProcessorMidi, MappedMidiDrivesParametersAndTheTunerThroughTheAudioRoad)
    {
        auto p = makeProcessor();
        prepare (*p);
        EXPECT_EQ (p->getMidiMapper().getLearnWindow(), 144000) << "three seconds of samples";

        p->withMidiMapper (&MidiMapper::setMidiMappingNumber, 16, 20); // MacroParameter1, "CC"
        p->withMidiMapper (&MidiMapper::setMidiMappingNumber, 31, 21); // Tuner
        process (*p, MidiBlock::of ({ MidiBlock::cc (1, 20, 127), MidiBlock::cc (1, 21, 127) }));
        // Mapping slot 16 shows up at parameter index 17, one higher, and the controller's full
        // value 127 arrives as 1.0.
        EXPECT_FLOAT_EQ (p->getParameterValue (17), 1.0f);
        EXPECT_TRUE (p->isTunerOn());
        EXPECT_TRUE (p->tunerChanged.load());

        // Live-edit mode: MIDI does nothing.
        p->setLiveEditMode (true);
        // The value differs from the earlier 127, so a parameter still at 1.0 shows that the
        // message was ignored.
        process (*p, MidiBlock::of ({ MidiBlock::cc (1, 20, 0) }));
        EXPECT_FLOAT_EQ (p->getParameterValue (17), 1.0f);
    }

    // withMidiMapper holds the processor's lock while its function runs: a
    // block with MIDI waits for it, so it never sees a half-made change of
    // the slots. The result comes back as a copy (a path the audio thread
    // may replace is never read after the lock is gone).
    TEST (ProcessorMidi, TheMapperIsReachedUnderTheLockOfTheAudioThreadsMidi)
    {
        auto p = makeProcessor();
        prepare (*p);
        p->withMidiMapper (&MidiMapper::setMidiMappingNumber, 16, 20); // MacroParameter1, "CC"

        std::atomic<bool> blockDone { false };
        // Declared outside the lambda so that it can be joined after the lock is released. Joining
        // inside would deadlock: the block waits for the lock that the lambda's caller holds.
        std::thread audio;
        p->withMidiMapper ([&] (MidiMapper& midi) {
            audio = std::thread ([&] {
                process (*p, MidiBlock::of ({ MidiBlock::cc (1, 20, 127) }));
                blockDone = true;
            });
            // Gives the new thread time to reach the lock. Without the wait, the two checks below
            // could pass merely because the block had not started.
            juce::Thread::sleep (100);
            EXPECT_FALSE (blockDone.load()) << "the block ran its MIDI while the mapper was held";
            EXPECT_FLOAT_EQ (p->getParameterValue (17), 0.0f);
            // Moves the slot away from controller 20 and back. The waiting block sends controller
            // 20, so it must find the final mapping and not the one in between.
            midi.setMidiMappingNumber (16, 21);
            midi.setMidiMappingNumber (16, 20);
        });
        // The lock is free again here, so the block can finish; the join also makes the parameter
        // safe to read from this thread.
        audio.join();
        EXPECT_TRUE (blockDone.load());
        EXPECT_FLOAT_EQ (p->getParameterValue (17), 1.0f);

        p->withMidiMapper (&MidiMapper::setMidiSettingFilePath, juce::String ("/a.fdekmidisetting"));
        // Binding the returned copy to a const reference extends its life to the end of the test.
        // If a reference into the mapper came back instead, path would change to the second name
        // with the next call.
        const auto& path = p->withMidiMapper (&MidiMapper::getMidiSettingFilePath);
        p->withMidiMapper (&MidiMapper::setMidiSettingFilePath, juce::String ("/b.fdekmidisetting"));
        EXPECT_EQ (path, "/a.fdekmidisetting");
        // Goes through the const overload, and also confirms that the lambda left slot 16 on
        // controller 20.
        const auto& constProcessor = *p;
        EXPECT_EQ (constProcessor.withMidiMapper (&MidiMapper::getMidiMappingNumber, 16), 20);
    }

    TEST (ProcessorMidi, ALearnIsAnnouncedToTheEditorOnTheNextTick)
    {
        auto p = makeProcessor();
        EditorRig rig (*p);
        prepare (*p);

        p->withMidiMapper (&MidiMapper::setMidiLearn, true, 30);
        process (*p, MidiBlock::of ({ MidiBlock::cc (2, 64, 127) }));
        process (*p, MidiBlock::of ({ MidiBlock::cc (2, 64, 127) }));
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, 30), 64);
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingType, 30), 1);
        EXPECT_TRUE (rig.editor.handedOn.isEmpty()) << "nothing before the timer";

        p->timerCallback();
        // Compares the whole list: the same controller came in twice, yet exactly one announcement
        // is expected.
        EXPECT_EQ (rig.editor.handedOn, juce::StringArray { "PluginProcessor midiLearnt " });
        EXPECT_TRUE (rig.editor.calls.contains ("updateOtherMidiPanel"));
        // The two snapshots hold the slot before and after the learn. 128 is what an unmapped slot
        // reads; it lies above the highest controller number, 127.
        EXPECT_EQ (p->withMidiMapper (MidiProperties::createMidiLearnOldXml)->getChildElement (30)->getIntAttribute ("midiNumber"), 128);
        EXPECT_EQ (p->withMidiMapper (MidiProperties::createMidiLearnNewXml)->getChildElement (30)->getIntAttribute ("midiNumber"), 64);

        // A further tick must not repeat the announcement.
        p->timerCallback();
        EXPECT_EQ (rig.editor.handedOn.size(), 1);
    }

    // No audio is prepared or processed here, so the ticks alone must end the learn. At 250 ms a
    // tick, 24 ticks make the six seconds; the callback is called directly, so the test does not
    // really wait.
    TEST (ProcessorMidi, ALearnWithoutAudioTimesOutAfterTwentyFourTicks)
    {
        auto p = makeProcessor();
        EditorRig rig (*p);
        p->withMidiMapper (&MidiMapper::setMidiLearn, true, 3);
        // After 23 ticks, or 5.75 s, the learn must still be active and the editor untouched.
        for (int tick = 0; tick < 23; ++tick)
            p->timerCallback();
        EXPECT_TRUE (p->getMidiMapper().isLearnActive());
        EXPECT_TRUE (rig.editor.calls.isEmpty());

        p->timerCallback();
        EXPECT_FALSE (p->getMidiMapper().isLearnActive());
        // The learn is already over after tick 24; the panel refresh is looked for after one more
        // tick.
        p->timerCallback();
        EXPECT_TRUE (rig.editor.calls.contains ("updateLiveSwitchPanel"));
        EXPECT_TRUE (rig.editor.handedOn.isEmpty()) << "nothing was learned";
    }

    TEST (ProcessorMidi, PresetStepsFromMidiAreTakenOnePerTickNextFirst)
    {
        auto folder = Platform::mainPresetFolder();
        // The preset folder is wiped before and after the test, so that these three files are the
        // whole list and the neighbours of B are known.
        folder.deleteRecursively();
        folder.createDirectory();
        for (const char* name : { "A.hfdkp", "B.hfdkp", "C.hfdkp" })
        {
            auto source = makeProcessor();
            ASSERT_TRUE (source->createPatchXml (true)->writeTo (folder.getChildFile (name)));
        }

        auto p = makeProcessor();
        prepare (*p);
        // Starting in the middle leaves a neighbour on both sides, so either step has somewhere to
        // go.
        p->selectPreset ("B.hfdkp");
        p->withMidiMapper (&MidiMapper::setMidiMappingNumber, 28, 22); // previous
        p->withMidiMapper (&MidiMapper::setMidiMappingNumber, 29, 21); // next
        // Previous is sent before next, yet next must be taken first: B to C on the first tick,
        // then C back to B on the second. The third tick finds nothing left to do.
        process (*p, MidiBlock::of ({ MidiBlock::cc (1, 22, 127), MidiBlock::cc (1, 21, 127) }));

        p->timerCallback();
        EXPECT_EQ (p->currentPresetPath, "C.hfdkp");
        p->timerCallback();
        EXPECT_EQ (p->currentPresetPath, "B.hfdkp");
        p->timerCallback();
        EXPECT_EQ (p->currentPresetPath, "B.hfdkp");
        // The two entries match the two steps taken.
        EXPECT_EQ (p->getHistory().getNumEntries(), 2);

        folder.deleteRecursively();
    }

    TEST (ProcessorMidi, ATapSequenceEndsThreeSecondsAfterItsLastTap)
    {
        auto p = makeProcessor();
        p->tapTempo();
        // A real wait, because the tempo comes from the time between the taps: 60000 / 250 ms =
        // 240 bpm.
        juce::Thread::sleep (250);
        p->tapTempo();

        // Eleven ticks stand for 2.75 s, just short of the end of the sequence; the twelfth
        // completes the three seconds.
        for (int tick = 0; tick < 11; ++tick)
            p->timerCallback();
        EXPECT_FALSE (p->tapTempoPairPending.load()) << "the tempo follows the taps; the pair waits for the end";

        p->timerCallback();
        ASSERT_TRUE (p->tapTempoPairPending.load());
        const float tapped = p->getManualTempo();
        // A sleep may run late, which only lowers the tempo. The bound of 150 allows a gap of just
        // under 400 ms.
        EXPECT_GT (tapped, 150.0f); // 240 for an exact quarter second
        EXPECT_LE (tapped, 240.0f);
        // The pair must hold the tempo from before the first tap, here a new processor's 120, and
        // not the value in force between taps.
        EXPECT_FLOAT_EQ (p->getMidiMapper().getTapTempoBefore(), 120.0f);
        EXPECT_FLOAT_EQ (p->getMidiMapper().getTapTempoAfter(), tapped);
    }

    TEST (ProcessorMidi, SettingsFilesLoadAndSaveThroughTheProcessor)
    {
        auto p = makeProcessor();
        p->withMidiMapper (&MidiMapper::setMidiMappingNumber, 9, 99);
        p->withMidiMapper (&MidiMapper::setMidiInputChannel, 4);
        auto file = juce::File::createTempFile ("fdekmidisetting");
        ASSERT_TRUE (p->writeMidiSettingFile (file));

        auto q = makeProcessor();
        // A mapping the file does not have. After the load, slot 3 must read 128 again, which
        // shows that loading replaces the slots instead of merging into them.
        q->withMidiMapper (&MidiMapper::setMidiMappingNumber, 3, 10);
        EXPECT_EQ (q->loadMidiSettingFile (file), MidiProperties::LoadResult::midiProperties);
        EXPECT_EQ (q->withMidiMapper (&MidiMapper::getMidiMappingNumber, 9), 99);
        EXPECT_EQ (q->withMidiMapper (&MidiMapper::getMidiMappingNumber, 3), 128);
        EXPECT_EQ (q->withMidiMapper (&MidiMapper::getMidiInputChannel), 4);
        EXPECT_EQ (q->withMidiMapper (&MidiMapper::getMidiSettingFilePath), file.getFullPathName());

        // Reuses the file for the footswitch loader, with the properties nested in a root element
        // named x.
        ASSERT_TRUE (file.replaceWithText ("<x><CustomMidiProperties midiChannel=\"2\"/></x>"));
        EXPECT_TRUE (q->loadFootswitchMapFile (file));
        EXPECT_TRUE (q->withMidiMapper (&MidiMapper::hasCustomMidiProperties));
        // With the file gone, the loader must report failure through its result.
        file.deleteFile();
        EXPECT_FALSE (q->loadFootswitchMapFile (file));
    }
}
