#pragma once

// DriveEngine: the overdrive and distortion pedals on the module-engine
// frame (ModuleEngine: request stamps, chunking, the on/off fade that a
// toggle turns round from the gains reached, the rebuild behind silence).
// The frame adds what a pedal has around its circuit:
//
//   input gain      2 x InputVolume, ramped (SmoothVolumeFx), then a peak
//                   meter (0..1, decay time 0.2 s) that the panel reads
//   chain           the pedal's circuit stages in order, one of them an
//                   oversampled diode stage reading a device table
//   dry path        a copy of the input through the same oversampling
//                   filters (OversamplingAlignment), so dry and wet stay
//                   aligned at every factor; out = (1 - DryWet) dry +
//                   DryWet wet, DryWet ramped over 4.5 ms so a turn of the
//                   knob never steps
//   oversampling    the choice 1x/2x/4x/8x (step = round-half-even of the
//                   float value x 3, as the state writer stores it). A
//                   request equal to the factor in force or already on its
//                   way does nothing; any other one fades the output to
//                   silence (continuing from the gains reached when a fade
//                   runs), and the timer rebuilds the diode stage's and the
//                   dry path's filters with the factor requested then
//   missing tables  a pedal whose diode table did not load is silent where
//                   it would sound, passes its input while off, fades
//                   between the two as usual, and raises hasMissingData()
//   warm-up         (whole-circuit pedals whose chain says warmsUp) the
//                   circuit runs on silence after prepare, a rebuild and the
//                   end of a fade to bypass before it is heard (WarmUpGate.h)
//
// Parameters: the frame's rows around the chain's knob rows, in stored
// order: OnBypass, InputVolume, the pedal's knobs (three, or five in the
// bass pedals), DryWet, Oversampling. The frame's own rows drive the input
// gain and the dry/wet ramp at once and record the oversampling factor asked
// for, which a request hands over behind silence.
//
// Threads: a knob lives in the module's store alone until the chain takes
// it. At the start of the next block after its request the audio thread
// reads the store and hands the value through the knob's row to its stage,
// which designs itself in that block (the circuit stages keep a copy of the
// positions: they glide from the design in use to the new one, sample by
// sample). Prepare, a rebuild and a warm-up hand every stored knob before
// they build, so a value stored without a request (a state load) is heard
// from the prepare that follows. The chain is only ever touched by one
// thread at a time: the audio thread; prepare, with the audio stopped; the
// message thread's rebuild while the audio thread has let the chain go
// (Silent or Bypassed); the timer's warm-up while the gate is closed, during
// which a knob's request waits (a whole-circuit chain).
//
// An engine is DriveEngineWith<Chain>: the chain names its stages once
// (stages()), marks the oversampled one (oversampled()) or, with more than
// one, lists them (tableStages()), declares its knobs as rows (knobRows(),
// DriveKnobs in CircuitStage.h, each with the stage it turns). The chain's
// block is the frame's: its stages in list order (so the list is in signal
// order), each over the block's lanes, then the chain's outputFactor where
// it declares one. The pedal plays only when every table stage has its
// table.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OversamplingAlignment.h"
#include "Dsp/Blocks/StageList.h"
#include "Dsp/Drives/Frame/OversamplingRequest.h"
#include "Dsp/Drives/Frame/WarmUpGate.h"
#include "Dsp/Base/ModuleEngine.h"
#include "Dsp/Base/ParameterRow.h"
#include "Dsp/Base/SmoothVolume.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>

class DriveEngine : public ModuleEngine
{
public:
    using FrameRow = ParameterRow<DriveEngine>;
    static constexpr int numFrameRows = 4;
    static constexpr int numHeadRows = 2; // before the knobs; the other two after them

