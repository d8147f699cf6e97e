/*
 * Turns incoming MIDI into host parameter changes, preset steps, taps and tuner switching.
 * handleMidi sends each block down one path: the footswitch map when it is active, learn while a
 * learn runs, or the slot table otherwise. The table path ends in actOnSlot and the footswitch
 * path mostly in applyFootswitchTarget, while learn writes the message it settles on into the
 * table. Preset steps and learn notifications are only flagged on these paths; timerTick carries
 * them out, closes tap sequences and times out a learn. Bank changes on both program-change paths
 * are judged against the same lastBank.
 */
#include "Processor/Midi/MidiMapper.h"

#include "Dsp/Base/ModuleModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
    // The position in this list is the slot index, so the order must agree with the ranges
    // actOnSlot tests: scenes from 0, macro toggles from 8, macro parameters from 16 and the four
    // actions from 28.
    constexpr const char* slotNames[MidiMapper::numSlots] = {
        "MidiLiveSwitch1", "MidiLiveSwitch2", "MidiLiveSwitch3", "MidiLiveSwitch4",
        "MidiLiveSwitch5", "MidiLiveSwitch6", "MidiLiveSwitch7", "MidiLiveSwitch8",
        "MacroToggle1", "MacroToggle2", "MacroToggle3", "MacroToggle4",
        "MacroToggle5", "MacroToggle6", "MacroToggle7", "MacroToggle8",
        "MacroParameter1", "MacroParameter2", "MacroParameter3", "MacroParameter4",
        "MacroParameter5", "MacroParameter6", "MacroParameter7", "MacroParameter8",
        "MacroParameter9", "MacroParameter10", "MacroParameter11", "MacroParameter12",
        "PreviousPreset", "NextPreset", "TapTempo", "Tuner"
    };

    // The index is the target code handed to applyFootswitchTarget, where it picks a scene or a
    // macro toggle depending on the host's macro switch type.
    constexpr const char* footswitchTargetNames[8] = {
        "LiveAToggle1", "LiveBToggle2", "LiveCToggle3", "LiveDToggle4",
        "LiveEToggle5", "LiveFToggle6", "LiveGToggle7", "LiveHToggle8"
    };

    constexpr int bpmParameter = 6;
    constexpr int liveSwitchParameter = 8;
    // Toggles and parameters are consecutive blocks of host parameters: eight toggles at 9 to 16,
    // then the macro parameters from 17. actOnSlot relies on this when it adds a slot's offset to
    // the first index.
    constexpr int firstMacroToggleParameter = 9;
    constexpr int firstMacroParameterParameter = 17;

    bool isValidSlot (int slot) noexcept { return slot >= 0 && slot < MidiMapper::numSlots; }

    // Writes one part of a slot's mapping; a slot out of range is left alone.
    template <typename Slots, typename Part>
    void setPart (Slots& slots, int slot, Part MidiMappingSlot::*part, Part value) noexcept
    {
        if (isValidSlot (slot))
            slots[(size_t) slot].*part = value;
    }

    float clamp01 (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    // The controllers that make up an RPN/NRPN message besides the data-entry
    // MSB that completes it: parameter number LSB/MSB of both kinds and the
    // data-entry LSB.
    bool isParameterMessagePart (int controller) noexcept
    {
        return controller == 98 || controller == 99 || controller == 100 || controller == 101 || controller == 38;
    }

    // The 0..127 value of a completed parameter message (its MSB when 14-bit).
    int sevenBitValue (const juce::MidiRPNMessage& m) noexcept
    {
        // A 14-bit 8192 becomes 64 and 16383 becomes 127, which puts both widths on the same scale
        // as a plain controller value.
        return juce::jlimit (0, 127, m.is14BitValue ? (m.value >> 7) : m.value);
    }

    struct ChannelMessage
    {
        enum Kind
        {
            other,
            controller,
            program
        } kind = other;
        int channel = 0; // 1..16
        int number = 0;  // controller or program
        int value = 0;
    };

    ChannelMessage decode (const juce::uint8* data, int numBytes) noexcept
    {
        ChannelMessage m;
        // Two bytes are enough for a program change, while a controller needs three. Anything
        // shorter or of another kind stays "other" and is ignored by the callers. For example, B2
        // 07 64 (hex) decodes to controller 7 with value 100 on channel 3.
        if (data == nullptr || numBytes < 2)
            return m;

        const int status = data[0];
        m.channel = (status & 0x0f) + 1;
        if ((status & 0xf0) == 0xb0 && numBytes >= 3)
        {
            m.kind = ChannelMessage::controller;
            m.number = data[1] & 0x7f;
            m.value = data[2] & 0x7f;
        }
        else if ((status & 0xf0) == 0xc0)
        {
            m.kind = ChannelMessage::program;
            m.number = data[1] & 0x7f;
        }
        return m;
    }
}

