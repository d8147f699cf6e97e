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
// The block processing itself is in PluginProcessorAudio.cpp, the patch
// document in PluginProcessorPatch.cpp, MIDI in PluginProcessorMidi.cpp, the
// 250 ms timer in PluginProcessorTimer.cpp and the presets in
// PluginProcessorPresets.cpp.

#include "FloorController.h"
#include "FloorModel.h"
#include "ModuleTunerModel.h"
#include "OutputLimiter.h"
#include "SmoothVolume.h"
#include "TextParameterModel.h"
#include "UndoHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class FerrocantoOneV2PluginAudioProcessor : public juce::AudioProcessor,
                                            public juce::AudioProcessorParameter::Listener,
                                            public TextParameterModel,
                                            public juce::Timer
{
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

    enum InputChannelMode { inputLeft = 0, inputRight = 1, inputSum = 2, inputStereo = 3 };

    enum BypassFadeState { bypassed = 0, fadingIn = 1, active = 2, fadingOut = 3 };

    static constexpr const char* deviceVersion = "1.1.8";
    static constexpr const char* presetVersion = "1.1";
    static constexpr const char* deviceProductId = "com.halvex.ferrocantodeck";
    static constexpr const char* initPresetPath = "Init.hfdkp";

    FerrocantoOneV2PluginAudioProcessor();
    ~FerrocantoOneV2PluginAudioProcessor() override;

    //==============================================================================
    // JUCE overrides
    const juce::String getName() const override { return "Ferrocanto Deck"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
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
    void changeProgramName (int, const juce::String&) override {}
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
    void parameterGestureChanged (int, bool) override {}

    //==============================================================================
    // Text parameters: live-scene and macro names.
    void setText (int index, const juce::String& text) override;
    void textChanged (int) override {}
    juce::String getText (int index) override;
    juce::String getTextName (int index) override;
    juce::String getDefaultText (int index) override;

    //==============================================================================
    // Patch document (host state and presets).
    virtual std::unique_ptr<juce::XmlElement> createFloorXml();
    virtual void readFloorXml (const juce::XmlElement& floor);
    std::unique_ptr<juce::XmlElement> createPatchXml (bool asPreset);
    void loadPatchXml (const juce::XmlElement* root, bool asPreset);
    void restorePatchXml (const juce::XmlElement* first, bool asPreset);
    void resetToInitPatch();

    // Main presets.
    void selectPreset (const juce::String& presetPath);

    // MIDI learn and mapping (audio thread: handleMidi, under the processor's lock).
    void handleMidi (juce::MidiBuffer& midi, int numSamples);
    void resetMidiMappings();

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

    // Flags the editor's 50 ms timer polls and clears.
    std::atomic<bool> parametersChanged { false };
    std::atomic<bool> presetTooNew { false };     // a refused patch, with the texts below
    std::atomic<bool> historyChanged { false };
    std::atomic<bool> tunerChanged { false };
    std::atomic<bool> tapTempoPairPending { false };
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
    int getLiveSwitchScene() const noexcept { return liveSwitchScene.load(); }
    float getInputGain() const noexcept { return inputGain.load(); }
    float getOutputGain() const noexcept { return outputGain.load(); }
    bool getOnOffTarget() const noexcept { return onOffTarget.load(); }
    int getBypassFadeState() const noexcept { return bypassFadeState; }
    float getBypassFadeStep() const noexcept { return bypassFadeStep; }
    int getBlockSize() const noexcept { return blockSize; }
    float getCurrentTempo() const noexcept { return currentTempo; }
    int getLiveSwitchLockoutLength() const noexcept { return liveSwitchLockoutLength.load(); }
    int getLiveSwitchLockoutCounter() const noexcept { return liveSwitchLockoutCounter.load(); }
    bool isPreparedToPlay() const noexcept { return isPrepared; }
    const OutputLimiter& getOutputLimiter() const noexcept { return outputLimiter; }

private:
    struct HostParameterInfo;
    static const HostParameterInfo& info (int index);

    void processAudio (float* left, float* right, int numSamples, bool stereoInput);
    void applyLimiterSwitch() noexcept;
    void updateMeters (const float* samples, int numSamples, float& level) const noexcept;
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
    int bypassFadeState = active;
    float wetGain = 1.0f, dryGain = 0.0f;
    float bypassFadeStep = 1.0f / 2048.0f;
    std::vector<float> dryBufferLeft, dryBufferRight, monoScratch;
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

    // MIDI: the processor's only lock, held by handleMidi for the MIDI part of a block.
    juce::CriticalSection midiLock;

    // Undo history.
    UndoHistory history;
    void notifyHostOfHistoryStep (float counter);

    // Patch and presets.
    std::unique_ptr<juce::XmlElement> restoredState;
    juce::String selectedPresetPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrocantoOneV2PluginAudioProcessor)
};