    // The frame's rows: OnBypass and InputVolume before the knobs, DryWet and
    // Oversampling after them.
    static constexpr std::array<FrameRow, numFrameRows> frameRows() noexcept
    {
        using K = ParameterKind;
        return { {
            { { "OnBypass", K::toggle, 0, 1.0f, -1, "On" } }, // the frame's on/off fade
            { { "InputVolume", K::continuous, 0, 0.5f, -1, "Input" },
              [] (DriveEngine& e, float v) { e.inputVolumeStage.setTargetGain (2.0f * v); } },
            { { "DryWet", K::continuous, 0, 1.0f, -1, "Dry/Wet" },
              [] (DriveEngine& e, float v) { e.dryWetTarget.store (v, std::memory_order_relaxed); } },
            { { "Oversampling", K::choice, 3, 0.0f, -1, "Oversampling", nullptr, "1x, 2x, 4x, 8x" },
              [] (DriveEngine& e, float v) { e.oversamplingRequest.ask (stepOf (v, 3)); },
              ParameterApplies::handOver },
        } };
    }

    // A pedal's parameter table: the frame's rows around its knobs' rows.
    template <class KnobRow, std::size_t N>
    static constexpr std::array<ParameterSpec, N + numFrameRows> specsAround (const std::array<KnobRow, N>& knobs) noexcept
    {
        const auto frame = frameRows();
        std::array<ParameterSpec, N + numFrameRows> out {};
        for (std::size_t i = 0; i < (std::size_t) numFrameRows; ++i)
            out[i < (std::size_t) numHeadRows ? i : i + N] = frame[i].spec;
        for (std::size_t k = 0; k < N; ++k)
            out[(std::size_t) numHeadRows + k] = knobs[k].spec;
        return out;
    }

    // The index constants, from the frame's rows. Every three-knob pedal
    // has its drive knob ("Overdrive", "Distortion" or "Fuzz") first, then
    // "Tone" and "Level" (DriveEngineWith checks it).
    struct Parameter
    {
        static constexpr int onBypass = 0; // the frame's first rows (checked against them below)
        static constexpr int inputVolume = 1;
        static constexpr int drive = numHeadRows; // the first knob
        static constexpr int tone = drive + 1;
        static constexpr int level = drive + 2;
        static constexpr int dryWet = drive + 3; // with three knobs; else dryWetIndex()
        static constexpr int oversampling = drive + 4;
        static constexpr int numDriveParameters = 3 + numFrameRows;
    };
    static constexpr int onBypass = Parameter::onBypass;
    static constexpr int drive = Parameter::drive;

    int dryWetIndex() const noexcept { return drive + knobCount; }
    int oversamplingIndex() const noexcept { return drive + knobCount + 1; }

    static constexpr float meterFloor = 2.0e-8f;

    // DspBase
    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;
    void prepare() override;

    // juce::Timer: the frame's rebuild, then a warm-up asked for by a clear.
    void timerCallback() override;

    // Any thread.
    bool hasMissingData() const noexcept { return ! tablesLoaded; }
    bool areTablesLoaded() const noexcept override { return tablesLoaded; }
    float getInputPeak() const noexcept { return inputPeakShared.load (std::memory_order_relaxed); }
    const std::atomic<float>* getInputLevel() const noexcept override { return &inputPeakShared; }
    int getRequestedExponent() const noexcept { return oversamplingRequest.asked(); }
    // The exponent the filters were last built for (before the rate's cap).
    int getAppliedExponent() const noexcept { return oversamplingRequest.applied(); }
    float getDryWet() const noexcept { return dryWetTarget.load (std::memory_order_relaxed); }
    // Whole-circuit pedals: the circuit is warmed up and may be heard.
    bool isReady() const noexcept { return ! warmsUp || gate.isReady(); }

    static int dryWetRampLength (float rate) noexcept { return juce::jmax (1, bypassFadeLength (rate)); }
    static float peakReleaseFor (float rate) noexcept { return std::exp (-1000.0f / (rate * 200.0f)); }

protected:
    DriveEngine (const char* dspName, const ParameterSpec* parameters, int numKnobs);

    // Set once by the constructor of the engine, before any other thread sees it.
    bool tablesLoaded = false;
    bool warmsUp = false;

