#pragma once

// MidiMapper: the processor's MIDI side. Incoming controllers, RPN/NRPN
// parameter messages and program changes drive the live scenes, the macro
// toggles and macro parameters, previous/next main preset, tap tempo and the
// tuner.
//
// Two modes:
//  - mapping: 32 MidiMappingSlots, assigned by a two-message MIDI learn or by
//    the editor's MIDI panel, plus program-change settings that can group the
//    programs in banks (a program in another bank steps the main preset);
//  - footswitch map: a fixed description of a foot controller (ten switches,
//    two expression pedals, programs in banks) read from a MIDI-settings file
//    replaces the slots.
//
// What the MIDI drives is reached through MidiMappingHost, which the
// processor implements (host parameters by index, macros, the tuner, preset
// steps, the panels). handleMidi runs on the audio thread once per block; the
// owner holds its MIDI lock around it and around the editor's writes to the
// slots and settings. Work for the message thread is left in atomic flags that
// timerTick (the processor's 250 ms timer) and the editor's timer poll.
//
// RPN/NRPN: one MidiRPNDetector follows the parameter-number and data-entry
// controllers of every channel across blocks. A slot that listens to a
// parameter message holds its 14-bit parameter number and fires when the
// detector completes a message with that number (and channel).

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

struct MidiMappingSlot
{
    bool useRPNNRPN = false;
    int midiChannel = 0;  // 0 any, 1..16
    int midiNumber = 128; // controller, parameter or program number; 128 unassigned
    int midiType = 0;     // 0 "CC", 1 "Fxd CC", 2 "PC", 3 "Mod PC"

    bool operator== (const MidiMappingSlot& o) const noexcept
    {
        return useRPNNRPN == o.useRPNNRPN && midiChannel == o.midiChannel
               && midiNumber == o.midiNumber && midiType == o.midiType;
    }
    bool operator!= (const MidiMappingSlot& o) const noexcept { return ! operator== (o); }
};

// What the MIDI side acts on. Implemented by the processor; the tests use a fake.
class MidiMappingHost
{
public:
    virtual ~MidiMappingHost() = default;

    // Normalised value of host parameter 0..29.
    virtual float getHostParameter (int index) = 0;
    // Sets a host parameter with host notification and applies it (the
    // processor's setParameterValue).
    virtual void setHostParameter (int index, float value) = 0;
    // The applied "MacroSwitchType" (0, 1 or 2).
    virtual int getMacroSwitchType() = 0;
    // The floor controller applies a macro (1..20) to every assigned parameter.
    virtual void applyMacro (int macroIndex, float value) = 0;

    virtual bool isTunerOn() = 0;
    virtual void setTunerOn (bool on) = 0;

    // Message thread, from timerTick.
    virtual void changePreset (int direction) = 0; // 1 previous, 2 next
    virtual void announceMidiLearnt() = 0;         // "PluginProcessor midiLearnt " to the controller
    virtual void updateMidiPanels() = 0;

    // A steady millisecond clock for tap tempo.
    virtual double getMillisecondCounter() { return juce::Time::getMillisecondCounterHiRes(); }
};

// The foot controller description of a "CustomMidiProperties" element.
struct FootswitchMap
{
    static constexpr int numSwitches = 10;
    static constexpr int targetNothing = 128;
    static constexpr int targetTapTempo = 30;
    static constexpr int targetTuner = 31;

    bool active = false;
    int midiChannel = 0;
    int programsPerBank = 8;
    int totalBanks = 16;
    bool autoPresetChange = true;
    int expressionCCNumber1 = 128;
    int expressionCCNumber2 = 128;
    std::array<int, numSwitches> switchTargets;
    std::array<int, numSwitches> switchCCNumbers;

    FootswitchMap()
    {
        switchTargets.fill (targetNothing);
        switchCCNumbers.fill (128);
    }
};

class MidiMapper
{
public:
    static constexpr int numSlots = 32;
    static constexpr int unassigned = 128;
    static constexpr int noLearnSlot = 128;
    static constexpr int tapIdleMs = 3000;
    static constexpr int learnTimeoutMs = 6000;
    static constexpr int timerStepMs = 250;

    enum SlotIndex
    {
        firstLiveSwitchSlot = 0,
        firstMacroToggleSlot = 8,
        firstMacroParameterSlot = 16,
        previousPresetSlot = 28,
        nextPresetSlot = 29,
        tapTempoSlot = 30,
        tunerSlot = 31
    };

    enum Type
    {
        typeCC = 0,
        typeFixedCC = 1,
        typePC = 2,
        typeModPC = 3
    };

    explicit MidiMapper (MidiMappingHost& host);