MidiMapper::MidiMapper (MidiMappingHost& h)
    : host (h)
{
    // tapTempo sums the whole history, so entries not yet filled have to be zero.
    for (auto& v : tapHistory)
        v.store (0);
    rpnDetector.reset();
}

//==============================================================================
void MidiMapper::prepare (double sampleRate) noexcept
{
    const double samples = std::trunc (sampleRate * 3.0);
    // Three seconds in samples, such as 144000 at 48 kHz. A rate that gives less than one sample,
    // a huge count or NaN falls back to 132300, which is three seconds at 44.1 kHz.
    const int window = (samples >= 1.0 && samples < 1.0e9) ? (int) samples : 132300;
    learnWindow.store (window);
    // An elapsed count equal to the window is the finished state that cancelLearn also leaves
    // behind; setMidiLearn opens a learn by setting it to zero.
    learnElapsed.store (window);
    learnKind.store (-1);
    learnFirstValue.store (0);
    learnArmed.store (false);
    learnUiPending.store (false);
    learnActive.store (false);
}

void MidiMapper::handleMidi (const juce::MidiBuffer& midi, int numSamples) noexcept
{
    // Live editing drops the whole block: nothing is mapped, the RPN detector is not fed and a
    // learn's sample count stands still.
    if (liveEditMode.load())
        return;

    if (footswitchMap.active)
    {
        for (const auto metadata : midi)
            handleFootswitchMessage (metadata.data, metadata.numBytes);
        // An active footswitch map takes precedence over learn, so a learn in progress is ended
        // rather than left waiting for messages it would not get.
        if (isLearnRunning())
            cancelLearn();
    }
    else if (isLearnRunning())
    {
        for (const auto metadata : midi)
            learnMessage (metadata.data, metadata.numBytes);

        // The sum is made in 64 bits so that a large block cannot overflow it, and is capped at
        // the window before it goes back into an int.
        const std::int64_t elapsed = (std::int64_t) learnElapsed.load() + std::max (0, numSamples);
        const int window = learnWindow.load();
        learnElapsed.store ((int) std::min<std::int64_t> (elapsed, window));
        // This ends a learn on success as well as on time-out. learnSlotAs fills the elapsed
        // count, so the test succeeds in the block that learned the slot, and cancelLearn then
        // raises the flag timerTick waits for.
        if (elapsed >= window)
            cancelLearn();
    }
    else
    {
        for (const auto metadata : midi)
            mapMessage (metadata.data, metadata.numBytes);
    }
}

void MidiMapper::cancelLearn() noexcept
{
    // midiLearnt is left alone here, so that timerTick can still tell a learn that found a message
    // from one that was given up.
    learnArmed.store (false);
    learnUiPending.store (true);
    learnKind.store (-1);
    learnFirstValue.store (0);
    learnElapsed.store (learnWindow.load());
    learnActive.store (false);
    learnSlot.store (noLearnSlot);
}

