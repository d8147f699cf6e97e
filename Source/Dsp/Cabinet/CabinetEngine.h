#pragma once

// The cabinet modeller's engine (the Cabinet Modeler module, id 200): two
// microphone slots, A and B, each a cabinet and microphone of the data
// library placed by axis, distance, angle, delay and polarity, mixed into a
// stereo or mono impulse response that the input is convolved with, without
// latency (ZeroLatencyConvolver; the response is built by
// CabinetImpulseBuilder). Output factor 0.2.
//
// Threads, as the IR loader:
// - Rebuilds (file reads, building, transforms) never run on the audio
//   thread. A change on the message thread rebuilds at once; a change from
//   any other thread (a macro, MIDI or host automation on the audio thread)
//   only raises a flag that the engine's timer (running idle from prepare)
//   picks up on the message thread. Builds are serialised by a lock the audio
//   thread never takes; each block takes a finished build over at its start
//   through the convolver's hand-over, so it always runs with one complete
//   response.
// - The announcement that the outputs changed ("ModuleView-
//   Controller arrangeModelInputsOutputs": it locks and allocates) is sent
//   from the message thread the same way.
// - On the module-engine frame (ModuleEngine): OnBypass requests are stamped
//   and carried out at block start as a 4.5 ms wet/dry fade that a toggle
//   turns round from the gains it reached; buffers by capacity, and blocks
//   longer than them processed in pieces, so the audio thread never allocates.
// - A slot whose names are refused or whose file is missing or short raises
//   the missing-data flag for the panel; the slot is silent.
// - readState gathers the builds a stored state asks for into one.
//
// The module over it (Source/Modules) gives its identity and its stored form.

#include "Dsp/Base/ModuleEngine.h"
#include "Dsp/Base/ParameterRow.h"
#include "Dsp/Cabinet/BatchedRebuild.h"
#include "Dsp/Cabinet/CabinetImpulseBuilder.h"
#include "Dsp/Cabinet/LockedTextTable.h"
#include "Dsp/Cabinet/ZeroLatencyConvolver.h"
#include "Platform/PlatformPaths.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>

class CabinetEngine;

// The modeller's parameters, in stored order: the power switch, the stereo
// option, slot A's rows (cabinet on, phase, angle set, axis, distance,
// delay, pan, volume), slot B's, the A/B mix and the volume. Every row but
// the power switch shapes the response: its design asks for a new build (at
// once on the message thread, else by the timer). The stereo option's
// setter, where it is stored, also tells the floor when a mono input starts
// or stops giving two outputs.
namespace CabinetRows
{
    using K = ParameterKind;
    using Row = ParameterRow<CabinetEngine>;

    // What the rows drive (CabinetEngine.cpp).
    void rebuild (CabinetEngine& cabinet);
    void setStereo (CabinetEngine& cabinet, float value);

    constexpr Row shaping (ParameterSpec spec) noexcept { return { spec, nullptr, ParameterApplies::atOnce, rebuild }; }