    //==============================================================================
    // Audio thread.

    // Prepare: the learn window becomes three seconds of samples; a learn in
    // progress ends silently.
    void prepare (double sampleRate) noexcept;

    // One block of MIDI. The caller holds its MIDI lock.
    void handleMidi (const juce::MidiBuffer& midi, int numSamples) noexcept;

    // Slot actions.
    void applyMidiValue (int macroSwitchType, int slot, int value) noexcept;
    void applyMidiToggle (int macroSwitchType, int slot) noexcept;
    void applyProgramInBank (int program, int channel) noexcept;
    void applyBankProgramChange (int channel, int program) noexcept;
    void setTunerFromMidi (int value) noexcept;
    static bool slotActsUnder (int macroSwitchType, int slot) noexcept;

    // Preset step by the bank rule (last bank L, new bank b, total banks T).
    void requestPresetStepForBankChange (int lastBankIndex, int newBank, int totalBanks) noexcept;
    // 1 previous, 2 next, 0 none (L == b).
    static int bankRuleDirection (int lastBankIndex, int newBank, int totalBanks) noexcept;

    // Footswitch map.
    void handleFootswitchMessage (const juce::uint8* data, int numBytes) noexcept;
    void applyFootswitchTarget (int code, int value, bool isToggle) noexcept;
    void applyFootswitchProgram (int program) noexcept;
    void toggleMacroToggle (int index) noexcept;
    static int getFootswitchTargetIndex (const juce::String& name, int defaultCode);

    // One tap (audio thread from MIDI, message thread from the editor's button).
    void tapTempo() noexcept;

    //==============================================================================
    // Message thread.

    // The MIDI steps of the processor's 250 ms timer, in order: learn
    // notifications, at most one preset step, tap-tempo completion, learn
    // time-out.
    void timerTick();

    void setMidiLearn (bool on, int slot) noexcept;
    void resetMidiMappings() noexcept;
    void clearMidiMapping (int slot) noexcept;
    void assignMidiMapping (int slot, int channel, int number, bool useRPNNRPN, int type) noexcept;
    void clearDuplicateMidiMapping (int slot, int keptSlot, int channel, int number, bool useRPNNRPN, int type) noexcept;

    // Slot fields by index (0..31; others are ignored or read as unassigned).
    void setMidiMappingType (int slot, int type) noexcept;
    void setMidiMappingChannel (int slot, int channel) noexcept;
    void setMidiMappingNumber (int slot, int number) noexcept;
    void setMidiMappingUseRpn (int slot, bool useRPNNRPN) noexcept;
    int getMidiMappingType (int slot) const noexcept;
    int getMidiMappingChannel (int slot) const noexcept;
    int getMidiMappingNumber (int slot) const noexcept;
    bool getMidiMappingUseRpn (int slot) const noexcept;
    void setSlot (int slot, const MidiMappingSlot& value) noexcept;
    MidiMappingSlot getSlot (int slot) const noexcept;

    // By slot name: the first slot of that name; false/0 when none.
    bool getMidiMappingUseRpnByName (const juce::String& name) const;
    int getMidiMappingTypeByName (const juce::String& name) const;
    int getMidiMappingChannelByName (const juce::String& name) const;

    static juce::String getMidiSlotName (int slot);
    static int findSlotByName (const juce::String& name);

    const std::array<MidiMappingSlot, numSlots>& getOldSnapshot() const noexcept { return oldSnapshot; }
    const std::array<MidiMappingSlot, numSlots>& getNewSnapshot() const noexcept { return newSnapshot; }

    void setLiveEditMode (bool on) noexcept { liveEditMode.store (on); }
    bool getLiveEditMode() const noexcept { return liveEditMode.load(); }

    // Program-change settings and the MIDI-settings file (stored unchanged).
    void setMidiInputChannel (int c) noexcept { midiInputChannel = c; }
    int getMidiInputChannel() const noexcept { return midiInputChannel; }
    void setProgramChangeType (int t) noexcept { programChangeType = t; }
    int getProgramChangeType() const noexcept { return programChangeType; }
    void setProgramPerBank (int n) noexcept { programPerBank = n; }
    int getProgramPerBank() const noexcept { return programPerBank; }
    void setTotalBank (int n) noexcept { totalBank = n; }
    int getTotalBank() const noexcept { return totalBank; }
    void setAutoPresetChange (bool on) noexcept { autoPresetChange = on; }
    bool getAutoPresetChange() const noexcept { return autoPresetChange; }
    int getLastBank() const noexcept { return lastBank; }
    void setMidiSettingFilePath (const juce::String& path) { midiSettingFilePath = path; }
    const juce::String& getMidiSettingFilePath() const noexcept { return midiSettingFilePath; }

