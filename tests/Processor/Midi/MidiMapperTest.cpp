/*
 * Drives a MidiMapper with hand-built MIDI blocks and checks what it does to a fake host: slot
 * mapping, program banks, learn, tap tempo and the footswitch map. Messages go in through
 * Rig::send; parameter writes come back in the host's sets (in order) and params (the latest
 * values), while preset steps, learn results and tempo pairs wait in the mapper as flags. Nothing
 * runs by itself: a test calls timerTick() for each 250 ms of timer time, passes block lengths for
 * audio time and moves host.now for tap times. Slots 0 to 7 write host parameter 8, and slots 8 to
 * 27 write the parameter one above their own number.
 */
#include <gtest/gtest.h>

#include "Processor/Midi/MidiTestSupport.h"
#include "support/FileNamespace.h"

#include <set>

namespace FDEK_FILE_NAMESPACE
{
    using MidiBlock::cc;
    using MidiBlock::pc;

    // A mapper on its own fake host. Tests build a new one for each case, so that flipped
    // switches, the last bank and an armed learn do not leak from one case into the next.
    struct Rig
    {
        // Declared before the mapper, which is built with a reference to it; members are built in
        // this order and destroyed in reverse.
        FakeMidiHost host;
        MidiMapper midi { host };

        Rig() { midi.prepare (48000.0); }

        // The length matters to a running learn, which counts samples of audio. At 48 kHz the
        // three seconds are 144000 samples, so a few blocks of 64 leave it far from its end.
        void send (const juce::MidiBuffer& b, int samples = 64) { midi.handleMidi (b, samples); }
        void send (std::initializer_list<juce::MidiMessage> m, int samples = 64) { send (MidiBlock::of (m), samples); }
        // Sends the whole parameter message in one block. With fourteenBit the value is a 14-bit
        // one, so a 7-bit value has to be shifted up by 7 to land in the data entry's high part.
        void sendParameter (int channel, int number, int value, bool nrpn = true, bool fourteenBit = false)
        {
            send (MidiBlock::of (MidiBlock::parameter (channel, number, value, nrpn, fourteenBit)));
        }
    };

    // The slots each "MacroSwitchType" lets act, written out by hand.
    std::set<int> actingSlots (int macroSwitchType)
    {
        // Slots 16 to 31 (macro parameters, preset steps, tap and tuner) act under each type; the
        // type chooses among the lower sixteen.
        std::set<int> s;
        for (int i = 16; i < 32; ++i)
            s.insert (i);
        // Indexed by the type, which must be 0, 1 or 2. Type 2 is a mix: the first four scene
        // slots and the last four toggle slots.
        const std::vector<int> footswitch[3] = { { 0, 1, 2, 3, 4, 5, 6, 7 },
                                                 { 8, 9, 10, 11, 12, 13, 14, 15 },
                                                 { 0, 1, 2, 3, 12, 13, 14, 15 } };
        for (int i : footswitch[macroSwitchType])
            s.insert (i);
        return s;
    }

    //==============================================================================
    // Every slot, driven by a controller, a parameter message or a program change,
    // under every MacroSwitchType: what it changes, and that slots that must not
    // act change nothing.
    TEST (MidiMapping, EverySlotUnderEveryMacroSwitchType)
    {
        // One entry for each way a slot can be driven. fixedController is a controller slot of
        // type 1, which flips its target whatever the value; program is a slot of type 2.
        enum class Source
        {
            controller,
            fixedController,
            nrpn,
            rpn14Bit,
            program
        };

        // 3 types x 5 sources x 32 slots give 480 cases, each on a rig where the tested slot is
        // the one slot set.
        for (int m = 0; m <= 2; ++m)
        {
            const auto acting = actingSlots (m);
            for (auto source : { Source::controller, Source::fixedController, Source::nrpn, Source::rpn14Bit, Source::program })
            {
                for (int slot = 0; slot < 32; ++slot)
                {
                    SCOPED_TRACE ("type " + std::to_string (m) + " slot " + std::to_string (slot) + " source "
                                  + std::to_string ((int) source));
                    Rig r;
                    r.host.macroSwitchType = m;
                    // These two sources flip their target instead of taking a value from the
                    // message. On a new rig the target is at 0, so one message must leave it at 1.
                    const bool toggle = source == Source::fixedController || source == Source::program;
                    // 100 is in the upper half, so a switch reads it as on, and it is not full
                    // scale, so a macro parameter that took it as a switch would show 1 instead of
                    // 100 / 127.
                    const int value = 100;

                    switch (source)
                    {
                        case Source::controller:
                            // A slot reads { parameter message, channel, number, type }. Channel 0
                            // accepts any channel, so the message on channel 3 matches.
                            r.midi.setSlot (slot, { false, 0, 40, 0 });
                            r.send ({ cc (3, 40, value) });
                            break;
                        case Source::fixedController:
                            r.midi.setSlot (slot, { false, 3, 40, 1 });
                            r.send ({ cc (3, 40, value) });
                            break;
                        case Source::nrpn:
                            r.midi.setSlot (slot, { true, 0, 1000, 0 });
                            r.sendParameter (3, 1000, value);
                            break;
                        case Source::rpn14Bit:
                            r.midi.setSlot (slot, { true, 3, 5, 0 });
                            // 100 << 7 | 9 is 12809. The low seven bits must not reach the result:
                            // the expected value below is still 100 / 127.
                            r.sendParameter (3, 5, value << 7 | 9, false, true);
                            break;
                        case Source::program:
                            r.midi.setSlot (slot, { false, 0, 17, 2 });
                            r.send ({ pc (3, 17) });
                            break;
                    }

                    // A slot that the type shuts out must leave no trace, neither a parameter
                    // write nor a raised flag, although its message matched.
                    if (acting.count (slot) == 0)
                    {
                        EXPECT_TRUE (r.host.sets.empty());
                        EXPECT_FALSE (r.midi.previousPresetRequested || r.midi.nextPresetRequested || r.midi.tunerChanged);
                        continue;
                    }

                    if (slot < 8)
                    {
                        // The eight scene slots share host parameter 8, and the slot gives the
                        // value, not the message: slot 2 writes 2 / 7 for a controller at 100 and
                        // for a program alike.
                        ASSERT_EQ (r.host.sets.size(), 1u);
                        EXPECT_EQ (r.host.sets[0].first, 8);
                        EXPECT_FLOAT_EQ (r.host.sets[0].second, (float) slot / 7.0f);
                    }
                    else if (slot < 28)
                    {
                        ASSERT_EQ (r.host.sets.size(), 1u);
                        // Slots 8 to 15 are switches on parameters 9 to 16; slots 16 to 27 are
                        // continuous macros on parameters 17 to 28.
                        EXPECT_EQ (r.host.sets[0].first, slot + 1);
                        const bool isSwitch = slot < 16;
                        // A switch is 1 by either way, flipped from 0 or set by the value 100. A
                        // macro is 1 when flipped, but 100 / 127 = 0.787 when it follows the
                        // value.
                        const float expected = toggle ? 1.0f : (isSwitch ? 1.0f : (float) value / 127.0f);
                        EXPECT_FLOAT_EQ (r.host.sets[0].second, expected);
                    }
                    else if (slot == 28 || slot == 29)
                    {
                        // Preset steps are not host parameters: the slot just raises a request,
                        // which a later timer tick carries out.
                        EXPECT_TRUE (r.host.sets.empty());
                        EXPECT_EQ (r.midi.previousPresetRequested.load(), slot == 28);
                        EXPECT_EQ (r.midi.nextPresetRequested.load(), slot == 29);
                    }
                    else if (slot == 30)
                    {
                        EXPECT_EQ (r.midi.getTapCounter(), 0); // a tap sequence started
                    }
                    else
                    {
                        // The tuner is switched in the host at once, and the flag is raised as
                        // well to report the change.
                        EXPECT_TRUE (r.midi.tunerChanged.load());
                        EXPECT_TRUE (r.host.tunerOn);
                    }
                }
            }
        }
    }

