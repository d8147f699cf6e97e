#pragma once

// The IRQuad engine (module id 2105): up to four user impulse responses (WAV files,
// "dry signal" unit impulses or "empty"), each delayed, inverted, levelled
// and panned, combined in one of five routings into one stereo or mono
// response that the input is convolved with, without latency
// (IRQuadImpulseBuilder builds it, ZeroLatencyConvolver plays it), then the
// output level through a SmoothVolumeFx.
//
// Threads, as the cabinet modeller:
// - A rebuilt response takes over from the playing one by a crossfade of
//   1024 to 8192 samples by rate band (ZeroLatencyConvolver), so a moving
//   delay or level never steps; the response built by prepare plays from the
//   first block.
// - Builds (file reads, shaping, FFT convolutions, transforms) never run on
//   the audio thread. A change on the message thread builds at once; a change
//   from any other thread (macros, MIDI, host automation) raises a flag that
//   the module's timer picks up. Builds are serialised by a lock the audio
//   thread never takes; each block takes a finished build over at its start,
//   so it always runs with one complete response.
// - A text change re-reads only that slot's file; shape changes reuse the
//   samples already read. A slot whose file is refused is silent, keeps its
//   text, and reports why (getSlotRefusal).
// - On the effect-engine frame: OnBypass requests are stamped and carried
//   out at block start as a 4.5 ms wet/dry fade that a toggle turns round
//   from the gains it reached; buffers by capacity, longer blocks in pieces;
//   "StereoOn" is the stereo option (a mono input convolved with separate
//   left and right responses) with its arrangement message.
// - readState gathers the builds a stored state asks for into one.

#include "Dsp/Cabinet/BatchedRebuild.h"
#include "Dsp/Cabinet/LockedTextTable.h"
#include "Dsp/Cabinet/ZeroLatencyConvolver.h"
#include "Dsp/IrLoader/IRQuadImpulseBuilder.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Base/ParameterRow.h"
#include "Dsp/Base/SmoothVolume.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>

class IRQuadEngine;

// The engine's parameters, in stored order: the power switch, the stereo
// option, the routing, the four slots' rows (on, phase, delay, level, pan;
// slot 1 on, the others off) and the output level. Every row but the power
// switch and the output level shapes the response: its design asks for a
// new build (at once on the message thread, else by the timer). The output
// level reaches its ramp where it is stored.
namespace IRQuadRows
{
    using K = ParameterKind;
    using Row = ParameterRow<IRQuadEngine>;

    // What the rows drive (IRQuadEngine.cpp).
    void reshape (IRQuadEngine& engine);
    void setOutputLevel (IRQuadEngine& engine, float value);

    constexpr Row shaping (ParameterSpec spec) noexcept { return { spec, nullptr, ParameterApplies::atOnce, reshape }; }

    inline constexpr std::array rows {
        Row { { "OnBypass", K::toggle, 0, 1.0f, -1, "POWER" } },
        shaping ({ "StereoOn", K::toggle, 0, 0.0f, -1, "STEREO" }),
        shaping ({ "IRType", K::choice, IRQuad::numRoutings - 1, 0.0f, -1, "ROUTING", nullptr,
                   "S1+S2+S3+S4, (S1+S2+S3)*S4, (S1+S2)*S3*S4, S1*S2+S3*S4, S1*S2*S3*S4" }),
        shaping ({ "IR1On", K::toggle, 0, 1.0f, -1, "IR 1" }),
        shaping ({ "IR1PhaseOn", K::toggle, 0, 0.0f, -1, "Phase 1" }),
        shaping ({ "IR1Delay", K::continuous, 0, 0.5f, -1, "Delay 1" }),
        shaping ({ "IR1Level", K::continuous, 0, 1.0f, -1, "Level 1" }),
        shaping ({ "IR1Pan", K::continuous, 0, 0.5f, -1, "Pan 1" }),
        shaping ({ "IR2On", K::toggle, 0, 0.0f, -1, "IR 2" }),
        shaping ({ "IR2PhaseOn", K::toggle, 0, 0.0f, -1, "Phase 2" }),
        shaping ({ "IR2Delay", K::continuous, 0, 0.5f, -1, "Delay 2" }),
        shaping ({ "IR2Level", K::continuous, 0, 1.0f, -1, "Level 2" }),
        shaping ({ "IR2Pan", K::continuous, 0, 0.5f, -1, "Pan 2" }),
        shaping ({ "IR3On", K::toggle, 0, 0.0f, -1, "IR 3" }),
        shaping ({ "IR3PhaseOn", K::toggle, 0, 0.0f, -1, "Phase 3" }),
        shaping ({ "IR3Delay", K::continuous, 0, 0.5f, -1, "Delay 3" }),
        shaping ({ "IR3Level", K::continuous, 0, 1.0f, -1, "Level 3" }),
        shaping ({ "IR3Pan", K::continuous, 0, 0.5f, -1, "Pan 3" }),
        shaping ({ "IR4On", K::toggle, 0, 0.0f, -1, "IR 4" }),
        shaping ({ "IR4PhaseOn", K::toggle, 0, 0.0f, -1, "Phase 4" }),
        shaping ({ "IR4Delay", K::continuous, 0, 0.5f, -1, "Delay 4" }),
        shaping ({ "IR4Level", K::continuous, 0, 1.0f, -1, "Level 4" }),
        shaping ({ "IR4Pan", K::continuous, 0, 0.5f, -1, "Pan 4" }),
        Row { { "OutputLevel", K::continuous, 0, 0.2f, -1, "OUTPUT" }, setOutputLevel },
    };
    inline constexpr auto parameters = ParameterRows::specsOf (rows);