    // Input channel 0, 8 programs per bank, 16 banks, automatic preset change.
    void resetMidiProgramSettings() noexcept;
    // Everything the init patch and "clear MIDI setting" reset: file path,
    // program-change settings (type 0 included), footswitch map, 32 slots.
    void resetAllMidiSettings();
    // Patches written before slots 28..31 existed: file path, program-change
    // settings and footswitch map reset, slots 28..31 unassigned.
    void resetMidiSettingsOfOldPatch();

    // Footswitch map.
    const FootswitchMap& getFootswitchMap() const noexcept { return footswitchMap; }
    void setFootswitchMap (const FootswitchMap& map) noexcept { footswitchMap = map; }
    bool hasCustomMidiProperties() const noexcept { return footswitchMap.active; }
    void setHasCustomMidiProperties (bool on) noexcept { footswitchMap.active = on; }
    void resetCustomMidiProperties() noexcept;

    //==============================================================================
    // Flags for the message thread.
    std::atomic<bool> learnUiPending { false }; // a learn ended: refresh the MIDI panels
    std::atomic<bool> midiLearnt { false };     // a slot was learned: announce it
    std::atomic<bool> previousPresetRequested { false };
    std::atomic<bool> nextPresetRequested { false };
    std::atomic<bool> tunerChanged { false };
    std::atomic<bool> tapTempoPairPending { false };

    // The tempo change of a finished tap sequence, for the editor's history.
    float getTapTempoBefore() const noexcept { return tapTempoBefore.load(); }
    float getTapTempoAfter() const noexcept { return tapTempoAfter.load(); }

    // Inspection.
    bool isLearnActive() const noexcept { return learnActive.load(); }
    bool isLearnRunning() const noexcept { return learnElapsed.load() < learnWindow.load(); }
    int getLearnSlot() const noexcept { return learnSlot.load(); }
    int getLearnWindow() const noexcept { return learnWindow.load(); }
    int getLearnTimeoutCounter() const noexcept { return learnTimeoutCounter; }
    int getTapCounter() const noexcept { return tapCounter.load(); }
    int getLastTappedTempo() const noexcept { return lastTappedTempo.load(); }

private:
    void cancelLearn() noexcept;
    void learnMessage (const juce::uint8* data, int numBytes) noexcept;
    void learnSlotAs (const MidiMappingSlot& slot) noexcept;
    void mapMessage (const juce::uint8* data, int numBytes) noexcept;
    void actOnSlot (int slot, int value, bool isToggle) noexcept;
    void selectLiveScene (int scene) noexcept;
    bool presetRequestsAllowed() const noexcept;
    int effectiveProgramsPerBank() const noexcept;
    void completeTapSequence();

    MidiMappingHost& host;

    std::array<MidiMappingSlot, numSlots> slots {};
    std::array<MidiMappingSlot, numSlots> oldSnapshot {}, newSnapshot {};

    // Learn state. Written by the audio thread and by the message thread (the
    // editor under the owner's lock, the timer's time-out without it).
    std::atomic<int> learnSlot { noLearnSlot };
    std::atomic<bool> learnActive { false };
    std::atomic<bool> learnArmed { false };
    std::atomic<int> learnFirstValue { 0 };
    std::atomic<int> learnKind { -1 };
    std::atomic<int> learnElapsed { 576000 };
    std::atomic<int> learnWindow { 132300 };
    int learnTimeoutCounter = 0; // message thread only

    juce::MidiRPNDetector rpnDetector;

    std::atomic<bool> liveEditMode { false };

    int midiInputChannel = 0;
    int programChangeType = 0;
    int programPerBank = 8;
    int totalBank = 16;
    bool autoPresetChange = true;
    int lastBank = -1;
    juce::String midiSettingFilePath;

    FootswitchMap footswitchMap;
    std::array<float, 2> lastExpressionValues { { -1.0f, -1.0f } };

    // Tap tempo: the record is shared by the audio thread (MIDI taps), the
    // editor's button and the timer without a lock; each field is atomic.
    static constexpr int tapHistoryLength = 7;
    std::atomic<double> lastTapTime { 0.0 };
    std::array<std::atomic<int>, tapHistoryLength> tapHistory {};
    std::atomic<int> tapCount { 0 };
    std::atomic<int> tapCounter { tapIdleMs };
    std::atomic<float> tempoAtStart { 0.0f };
    std::atomic<int> lastTappedTempo { 120 };
    std::atomic<float> tapTempoBefore { 120.0f }, tapTempoAfter { 120.0f };

    JUCE_DECLARE_NON_COPYABLE (MidiMapper)
};