//==============================================================================
// Learn: the first message arms, the second decides. A parameter message
// (RPN/NRPN) counts as one message once the detector has completed it: its
// number-selection and data-entry-LSB controllers only feed the detector, so
// that a burst split over blocks, or whose number bytes are equal, still
// learns the parameter rather than one of its controllers.
void MidiMapper::learnMessage (const juce::uint8* data, int numBytes) noexcept
{
    const auto m = decode (data, numBytes);

    if (m.kind == ChannelMessage::controller)
    {
        juce::MidiRPNMessage rpn {};
        const bool complete = rpnDetector.parseControllerMessage (m.channel, m.number, m.value, rpn);
        if (! complete && isParameterMessagePart (m.number))
            return;

        const int value = complete ? sevenBitValue (rpn) : m.value;

        // Only the value of the first controller is kept. The controller number that gets learned
        // comes from the second message.
        if (! learnArmed.load())
        {
            learnKind.store (0);
            learnFirstValue.store (value);
            learnArmed.store (true);
            return;
        }

        // Kind 0 means a controller armed the learn. It is still -1 when a program change did, and
        // 1 once a fixed controller has been settled; further controllers are ignored in both
        // cases.
        if (learnKind.load() != 0)
            return;

        int type = typeCC;
        // Two equal values point to a switch that sends the same value on each press: 127 then 127
        // learns a fixed controller that toggles, while 127 then 0 learns one whose value is
        // followed.
        if (value == learnFirstValue.load())
        {
            type = typeFixedCC;
            learnKind.store (1);
        }

        if (complete)
            learnSlotAs ({ true, rpn.channel, rpn.parameterNumber, type });
        else
            learnSlotAs ({ false, m.channel, m.number, type });
    }
    else if (m.kind == ChannelMessage::program)
    {
        if (! learnArmed.load())
        {
            learnArmed.store (true);
            return;
        }

        // With banks in use the slot stores the position inside the bank. At 8 programs per bank,
        // program 19 is learned as 3 and later answers to position 3 of whichever bank is applied.
        if (programChangeType != 0)
            learnSlotAs ({ false, m.channel, m.number % effectiveProgramsPerBank(), typeModPC });
        else
            learnSlotAs ({ false, m.channel, m.number, typePC });
    }
}

void MidiMapper::learnSlotAs (const MidiMappingSlot& slot) noexcept
{
    // An invalid slot writes nothing and leaves midiLearnt unset, but the learn still ends,
    // because the elapsed count is filled either way.
    const int s = learnSlot.load();
    if (isValidSlot (s))
    {
        slots[(size_t) s] = slot;
        // newSnapshot follows the live table, while oldSnapshot keeps the mappings as they were
        // when the learn began.
        newSnapshot[(size_t) s] = slot;
        midiLearnt.store (true);
    }
    learnElapsed.store (learnWindow.load());
}

//==============================================================================
void MidiMapper::mapMessage (const juce::uint8* data, int numBytes) noexcept
{
    const auto m = decode (data, numBytes);
    if (m.kind == ChannelMessage::other)
        return;

    // Channel 0 accepts all channels. The test comes before the detector, so controllers on a
    // rejected channel cannot disturb a parameter message being assembled.
    if (midiInputChannel != 0 && midiInputChannel != m.channel)
        return;

    const int macroSwitchType = host.getMacroSwitchType();

    if (m.kind == ChannelMessage::controller)
    {
        juce::MidiRPNMessage rpn {};
        // Unlike learn, mapping does not hold back the controllers that make up a parameter
        // message. They feed the detector and can also trigger a plain slot mapped to the same
        // controller number.
        const bool complete = rpnDetector.parseControllerMessage (m.channel, m.number, m.value, rpn);
        const int parameterValue = complete ? sevenBitValue (rpn) : 0;

        // The loop does not stop at a match, so one controller can drive several slots.
        for (int i = 0; i < numSlots; ++i)
        {
            const auto& s = slots[(size_t) i];
            int value = m.value;
            if (s.useRPNNRPN)
            {
                // An RPN slot reacts only to the controller that completes the message, and then
                // uses the parameter's value rather than the raw controller byte.
                if (! complete || s.midiNumber != rpn.parameterNumber)
                    continue;
                value = parameterValue;
            }
            else if (s.midiNumber != m.number)
            {
                continue;
            }

            if (s.midiChannel != 0 && s.midiChannel != m.channel)
                continue;

            if (s.midiType == typeCC)
                applyMidiValue (macroSwitchType, i, value);
            else if (s.midiType == typeFixedCC)
                applyMidiToggle (macroSwitchType, i);
        }
        return;
    }

    // Program change.
    if (programChangeType == 0)
    {
        for (int i = 0; i < numSlots; ++i)
        {
            const auto& s = slots[(size_t) i];
            if (s.midiType == typePC && s.midiNumber == m.number && (s.midiChannel == 0 || s.midiChannel == m.channel))
                applyMidiToggle (macroSwitchType, i);
        }
    }
    else if (programChangeType == 1)
    {
        applyBankProgramChange (m.channel, m.number);
    }
}

int MidiMapper::effectiveProgramsPerBank() const noexcept
{
    // A bank holds at least one program, whatever a settings file says.
    return std::max (1, programPerBank);
}