    // Incoming messages against one mapped slot: channels, kinds and numbers.
    TEST (MidiMapping, MessagesAgainstSlotTable)
    {
        struct Case
        {
            const char* what;
            MidiMappingSlot slot; // on slot 16 ("MacroParameter1", host parameter 17)
            int inputChannel;
            // Outer list: blocks, sent one after another; inner list: the messages of one block.
            // Rows that split a parameter message over several blocks check that the mapper
            // remembers the number from one block to the next.
            std::vector<std::vector<juce::MidiMessage>> blocks;
            float expected; // host parameter 17 afterwards (0 = untouched)
            int expectedSets;
        };

        const auto nrpn = [] (int ch, int n, int v) { return MidiBlock::parameter (ch, n, v, true); };
        const auto rpn = [] (int ch, int n, int v) { return MidiBlock::parameter (ch, n, v, false); };
        auto concat = [] (std::vector<juce::MidiMessage> a, const std::vector<juce::MidiMessage>& b) {
            a.insert (a.end(), b.begin(), b.end());
            return a;
        };

        // Parameter number 1000 is 7 x 128 + 104, so controller 99 carries 7 and controller 98
        // carries 104. 1000 - 128 = 872 has the same low part, 104, and must not match. The number
        // belongs to its channel: chosen on channel 2, it does not serve a data entry on channel
        // 1.
        const std::vector<Case> cases = {
            { "CC any channel", { false, 0, 7, 0 }, 0, { { cc (1, 7, 64) } }, 64.0f / 127.0f, 1 },
            { "CC channel 16 slot any", { false, 0, 7, 0 }, 0, { { cc (16, 7, 127) } }, 1.0f, 1 },
            { "CC slot channel 5, message 3", { false, 5, 7, 0 }, 0, { { cc (3, 7, 64) } }, 0.0f, 0 },
            { "CC slot channel 5, message 5", { false, 5, 7, 0 }, 0, { { cc (5, 7, 64) } }, 64.0f / 127.0f, 1 },
            { "input channel 5: 3 ignored, 5 handled", { false, 0, 7, 0 }, 5, { { cc (3, 7, 10), cc (5, 7, 20) } }, 20.0f / 127.0f, 1 },
            { "other controller number", { false, 0, 7, 0 }, 0, { { cc (1, 8, 64) } }, 0.0f, 0 },
            { "Fxd CC flips twice", { false, 0, 7, 1 }, 0, { { cc (1, 7, 127) }, { cc (1, 7, 127) } }, 0.0f, 2 },
            { "Fxd CC flips once", { false, 0, 7, 1 }, 0, { { cc (1, 7, 0) } }, 1.0f, 1 },
            { "unassigned 128 never matches", { false, 0, 128, 0 }, 0, { { cc (1, 0, 5), cc (1, 127, 5) } }, 0.0f, 0 },
            { "PC slot ignores controllers", { false, 0, 7, 2 }, 0, { { cc (1, 7, 64) } }, 0.0f, 0 },
            { "notes and pitch bend ignored", { false, 0, 7, 0 }, 0, { { juce::MidiMessage::noteOn (1, 7, (juce::uint8) 100), juce::MidiMessage::pitchWheel (1, 9000), juce::MidiMessage::aftertouchChange (1, 7, 50), juce::MidiMessage::channelPressureChange (1, 7) } }, 0.0f, 0 },
            { "NRPN number 1000", { true, 0, 1000, 0 }, 0, { nrpn (2, 1000, 90) }, 90.0f / 127.0f, 1 },
            { "NRPN number 7 is not CC 7", { true, 0, 7, 0 }, 0, { { cc (1, 7, 64) } }, 0.0f, 0 },
            { "CC 7 slot is not NRPN 7", { false, 0, 7, 0 }, 0, { nrpn (1, 7, 64) }, 0.0f, 0 },
            { "NRPN other number", { true, 0, 1000, 0 }, 0, { nrpn (2, 1001, 90) }, 0.0f, 0 },
            { "NRPN number equal in low byte only", { true, 0, 1000, 0 }, 0, { nrpn (2, 1000 - 128, 90) }, 0.0f, 0 },
            { "RPN matches too", { true, 0, 300, 0 }, 0, { rpn (4, 300, 33) }, 33.0f / 127.0f, 1 },
            { "NRPN slot channel 2, message 3", { true, 2, 1000, 0 }, 0, { nrpn (3, 1000, 90) }, 0.0f, 0 },
            { "NRPN slot channel 2, message 2", { true, 2, 1000, 0 }, 0, { nrpn (2, 1000, 90) }, 90.0f / 127.0f, 1 },
            { "NRPN 14-bit: MSB drives", { true, 0, 1000, 0 }, 0, { MidiBlock::parameter (1, 1000, 64 << 7 | 127, true, true) }, 64.0f / 127.0f, 1 },
            { "NRPN number and data in separate blocks", { true, 0, 1000, 0 }, 0, { { cc (1, 98, 1000 & 127) }, { cc (1, 99, 1000 >> 7) }, { cc (1, 6, 50) } }, 50.0f / 127.0f, 1 },
            { "NRPN data entry repeated: fires each time", { true, 0, 1000, 0 }, 0, { nrpn (1, 1000, 10), { cc (1, 6, 70) } }, 70.0f / 127.0f, 2 },
            { "NRPN data without a number on this channel", { true, 0, 1000, 0 }, 0, { concat ({ cc (2, 99, 1000 >> 7), cc (2, 98, 1000 & 127) }, { cc (1, 6, 50) }) }, 0.0f, 0 },
            { "NRPN filtered by the input channel", { true, 0, 1000, 0 }, 3, { nrpn (2, 1000, 90) }, 0.0f, 0 },
            { "Fxd NRPN flips", { true, 0, 1000, 1 }, 0, { nrpn (2, 1000, 90) }, 1.0f, 1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            Rig r;
            // Slot and input channel are both set before the first block. The input channel
            // filters ahead of the slot's own channel, so a slot on any channel still hears
            // nothing from a filtered one.
            r.midi.setSlot (16, c.slot);
            r.midi.setMidiInputChannel (c.inputChannel);
            for (const auto& block : c.blocks)
                r.send (MidiBlock::of (block));
            EXPECT_FLOAT_EQ (r.host.params[17], c.expected);
            // The count tells apart results that the value cannot: a slot flipped twice ends at 0
            // just like one that was never touched, but with 2 writes instead of 0.
            EXPECT_EQ ((int) r.host.sets.size(), c.expectedSets);
        }
    }

    // Plain controller slots keep their meaning next to parameter slots: a slot
    // on controller 6 (data entry) still fires on every data entry, and only the
    // parameter slot of the completed number fires.
    TEST (MidiMapping, ParameterSlotsFireOnlyTheirNumber)
    {
        Rig r;
        r.midi.setSlot (16, { true, 0, 300, 0 });
        r.midi.setSlot (17, { true, 0, 301, 0 });
        r.midi.setSlot (18, { false, 0, 6, 0 });
        r.midi.setSlot (19, { true, 0, 44, 0 }); // 300 = 2 x 128 + 44

        // 301 is 2 x 128 + 45. Slot 17 takes it as its parameter number, and slot 18 takes the
        // data entry as plain controller 6, so parameters 18 and 19 both get 100 / 127.
        r.sendParameter (1, 301, 100);
        EXPECT_FLOAT_EQ (r.host.params[17], 0.0f);
        EXPECT_FLOAT_EQ (r.host.params[18], 100.0f / 127.0f);
        EXPECT_FLOAT_EQ (r.host.params[19], 100.0f / 127.0f);
        EXPECT_FLOAT_EQ (r.host.params[20], 0.0f);

        // The low part of 300 is 44, the number of slot 19; parameter 20 staying at 0 shows that
        // the whole number is compared.
        r.sendParameter (1, 300, 50);
        EXPECT_FLOAT_EQ (r.host.params[17], 50.0f / 127.0f);
        // Still the value from the message before: number 300 does not touch the slot on 301.
        EXPECT_FLOAT_EQ (r.host.params[18], 100.0f / 127.0f);
        EXPECT_FLOAT_EQ (r.host.params[20], 0.0f);
    }

    TEST (MidiMapping, ProgramChangeStandardAndSlotChannels)
    {
        Rig r;
        // Type 1 lets slots 8 to 15 act; without it the toggles used here would be shut out.
        r.host.macroSwitchType = 1;
        r.midi.setSlot (9, { false, 0, 5, 2 });  // MacroToggle2
        r.midi.setSlot (10, { false, 2, 5, 2 }); // MacroToggle3, channel 2 only
        r.midi.setSlot (11, { false, 0, 5, 3 }); // "Mod PC" does nothing in standard mode

        // Slot 9 hears any channel and flips parameter 10 to 1. Slot 10 wants channel 2, and slot
        // 11 matches the number but has the wrong type for this scheme.
        r.send ({ pc (1, 5) });
        EXPECT_FLOAT_EQ (r.host.params[10], 1.0f);
        EXPECT_FLOAT_EQ (r.host.params[11], 0.0f);
        EXPECT_FLOAT_EQ (r.host.params[12], 0.0f);

        // On channel 2 program 5 matches both slots: parameter 10 flips back to 0 and parameter 11
        // goes to 1. Program 6 belongs to no slot.
        r.send ({ pc (2, 5), pc (2, 6) });
        EXPECT_FLOAT_EQ (r.host.params[10], 0.0f);
        EXPECT_FLOAT_EQ (r.host.params[11], 1.0f);

        r.midi.setProgramChangeType (2); // no such scheme: programs do nothing
        // Forgets the writes made so far, so that the empty list speaks for the last program
        // alone.
        r.host.sets.clear();
        r.send ({ pc (1, 5) });
        EXPECT_TRUE (r.host.sets.empty());
    }

    TEST (MidiMapping, TunerFollowsValueAndToggles)
    {
        Rig r;
        r.midi.setSlot (31, { false, 0, 20, 0 });

        // A value of 64 or more asks for on and a lower one for off, but on while already on turns
        // the tuner off. A switch that sends 127 at each press can therefore toggle it.
        r.send ({ cc (1, 20, 127) });
        EXPECT_TRUE (r.host.tunerOn);
        r.send ({ cc (1, 20, 127) }); // on already: turns off
        EXPECT_FALSE (r.host.tunerOn);
        r.send ({ cc (1, 20, 64) });
        EXPECT_TRUE (r.host.tunerOn);
        r.send ({ cc (1, 20, 63) });
        EXPECT_FALSE (r.host.tunerOn);
        EXPECT_TRUE (r.midi.tunerChanged.load());
    }

    TEST (MidiMapping, LiveEditModeIgnoresEverything)
    {
        Rig r;
        r.midi.setSlot (16, { false, 0, 7, 0 });
        r.midi.setLiveEditMode (true);
        r.send ({ cc (1, 7, 100) });
        EXPECT_TRUE (r.host.sets.empty());

        // Two messages would normally complete a learn. In live edit mode they neither write the
        // slot nor end the learn: it stays running, as if nothing had arrived.
        r.midi.setMidiLearn (true, 3);
        r.send ({ cc (1, 9, 1), cc (1, 9, 2) });
        EXPECT_EQ (r.midi.getSlot (3), MidiMappingSlot());
        EXPECT_TRUE (r.midi.isLearnRunning());

        r.midi.setLiveEditMode (false);
        // The learn has to be stopped too: while it runs, incoming messages go to the learn and
        // mapped slots do not act, so the controller below would change nothing.
        r.midi.setMidiLearn (false, 3);
        r.send ({ cc (1, 7, 100) });
        EXPECT_FLOAT_EQ (r.host.params[17], 100.0f / 127.0f);
    }

    //==============================================================================
    // Program-change banks.
    TEST (MidiBanks, BankRuleTable)
    {
        // (last, new, total) -> 1 previous, 2 next
        struct Case
        {
            // direction is the expected result: 1 previous, 2 next, 0 for no step when the bank is
            // unchanged.
            int last, bank, total, direction;
        };
        // With 16 banks a jump of 14 or 15 counts as a step across the ends and reverses the
        // direction: 0 to 14 is next. A jump of 13 does not: 1 to 14 is previous, like any other
        // way up. With two banks 0 to 1 already spans the ends, so it gives next.
        const Case cases[] = {
            { 0, 1, 16, 1 }, { 3, 9, 16, 1 }, { 14, 15, 16, 1 }, // up: previous
            { 1, 0, 16, 2 },
            { 9, 3, 16, 2 },
            { 15, 14, 16, 2 }, // down: next
            { 0, 15, 16, 2 },
            { 0, 14, 16, 2 },
            { 1, 15, 16, 2 }, // up across the ends: next
            { 15, 0, 16, 1 },
            { 14, 0, 16, 1 },
            { 15, 1, 16, 1 }, // down across the ends: previous
            { 2, 15, 16, 1 },
            { 1, 14, 16, 1 },
            { 15, 2, 16, 2 },
            { 14, 1, 16, 2 },
            { 0, 1, 2, 2 },
            { 1, 0, 2, 1 },
            { 0, 3, 4, 2 },
            { 5, 5, 16, 0 },
            { 0, 7, 1, 1 },
            { 7, 0, 0, 2 },
            { 0, 100, -3, 1 }, // nonsense totals: no wrap, no fault
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (c.last) + " -> " + std::to_string (c.bank) + " of " + std::to_string (c.total));
            EXPECT_EQ (MidiMapper::bankRuleDirection (c.last, c.bank, c.total), c.direction);
        }
    }

