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

#include "Dsp/Cabinet/ZeroLatencyConvolver.h"
#include "Dsp/IrLoader/IRQuadImpulseBuilder.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Processor/Module/SmoothVolume.h"
#include "Processor/Module/TextParameterModel.h"

#include <atomic>
#include <functional>
#include <mutex>

class IRQuadEngine : public EffectEngine
    , public TextParameterModel
{
public:
    // Per slot: On, PhaseOn, Delay, Level, Pan from slotBase (slot).
    enum Parameter
    {
        onBypass,
        stereoOn,
        irType,
        firstSlotParameter,
        outputLevel = firstSlotParameter + 5 * IRQuad::numSlots,
        numIRQuadParameters
    };
    enum SlotParameter
    {
        slotOn,
        slotPhaseOn,
        slotDelay,
        slotLevel,
        slotPan,
        numSlotParameters
    };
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

    // TextParameterModel: "IR1Path" .. "IR4Path".
    void setText (int index, const juce::String& text) override;
    void textChanged (int index) override;
    juce::String getText (int index) override;
    juce::String getTextName (int index) override;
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
    bool isRebuildPending() const noexcept { return rebuildRequested.load (std::memory_order_relaxed); }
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

    IRQuadImpulseBuilder builder;
    ZeroLatencyConvolver convolver { 2 };
    SmoothVolumeFx outputVolume;

    std::mutex buildLock; // one build at a time; never taken by the audio thread
    std::mutex textLock;  // the paths (never the audio thread)
    juce::String texts[IRQuad::numSlots];

    std::atomic<unsigned> pendingReloads { 0 }; // a bit per slot whose file must be read again
    std::atomic<bool> rebuildRequested { false };
    std::atomic<int> rebuildCount { 0 };
    int batchDepth = 0; // readModuleStateXml gathers its builds into one
    bool batchWantsRebuild = false;
};