void MidiMapper::applyBankProgramChange (int channel, int program) noexcept
{
    // With 8 programs per bank, program 19 is bank 2, position 3. If the last bank was 1 and
    // autoPresetChange is on, this asks for a preset step and does not apply position 3. The first
    // program change after lastBank was -1 is applied directly, since there is no bank to compare
    // with.
    const int bank = program / effectiveProgramsPerBank();
    if (autoPresetChange && lastBank != -1 && bank != lastBank)
        requestPresetStepForBankChange (lastBank, bank, totalBank);
    else
        applyProgramInBank (program, channel);
    lastBank = bank;
}

void MidiMapper::applyProgramInBank (int program, int channel) noexcept
{
    const int position = program % effectiveProgramsPerBank();
    const int macroSwitchType = host.getMacroSwitchType();
    for (int i = 0; i < numSlots; ++i)
    {
        const auto& s = slots[(size_t) i];
        if (s.midiType == typeModPC && s.midiNumber == position && (s.midiChannel == 0 || s.midiChannel == channel))
            applyMidiToggle (macroSwitchType, i);
    }
}

int MidiMapper::bankRuleDirection (int last, int bank, int total) noexcept
{
    constexpr int previous = 1, next = 2;
    if (bank > last)
    {
        // A jump across the ends of the bank range counts as going round. With 16 banks, 0 to 15,
        // 0 to 14 and 1 to 15 wrap and get the opposite direction to an ordinary rise such as 3 to
        // 4.
        const bool wrap = (bank == total - 1 && last == 0) || (bank == total - 2 && last == 0)
                          || (bank == total - 1 && last == 1);
        return wrap ? next : previous;
    }
    if (bank < last)
    {
        const bool wrap = (bank == 0 && last == total - 1) || (bank == 0 && last == total - 2)
                          || (bank == 1 && last == total - 1);
        return wrap ? previous : next;
    }
    return 0;
}

void MidiMapper::requestPresetStepForBankChange (int last, int bank, int total) noexcept
{
    // The request is a flag, not a count, so several bank changes in the same direction between
    // two timer ticks lead to a single step. Direction 0, the same bank, requests nothing.
    const int direction = bankRuleDirection (last, bank, total);
    if (direction == 1)
        previousPresetRequested.store (true);
    else if (direction == 2)
        nextPresetRequested.store (true);
}

//==============================================================================
bool MidiMapper::slotActsUnder (int macroSwitchType, int slot) noexcept
{
    // Macro parameters, preset steps, tap tempo and tuner work under any switch type. The type
    // only decides between scenes and macro toggles.
    if (slot >= firstMacroParameterSlot)
        return true;
    switch (macroSwitchType)
    {
        case 0: return slot < firstMacroToggleSlot;
        case 1: return slot >= firstMacroToggleSlot;
        // Type 2 splits the eight switches: scenes 0 to 3 stay active along with toggle slots 12
        // to 15, which are MacroToggle5 to MacroToggle8.
        case 2: return slot < 4 || slot >= 12;
        default: return false;
    }
}

bool MidiMapper::presetRequestsAllowed() const noexcept
{
    // While program banks already step the presets, the previous and next slots are muted.
    // Requests that come from bank changes do not pass through this test.
    return ! (programChangeType == 1 && autoPresetChange);
}

void MidiMapper::selectLiveScene (int scene) noexcept
{
    // Scenes 0 to 7 are spread over the parameter's 0..1 range, so scene 7 gives 1.0 and scene 3
    // about 0.43.
    host.setHostParameter (liveSwitchParameter, (float) scene / 7.0f);
}

void MidiMapper::actOnSlot (int slot, int value, bool isToggle) noexcept
{
    if (slot < firstMacroToggleSlot)
    {
        // The value plays no part for a scene: a controller message of 0 selects it just as 127
        // does.
        selectLiveScene (slot);
    }
    else if (slot < firstMacroParameterSlot)
    {
        // Slot 10, the third toggle, becomes host parameter 11.
        const int index = firstMacroToggleParameter + slot - firstMacroToggleSlot;
        if (isToggle)
            host.setHostParameter (index, host.getHostParameter (index) <= 0.5f ? 1.0f : 0.0f);
        else
            host.setHostParameter (index, (float) value / 127.0f > 0.5f ? 1.0f : 0.0f);
    }
    else if (slot < previousPresetSlot)
    {
        const int index = firstMacroParameterParameter + slot - firstMacroParameterSlot;
        if (isToggle)
            host.setHostParameter (index, host.getHostParameter (index) > 0.5f ? 0.0f : 1.0f);
        else
            host.setHostParameter (index, clamp01 ((float) value / 127.0f));
    }
    else if (slot == previousPresetSlot)
    {
        if (presetRequestsAllowed())
            previousPresetRequested.store (true);
    }
    else if (slot == nextPresetSlot)
    {
        if (presetRequestsAllowed())
            nextPresetRequested.store (true);
    }
    else if (slot == tapTempoSlot)
    {
        tapTempo();
    }
    else if (slot == tunerSlot)
    {
        // A toggle is passed on as 127 so that setTunerFromMidi takes it as a press.
        setTunerFromMidi (isToggle ? 127 : value);
    }
}