    inline constexpr std::array rows {
        Row { { "OnBypass", K::toggle, 0, 1.0f, -1, "POWER" } },
        Row { { "StereoOn", K::toggle, 0, 0.0f, -1, "STEREO" }, setStereo, ParameterApplies::atOnce, rebuild },
        shaping ({ "CabOnA", K::toggle, 0, 0.0f, -1, "Cab A" }),
        shaping ({ "MicPhaseOnA", K::toggle, 0, 0.0f, -1, "Phase A" }),
        shaping ({ "MicAngleA", K::toggle, 0, 0.0f, -1, "Angle A" }),
        shaping ({ "MicAxisA", K::continuous, 0, 0.0f, -1, "Axis A" }),
        shaping ({ "MicDistanceA", K::continuous, 0, 0.0f, -1, "Distance A" }),
        shaping ({ "MicDelayA", K::continuous, 0, 0.0f, -1, "Delay A" }),
        shaping ({ "MicPanningA", K::continuous, 0, 0.5f, -1, "Pan A" }),
        shaping ({ "MicVolumeA", K::continuous, 0, 0.5f, -1, "Volume A" }),
        shaping ({ "CabOnB", K::toggle, 0, 0.0f, -1, "Cab B" }),
        shaping ({ "MicPhaseOnB", K::toggle, 0, 0.0f, -1, "Phase B" }),
        shaping ({ "MicAngleB", K::toggle, 0, 0.0f, -1, "Angle B" }),
        shaping ({ "MicAxisB", K::continuous, 0, 0.0f, -1, "Axis B" }),
        shaping ({ "MicDistanceB", K::continuous, 0, 0.0f, -1, "Distance B" }),
        shaping ({ "MicDelayB", K::continuous, 0, 0.0f, -1, "Delay B" }),
        shaping ({ "MicPanningB", K::continuous, 0, 0.5f, -1, "Pan B" }),
        shaping ({ "MicVolumeB", K::continuous, 0, 0.5f, -1, "Volume B" }),
        shaping ({ "MicMixAB", K::continuous, 0, 0.5f, -1, "MIX" }),
        shaping ({ "MicVolumeAB", K::continuous, 0, 0.5f, -1, "VOLUME" }),
    };
    inline constexpr auto parameters = ParameterRows::specsOf (rows);
}

