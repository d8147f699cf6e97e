#pragma once

// FerrocantoOneV2PluginAudioProcessor: the one audio processor of the
// standalone program and the plug-ins, created through createPluginFilter.
//
// It owns everything that makes sound (the floor of modules, the input and
// output gain smoothers, the output limiter, the tuner feed) and everything the
// editor edits through it (the floor controller, the MIDI mapping, the
// presets). It exposes 30 automatable host parameters and 28 text parameters.
//
// Threads. Host parameters change on whichever thread the host, the editor or
// the MIDI mapping uses; applyParameter and parameterValueChanged take no
// lock and allocate nothing. Every value they write for the audio thread is a
// relaxed atomic that the audio road reads at the start of a block; the gain
// targets are picked up by the smoothers at their next block, and a switch of
// the limiter is handed over and applied between blocks on the audio thread.
// The meters, the clip light, the host tempo and the flags the editor polls
// are atomics as well, written by the audio thread and read by the editor.
//
// MIDI. The MidiMapper owns the mapping slots, MIDI learn, the program-change
// settings and the footswitch map; the processor is its MidiMappingHost. The
// mapper's slots and settings are plain data that handleMidi reads on the
// audio thread under the processor's MIDI lock, so every other reader and
// writer reaches them through withMidiMapper, which holds the same lock.
// Files are read and parsed before the lock is taken; only the parsed result
// is applied under it.
//
// The block processing itself is in PluginProcessorAudio.cpp, the patch
// document in PluginProcessorPatch.cpp, MIDI in PluginProcessorMidi.cpp, the
// 250 ms timer in PluginProcessorTimer.cpp, the undo history in
// PluginProcessorHistory.cpp and the presets in PluginProcessorPresets.cpp.