void MidiMapper::applyMidiValue (int macroSwitchType, int slot, int value) noexcept
{
    if (isValidSlot (slot) && slotActsUnder (macroSwitchType, slot))
        actOnSlot (slot, value, false);
}

void MidiMapper::applyMidiToggle (int macroSwitchType, int slot) noexcept
{
    if (isValidSlot (slot) && slotActsUnder (macroSwitchType, slot))
        actOnSlot (slot, 127, true);
}

void MidiMapper::setTunerFromMidi (int value) noexcept
{
    // A low value always turns the tuner off, while a high one flips it, so 127 sent twice
    // switches it on and off again. tunerChanged is raised even when the state stays the same.
    if ((float) value / 127.0f <= 0.5f || host.isTunerOn())
        host.setTunerOn (false);
    else
        host.setTunerOn (true);
    tunerChanged.store (true);
}

//==============================================================================
// Footswitch map.
void MidiMapper::handleFootswitchMessage (const juce::uint8* data, int numBytes) noexcept
{
    const auto m = decode (data, numBytes);
    if (m.kind == ChannelMessage::other)
        return;

    // midiInputChannel only matters here as zero or not: zero accepts all channels, and otherwise
    // the map's own channel is the one that counts.
    if (m.channel != footswitchMap.midiChannel && midiInputChannel != 0)
        return;

    if (m.kind == ChannelMessage::controller)
    {
        // Pedals are tested before switches, so a switch with the same controller number is never
        // reached. If both pedals share a number, the first one takes it.
        const int pedal = m.number == footswitchMap.expressionCCNumber1   ? 0
                          : m.number == footswitchMap.expressionCCNumber2 ? 1
                                                                          : -1;
        if (pedal >= 0)
        {
            const float value = clamp01 ((float) m.value / 127.0f);
            host.setHostParameter (firstMacroParameterParameter + pedal, value);
            // A repeated value still sets the host parameter, but the macro is applied only when
            // the value has moved.
            if (value != lastExpressionValues[(size_t) pedal])
            {
                host.applyMacro (9 + pedal, value);
                lastExpressionValues[(size_t) pedal] = value;
            }
            return;
        }

        for (int k = 0; k < FootswitchMap::numSwitches; ++k)
        {
            // The first switch with this number wins, so unlike in the slot table one controller
            // reaches a single target.
            if (footswitchMap.switchCCNumbers[(size_t) k] == m.number)
            {
                applyFootswitchTarget (footswitchMap.switchTargets[(size_t) k], m.value, false);
                return;
            }
        }
        return;
    }

    // Program change.
    const int bank = m.number / std::max (1, footswitchMap.programsPerBank);
    // A bank change steps the preset and leaves the switch itself unapplied. This path does not
    // consult autoPresetChange or programChangeType.
    if (lastBank == -1 || bank == lastBank)
        applyFootswitchProgram (m.number);
    else
        requestPresetStepForBankChange (lastBank, bank, footswitchMap.totalBanks);
    lastBank = bank;
}

void MidiMapper::applyFootswitchProgram (int program) noexcept
{
    // Ten switches: a program past the tenth position of its bank (a map with
    // more programs per bank) has no switch and does nothing.
    const int position = program % std::max (1, footswitchMap.programsPerBank);
    if (position < 0 || position >= FootswitchMap::numSwitches)
        return;
    applyFootswitchTarget (footswitchMap.switchTargets[(size_t) position], 127, true);
}

