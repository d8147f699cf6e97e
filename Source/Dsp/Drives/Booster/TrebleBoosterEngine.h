#pragma once

// TollwickTrebleBooster: the treble booster pedal on the module-engine frame
// in its barest form: no input gain, meter, dry path or mix; the active path
// is the circuit (TrebleBooster.h) alone. Around it the frame gives the
// on/off fade, the oversampling switch behind a fade to silence and the
// missing-data silence; this engine adds the warm-up.
//
// Warm-up (WarmUpGate.h): after prepare, a rebuild and the end of a fade
// to bypass the circuit runs on 0.35 s of silence before it is heard; the
// last one on the running timer, never on the audio thread.
//
// Knobs: HPFreq moves the input corner 200..800 Hz (linear), Level the
// output pot. A knob lives in the module's store; at the start of the next
// block after its request the audio thread hands it to the chain, which
// takes it in that block. Prepare, a rebuild and a warm-up hand every stored
// knob before they build (a value stored without a request, as a state load
// stores, is heard from the prepare that follows). While the timer warms the
// chain up the gate is closed and a knob's request waits for it to open.

#include "Dsp/Drives/Booster/TrebleBooster.h"
#include "Dsp/Drives/Frame/OversamplingRequest.h"
#include "Dsp/Drives/Frame/WarmUpGate.h"
#include "Dsp/Base/ModuleEngine.h"
#include "Dsp/Base/ParameterRow.h"

#include <array>
#include <atomic>

class TollwickTrebleBooster : public ModuleEngine
{
public:
    using Row = ParameterRow<TollwickTrebleBooster>;

    // The knobs reach the chain at the block start after a request; the
    // oversampling factor asked for is recorded and handed over behind silence.
    static constexpr std::array<Row, 4> rows() noexcept
    {
        using K = ParameterKind;
        return { {
            { { "OnBypass", K::toggle, 0, 1.0f, -1, "On" } }, // the frame's on/off fade
            { { "HPFreq", K::continuous, 0, 0.5f, -1, "HP Freq", "Hz" },
              [] (TollwickTrebleBooster& b, float v) { b.chain.setHPFreq (cornerFor (v)); },
              ParameterApplies::blockStart },
            { { "Level", K::continuous, 0, 0.5f, -1, "Level" },
              [] (TollwickTrebleBooster& b, float v) { b.chain.setLevel (v); },
              ParameterApplies::blockStart },
            { { "Oversampling", K::choice, 3, 0.0f, -1, "Oversampling", nullptr, "1x, 2x, 4x, 8x" },
              [] (TollwickTrebleBooster& b, float v) { b.oversamplingRequest.ask (stepOf (v, 3)); },
              ParameterApplies::handOver },
        } };
    }

    // The index constants (checked against the rows' keys below).
    struct Parameter
    {
        static constexpr int onBypass = 0, hpFreq = 1, level = 2, oversampling = 3, numBoosterParameters = 4;
    };
    static constexpr int onBypass = Parameter::onBypass, oversampling = Parameter::oversampling;

    TollwickTrebleBooster();
    ~TollwickTrebleBooster() override;

    static int warmUpLength (float rate) noexcept { return WarmUpGate::length (rate); }
    static float cornerFor (float value) noexcept { return 200.0f + 600.0f * value; }

    // DspBase
    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;
    void prepare() override;

    // juce::Timer: the frame's rebuild, then a warm-up asked for by a clear.
    void timerCallback() override;

    // Any thread.
    bool hasMissingData() const noexcept { return ! chain.isLoaded(); }
    bool areTablesLoaded() const noexcept override { return chain.isLoaded(); }
    bool isReady() const noexcept { return gate.isReady(); }
    int getRequestedExponent() const noexcept { return oversamplingRequest.asked(); }
    int getAppliedExponent() const noexcept { return oversamplingRequest.applied(); }

    // The chain, for tests and the panel (read it only while no block runs).
    const DallasRangemaster& getChain() const noexcept { return chain; }

private:
    // ModuleEngine
    void processBody (float* left, float* right, int numSamples) override;
    void applyParameter (int index, float value) override;
    bool performRequest (int index) override;
    void rebuild() override;
    void prepareBody() override;

    // Every knob as stored, to the chain (on the thread that holds it).
    void handStoredKnobs();

    // Builds the chain for the requested factor with the stored knobs and
    // warms it up (out of the audio path), then publishes it.
    void buildAndWarmUp();

    DallasRangemaster chain;

    OversamplingRequest oversamplingRequest;

    WarmUpGate gate;
};
