// Fuzzes the MIDI-settings reader: arbitrary text is parsed as a settings
// file, applied the way the editor loads one (a footswitch map, or a
// "MidiProperties" element of version 1.0), and every child element is also
// read as a "MidiProperties" element, as the patch and history readers do.
// Then MIDI runs through whatever was loaded.
//
// Oracles: no sanitizer report; the mapper only ever touches host parameters
// 0..29 with finite values in 0..1 and macros 9..10; an element that was
// accepted writes back to an element that reads and writes back identically.

#include "Processor/Midi/MidiMapper.h"
#include "Processor/Midi/MidiProperties.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
    struct CheckingHost : MidiMappingHost
    {
        float params[30] {};
        int macroSwitchType = 0;
        bool tuner = false;
        double now = 0.0;

        static void check (bool ok)
        {
            if (! ok)
                std::abort();
        }

        float getHostParameter (int index) override
        {
            check (index >= 0 && index < 30);
            return params[index];
        }
        void setHostParameter (int index, float value) override
        {
            check (index >= 0 && index < 30);
            check (std::isfinite (value) && value >= 0.0f && value <= 1.0f);
            params[index] = value;
        }
        int getMacroSwitchType() override { return macroSwitchType; }
        void applyMacro (int macroIndex, float value) override
        {
            check (macroIndex == 9 || macroIndex == 10);
            check (std::isfinite (value) && value >= 0.0f && value <= 1.0f);
        }
        bool isTunerOn() override { return tuner; }
        void setTunerOn (bool on) override { tuner = on; }
        void changePreset (int direction) override { check (direction == 1 || direction == 2); }
        void announceMidiLearnt() override { }
        void updateMidiPanels() override { }
        double getMillisecondCounter() override { return now += 37.0; }
    };

    void roundTrip (const MidiMapper& loaded)
    {
        const auto written = MidiProperties::createMidiPropertiesXml (loaded);
        CheckingHost host;
        MidiMapper again (host);
        CheckingHost::check (MidiProperties::readMidiPropertiesXml (again, *written));
        CheckingHost::check (MidiProperties::createMidiPropertiesXml (again)->isEquivalentTo (written.get(), false));
    }

    void driveMidi (MidiMapper& midi, CheckingHost& host, std::uint8_t seed)
    {
        host.macroSwitchType = seed % 3;
        const int channel = 1 + (seed >> 2) % 16;

        juce::MidiBuffer block;
        int t = 0;
        for (int n = 0; n < 128; ++n)
        {
            block.addEvent (juce::MidiMessage::controllerEvent (channel, n, (n * 37 + seed) & 127), t++);
            block.addEvent (juce::MidiMessage::programChange (channel, (n * 11 + seed) & 127), t++);
        }
        for (int i = 0; i < MidiMapper::numSlots; ++i)
            if (midi.getMidiMappingUseRpn (i))
                for (const auto m : juce::MidiRPNGenerator::generate (channel, midi.getMidiMappingNumber (i) & 16383, seed & 127, (i & 1) != 0, false))
                    block.addEvent (m.getMessage(), t++);
        midi.handleMidi (block, 256);

        for (int tick = 0; tick < 30; ++tick)
            midi.timerTick();

        midi.setMidiLearn (true, seed % 40);
        midi.handleMidi (block, 256);
        midi.timerTick();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto root = MidiProperties::parseMidiSettingData (data, size);
    if (root == nullptr)
        return 0;

    const std::uint8_t seed = size > 0 ? data[size - 1] : 0;

    { // The editor's load of a chosen file.
        CheckingHost host;
        MidiMapper midi (host);
        if (MidiProperties::readCustomMidiProperties (midi, *root))
        {
            midi.resetMidiMappings();
            driveMidi (midi, host, seed);
        }
        else if (root->hasTagName ("MidiProperties") && ! MidiProperties::isNewerVersion (*root)
                 && MidiProperties::readMidiPropertiesXml (midi, *root))
        {
            roundTrip (midi);
            driveMidi (midi, host, seed);
        }
    }

    // Nested elements as the patch and history readers meet them.
    for (auto* child : root->getChildIterator())
    {
        CheckingHost host;
        MidiMapper midi (host);
        if (MidiProperties::readMidiPropertiesXml (midi, *child))
        {
            roundTrip (midi);
            driveMidi (midi, host, seed);
        }
    }
    return 0;
}