void MidiMapper::applyFootswitchTarget (int code, int value, bool isToggle) noexcept
{
    if (code == FootswitchMap::targetTapTempo)
    {
        tapTempo();
        return;
    }
    if (code == FootswitchMap::targetTuner)
    {
        setTunerFromMidi (value);
        return;
    }
    // Past this point the code is used as an offset into the eight scenes or toggles, so anything
    // outside 0 to 7 has to stop here.
    if (code < 0 || code > 7)
        return;

    const int macroSwitchType = host.getMacroSwitchType();
    // Under type 2 the lower four codes select scenes and the upper four drive toggles: code 5
    // reaches host parameter 14, code 2 selects scene 2.
    const bool drivesToggle = macroSwitchType == 1 || (macroSwitchType == 2 && code >= 4);
    const bool drivesScene = macroSwitchType == 0 || (macroSwitchType == 2 && code < 4);

    if (drivesToggle)
    {
        if (isToggle)
            toggleMacroToggle (code);
        else
            host.setHostParameter (firstMacroToggleParameter + code, clamp01 ((float) value / 127.0f));
    }
    else if (drivesScene)
    {
        selectLiveScene (code);
    }
}

void MidiMapper::toggleMacroToggle (int index) noexcept
{
    if (index < 0 || index > 7)
        return;
    const int parameter = firstMacroToggleParameter + index;
    host.setHostParameter (parameter, host.getHostParameter (parameter) > 0.5f ? 0.0f : 1.0f);
}

int MidiMapper::getFootswitchTargetIndex (const juce::String& name, int defaultCode)
{
    // The comparison is exact and case-sensitive. "Empty" has a code of its own, so an unassigned
    // switch can be told from an unknown name, which yields defaultCode.
    for (int i = 0; i < 8; ++i)
        if (name == footswitchTargetNames[i])
            return i;
    if (name == "TapTempo")
        return FootswitchMap::targetTapTempo;
    if (name == "Tuner")
        return FootswitchMap::targetTuner;
    if (name == "Empty")
        return FootswitchMap::targetNothing;
    return defaultCode;
}

void MidiMapper::resetCustomMidiProperties() noexcept
{
    footswitchMap = FootswitchMap();
}

//==============================================================================
// Tap tempo.
void MidiMapper::tapTempo() noexcept
{
    const double now = host.getMillisecondCounter();

    // A counter that has reached the idle limit means the previous sequence is over. This tap only
    // starts the clock and remembers the tempo for completeTapSequence; a tempo needs a second
    // tap.
    if (tapCounter.load() >= tapIdleMs)
    {
        tempoAtStart.store (host.getHostParameter (bpmParameter));
        for (auto& v : tapHistory)
            v.store (0);
        tapCount.store (0);
        tapCounter.store (0);
        lastTapTime.store (now);
        return;
    }

    // Two taps with no time between them (a bouncing switch, or one tap
    // reaching us twice) measure nothing: the second is the same tap.
    const double interval = now - lastTapTime.load();
    // The negated test also rejects NaN and a clock that has gone backwards. lastTapTime is not
    // moved, so the next real tap is still measured from the earlier one.
    if (! (interval >= 1.0))
        return;

    // An interval of 500 ms gives 120 beats per minute.
    const float perMinute = 60.0f / (float) interval * 1000.0f;
    const int newValue = (int) std::min (perMinute, 60000.0f);

    // Copied from the far end so that no entry is overwritten before it has moved; the newest
    // tempo then goes to the front.
    for (int i = tapHistoryLength - 1; i > 0; --i)
        tapHistory[(size_t) i].store (tapHistory[(size_t) i - 1].load());
    tapHistory[0].store (newValue);
    const int count = std::min (tapCount.load() + 1, tapHistoryLength);
    tapCount.store (count);

    std::int64_t sum = 0;
    // Unfilled entries are zero and add nothing, and count is at least 1 here. Intervals of 500
    // and 600 ms give 120 and 100, so the tempo becomes 220 / 2 = 110.
    for (auto& v : tapHistory)
        sum += v.load();
    const int tempo = juce::jlimit (20, 480, ModuleXml::roundHalfEven ((double) sum / (double) count));

    lastTappedTempo.store (tempo);
    // The parameter maps 0..1 onto 20 to 480 beats per minute, so 110 is stored as 90 / 460, about
    // 0.196.
    host.setHostParameter (bpmParameter, (float) (tempo - 20) / 460.0f);
    tapCounter.store (0);
    lastTapTime.store (now);
}