    TEST (MidiBanks, ModuloProgramsRequestStepsAcrossBanks)
    {
        Rig r;
        r.host.macroSwitchType = 1;
        // Type 1 splits a program into bank and position. With the default of 8 programs per bank,
        // program 11 is bank 1, position 3, and slots of type 3 match the position.
        r.midi.setProgramChangeType (1);
        r.midi.setSlot (12, { false, 0, 5, 3 }); // MacroToggle5 on program 5 of any bank
        r.midi.setSlot (13, { false, 0, 3, 3 });

        // There is no earlier bank to compare with, so the first program just sets the bank and
        // acts on its slot.
        r.send ({ pc (1, 3) }); // first program: applied, bank 0
        EXPECT_FLOAT_EQ (r.host.params[14], 1.0f);
        EXPECT_EQ (r.midi.getLastBank(), 0);

        r.send ({ pc (1, 5) }); // same bank: applied
        EXPECT_FLOAT_EQ (r.host.params[13], 1.0f);

        // Position 3 would match slot 13, but a program that changes the bank is spent on the
        // preset step. Parameter 14 still being 1 shows that it was not flipped.
        r.send ({ pc (1, 11) }); // bank 0 -> 1: previous preset, nothing applied
        EXPECT_TRUE (r.midi.previousPresetRequested.load());
        EXPECT_FALSE (r.midi.nextPresetRequested.load());
        EXPECT_FLOAT_EQ (r.host.params[14], 1.0f);

        // 13 = 1 x 8 + 5 in the bank already reached, so the program acts again and flips
        // parameter 13 from 1 back to 0.
        r.send ({ pc (1, 13) }); // bank 1 again: program 13 is position 5
        EXPECT_FLOAT_EQ (r.host.params[13], 0.0f);

        r.send ({ pc (1, 3) }); // bank 1 -> 0: next
        EXPECT_TRUE (r.midi.nextPresetRequested.load());
        r.send ({ pc (1, 127) }); // bank 0 -> 15: next (across the ends)
        // Both requests are left over from the steps above, as no timer tick has taken them. They
        // are cleared so that the check below sees the last program alone.
        r.midi.nextPresetRequested = false;
        r.midi.previousPresetRequested = false;
        r.send ({ pc (1, 3) }); // bank 15 -> 0: previous
        EXPECT_TRUE (r.midi.previousPresetRequested.load());

        // The preset slots stay silent while banks step the presets.
        r.midi.previousPresetRequested = false;
        r.midi.setSlot (28, { false, 0, 30, 0 });
        r.send ({ cc (1, 30, 127) });
        EXPECT_FALSE (r.midi.previousPresetRequested.load());

        // Without automatic preset change every program is applied.
        r.midi.setAutoPresetChange (false);
        // The last bank is 0 and program 13 is in bank 1, which would have been a step. Here the
        // program goes straight to its position 5 and flips parameter 13 to 1.
        r.send ({ pc (1, 13) });
        EXPECT_FALSE (r.midi.previousPresetRequested.load() || r.midi.nextPresetRequested.load());
        EXPECT_FLOAT_EQ (r.host.params[13], 1.0f);
        // With automatic steps off, the same controller on slot 28 that was ignored above requests
        // a preset again.
        r.send ({ cc (1, 30, 127) });
        EXPECT_TRUE (r.midi.previousPresetRequested.load());
    }