#include "Dsp/Blocks/WetDryFade.h"
#include "Processor/Edit/FloorController.h"
#include "Processor/Floor/FloorModel.h"
#include "Processor/Midi/MidiMapper.h"
#include "Processor/Midi/MidiProperties.h"
#include "Processor/Module/ModuleTunerModel.h"
#include "Processor/Plugin/OutputLimiter.h"
#include "Dsp/Base/SmoothVolume.h"
#include "Dsp/Base/TextParameterModel.h"
#include "Processor/Edit/UndoHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class FerrocantoOneV2PluginAudioProcessor : public juce::AudioProcessor
    , public juce::AudioProcessorParameter::Listener
    , public TextParameterModel
    , public juce::Timer
    , private MidiMappingHost
{
    // MIDI: the processor's only lock, held by handleMidi for the MIDI part of
    // a block and by withMidiMapper for every other read and write of the
    // mapper.
    // (First, so that the flags below can refer to the mapper's.)
    juce::CriticalSection midiLock;
    MidiMapper midiMapper { *this };

public:
    static constexpr int numHostParameters = 30;
    static constexpr int numProcessorTexts = 28;
    static constexpr int numMacroToggles = 8;
    static constexpr int numMacroParameters = 12;

    enum HostParameterIndex
    {
        onBypassIndex = 0,
        inputChannelIndex = 1,
        inputVolumeIndex = 2,
        outputVolumeIndex = 3,
        limiterOnIndex = 4,
        bpmSyncOnIndex = 5,
        bpmIndex = 6,
        macroSwitchTypeIndex = 7,
        liveSwitchControllerIndex = 8,
        firstMacroToggleIndex = 9,
        firstMacroParameterIndex = 17,
        dummyParameterIndex = 29
    };

    enum InputChannelMode
    {
        inputLeft = 0,
        inputRight = 1,
        inputSum = 2,
        inputStereo = 3
    };

    static constexpr const char* deviceVersion = "1.1.8";
    static constexpr const char* presetVersion = "1.1";
    static constexpr const char* deviceProductId = "com.halvex.ferrocantodeck";
    static constexpr const char* initPresetPath = "Init.hfdkp";

    FerrocantoOneV2PluginAudioProcessor();
    ~FerrocantoOneV2PluginAudioProcessor() override;

    //==============================================================================
    // Made by a plug-in wrapper (a host loaded it), not by the standalone
    // program nor directly (tests, tools).
    static bool isPluginWrapper (WrapperType type) noexcept
    {
        return type != wrapperType_Standalone && type != wrapperType_Undefined;
    }

    // JUCE overrides
    const juce::String getName() const override { return "Ferrocanto Deck"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override { }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override { parametersChanged.store (true); }
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override { }
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Host parameters
    static juce::String getHostParameterId (int index);
    static juce::String getHostParameterName (int index);
    // Default of a host parameter, normalised 0..1.
    static float getHostParameterDefault (int index);

    float getParameterValue (int index) const;
    // The editor's and the MIDI mapping's way to change a host parameter: the
    // host is notified, then the value is applied.
    void setParameterValue (int index, float value);
    // Applies a normalised value to the processor's state.
    void applyParameter (int index, float value);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override { }

    //==============================================================================
    // Text parameters: live-scene and macro names.
    void setText (int index, const juce::String& text) override;
    void textChanged (int) override { }
    juce::String getText (int index) override;
    juce::String getTextName (int index) override;
    juce::String getDefaultText (int index) override;

    //==============================================================================
    // Patch document (host state and presets). Message thread.
    virtual std::unique_ptr<juce::XmlElement> createFloorXml();
    virtual void readFloorXml (const juce::XmlElement& floor);
    // The caller owns the result. asPreset false adds the two locks.
    std::unique_ptr<juce::XmlElement> createPatchXml (bool asPreset);

    // What a document is to this program. Only a loadable one changes anything.
    enum class PatchCheck
    {
        loadable,
        notPatch,
        otherProduct,
        tooNew
    };
    PatchCheck checkPatchXml (const juce::XmlElement* root) const;

    // The guarded reader: processing is suspended while a loadable document is
    // applied; a newer one is refused whole and noted for the editor's alert.
    void loadPatchXml (const juce::XmlElement* root, bool asPreset);
    // Applies the given element and its following siblings.
    void restorePatchXml (const juce::XmlElement* first, bool asPreset);
    // Documents written before slots 28..31 existed lose their preset,
    // tap-tempo and tuner mappings and their program-change settings.
    void migrateMidiSettings (const juce::XmlElement* root);
    void resetToInitPatch();

    void appendLiveSwitchNamesXml (juce::XmlElement& parent);
    void appendMacroToggleNamesXml (juce::XmlElement& parent);
    void appendMacroParameterNamesXml (juce::XmlElement& parent);
    void readStaticParameterProperties (const juce::XmlElement& element);

    // Dotted versions piece by piece as decimal numbers: 1, 0 or -1. A text
    // with a piece of more than nine digits is no version and reads as "0".
    static int compareVersionStrings (const juce::String& first, const juce::String& second);

    // A host state blob: JUCE's XML envelope around the patch document.
    static std::unique_ptr<juce::XmlElement> decodeStateBlob (const void* data, int sizeInBytes);

    //==============================================================================
    // Main presets (message thread).
    static constexpr const char* presetFilePattern = "*.hfdkp";

    void selectPreset (const juce::String& presetPath);
    int scanPresetFolder (const juce::File& folder, bool reset, bool& found);
    bool rescanPresets();
    void selectPresetByIndex (int index);
    void selectNextPreset();
    void selectPreviousPreset();
    // 0 reloads the selected preset, 1 steps back, 2 forward (wrapping), and
    // loads it with a "MainPresetChanged" entry.
    void changePreset (int direction) override;

    // The file a stored preset path names, when it lies inside the main
    // preset folder (links resolved); none otherwise. The processor reads
    // presets only through it, and the editor saves over an existing preset
    // only through it: a path from a host blob that leads elsewhere is never
    // opened or written by the program unless the user picks that file.
    juce::File getPresetFileInsideFolder (const juce::String& storedPath) const;

    const juce::File& getMainPresetFolder() const noexcept { return mainPresetFolder; }
    const juce::StringArray& getPresetFiles() const noexcept { return presetFiles; }
    const juce::StringArray& getPresetNames() const noexcept { return presetNames; }
    int getPresetCount() const noexcept { return presetCount; }
    int getCurrentPresetIndex() const noexcept { return currentPresetIndex; }
    const juce::String& getSelectedPresetPath() const noexcept { return selectedPresetPath; }
    int getScanCounter() const noexcept { return scanCounter; }

    //==============================================================================
    // MIDI learn and mapping.

    // Audio thread, under the processor's MIDI lock.
    void handleMidi (juce::MidiBuffer& midi, int numSamples);

    // The one way to the mapper's slots and settings outside handleMidi (the
    // editor, the patch document and the settings files, tests): calls fn with the mapper
    // and then args, holding the processor's MIDI lock, and returns fn's
    // result by value, copied while the lock is still held. fn is a lambda,
    // a MidiMapper member (&MidiMapper::getTotalBank) or a MidiProperties
    // function over the mapper (MidiProperties::createMidiPropertiesXml).
    // The lock is held for fn alone, and a block's MIDI part waits for it:
    // read files before and show the result after, never inside fn.
    template <class Fn, class... Args>
    auto withMidiMapper (Fn&& fn, Args&&... args)
    {
        const juce::ScopedLock lock (midiLock);
        return std::invoke (std::forward<Fn> (fn), midiMapper, std::forward<Args> (args)...);
    }

    template <class Fn, class... Args>
    auto withMidiMapper (Fn&& fn, Args&&... args) const
    {
        const juce::ScopedLock lock (midiLock);
        return std::invoke (std::forward<Fn> (fn), std::as_const (midiMapper), std::forward<Args> (args)...);
    }

    static juce::String getMidiSlotName (int slot) { return MidiMapper::getMidiSlotName (slot); }

    // Without the lock: the live-edit mode is an atomic the audio thread
    // checks before it takes the lock, and a tap sets the tempo with host
    // notification, which must never run under it.
    void setLiveEditMode (bool on);
    bool getLiveEditMode() const;
    void tapTempo();

    // MIDI settings and footswitch files: each is read and parsed first, or
    // written after, with only the mapper's part under the lock.
    bool loadFootswitchMapFile (const juce::File& file);
    MidiProperties::LoadResult loadMidiSettingFile (const juce::File& file);
    bool writeMidiSettingFile (const juce::File& file) const;

    // The tuner's on state (the tuner button, MIDI).
    bool isTunerOn() override;
    void setTunerOn (bool on) override;

    // The mapper, for inspection and for the flags the editor's timer polls
    // (its tap-tempo pair), without the lock. Its slots and settings are
    // read and written through withMidiMapper.
    const MidiMapper& getMidiMapper() const noexcept { return midiMapper; }

    // The 250 ms timer on the message thread.
    void timerCallback() override;

    // Undo history (message thread). Every operation, and an addition with
    // notify, steps "DummyParameter" so that the host sees a modified project.
    void addHistory (std::unique_ptr<juce::XmlElement> entry, bool notify = true);
    juce::XmlElement* undo();
    juce::XmlElement* redo();
    bool canUndo() const noexcept { return history.canUndo(); }
    bool canRedo() const noexcept { return history.canRedo(); }
    const UndoHistory& getHistory() const noexcept { return history; }

    //==============================================================================
    // State read by the editor (plain reads from the message thread).
    std::atomic<float> inputLevelLeft { 0.0f }, inputLevelRight { 0.0f };
    std::atomic<float> outputLevelLeft { 0.0f }, outputLevelRight { 0.0f };
    std::atomic<bool> clipIndicator { false };
    std::atomic<float> hostTempo { 120.0f };

    // Flags the editor's 50 ms timer polls and clears (the tuner and tap-tempo
    // flags are the MIDI mapper's).
    std::atomic<bool> parametersChanged { false };
    std::atomic<bool> presetTooNew { false };                                  // a refused patch, with the texts below
    std::atomic<int> modulesKeptAside { 0 };                                   // modules a load kept as placeholders (FloorModel's limit)
    std::atomic<int> entriesSkipped { 0 };                                     // elements a load left out: they name no module
    std::atomic<bool> historyChanged { false };                                // preset step, restored state
    std::atomic<bool>& tunerChanged { midiMapper.tunerChanged };               // switched by MIDI
    std::atomic<bool>& tapTempoPairPending { midiMapper.tapTempoPairPending }; // a tap sequence ended
    juce::String refusedDeviceVersion { deviceVersion };
    juce::String refusedPresetVersion { presetVersion };

    // Locks of the editor's menus and the history replay (message thread).
    std::atomic<bool> lockInputChannel { false };
    std::atomic<bool> lockMidiAddress { false };
    std::atomic<bool> replayingHistory { false };

    juce::String currentPresetPath { initPresetPath };

    // Owned objects the editor wires its views to.
    std::unique_ptr<FloorController> floorController;
    std::unique_ptr<FloorModel> floorModel;
    std::unique_ptr<ModuleTunerModel> tuner;

    //==============================================================================
    // Inspection (tests, benchmarks, editor).
    int getInputChannelMode() const noexcept { return inputChannelMode.load(); }
    bool isLimiterOn() const noexcept { return limiterOn.load(); }
    bool isBpmSyncOn() const noexcept { return bpmSyncOn.load(); }
    float getManualTempo() const noexcept { return manualTempo.load(); }
    int getMacroSwitchType() const noexcept { return macroSwitchType.load(); }
    int getMacroSwitchType() override { return macroSwitchType.load(); }
    int getLiveSwitchScene() const noexcept { return liveSwitchScene.load(); }
    float getInputGain() const noexcept { return inputGain.load(); }
    float getOutputGain() const noexcept { return outputGain.load(); }
    bool getOnOffTarget() const noexcept { return onOffTarget.load(); }
    BypassFadeState getBypassFadeState() const noexcept { return bypassFade.state; }
    float getBypassFadeStep() const noexcept { return bypassFade.step; }
    int getBlockSize() const noexcept { return blockSize; }
    float getCurrentTempo() const noexcept { return currentTempo; }
    int getLiveSwitchLockoutLength() const noexcept { return liveSwitchLockoutLength.load(); }
    int getLiveSwitchLockoutCounter() const noexcept { return liveSwitchLockoutCounter.load(); }
    bool isPreparedToPlay() const noexcept { return isPrepared; }
    const OutputLimiter& getOutputLimiter() const noexcept { return outputLimiter; }

private:
    // MidiMappingHost.
    float getHostParameter (int index) override { return getParameterValue (index); }
    void setHostParameter (int index, float value) override { setParameterValue (index, value); }
    void applyMacro (int macroIndex, float value) override;
    void announceMidiLearnt() override;
    void updateMidiPanels() override;

    void notePatchRefused (const juce::XmlElement& root);
    void loadCheckedPatch (const juce::XmlElement& root, bool asPreset);
    void applyMidiSettingFilePath (const juce::String& path);
    void scanFolder (const juce::File& folder, bool& found, int depth);

    struct HostParameterInfo;
    static const HostParameterInfo& info (int index);

    void processAudio (float* left, float* right, int numSamples, bool stereoInput);
    void applyLimiterSwitch() noexcept;
    void report (int index, float value) noexcept;
    void setLimiterLatency (bool on);
    void arrangeFloorChannels (int mode);
    void growBuffers (int numSamples);
    static float clamp01 (float value) noexcept;

    //==============================================================================
    // Owned DSP.
    SmoothVolumeFx inputGainSmoother, outputGainSmoother;
    OutputLimiter outputLimiter;

    // Host parameter objects (owned by the AudioProcessor base).
    std::array<juce::RangedAudioParameter*, numHostParameters> hostParameters {};

    // Normalised values as the processor sees them, and as last reported to the editor.
    std::array<std::atomic<float>, numHostParameters> hostParameterValues;
    std::array<std::atomic<float>, numHostParameters> reportedParameterValues;

    // Stepped parameters (bit = index) that a host set off their grid; the
    // timer reports the applied step back.
    std::atomic<unsigned> offGridSteps { 0 };
    static_assert (numHostParameters <= 32, "one bit per parameter");

    // What parameterValueChanged compares against.
    struct HostParameterCache
    {
        std::atomic<bool> onOff { true };
        std::atomic<int> inputChannelMode { 0 };
        std::atomic<float> inputGain { 1.0f }, outputGain { 1.0f };
        std::atomic<bool> limiterOn { false }, bpmSyncOn { false };
        std::atomic<float> tempo { 120.0f };
        std::atomic<int> macroSwitchType { 0 }, liveSwitchScene { 0 };
        std::array<std::atomic<bool>, numMacroToggles> macroToggles;
        std::array<std::atomic<float>, numMacroParameters> macroValues;
    } hostParameterCache;

    // Applied state.
    std::atomic<bool> onOffTarget { true };
    std::atomic<int> inputChannelMode { 0 };
    std::atomic<float> inputGain { 1.0f }, outputGain { 1.0f };
    std::atomic<bool> limiterOn { false };
    std::atomic<bool> bpmSyncOn { false };
    std::atomic<float> manualTempo { 120.0f };
    std::atomic<int> macroSwitchType { 0 };
    std::atomic<int> liveSwitchScene { 0 };
    std::array<std::atomic<bool>, numMacroToggles> appliedMacroToggles;
    std::array<std::atomic<float>, numMacroParameters> appliedMacroValues;
    std::atomic<int> limiterLatency { 21 };

    // Audio road (audio thread, and prepareToPlay).
    bool lastOnOff = true;
    int lastInputChannelMode = -1;
    bool limiterAppliedOn = false;
    WetDryFade bypassFade; // the on/off crossfade around the whole road
    std::vector<float> dryBufferLeft, dryBufferRight, monoScratch;
    std::vector<float> meterInputLeft, meterInputRight; // the floor's input, for the meters
    int blockSize = 512;
    int maxBlockSize = 0;
    bool isPrepared = false;
    float currentTempo = 10.0f;
    double positionTempo = 120.0;
    float meterDecay = 0.0f;
    float secondsSinceClip = 3.0f;
    float blockDuration = 0.0f;
    std::atomic<int> liveSwitchLockoutLength { 600 };
    std::atomic<int> liveSwitchLockoutCounter { 600 };

    // Text parameters.
    std::array<juce::String, numProcessorTexts> texts;

    // Undo history.
    UndoHistory history;
    void notifyHostOfHistoryStep (float counter);

    // Patch and presets.
    std::unique_ptr<juce::XmlElement> restoredState;
    juce::File mainPresetFolder;
    juce::File mainPresetFolderReal; // links resolved, for the inside test
    juce::StringArray presetFiles, presetNames;
    std::set<juce::String> visitedFolders; // real paths, during one scan
    int presetCount = 1;
    int currentPresetIndex = 0;
    int scanCounter = 0;
    juce::String selectedPresetPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrocantoOneV2PluginAudioProcessor)
};