    //==========================================================================
    // What DriveEngineWith supplies from its chain.
    virtual void chainSetSampleRate (float rate) = 0;
    virtual void chainClearState() = 0;
    virtual void chainInitialise() = 0;
    // Designs every stage but the oversampled one with the knobs as they stand.
    virtual void chainUpdate() = 0;
    // The oversampled stage: a full preparation, or only its filters.
    virtual void chainPrepareOversampling (int exponent) = 0;
    virtual void chainRebuildOversampling (int exponent) = 0;
    virtual void chainProcess (float* left, float* right, int numSamples) noexcept = 0;
    // The chain's knob (0 = the first) through its row: on the thread that
    // holds the chain (see Threads above).
    virtual void chainSetKnob (int knob, float value) = 0;
    // Runs the table stages on numSamples of silence (warm-up chains only).
    virtual void chainWarmUp (int /*numSamples*/) { }

private:
    // ModuleEngine
    void processBody (float* left, float* right, int numSamples) override;
    void applyParameter (int index, float value) override;
    bool performRequest (int index) override;
    void rebuild() override;
    void prepareBody() override;
    void allocateBodyBuffers (int numSamples, bool grow) override;

    // The frame's row of a parameter; nullptr for the chain's knobs.
    const FrameRow* frameRowAt (int index) const noexcept;
    bool isKnob (int index) const noexcept { return index >= drive && index < drive + knobCount; }
    // Every knob as stored, to the chain (out of the audio path, or on the
    // thread that holds the chain).
    void handStoredKnobs();
    void applyOversampling (int exponent);
    void warmUpAndPublish();

    const int knobCount;
    WarmUpGate gate;

    SmoothVolumeFx inputVolumeStage;
    OversamplingAlignment dryAlignment;

    // Requested values (any thread).
    OversamplingRequest oversamplingRequest;
    std::atomic<float> dryWetTarget { 1.0f };
    std::atomic<float> inputPeakShared { 0.0f };

    // Audio thread.
    float inputPeak = 0.0f;
    float peakRelease = 0.999f;
    float dryWetGain = 1.0f, dryWetStep = 0.0f, dryWetRampTarget = 1.0f;
    int dryWetCount = 0;

    std::unique_ptr<float[]> dryLeft, dryRight;
};

namespace DriveChainDetail
{
    template <class C, class = void>
    struct HasTableStages : std::false_type
    { };
    template <class C>
    struct HasTableStages<C, std::void_t<decltype (std::declval<C&>().tableStages())>> : std::true_type
    { };

    // The oversampled table stages of a chain, as a tuple of references.
    template <class Chain>
    auto tableStagesOf (Chain& chain) noexcept
    {
        if constexpr (HasTableStages<Chain>::value)
            return chain.tableStages();
        else
            return std::tie (chain.oversampled());
    }

    template <class C, class = void>
    struct WarmsUp : std::false_type
    { };
    template <class C>
    struct WarmsUp<C, std::void_t<decltype (C::warmsUp)>> : std::bool_constant<C::warmsUp>
    { };

    template <class C, class = void>
    struct HasOutputFactor : std::false_type
    { };
    template <class C>
    struct HasOutputFactor<C, std::void_t<decltype (C::outputFactor)>> : std::true_type
    { };

    template <class Tuple, class Call>
    void forEachTableStage (Tuple&& stages, Call&& call)
    {
        std::apply ([&call] (auto&... s) { (call (s), ...); }, stages);
    }
}

template <class Chain>
class DriveEngineWith : public DriveEngine
{
public:
    // The timer stops before the chain it may rebuild is gone.
    ~DriveEngineWith() override { stopTimer(); }

    Chain& getChain() noexcept { return chain; }

    // The chain's knobs, and the pedal's parameter table around them.
    static constexpr auto knobRows = Chain::knobRows();
    static constexpr int numKnobs = (int) knobRows.size();
    static constexpr auto parameterTable = specsAround (knobRows);