    // A bank of zero or fewer programs (a hand-edited setting) is a bank of one:
    // nothing divides by zero and every program is its own bank.
    TEST (MidiBanks, ProgramsPerBankBelowOne)
    {
        for (int perBank : { 0, -1, -128 })
        {
            SCOPED_TRACE (perBank);
            Rig r;
            r.host.macroSwitchType = 1;
            r.midi.setProgramChangeType (1);
            r.midi.setProgramPerBank (perBank);
            // With one program per bank the position is 0 for any program, so a slot on position 0
            // answers to program 4.
            r.midi.setSlot (8, { false, 0, 0, 3 });
            r.send ({ pc (1, 4) });
            EXPECT_EQ (r.midi.getLastBank(), 4);
            EXPECT_FLOAT_EQ (r.host.params[9], 1.0f);
            // Bank 4 to bank 6 is a plain way up, which requests the previous preset.
            r.send ({ pc (1, 6) });
            EXPECT_TRUE (r.midi.previousPresetRequested.load());

            // Learning a "Mod PC" with the same setting.
            r.midi.setMidiLearn (true, 9);
            // Program 1 arms the learn and program 77 is learned. It is stored as its position, 77
            // modulo 1 = 0, not as 77; the direct assignment of 93 below is reduced in the same
            // way.
            r.send ({ pc (1, 1), pc (1, 77) });
            EXPECT_EQ (r.midi.getSlot (9), (MidiMappingSlot { false, 1, 0, 3 }));
            r.midi.assignMidiMapping (10, 1, 93, false, 3);
            EXPECT_EQ (r.midi.getMidiMappingNumber (10), 0);
        }
    }