    // True when every slot's rows repeat slot 1's, under keys that differ
    // only in the slot's digit ("IR1Delay", "IR2Delay", ...).
    constexpr bool slotsRepeatTheFirst (int first, int perSlot) noexcept
    {
        for (int slot = 1; slot < IRQuad::numSlots; ++slot)
            if (! ParameterRows::repeats (rows, first, first + slot * perSlot, perSlot, '1', (char) ('1' + slot)))
                return false;
        return true;
    }
}

class IRQuadEngine : public EffectEngine
    , public LockedTextTable
{
public:
    // The index constants, from the rows. Slot s's rows start at slotBase (s),
    // each slot's in the order of slotOn .. slotPan.
    static constexpr int onBypass = ParameterRows::at (IRQuadRows::rows, "OnBypass");
    static constexpr int stereoOn = ParameterRows::at (IRQuadRows::rows, "StereoOn");
    static constexpr int irType = ParameterRows::at (IRQuadRows::rows, "IRType");
    static constexpr int firstSlotParameter = ParameterRows::at (IRQuadRows::rows, "IR1On");
    static constexpr int outputLevel = ParameterRows::at (IRQuadRows::rows, "OutputLevel");
    static constexpr int numIRQuadParameters = (int) IRQuadRows::rows.size();

    static constexpr int slotOn = ParameterRows::at (IRQuadRows::rows, "IR1On") - firstSlotParameter;
    static constexpr int slotPhaseOn = ParameterRows::at (IRQuadRows::rows, "IR1PhaseOn") - firstSlotParameter;
    static constexpr int slotDelay = ParameterRows::at (IRQuadRows::rows, "IR1Delay") - firstSlotParameter;
    static constexpr int slotLevel = ParameterRows::at (IRQuadRows::rows, "IR1Level") - firstSlotParameter;
    static constexpr int slotPan = ParameterRows::at (IRQuadRows::rows, "IR1Pan") - firstSlotParameter;
    static constexpr int numSlotParameters = ParameterRows::at (IRQuadRows::rows, "IR2On") - firstSlotParameter;
    static constexpr int slotBase (int slot) noexcept { return firstSlotParameter + numSlotParameters * slot; }

    IRQuadEngine();
    ~IRQuadEngine() override;

    // DspBase
    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;
    void update() override;

    // FxBase
    void parameterChanged (int index) override;

    // The texts (LockedTextTable): "IR1Path" .. "IR4Path".
    void textChanged (int index) override;
    juce::String getDefaultText (int index) override;

    // The panel stores a path with one of these, then calls textChanged.
    void setIRPath (int slot, const juce::String& path) { setText (slot, path); }

    // juce::Timer (message thread): the frame's tick, then the builds asked
    // for on other threads.
    void timerCallback() override;

    // The slot's delay in samples at the current rate (-200..200 up to 62 kHz,
    // -400..400 above).
    int getSlotDelay (int slot) const noexcept;

    // For the panel: why a slot's file was refused (none when it was not).
    WavFileReader::Refusal getSlotRefusal (int slot) const noexcept { return builder.getSlotRefusal (slot); }

    // Inspection for tests and the panel (message thread).
    const IRQuadImpulseBuilder& getBuilder() const noexcept { return builder; }
    const ZeroLatencyConvolver& getConvolver() const noexcept { return convolver; }
    int getRebuildCount() const noexcept { return rebuildCount.load (std::memory_order_relaxed); }
    bool isRebuildPending() const noexcept { return rebuilds.isWaiting (std::memory_order_relaxed); }
    using ModuleEngine::getBufferCapacity;

protected:
    // The module's state reader: values and paths, one build for them all.
    void readState (const juce::XmlElement* firstChild, bool notify,
                    const std::function<void (const juce::XmlElement*, bool)>& readValues);

    // ModuleEngine
    void processBody (float* left, float* right, int numSamples) override;
    void applyEffectParameter (int index, float value) override;
    void prepareBody() override;

private:
    bool isSwitchOn (int index) const noexcept { return getParameter (index) > 0.5f; }
    bool isLowRate() const noexcept { return IRQuad::isLowRate (sampleRate); }
    void requestRebuild (unsigned reloadSlots);
    // Builds and installs the response; takeOverNow (audio stopped) makes it
    // the active one at once.
    void build (bool takeOverNow = false);

    friend void IRQuadRows::reshape (IRQuadEngine&);
    friend void IRQuadRows::setOutputLevel (IRQuadEngine&, float);

    IRQuadImpulseBuilder builder;
    ZeroLatencyConvolver convolver { 2 };
    SmoothVolumeFx outputVolume;

    std::mutex buildLock; // one build at a time; never taken by the audio thread

    std::atomic<unsigned> pendingReloads { 0 }; // a bit per slot whose file must be read again
    BatchedRebuild rebuilds;                    // readModuleStateXml gathers its builds into one
    std::atomic<int> rebuildCount { 0 };
};

static_assert (ParameterRows::keysUnique (IRQuadRows::rows), "a key used twice");
// Checked once the engine is complete (slotBase is its function).
static_assert (IRQuadEngine::slotPan + 1 == IRQuadEngine::numSlotParameters
                   && IRQuadEngine::slotBase (IRQuad::numSlots) == IRQuadEngine::outputLevel
                   && IRQuadRows::slotsRepeatTheFirst (IRQuadEngine::firstSlotParameter, IRQuadEngine::numSlotParameters),
               "four slots of the same rows between the routing and the output level");
