// The editor open while a host automates parameters from its own thread and
// mapped MIDI arrives on the audio thread: the editor only ever reads the
// processor's atomics from its timer, so nothing here may race (the
// sanitizer build runs this under ThreadSanitizer) and the controls end up
// showing what the processor holds. FDEK_THREAD_SECONDS sets the length
// (1 s by default; 5 s for the sanitizer run).

#include "Gui/GuiTestSupport.h"

#include "Gui/Editor/PluginEditor.h"
#include "Processor/Plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

TEST (EditorThreadSafety, AutomationAndMappedMidiWhileTheEditorIsOpen)
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;
    std::unique_ptr<Processor> p (static_cast<Processor*> (createPluginFilter()));
    p->floorModel->addModule (0, 101, p->floorController.get());
    p->prepareToPlay (48000.0, 128);
    // Toggle 1 on CC 20 of channel 1, so the MIDI below reaches a macro.
    p->withMidiMapper (&MidiMapper::assignMidiMapping, 8, 1, 20, false, 0);

    FerrocantoOneV2PluginAudioProcessorEditor editor (*p);
    editor.setVisible (true);

    const char* seconds = std::getenv ("FDEK_THREAD_SECONDS");
    const int durationMs = (seconds != nullptr ? juce::jlimit (1, 60, juce::String (seconds).getIntValue()) : 1) * 1000;
    std::atomic<bool> running { true };

    std::thread host ([&] {
        juce::Random random (3);
        while (running)
        {
            const int index = random.nextInt (Processor::numHostParameters - 1);
            if (index != Processor::inputChannelIndex)
                p->getParameters()[index]->setValueNotifyingHost (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        int value = 0;
        while (running)
        {
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, (value += 37) % 128), 0);
            p->processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    GuiTest::pump (durationMs);
    running = false;
    host.join();
    audio.join();
    const bool powerOn = p->getParameterValue (Processor::onBypassIndex) > 0.5f;
    const auto toggleShown = [&] (int i) {
        return editor.getMacroPanel().getToggleSwitchButton (i)->getToggleState()
               == (p->getParameterValue (Processor::firstMacroToggleIndex + i) > 0.5f);
    };
    // The editor's timer shows the final values.
    GuiTest::pumpUntil ([&] {
        bool all = editor.getTopBar().power.getToggleState() == powerOn
                   && std::abs (editor.getTopBar().inputVolume.getValue()
                                - p->getParameterValue (Processor::inputVolumeIndex))
                          <= 1e-6;
        for (int i = 0; i < 8; ++i)
            all = all && toggleShown (i);
        return all;
    });
    EXPECT_EQ (editor.getTopBar().power.getToggleState(), powerOn);
    EXPECT_NEAR (editor.getTopBar().inputVolume.getValue(), p->getParameterValue (Processor::inputVolumeIndex), 1e-6);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (toggleShown (i)) << i;
}