    //==============================================================================
    // Learn.
    TEST (MidiLearn, CapturesTable)
    {
        // One learn: the program scheme, the blocks played into it and the slot it must leave
        // behind.
        struct Case
        {
            const char* what;
            int programChangeType;
            std::vector<std::vector<juce::MidiMessage>> blocks;
            MidiMappingSlot expected;
        };
        const auto nrpn = [] (int ch, int n, int v) { return MidiBlock::parameter (ch, n, v, true); };
        // The first message arms the learn and a later one decides it. The same controller with
        // the same value again is a switch, type 1; a changed value is a pedal, type 0. If the
        // second controller has another number, that number is learned. Once a program has armed
        // the learn, controllers no longer decide it. Parameter messages follow the same rule by
        // number and value: 129 is 1 x 128 + 1, with two equal bytes, and 257 is 2 x 128 + 1.
        const std::vector<Case> cases = {
            { "switch pressed twice", 0, { { cc (4, 80, 127), cc (4, 80, 127) } }, { false, 4, 80, 1 } },
            { "switch pressed twice, two blocks", 0, { { cc (4, 80, 127) }, { cc (4, 80, 127) } }, { false, 4, 80, 1 } },
            { "pedal sweep", 0, { { cc (1, 11, 10), cc (1, 11, 20), cc (1, 11, 30) } }, { false, 1, 11, 0 } },
            { "second controller number wins", 0, { { cc (2, 7, 10), cc (3, 11, 20) } }, { false, 3, 11, 0 } },
            { "program arms, second program learned", 0, { { pc (5, 9) }, { pc (5, 12) } }, { false, 5, 12, 2 } },
            { "program arms, controllers ignored", 0, { { pc (5, 9), cc (5, 7, 1), cc (5, 7, 2), pc (6, 3) } }, { false, 6, 3, 2 } },
            { "modulo program", 1, { { pc (1, 0), pc (1, 13) } }, { false, 1, 5, 3 } },
            { "controller arms, program learned", 0, { { cc (1, 7, 1), pc (1, 40) } }, { false, 1, 40, 2 } },
            { "NRPN moved", 0, { nrpn (3, 1000, 10), nrpn (3, 1000, 90) }, { true, 3, 1000, 0 } },
            { "NRPN pressed twice", 0, { nrpn (3, 1000, 127), nrpn (3, 1000, 127) }, { true, 3, 1000, 1 } },
            { "NRPN equal number bytes", 0, { nrpn (3, 129, 5), nrpn (3, 129, 6) }, { true, 3, 129, 0 } },
            { "RPN in one block", 0, { [&] { auto a = MidiBlock::parameter (2, 7, 3, false);
                                         auto b = MidiBlock::parameter (2, 7, 9, false);
                                         a.insert (a.end(), b.begin(), b.end()); return a; }() }, { true, 2, 7, 0 } },
            { "NRPN one controller per block", 0, { { cc (1, 98, 1) }, { cc (1, 99, 2) }, { cc (1, 6, 40) }, { cc (1, 98, 1) }, { cc (1, 99, 2) }, { cc (1, 6, 41) } }, { true, 1, 257, 0 } },
            { "NRPN data re-sent without the number", 0, { nrpn (1, 257, 40), { cc (1, 6, 40) } }, { true, 1, 257, 1 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            Rig r;
            r.midi.setProgramChangeType (c.programChangeType);
            // The slot starts with a mapping of its own, so the old snapshot below can be told
            // from an empty one.
            r.midi.setSlot (2, { false, 0, 50, 0 });
            r.midi.setSlot (20, { false, 0, 11, 0 }); // a mapped slot that must not act during the learn
            r.midi.setMidiLearn (true, 2);

            for (const auto& block : c.blocks)
                r.send (MidiBlock::of (block));

            EXPECT_EQ (r.midi.getSlot (2), c.expected);
            // Slot 20 is mapped to controller 11, which the pedal sweep sends; its parameter must
            // stay untouched while the learn takes the messages.
            EXPECT_TRUE (r.host.sets.empty());
            EXPECT_TRUE (r.midi.midiLearnt.load());
            EXPECT_TRUE (r.midi.learnUiPending.load());
            EXPECT_FALSE (r.midi.isLearnRunning());
            EXPECT_FALSE (r.midi.isLearnActive());
            // The snapshots hold the whole table before and after the learn: the old one keeps the
            // replaced mapping of slot 2, the new one has the learned mapping along with the slots
            // that did not change.
            EXPECT_EQ (r.midi.getOldSnapshot()[2], (MidiMappingSlot { false, 0, 50, 0 }));
            EXPECT_EQ (r.midi.getNewSnapshot()[2], c.expected);
            EXPECT_EQ (r.midi.getNewSnapshot()[20], r.midi.getSlot (20));

            // The next tick announces the learn once and refreshes the panels.
            r.midi.timerTick();
            // The second tick finds the flags already taken, so both counts below stay at 1.
            r.midi.timerTick();
            EXPECT_EQ (r.host.learntAnnouncements, 1);
            EXPECT_EQ (r.host.panelUpdates, 1);
            EXPECT_FALSE (r.midi.midiLearnt.load());
        }
    }

    TEST (MidiLearn, OneMessageOnlyArms)
    {
        Rig r;
        r.midi.setMidiLearn (true, 5);
        // A single message cannot tell a switch from a pedal, so it arms the learn and leaves the
        // slot unassigned.
        r.send ({ cc (1, 7, 3) });
        EXPECT_TRUE (r.midi.isLearnRunning());
        EXPECT_EQ (r.midi.getSlot (5), MidiMappingSlot());

        // The number and data-LSB controllers of a parameter message decide nothing ...
        r.send ({ cc (1, 99, 1), cc (1, 98, 1), cc (1, 38, 1) });
        EXPECT_TRUE (r.midi.isLearnRunning());
        EXPECT_EQ (r.midi.getSlot (5), MidiMappingSlot());

        // ... the data entry that completes it does.
        r.send ({ cc (1, 6, 9) });
        // Number 1 x 128 + 1 = 129. The learn was armed by plain controller 7, yet the slot takes
        // the parameter message, not the controller numbers that carried it.
        EXPECT_EQ (r.midi.getSlot (5), (MidiMappingSlot { true, 1, 129, 0 }));
    }

    TEST (MidiLearn, EndsAfterThreeSecondsOfAudio)
    {
        Rig r;
        // At 1000 Hz the window of three seconds is 3000 samples, so three blocks of 1000 run it
        // out.
        r.midi.prepare (1000.0);
        EXPECT_EQ (r.midi.getLearnWindow(), 3000);
        r.midi.setMidiLearn (true, 4);
        // The message arms the learn and its block already counts, so the window is at 2000 after
        // the next block and ends with the third.
        r.send ({ cc (1, 9, 5) }, 1000);
        r.send ({}, 1000);
        EXPECT_TRUE (r.midi.isLearnRunning());
        EXPECT_FALSE (r.midi.learnUiPending.load());
        r.send ({}, 1000);
        EXPECT_FALSE (r.midi.isLearnRunning());
        EXPECT_FALSE (r.midi.isLearnActive());
        // The panels have to be refreshed after a timeout as well, since they still show a running
        // learn; midiLearnt stays down, so the tick below refreshes once and announces nothing.
        EXPECT_TRUE (r.midi.learnUiPending.load());
        EXPECT_EQ (r.midi.getSlot (4), MidiMappingSlot());

        r.midi.timerTick();
        EXPECT_EQ (r.host.panelUpdates, 1);
        EXPECT_EQ (r.host.learntAnnouncements, 0);

        // Mapping works again, and a new learn starts unarmed.
        r.midi.setSlot (16, { false, 0, 9, 0 });
        r.send ({ cc (1, 9, 127) });
        EXPECT_FLOAT_EQ (r.host.params[17], 1.0f);
        // The same controller as before the timeout: had the old armed state survived, this one
        // message would complete the learn and end it.
        r.midi.setMidiLearn (true, 4);
        r.send ({ cc (1, 9, 1) });
        EXPECT_TRUE (r.midi.isLearnRunning());
    }

    // With no audio running, the timer ends a learn after 24 ticks (6 s).
    TEST (MidiLearn, TimesOutAfterSixSecondsOfTicks)
    {
        Rig r;
        r.midi.setMidiLearn (true, 6);
        // One block of 64 samples is far below the audio window, so just the tick count can end
        // this learn.
        r.send ({ cc (1, 9, 5) }); // armed, then no more MIDI and no more blocks

        // 23 x 250 = 5750 ms, one tick short of the limit.
        for (int tick = 1; tick <= 23; ++tick)
            r.midi.timerTick();
        EXPECT_TRUE (r.midi.isLearnActive());
        EXPECT_EQ (r.host.panelUpdates, 0);

        r.midi.timerTick(); // 24th: 6000 ms
        EXPECT_FALSE (r.midi.isLearnActive());
        EXPECT_FALSE (r.midi.isLearnRunning());
        EXPECT_TRUE (r.midi.learnUiPending.load());
        // The ended learn gives up its slot as well, so a late message has nowhere to be written.
        EXPECT_EQ (r.midi.getLearnSlot(), MidiMapper::noLearnSlot);

        // The tick that ends the learn only leaves the refresh pending; the next one carries it
        // out, hence 0 updates after 23 ticks and 1 after 25.
        r.midi.timerTick();
        EXPECT_EQ (r.host.panelUpdates, 1);
        EXPECT_EQ (r.host.learntAnnouncements, 0);
        EXPECT_EQ (r.midi.getLearnTimeoutCounter(), 0);

        // The armed state went with it: one message only arms the next learn.
        r.midi.setMidiLearn (true, 6);
        // The same controller and value as before the timeout. With the old state kept, it would
        // have been taken as a second press and written to slot 6.
        r.send ({ cc (1, 9, 5) });
        EXPECT_EQ (r.midi.getSlot (6), MidiMappingSlot());
    }

    TEST (MidiLearn, StoppingAndPrepareEndSilently)
    {
        Rig r;
        r.midi.setMidiLearn (true, 6);
        r.send ({ cc (1, 9, 5) });
        // Whoever stops a learn knows that it ended, so no panel refresh is left pending, unlike
        // after a timeout.
        r.midi.setMidiLearn (false, 6);
        EXPECT_FALSE (r.midi.isLearnRunning());
        EXPECT_FALSE (r.midi.learnUiPending.load());

        r.midi.setMidiLearn (true, 6);
        r.send ({ cc (1, 9, 5) });
        // prepare() ends a learn in the same quiet way and sets the window anew from the rate: 3 x
        // 44100 = 132300 samples.
        r.midi.prepare (44100.0);
        EXPECT_FALSE (r.midi.isLearnRunning());
        EXPECT_FALSE (r.midi.isLearnActive());
        EXPECT_FALSE (r.midi.learnUiPending.load());
        EXPECT_EQ (r.midi.getLearnWindow(), 132300);
    }

    TEST (MidiLearn, FootswitchMapCancelsLearn)
    {
        Rig r;
        FootswitchMap map;
        map.active = true;
        // While a footswitch map is active the slots are out of use, so there is nothing to learn
        // into.
        r.midi.setFootswitchMap (map);
        r.midi.setMidiLearn (true, 1);
        // Two equal messages would normally be learned as a switch. Here the learn ends without
        // writing the slot; the panels are due a refresh, but nothing is announced as learned.
        r.send ({ cc (1, 9, 5), cc (1, 9, 5) });
        EXPECT_EQ (r.midi.getSlot (1), MidiMappingSlot());
        EXPECT_FALSE (r.midi.isLearnRunning());
        EXPECT_TRUE (r.midi.learnUiPending.load());
        EXPECT_FALSE (r.midi.midiLearnt.load());
    }

    TEST (MidiLearn, AssignClearAndDuplicates)
    {
        Rig r;
        r.midi.setMidiLearn (true, 3);
        // Assigning a slot by hand takes the place of the running learn: it writes the slot,
        // brings the new snapshot up to date, raises midiLearnt and ends the learn.
        r.midi.assignMidiMapping (3, 2, 70, false, 0);
        EXPECT_EQ (r.midi.getSlot (3), (MidiMappingSlot { false, 2, 70, 0 }));
        EXPECT_EQ (r.midi.getNewSnapshot()[3], r.midi.getSlot (3));
        EXPECT_TRUE (r.midi.midiLearnt.load());
        EXPECT_FALSE (r.midi.isLearnRunning());

        r.midi.setSlot (4, { false, 2, 70, 0 });
        // The arguments are the slot to clear, the slot to keep and then the mapping to compare. A
        // slot is cleared when it is not the kept one and all four parts agree; a different
        // parameter flag alone spares slot 4.
        r.midi.clearDuplicateMidiMapping (3, 3, 2, 70, false, 0); // kept slot
        r.midi.clearDuplicateMidiMapping (4, 3, 2, 70, true, 0);  // differs
        EXPECT_EQ (r.midi.getSlot (4).midiNumber, 70);
        r.midi.clearDuplicateMidiMapping (4, 3, 2, 70, false, 0);
        EXPECT_EQ (r.midi.getSlot (4), MidiMappingSlot());
        EXPECT_EQ (r.midi.getSlot (3).midiNumber, 70);

        // Clearing touches the live slot alone. The new snapshot still shows number 70, so it must
        // not be read as the current table.
        r.midi.clearMidiMapping (3);
        EXPECT_EQ (r.midi.getSlot (3), MidiMappingSlot());
        EXPECT_EQ (r.midi.getNewSnapshot()[3].midiNumber, 70); // snapshots untouched

        r.midi.setSlot (30, { true, 9, 3000, 1 });
        EXPECT_TRUE (r.midi.getMidiMappingUseRpnByName ("TapTempo"));
        EXPECT_EQ (r.midi.getMidiMappingChannelByName ("TapTempo"), 9);
        EXPECT_EQ (r.midi.getMidiMappingTypeByName ("TapTempo"), 1);
        // Names are matched with their case, so this one finds no slot and reads as type 0,
        // although TapTempo itself has type 1.
        EXPECT_EQ (r.midi.getMidiMappingTypeByName ("tapTempo"), 0);
        // MacroParameter1 is slot 16, so slot 27 is the twelfth and last of them.
        EXPECT_EQ (MidiMapper::getMidiSlotName (27), "MacroParameter12");
        EXPECT_EQ (MidiMapper::getMidiSlotName (32), "");
        EXPECT_EQ (MidiMapper::getMidiSlotName (-1), "");
        // A slot outside the table reads as number 128, one above the highest controller or
        // program number, so it can match no such message.
        EXPECT_EQ (r.midi.getMidiMappingNumber (40), 128);

        // Besides all 32 slots the reset drops the midiLearnt flag, which the assignment above had
        // raised and no timer tick had taken.
        r.midi.resetMidiMappings();
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ (r.midi.getSlot (i), MidiMappingSlot());
        EXPECT_FALSE (r.midi.midiLearnt.load());
    }

    // Each part setter writes its own part of a slot and nothing else; a slot
    // out of range is left alone, and a name no slot has reads as unassigned.
    TEST (MidiLearn, PartSettersWriteOnePartOfOneSlot)
    {
        const MidiMappingSlot start { false, 2, 70, 0 };
        struct Case
        {
            const char* part;
            // A plain function pointer: the lambdas below capture nothing, so they convert to it,
            // and each reaches the mapper through its argument.
            void (*write) (MidiMapper&, int slot);
            MidiMappingSlot expected;
        };
        const Case cases[] = {
            { "type", [] (MidiMapper& m, int s) { m.setMidiMappingType (s, 3); }, { false, 2, 70, 3 } },
            { "channel", [] (MidiMapper& m, int s) { m.setMidiMappingChannel (s, 16); }, { false, 16, 70, 0 } },
            { "number", [] (MidiMapper& m, int s) { m.setMidiMappingNumber (s, 5); }, { false, 2, 5, 0 } },
            { "rpn", [] (MidiMapper& m, int s) { m.setMidiMappingUseRpn (s, true); }, { true, 2, 70, 0 } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.part);
            Rig r;
            // Each slot starts with the same mapping, so a write to a wrong slot or to a wrong
            // part shows up in the comparison below.
            for (int i = 0; i < MidiMapper::numSlots; ++i)
                r.midi.setSlot (i, start);
            c.write (r.midi, 30);
            // One below the first slot and one past the last: both writes must be dropped without
            // reaching a neighbour.
            c.write (r.midi, -1);
            c.write (r.midi, MidiMapper::numSlots);
            for (int i = 0; i < MidiMapper::numSlots; ++i)
                EXPECT_EQ (r.midi.getSlot (i), i == 30 ? c.expected : start) << "slot " << i;
            EXPECT_EQ (r.midi.getMidiMappingTypeByName ("TapTempo"), c.expected.midiType);
            EXPECT_EQ (r.midi.getMidiMappingChannelByName ("TapTempo"), c.expected.midiChannel);
            EXPECT_EQ (r.midi.getMidiMappingUseRpnByName ("TapTempo"), c.expected.useRPNNRPN);
            // An unknown name reads as channel 0 and no parameter flag, the same as a slot without
            // a mapping.
            EXPECT_EQ (r.midi.getMidiMappingChannelByName ("NoSuchSlot"), 0);
            EXPECT_FALSE (r.midi.getMidiMappingUseRpnByName ("NoSuchSlot"));
        }
    }

    //==============================================================================
    // Preset steps and the timer.
    TEST (MidiTimer, OnePresetStepPerTickNextFirst)
    {
        Rig r;
        r.midi.previousPresetRequested = true;
        // Both requests are pending at once. Each tick carries out one and clears it: 2 (next) at
        // the first, 1 (previous) at the second, and the third finds nothing left.
        r.midi.nextPresetRequested = true;
        r.midi.timerTick();
        r.midi.timerTick();
        r.midi.timerTick();
        EXPECT_EQ (r.host.presetSteps, (std::vector<int> { 2, 1 }));
    }

    //==============================================================================
    // Tap tempo.
    TEST (TapTempo, SequencesOfTwoToEightTaps)
    {
        // The taps of one sequence as the gaps between them: n intervals are n + 1 taps.
        struct Case
        {
            std::vector<double> intervals; // between taps, ms
            int expected;
        };
        // Each interval becomes a whole tempo, cut down and held within 20 to 480, and the tempos
        // are averaged, not the intervals. 500 and 250 ms are 120 and 240, so 180; the mean
        // interval of 375 ms would give 160. 126 ms is 476.19, so 476; 124 ms is 483.9 and is held
        // at 480; 3500 ms is 17 and is raised to 20.
        const std::vector<Case> cases = {
            { { 500 }, 120 },
            { { 500, 250 }, 180 },
            { { 500, 500, 500 }, 120 },
            { { 400, 400, 400, 400 }, 150 },
            { { 495, 491 }, 122 }, // (121 + 122) / 2 = 121.5: halves go to even
            { { 496, 495 }, 120 }, // (120 + 121) / 2 = 120.5
            { { 1000, 1000, 1000, 1000, 1000, 1000, 1000 }, 60 },
            { { 1000, 1000, 1000, 1000, 1000, 1000, 1000, 500 }, 69 }, // only seven are averaged: (6 x 60 + 120) / 7 = 68.57
            { { 100 }, 480 },
            { { 100, 100, 100, 100, 100, 100, 100 }, 480 },
            { { 124 }, 480 },
            { { 126 }, 476 },
            { { 3500 }, 20 }, // no timer ran: the interval is measured as it is
            { { 2999 }, 20 },
            { { 2000, 2000 }, 30 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::PrintToString (c.intervals));
            Rig r;
            r.midi.tapTempo();
            EXPECT_FLOAT_EQ (r.host.bpm(), 120.0f); // the first tap changes nothing
            for (double ms : c.intervals)
            {
                // Taps are timed by the host's clock, so moving it is enough to set the interval.
                r.host.now += ms;
                r.midi.tapTempo();
            }
            EXPECT_EQ (r.midi.getLastTappedTempo(), c.expected);
            // The host keeps the tempo as a fraction of its range, (bpm - 20) / 460, so it comes
            // back with a small rounding error; 120 bpm is stored as 0.217.
            EXPECT_NEAR (r.host.bpm(), (float) c.expected, 1.0e-3f);
            EXPECT_GE (r.host.bpm(), 20.0f - 1.0e-3f);
            EXPECT_LE (r.host.bpm(), 480.0f + 1.0e-3f);
        }
    }

    // A tap that arrives in the same millisecond as the previous one (a bouncing
    // switch, or one press reaching the processor twice) measures no interval.
    TEST (TapTempo, TapsWithNoTimeBetweenMeasureNothing)
    {
        Rig r;
        r.midi.tapTempo();
        r.midi.tapTempo();
        // 120 is the starting value, not a measured one; the empty list below shows that no tempo
        // was written.
        EXPECT_EQ (r.midi.getLastTappedTempo(), 120);
        EXPECT_TRUE (r.host.sets.empty());

        // Half a millisecond counts as no time as well: taken as an interval it would jump to the
        // upper limit of 480.
        r.host.now += 0.5;
        r.midi.tapTempo();
        EXPECT_TRUE (r.host.sets.empty());

        // The clock is now 500 ms past the first tap. This tap writes 120, its double writes
        // nothing and the tap at 1000 ms writes 120 again, which makes the two writes counted
        // below.
        r.host.now += 499.5;
        r.midi.tapTempo();
        r.midi.tapTempo();
        r.host.now += 500.0;
        r.midi.tapTempo();
        EXPECT_EQ (r.midi.getLastTappedTempo(), 120);
        EXPECT_EQ (r.host.sets.size(), 2u);
    }

    TEST (TapTempo, TimerCompletesSequenceAfterThreeSeconds)
    {
        Rig r;
        r.midi.tapTempo();
        r.host.now += 400.0;
        r.midi.tapTempo(); // 150
        // 11 x 250 = 2750 ms of silence: the sequence is still open and has reported no pair.
        for (int tick = 1; tick < 12; ++tick)
            r.midi.timerTick();
        EXPECT_FALSE (r.midi.tapTempoPairPending.load());
        EXPECT_LT (r.midi.getTapCounter(), 3000);

        r.midi.timerTick(); // 12 x 250 = 3000 ms
        // The pair holds the tempo before the first tap and after the last, and is offered once
        // the silence has closed the sequence. The tempo itself was already set by the second tap.
        EXPECT_TRUE (r.midi.tapTempoPairPending.load());
        EXPECT_FLOAT_EQ (r.midi.getTapTempoBefore(), 120.0f);
        EXPECT_FLOAT_EQ (r.midi.getTapTempoAfter(), 150.0f);
        EXPECT_NEAR (r.host.bpm(), 150.0f, 1.0e-3f);
        EXPECT_EQ (r.midi.getTapCounter(), 3000);

        // After the silence the next tap starts a new sequence and changes nothing.
        r.midi.tapTempoPairPending = false;
        r.host.sets.clear();
        // Measured as an interval, these ten seconds would force the tempo down to 20; a closed
        // sequence must not lend its last tap to the next one.
        r.host.now += 10000.0;
        r.midi.tapTempo();
        EXPECT_TRUE (r.host.sets.empty());

        // A one-tap sequence completes too: the last tapped tempo (150) against
        // the tempo at its start (150): no change, no pair.
        for (int tick = 0; tick < 12; ++tick)
            r.midi.timerTick();
        EXPECT_FALSE (r.midi.tapTempoPairPending.load());

        // The same one-tap sequence after the tempo was moved elsewhere sets it back.
        r.host.params[6] = (90.0f - 20.0f) / 460.0f;
        r.midi.tapTempo();
        for (int tick = 0; tick < 12; ++tick)
            r.midi.timerTick();
        // The lone tap measured nothing, so the end of its sequence puts back the last tapped
        // tempo: a real change from 90 to 150, and therefore a pair.
        EXPECT_TRUE (r.midi.tapTempoPairPending.load());
        EXPECT_NEAR (r.midi.getTapTempoBefore(), 90.0f, 1.0e-3f);
        EXPECT_FLOAT_EQ (r.midi.getTapTempoAfter(), 150.0f);
    }

    TEST (TapTempo, SequenceEndingWhereItStartedLeavesNoPair)
    {
        Rig r;
        r.midi.tapTempo();
        r.host.now += 500.0;
        // 60000 / 500 = 120 equals the tempo the rig starts with. The pair is about a difference
        // between start and end, not about whether taps were made.
        r.midi.tapTempo(); // 120, as before
        for (int tick = 0; tick < 12; ++tick)
            r.midi.timerTick();
        EXPECT_FALSE (r.midi.tapTempoPairPending.load());
    }

    //==============================================================================
    // Footswitch map.
    FootswitchMap testMap()
    {
        FootswitchMap map;
        map.active = true;
        map.midiChannel = 1;
        map.programsPerBank = 8;
        map.totalBanks = 16;
        map.expressionCCNumber1 = 11;
        map.expressionCCNumber2 = 12;
        // Switch k sends controller 80 + k and has target k, which acts like slot k: a scene or a
        // macro toggle, depending on the MacroSwitchType.
        for (int k = 0; k < 8; ++k)
        {
            map.switchTargets[(size_t) k] = k;
            map.switchCCNumbers[(size_t) k] = 80 + k;
        }
        // Switches 9 and 10 lie past the eight positions of a bank, so with this map they are
        // reached by controllers 88 and 89 and not by a program.
        map.switchTargets[8] = FootswitchMap::targetTapTempo;
        map.switchCCNumbers[8] = 88;
        map.switchTargets[9] = FootswitchMap::targetTuner;
        map.switchCCNumbers[9] = 89;
        return map;
    }

    TEST (Footswitch, ProgramsActOnSwitchesWithinTheBank)
    {
        Rig r;
        r.host.macroSwitchType = 0;
        r.midi.setFootswitchMap (testMap());
        r.midi.setSlot (16, { false, 0, 11, 0 }); // slots are not used in this mode

        // Position 2 is the third switch. Under type 0 its target picks a scene, 2 of 0 to 7, so
        // host parameter 8 becomes 2 / 7.
        r.send ({ pc (1, 2) }); // switch 3: scene C
        EXPECT_FLOAT_EQ (r.host.params[8], 2.0f / 7.0f);

        r.host.sets.clear();
        // Program 10 is bank 1, position 2. As with the slots, a change of bank is spent on the
        // preset step; program 12, position 4 of the same bank, then acts.
        r.send ({ pc (1, 10) }); // bank 0 -> 1: previous preset, no switch
        EXPECT_TRUE (r.midi.previousPresetRequested.load());
        EXPECT_TRUE (r.host.sets.empty());
        r.send ({ pc (1, 12) }); // same bank: switch 5
        EXPECT_FLOAT_EQ (r.host.params[8], 4.0f / 7.0f);
    }

    TEST (Footswitch, TargetsByMacroSwitchType)
    {
        Rig r;
        // Under type 2 targets 0 to 3 are scenes and 4 to 7 are macro toggles, so controllers 82
        // and 86 reach different kinds of target.
        r.host.macroSwitchType = 2;
        r.midi.setFootswitchMap (testMap());

        r.send ({ cc (1, 82, 127) }); // "LiveCToggle3": scene C
        EXPECT_FLOAT_EQ (r.host.params[8], 2.0f / 7.0f);
        r.send ({ cc (1, 86, 127) }); // "LiveGToggle7": macro toggle 7 takes the value
        EXPECT_FLOAT_EQ (r.host.params[15], 1.0f);
        // A controller carries a value that the toggle takes over, but a program carries none, so
        // it flips the toggle from 1 to 0.
        r.send ({ pc (1, 6) }); // the same switch by program: flips
        EXPECT_FLOAT_EQ (r.host.params[15], 0.0f);

        // Under type 1 target 0 is macro toggle 1, host parameter 9, where type 2 made it a scene.
        // Controller value 0 sets it to 0 and program 0 then flips it to 1.
        r.host.macroSwitchType = 1;
        r.send ({ cc (1, 80, 0) });
        EXPECT_FLOAT_EQ (r.host.params[9], 0.0f);
        r.send ({ pc (1, 0) });
        EXPECT_FLOAT_EQ (r.host.params[9], 1.0f);

        r.send ({ cc (1, 89, 127) }); // tuner
        EXPECT_TRUE (r.host.tunerOn);
        r.send ({ cc (1, 88, 127) }); // tap
        EXPECT_EQ (r.midi.getTapCounter(), 0);
    }

    TEST (Footswitch, ExpressionPedalsDriveMacrosNineAndTen)
    {
        Rig r;
        r.midi.setFootswitchMap (testMap());
        r.send ({ cc (1, 11, 127) });
        EXPECT_FLOAT_EQ (r.host.params[17], 1.0f);
        // A repeated pedal value is not passed on: the list below still holds the one entry from
        // the first message.
        r.send ({ cc (1, 11, 127) });
        EXPECT_EQ (r.host.macros, (std::vector<std::pair<int, float>> { { 9, 1.0f } }));
        // The first 0 is passed on although the parameter already is 0, as a pedal's value is
        // compared with what that pedal sent before. With the entry for macro 9 that makes 3.
        r.send ({ cc (1, 12, 0), cc (1, 12, 64) });
        EXPECT_FLOAT_EQ (r.host.params[18], 64.0f / 127.0f);
        EXPECT_EQ (r.host.macros.size(), 3u);
        EXPECT_EQ (r.host.macros[1].first, 10);
    }

    TEST (Footswitch, ChannelFilterAndEmptySwitches)
    {
        Rig r;
        auto map = testMap();
        // Empties the third switch, the one on controller 82.
        map.switchTargets[2] = FootswitchMap::targetNothing;
        r.midi.setFootswitchMap (map);

        r.send ({ cc (2, 81, 127) }); // another channel passes while the input channel is 0
        EXPECT_FLOAT_EQ (r.host.params[8], 1.0f / 7.0f);

        // With an input channel set, messages on channel 2 are dropped, but those on the map's own
        // channel 1 still pass, though it is not the input channel.
        r.midi.setMidiInputChannel (5);
        r.host.sets.clear();
        r.send ({ cc (2, 80, 127), pc (2, 3) });
        EXPECT_TRUE (r.host.sets.empty());
        r.send ({ cc (1, 82, 127), cc (1, 99, 127) }); // empty switch, unused controller
        EXPECT_TRUE (r.host.sets.empty());
        // Controller 80 is the first switch: scene 0 takes the place of the 1 / 7 set before,
        // which shows that channel 1 does get through.
        r.send ({ cc (1, 80, 127) });
        EXPECT_FLOAT_EQ (r.host.params[8], 0.0f);
    }

    // A map with more programs per bank than switches: positions past the tenth
    // switch do nothing; fewer than one program per bank counts as one.
    TEST (Footswitch, ProgramsPerBankOutsideOneToTen)
    {
        // Three sizes above ten, where some positions have no switch, and two below one, which
        // count as one program per bank.
        for (int perBank : { 16, 128, 11, 0, -4 })
        {
            SCOPED_TRACE (perBank);
            Rig r;
            auto map = testMap();
            map.programsPerBank = perBank;
            r.midi.setFootswitchMap (map);
            // Runs through each program number once, so that each bank and position the size
            // allows is visited, including positions past the last switch.
            for (int p = 0; p < 128; ++p)
            {
                r.midi.nextPresetRequested = false;
                r.midi.previousPresetRequested = false;
                r.send ({ pc (1, p) });
            }
            r.host.sets.clear();
            if (perBank > 10)
            {
                // The loop ended on program 127, so its bank is already the last one: this is no
                // step, and the program goes to its position.
                r.send ({ pc (1, 127) }); // last bank again
                // 127 modulo 16 is 15 and modulo 128 is 127, both past the ten switches, so
                // nothing is written. Modulo 11 it is 6, a real switch, and a write is expected.
                const int position = 127 % perBank;
                EXPECT_EQ (r.host.sets.empty(), position >= 10);
            }
            else
            {
                // With one program per bank the bank is the program number itself.
                EXPECT_EQ (r.midi.getLastBank(), 127);
            }
            // A negative program and targets outside the table, passed in directly. No result is
            // checked; the calls have to return without a fault.
            r.midi.applyFootswitchProgram (-3);
            r.midi.applyFootswitchTarget (-1, 127, true);
            r.midi.applyFootswitchTarget (1000, 127, true);
        }
    }

    TEST (Footswitch, TargetNames)
    {
        // The second argument is the index to fall back on. 5 differs from the expected results
        // here, so a known name cannot pass by falling back.
        EXPECT_EQ (MidiMapper::getFootswitchTargetIndex ("LiveAToggle1", 5), 0);
        EXPECT_EQ (MidiMapper::getFootswitchTargetIndex ("LiveHToggle8", 5), 7);
        EXPECT_EQ (MidiMapper::getFootswitchTargetIndex ("TapTempo", 5), 30);
        EXPECT_EQ (MidiMapper::getFootswitchTargetIndex ("Tuner", 5), 31);
        EXPECT_EQ (MidiMapper::getFootswitchTargetIndex ("Empty", 5), 128);
        // Letter and number have to belong together: A goes with 1 and H with 8. This mixed name
        // is none of the known ones, so the fallback 5 comes back.
        EXPECT_EQ (MidiMapper::getFootswitchTargetIndex ("LiveAToggle2", 5), 5);
        EXPECT_EQ (MidiMapper::getFootswitchTargetIndex ("", 30), 30);
    }
}