class CabinetEngine : public ModuleEngine
    , public LockedTextTable
{
public:
    // The index constants, from the rows. Slot B's rows repeat slot A's, in
    // the same order (micPhaseOnA - cabOnA == micPhaseOnB - cabOnB, ...).
    static constexpr int onBypass = ParameterRows::at (CabinetRows::rows, "OnBypass");
    static constexpr int stereoOn = ParameterRows::at (CabinetRows::rows, "StereoOn");
    static constexpr int cabOnA = ParameterRows::at (CabinetRows::rows, "CabOnA");
    static constexpr int micPhaseOnA = ParameterRows::at (CabinetRows::rows, "MicPhaseOnA");
    static constexpr int micAngleA = ParameterRows::at (CabinetRows::rows, "MicAngleA");
    static constexpr int micAxisA = ParameterRows::at (CabinetRows::rows, "MicAxisA");
    static constexpr int micDistanceA = ParameterRows::at (CabinetRows::rows, "MicDistanceA");
    static constexpr int micDelayA = ParameterRows::at (CabinetRows::rows, "MicDelayA");
    static constexpr int micPanningA = ParameterRows::at (CabinetRows::rows, "MicPanningA");
    static constexpr int micVolumeA = ParameterRows::at (CabinetRows::rows, "MicVolumeA");
    static constexpr int cabOnB = ParameterRows::at (CabinetRows::rows, "CabOnB");
    static constexpr int micPhaseOnB = ParameterRows::at (CabinetRows::rows, "MicPhaseOnB");
    static constexpr int micAngleB = ParameterRows::at (CabinetRows::rows, "MicAngleB");
    static constexpr int micAxisB = ParameterRows::at (CabinetRows::rows, "MicAxisB");
    static constexpr int micDistanceB = ParameterRows::at (CabinetRows::rows, "MicDistanceB");
    static constexpr int micDelayB = ParameterRows::at (CabinetRows::rows, "MicDelayB");
    static constexpr int micPanningB = ParameterRows::at (CabinetRows::rows, "MicPanningB");
    static constexpr int micVolumeB = ParameterRows::at (CabinetRows::rows, "MicVolumeB");
    static constexpr int micMixAB = ParameterRows::at (CabinetRows::rows, "MicMixAB");
    static constexpr int micVolumeAB = ParameterRows::at (CabinetRows::rows, "MicVolumeAB");
    static constexpr int numCabinetParameters = (int) CabinetRows::rows.size();

    static_assert (ParameterRows::keysUnique (CabinetRows::rows), "a key used twice");
    static_assert (micVolumeA + 1 == cabOnB && ParameterRows::repeats (CabinetRows::rows, cabOnA, cabOnB, cabOnB - cabOnA, 'A', 'B'),
                   "slot B's rows repeat slot A's, right after them");

    // The texts (LockedTextTable): each slot's cabinet folder and microphone
    // file names.
    enum Text
    {
        cabTypeA,
        micTypeA,
        cabTypeB,
        micTypeB,
        numCabinetTexts
    };

    static constexpr float outputGain = 0.2f;
    static constexpr const char* arrangeMessage = "ModuleViewController arrangeModelInputsOutputs";

    CabinetEngine();
    ~CabinetEngine() override;

    // DspBase
    void clearState() override;
    void initialise() override;
    void update() override;

    // FxBase
    void parameterChanged (int index) override;

    // ModuleModel: outputs as inputs, but two for a mono input while the
    // stereo option is on; the routing that follows from them.
    void setNumInputsUsed (int count) override;
    int getNumOutputsUsed() const override;
    void process (float* left, float* right, int numSamples) override;

    // The convolved forms (audio thread): take a ready response over, then
    // convolve with the output factor.
    virtual void processStereoConvolved (float* left, float* right, int numSamples);
    virtual void processMonoConvolved (float* samples, int numSamples);

    // TextParameterModel
    void textChanged (int index) override;
    juce::String getDefaultText (int index) override;

    // The panel stores a name with one of these, then calls update.
    void setCabTypeA (const juce::String& name) { setText (cabTypeA, name); }
    void setMicTypeA (const juce::String& name) { setText (micTypeA, name); }
    void setCabTypeB (const juce::String& name) { setText (cabTypeB, name); }
    void setMicTypeB (const juce::String& name) { setText (micTypeB, name); }

    // juce::Timer (message thread): the frame's tick, then the rebuilds and
    // announcements asked for on other threads.
    void timerCallback() override;

    // For the panel: some slot's data is missing, refused or broken.
    bool hasMissingData() const noexcept { return missingData.load (std::memory_order_relaxed); }
    // The folder the cabinet and microphone files are read from, for the
    // panel's warning to name.
    static juce::File getDataFolder() { return Platform::cabinetFolder(); }

    // ModuleModel: the panel's missing-data warning. The data is there when
    // the library holds a cabinet to choose and every chosen pair loaded.
    bool areTablesLoaded() const noexcept override;
    juce::File getMissingDataFolder() const override { return getDataFolder(); }

    // Inspection for tests.
    int getRebuildCount() const noexcept { return rebuildCount.load (std::memory_order_relaxed); }
    bool isRebuildPending() const noexcept { return rebuilds.isWaiting (std::memory_order_relaxed); }
    using ModuleEngine::getBufferCapacity;
    const ZeroLatencyConvolver& getConvolver() const noexcept { return convolver; }
    const CabinetImpulseBuilder& getBuilder() const noexcept { return builder; }

protected:
    // The module's state reader runs in here: every value and name it reads
    // with notify asks for a rebuild, and one build at the end serves them all.
    void readState (const std::function<void()>& read);

    // ModuleEngine
    void processBody (float* left, float* right, int numSamples) override;
    void applyParameter (int index, float value) override;
    void prepareBody() override;

private:
    bool isSwitchOn (int index) const noexcept { return getParameter (index) > 0.5f; }
    void requestRebuild();
    void announceArrangement();
    void rebuildImpulseResponse();
    void applyStereoOption (bool stereo);

    friend void CabinetRows::rebuild (CabinetEngine&);
    friend void CabinetRows::setStereo (CabinetEngine&, float);

    CabinetImpulseBuilder builder;
    ZeroLatencyConvolver convolver { 2 };
    std::mutex buildLock; // one build at a time; never taken by the audio thread

    BatchedRebuild rebuilds; // readState gathers its rebuilds into one
    std::atomic<bool> announcePending { false };
    std::atomic<bool> missingData { false };
    std::atomic<int> rebuildCount { 0 };
    bool constructing = true;

    std::atomic<bool> stereoActive { false };
    std::atomic<bool> stereoNotified { true };
};