void MidiMapper::completeTapSequence()
{
    const int tapped = juce::jlimit (20, 480, lastTappedTempo.load());
    // Reverses the parameter scaling, so the tempo from before the first tap can be compared in
    // beats per minute. If the two are equal, no before/after pair is published.
    const float before = tempoAtStart.load() * 460.0f + 20.0f;
    if ((float) tapped != before)
    {
        host.setHostParameter (bpmParameter, (float) (tapped - 20) / 460.0f);
        tapTempoBefore.store (before);
        tapTempoAfter.store ((float) tapped);
        // Set after both tempos, so a reader that sees the flag finds the pair already written.
        tapTempoPairPending.store (true);
    }
}

//==============================================================================
void MidiMapper::timerTick()
{
    // 1. Learn notifications.
    if (learnUiPending.load())
    {
        // A learn that was given up only refreshes the panels; the announcement needs a slot that
        // was really written.
        if (midiLearnt.load())
        {
            host.announceMidiLearnt();
            midiLearnt.store (false);
        }
        host.updateMidiPanels();
        learnUiPending.store (false);
    }

    // 2. At most one preset step per tick; next wins over previous.
    if (nextPresetRequested.exchange (false))
        host.changePreset (2);
    else if (previousPresetRequested.exchange (false))
        host.changePreset (1);

    // 3. Tap-tempo completion three seconds after the last tap. A tap on
    // another thread may restart the counter meanwhile; the exchange only
    // advances the value it read.
    int counter = tapCounter.load();
    while (counter < tapIdleMs)
    {
        const int advanced = std::min (counter + timerStepMs, tapIdleMs);
        // A failed exchange reloads counter, so after a tap has reset it the loop goes on from the
        // new value. The sequence completes once, because a counter at the limit no longer enters
        // the loop.
        if (tapCounter.compare_exchange_weak (counter, advanced))
        {
            if (advanced >= tapIdleMs)
                completeTapSequence();
            break;
        }
    }

    // 4. Learn time-out after six seconds of wall time.
    if (learnActive.load())
    {
        // This limit does not depend on audio blocks, so a learn also ends when handleMidi is not
        // being called and its sample count cannot advance.
        learnTimeoutCounter += timerStepMs;
        if (learnTimeoutCounter >= learnTimeoutMs)
        {
            cancelLearn();
            learnTimeoutCounter = 0;
        }
    }
    else
    {
        learnTimeoutCounter = 0;
    }
}

//==============================================================================
void MidiMapper::setMidiLearn (bool on, int slot) noexcept
{
    if (on)
    {
        // Both snapshots start from the current table; only newSnapshot is updated by what is
        // learned.
        oldSnapshot = slots;
        newSnapshot = slots;
        learnTimeoutCounter = 0;
        learnElapsed.store (0);
        learnActive.store (true);
        learnSlot.store (slot);
    }
    else
    {
        // Clears the same learn state as cancelLearn, but does not ask for a panel refresh and
        // stores the slot it is given instead of noLearnSlot.
        learnKind.store (-1);
        learnFirstValue.store (0);
        learnArmed.store (false);
        learnElapsed.store (learnWindow.load());
        learnActive.store (false);
        learnSlot.store (slot);
    }
}

void MidiMapper::resetMidiMappings() noexcept
{
    slots.fill (MidiMappingSlot());
    // The snapshots are cleared with the table so that neither still holds the old mappings, and
    // an announcement still waiting is dropped.
    oldSnapshot.fill (MidiMappingSlot());
    newSnapshot.fill (MidiMappingSlot());
    learnSlot.store (noLearnSlot);
    midiLearnt.store (false);
}

void MidiMapper::clearMidiMapping (int slot) noexcept
{
    if (isValidSlot (slot))
        slots[(size_t) slot] = MidiMappingSlot();
}

void MidiMapper::assignMidiMapping (int slot, int channel, int number, bool useRPNNRPN, int type) noexcept
{
    if (! isValidSlot (slot))
        return;
    // Bank slots hold a position, so a full program number is reduced here as in learn; otherwise
    // 19 could never match a position from 0 to 7.
    if (type == typeModPC)
        number %= effectiveProgramsPerBank();
    const MidiMappingSlot value { useRPNNRPN, channel, number, type };
    slots[(size_t) slot] = value;
    newSnapshot[(size_t) slot] = value;
    // Leaves the same finished state as a learned message, so a manual entry also closes the learn
    // window.
    learnElapsed.store (learnWindow.load());
    midiLearnt.store (true);
}

