/*
 * Lets mapper tests run without a plug-in: a test feeds the mapper MIDI blocks and then reads what
 * came back. Requests with a lasting effect change the fake's state, so the mapper reads its own
 * writes back, and most are also logged or counted. The builders turn single messages into a
 * buffer with rising sample positions, which fixes the order the mapper sees.
 */
#pragma once

// A stand-in for the processor behind the MIDI mapper: host parameters as a
// plain array, and a log of everything the mapper asks for.

#include "Processor/Midi/MidiMapper.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <utility>
#include <vector>

struct FakeMidiHost : MidiMappingHost
{
    std::array<float, 30> params {};
    int macroSwitchType = 0;
    bool tunerOn = false;
    // Stands still until a test moves it, so timing checks need no real waiting.
    double now = 1000.0;

    std::vector<std::pair<int, float>> sets;
    std::vector<std::pair<int, float>> macros;
    std::vector<int> presetSteps;
    int learntAnnouncements = 0;
    int panelUpdates = 0;
    int tunerCalls = 0;

    // Starts the tempo at 120, since 100 / 460 * 460 + 20 = 120 in bpm().
    FakeMidiHost() { params[6] = 100.0f / 460.0f; }

    float getHostParameter (int index) override { return params[(size_t) index]; }
    void setHostParameter (int index, float value) override
    {
        // The stored value is clamped, but the log keeps the raw request: 1.5 leaves 1.0 in params
        // and 1.5 in sets.
        params[(size_t) index] = juce::jlimit (0.0f, 1.0f, value);
        sets.emplace_back (index, value);
    }
    int getMacroSwitchType() override { return macroSwitchType; }
    void applyMacro (int macroIndex, float value) override { macros.emplace_back (macroIndex, value); }
    bool isTunerOn() override { return tunerOn; }
    void setTunerOn (bool on) override
    {
        tunerOn = on;
        ++tunerCalls;
    }
    void changePreset (int direction) override { presetSteps.push_back (direction); }
    void announceMidiLearnt() override { ++learntAnnouncements; }
    void updateMidiPanels() override { ++panelUpdates; }
    double getMillisecondCounter() override { return now; }

    float bpm() const { return params[6] * 460.0f + 20.0f; }
};

// Builders of MIDI blocks; channels are 1..16.
namespace MidiBlock
{
    inline juce::MidiMessage cc (int channel, int number, int value)
    {
        return juce::MidiMessage::controllerEvent (channel, number, value);
    }

    inline juce::MidiMessage pc (int channel, int program)
    {
        return juce::MidiMessage::programChange (channel, program);
    }

    inline juce::MidiBuffer of (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer b;
        int t = 0;
        for (const auto& m : messages)
            b.addEvent (m, t++);
        return b;
    }

    // A complete parameter message as a controller sends it: number LSB and
    // MSB, optional data-entry LSB, then data-entry MSB.
    inline std::vector<juce::MidiMessage> parameter (int channel, int number, int value, bool nrpn = true,
                                                     bool fourteenBit = false)
    {
        // Number 300 is sent as LSB 44 and MSB 2 (2 * 128 + 44). The result has three messages, or
        // four with fourteenBit, where values may reach 16383 instead of 127.
        std::vector<juce::MidiMessage> v;
        for (const auto metadata : juce::MidiRPNGenerator::generate (channel, number, value, nrpn, fourteenBit))
            v.push_back (metadata.getMessage());
        return v;
    }

    inline juce::MidiBuffer of (const std::vector<juce::MidiMessage>& messages)
    {
        juce::MidiBuffer b;
        int t = 0;
        for (const auto& m : messages)
            b.addEvent (m, t++);
        return b;
    }
}