    static_assert (ParameterRows::keysUnique (parameterTable), "a key used twice");
    static_assert (ParameterRows::indexOf (parameterTable, "OnBypass") == Parameter::onBypass
                       && ParameterRows::indexOf (parameterTable, "InputVolume") == Parameter::inputVolume
                       && ParameterRows::indexOf (parameterTable, "DryWet") == drive + numKnobs
                       && ParameterRows::indexOf (parameterTable, "Oversampling") == drive + numKnobs + 1,
                   "the frame's rows around the knobs");
    static_assert (numKnobs != 3
                       || (ParameterRows::indexOf (parameterTable, "Tone") == Parameter::tone
                           && ParameterRows::indexOf (parameterTable, "Level") == Parameter::level),
                   "a three-knob pedal's knobs are its drive knob, Tone and Level");

protected:
    explicit DriveEngineWith (const char* dspName) : DriveEngine (dspName, parameterTable.data(), numKnobs)
    {
        warmsUp = DriveChainDetail::WarmsUp<Chain>::value;
        // The chain (a member) exists only now: its tables were read by its
        // constructor.
        bool all = true;
        forTables ([&all] (auto& s) { all = all && s.isLoaded(); });
        tablesLoaded = all;
        initialiseEngine();
    }

private:
    template <class Call>
    void forTables (Call&& call)
    {
        DriveChainDetail::forEachTableStage (DriveChainDetail::tableStagesOf (chain), call);
    }

    bool isTableStage (const void* stage) noexcept
    {
        bool found = false;
        forTables ([&] (auto& s) { found = found || (const void*) &s == stage; });
        return found;
    }

    void chainSetSampleRate (float rate) override { StageList::setSampleRate (chain.stages(), rate); }
    void chainClearState() override { StageList::clearState (chain.stages()); }
    void chainInitialise() override { StageList::initialise (chain.stages()); }

    void chainUpdate() override
    {
        StageList::forEach (chain.stages(), [this] (auto& s) {
            using S = std::decay_t<decltype (s)>;
            if constexpr (StageListDetail::HasUpdate<S>::value)
                if (! isTableStage (&s))
                    s.S::update();
        });
    }

    void chainPrepareOversampling (int exponent) override
    {
        forTables ([exponent] (auto& s) {
            s.setOversampling (exponent);
            s.prepareOversampling();
        });
    }

    void chainRebuildOversampling (int exponent) override
    {
        forTables ([exponent] (auto& s) {
            s.setOversampling (exponent);
            s.updateOversampling();
        });
    }

    void chainProcess (float* left, float* right, int numSamples) noexcept override
    {
        if (right == nullptr)
            processChain (BlockLanes<1>::of (left, nullptr, numSamples));
        else
            processChain (BlockLanes<2>::of (left, right, numSamples));
    }

    template <int N>
    void processChain (BlockLanes<N> x) noexcept
    {
        // A fold over the list (a chain holds no arrays or sections), so the
        // stage calls inline into the block as the hand-written bodies did.
        std::apply ([x] (auto&... s) { (x.through (s), ...); }, chain.stages());
        if constexpr (DriveChainDetail::HasOutputFactor<Chain>::value)
            for (int lane = 0; lane < N; ++lane)
                for (int i = 0; i < x.numSamples; ++i)
                    x[lane][i] *= Chain::outputFactor;
    }

    void chainSetKnob (int knob, float value) override { ParameterRows::request (knobRows[(std::size_t) knob], chain, value); }

    void chainWarmUp (int numSamples) override
    {
        if constexpr (DriveChainDetail::WarmsUp<Chain>::value)
            forTables ([numSamples] (auto& s) { s.warmUp (numSamples); });
    }

    Chain chain;
};

// A pedal's engine: its chain and the block name its stored state carries.
template <class Chain, const char* dspName>
class DrivePedal : public DriveEngineWith<Chain>
{
public:
    DrivePedal() : DriveEngineWith<Chain> (dspName) { }
};