void MidiMapper::clearDuplicateMidiMapping (int slot, int keptSlot, int channel, int number, bool useRPNNRPN, int type) noexcept
{
    if (! isValidSlot (slot) || slot == keptSlot)
        return;
    const MidiMappingSlot given { useRPNNRPN, channel, number, type };
    // All parts of the mapping must agree. A slot on the same controller but another channel or
    // type is kept. One call checks one slot, and keptSlot is never cleared.
    if (slots[(size_t) slot] == given)
    {
        slots[(size_t) slot] = MidiMappingSlot();
        newSnapshot[(size_t) slot] = MidiMappingSlot();
    }
}

void MidiMapper::setMidiMappingType (int slot, int type) noexcept { setPart (slots, slot, &MidiMappingSlot::midiType, type); }
void MidiMapper::setMidiMappingChannel (int slot, int channel) noexcept { setPart (slots, slot, &MidiMappingSlot::midiChannel, channel); }
void MidiMapper::setMidiMappingNumber (int slot, int number) noexcept { setPart (slots, slot, &MidiMappingSlot::midiNumber, number); }
void MidiMapper::setMidiMappingUseRpn (int slot, bool useRPNNRPN) noexcept { setPart (slots, slot, &MidiMappingSlot::useRPNNRPN, useRPNNRPN); }

int MidiMapper::getMidiMappingType (int slot) const noexcept { return getSlot (slot).midiType; }
int MidiMapper::getMidiMappingChannel (int slot) const noexcept { return getSlot (slot).midiChannel; }
int MidiMapper::getMidiMappingNumber (int slot) const noexcept { return getSlot (slot).midiNumber; }
bool MidiMapper::getMidiMappingUseRpn (int slot) const noexcept { return getSlot (slot).useRPNNRPN; }

void MidiMapper::setSlot (int slot, const MidiMappingSlot& value) noexcept
{
    if (isValidSlot (slot))
        slots[(size_t) slot] = value;
}

MidiMappingSlot MidiMapper::getSlot (int slot) const noexcept
{
    // An index out of range reads as a default mapping, so the getters built on this need no check
    // of their own.
    return isValidSlot (slot) ? slots[(size_t) slot] : MidiMappingSlot();
}

// A name no slot has reads as an unassigned slot (getSlot).
bool MidiMapper::getMidiMappingUseRpnByName (const juce::String& name) const
{
    return getSlot (findSlotByName (name)).useRPNNRPN;
}

int MidiMapper::getMidiMappingTypeByName (const juce::String& name) const
{
    return getSlot (findSlotByName (name)).midiType;
}

int MidiMapper::getMidiMappingChannelByName (const juce::String& name) const
{
    return getSlot (findSlotByName (name)).midiChannel;
}

juce::String MidiMapper::getMidiSlotName (int slot)
{
    return isValidSlot (slot) ? juce::String (slotNames[slot]) : juce::String();
}

int MidiMapper::findSlotByName (const juce::String& name)
{
    for (int i = 0; i < numSlots; ++i)
        if (name == slotNames[i])
            return i;
    // -1 is not a valid slot, so getSlot turns an unknown name into a default mapping.
    return -1;
}

//==============================================================================
void MidiMapper::resetMidiProgramSettings() noexcept
{
    midiInputChannel = 0;
    // 8 programs in each of 16 banks cover the 128 MIDI program numbers.
    programPerBank = 8;
    totalBank = 16;
    autoPresetChange = true;
}

void MidiMapper::resetAllMidiSettings()
{
    // Resets the settings, the footswitch map, the slot table and its snapshots. The last bank
    // seen and the tap-tempo state are not touched.
    midiSettingFilePath = {};
    resetMidiProgramSettings();
    programChangeType = 0;
    resetCustomMidiProperties();
    resetMidiMappings();
}

void MidiMapper::resetMidiSettingsOfOldPatch()
{
    midiSettingFilePath = {};
    resetMidiProgramSettings();
    programChangeType = 0;
    // Only the previous, next, tap-tempo and tuner slots are cleared. Scene, toggle and
    // macro-parameter mappings survive, as do both snapshots, which is where this differs from
    // resetAllMidiSettings.
    for (int i = previousPresetSlot; i < numSlots; ++i)
        slots[(size_t) i] = MidiMappingSlot();
    resetCustomMidiProperties();
}
