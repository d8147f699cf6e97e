#pragma once

// The preamp and power-amp chains of the three Tollwick amps (AC30C2, AC30LE,
// AC30RV), on the tube-table chain frame (TubeTableChain.h). One recipe
// each, a row of constants and stage classes per amp.
//
// Preamp: the amp's two input channels, fed the same signal and summed.
//   normal:  (x 0.8 in A) first triode (2-D table), low-pass, volume network
//   boost:   first triode (the same table, its own state), low-pass, volume
//            network, (x 0.446 in C) second triode (2-D), 15 kHz low-pass,
//            two-knob tone stack, then A's high shelf or C's treble lift
//   sum:     (normal + boost) x 3.2 (x 32 in C, whose networks lose more)
//
// The low-passes are impulse-invariant one-poles (OnePole), the high-passes
// pre-warped ones (OnePoleHighpass). The preamp's three low-passes feed the
// phase inverter, whose grid conducts on peaks: at 44.1 and 48 kHz they keep
// their RC's top octave (OnePoleTopMatched) instead of the bare pole's, 2-4
// dB hot from 18 kHz up. With that excess a pick attack charged the
// inverter's coupling capacitor further than at 8x and Tollwick A sat 12 dB
// low for 20-40 ms after it.
//
// Power amp: 1.59 Hz input high-pass (15.91 Hz in B), the phase inverter
// (2-D, its state the input minus the table's), 15 kHz low-pass, the
// tone-cut and master network, the push-pull pair on a 2-D table with sag
// and bias, 15 kHz low-pass, the output transformer, 10 Hz high-pass. The
// circuit has no global feedback, and the transformer's output gain is its
// only level (no make-up gain at the block output), 2 dB down for the
// amps' default peaks (defaultLevelCorrection).
//
// The readers are public: the engine lends them their tables. Knob setters
// store the position in the chain (prepareFilters hands it on again) and
// pass it to the stage; the update operations design the stage behind a knob.

#include "Dsp/Amps/Frame/AbsentNetwork.h"
#include "Dsp/Amps/Frame/BakedTableReaders.h"
#include "Dsp/Amps/Tollwick/TollwickStages.h"
#include "Dsp/Amps/Frame/TubeTableChain.h"
#include "Dsp/Amps/Frame/TubeTableKnobs.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/OnePoleTopMatched.h"
#include "Dsp/Blocks/PushPullTubeReaders.h"
#include "Dsp/Blocks/TransformerSS.h"

#include <tuple>

// What sets one Tollwick preamp apart.
template <class NormalVolume, class BoostVolume, class ToneStack, class EndNetwork>
struct TollwickPreampModel
{
    using NormalVolumeStage = NormalVolume;
    using BoostVolumeStage = BoostVolume;
    using ToneStackStage = ToneStack;
    using EndNetworkStage = EndNetwork; // the boost channel's last network

    double normalInputFactor;
    float normalLowpassHz, boostLowpassHz;
    double preSecondTubeFactor;
    double outputFactor;
};

template <class NormalVolume, class BoostVolume, class ToneStack, class EndNetwork>
constexpr TollwickPreampModel<NormalVolume, BoostVolume, ToneStack, EndNetwork>
tollwickPreamp (double normalInputFactor, float normalLowpassHz, float boostLowpassHz, double preSecondTubeFactor,
                double outputFactor)
{
    return { normalInputFactor, normalLowpassHz, boostLowpassHz, preSecondTubeFactor, outputFactor };
}

namespace TollwickPreamps
{
    //                                                                                                                normal  normal   boost    before   sum
    //                                                                                                                input   low-pass low-pass tube 2
    inline constexpr auto c2 = tollwickPreamp<AC30C2NormalVolumeStage, AC30C2BoostVolumeStage, AC30C2ToneStackStage, AC30C2HighShelf> (0.8, 6418.0f, 8284.0f, 1.0, 3.2);
    inline constexpr auto le = tollwickPreamp<AC30LENormalVolumeStage, AC30LEBoostVolumeStage, AC30LEToneStackStage, AbsentNetwork> (1.0, 6418.0f, 6535.0f, 1.0, 3.2);
    inline constexpr auto rv = tollwickPreamp<AC30RVNormalVolumeStage, AC30RVBoostVolumeStage, AC30RVToneStackStage, AC30RVPreThirdTubeStage> (1.0, 3841.0f, 6506.0f, 0.446, 32.0);
}

template <const auto& Model>
class TollwickPreamp final : public TubeTableChain<TollwickPreamp<Model>>
{
    using Frame = TubeTableChain<TollwickPreamp<Model>>;
    using M = std::decay_t<decltype (Model)>;

public:
    static constexpr float toneLowpassHz = 15000.0f;

    TollwickPreamp()
    {
        this->clearState();
        this->initialise();
    }

    void setNormalVolume (float value) noexcept
    {
        normalVolumeKnob = value;
        normalVolume.setNormalVolume (value);
    }
    void setBoostVolume (float value) noexcept
    {
        boostVolumeKnob = value;
        boostVolume.setBoostVolume (value);
    }
    void setBoostLow (float value) noexcept
    {
        boostLowKnob = value;
        toneStack.setBoostLow (value);
    }
    void setBoostHigh (float value) noexcept
    {
        boostHighKnob = value;
        toneStack.setBoostHigh (value);
    }

    void updateNormalVolumeStage() { normalVolume.update(); }
    void updateBoostVolumeStage() { boostVolume.update(); }
    void updateToneStack() { toneStack.update(); }

    void applyKnobs() noexcept
    {
        setNormalVolume (normalVolumeKnob);
        setBoostVolume (boostVolumeKnob);
        setBoostLow (boostLowKnob);
        setBoostHigh (boostHighKnob);
    }

    BakedTube2TableReader tube1, tube1B, tube2;

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        double normalLanes[N];
        for (int i = 0; i < N; ++i)
            normalLanes[i] = x[i] * Model.normalInputFactor;
        const auto n = Lanes<N>::over (normalLanes);
        if constexpr (Model.normalInputFactor == 1.0)
        {
            Frame::throughTwins (tube1, tube1B, firstTriodesAlike, n, x); // both halves hear x
        }
        else
        {
            n.through (tube1);
            x.through (tube1B);
        }
        n.through (normalLowpass);
        n.through (normalVolume);

        x.through (boostLowpass);
        x.through (boostVolume);
        if constexpr (Model.preSecondTubeFactor != 1.0)
            x *= Model.preSecondTubeFactor;
        x.through (tube2);
        x.through (toneLowpass);
        x.through (toneStack);
        x.through (endNetwork);

        for (int i = 0; i < N; ++i)
            x[i] = (n[i] + x[i]) * Model.outputFactor;
    }

    // For tests: the stages behind the knobs.
    const auto& getNormalVolumeStage() const noexcept { return normalVolume; }
    const auto& getToneStack() const noexcept { return toneStack; }

private:
    friend Frame;

    auto filters() noexcept
    {
        return std::tie (normalLowpass, normalVolume, boostLowpass, boostVolume, toneLowpass, toneStack, endNetwork);
    }
    auto readers() noexcept { return std::tie (tube1, tube1B, tube2); }

    // The two input channels' first triodes (one valve, one table): twins
    // where both channels take the input as it is.
    void noteTwins() noexcept { firstTriodesAlike = Model.normalInputFactor == 1.0 && tube1B.readsLike (tube1); }

    void setCutoffs() noexcept
    {
        normalLowpass.setCutoff (Model.normalLowpassHz);
        boostLowpass.setCutoff (Model.boostLowpassHz);
        toneLowpass.setCutoff (toneLowpassHz);
    }

    OnePoleTopMatched normalLowpass;
    typename M::NormalVolumeStage normalVolume;
    OnePoleTopMatched boostLowpass;
    typename M::BoostVolumeStage boostVolume;
    OnePoleTopMatched toneLowpass;
    typename M::ToneStackStage toneStack;
    typename M::EndNetworkStage endNetwork;

    float normalVolumeKnob = 0.0f, boostVolumeKnob = 0.0f, boostLowKnob = 0.0f, boostHighKnob = 0.0f;
    bool firstTriodesAlike = false;
};

//==============================================================================
// What sets one Tollwick power amp apart.
template <class ToneCutMaster>
struct TollwickPowerAmpModel
{
    using ToneCutMasterStage = ToneCutMaster;

    float inputHighpassHz;
    float gridBias;
    float sagLimit;
    double transformerGain;
};

namespace TollwickPowerAmps
{
    //                                                                           input    grid    sag      transformer
    //                                                                           high-pass bias   limit    output gain
    inline constexpr TollwickPowerAmpModel<AC30C2ToneCutMasterStage> c2 { 1.59f, -7.5f, 262.0f, 0.00182 };
    inline constexpr TollwickPowerAmpModel<AC30LEToneCutMasterStage> le { 15.91f, -11.0f, 360.0f, 0.0012 };
    inline constexpr TollwickPowerAmpModel<AC30RVToneCutMasterStage> rv { 1.59f, -11.0f, 370.0f, 0.00158 };
}

template <const auto& Model>
class TollwickPowerAmp final : public TubeTableChain<TollwickPowerAmp<Model>>
    , public PushPullKnobs<TollwickPowerAmp<Model>>
{
    using Frame = TubeTableChain<TollwickPowerAmp<Model>>;
    using M = std::decay_t<decltype (Model)>;

public:
    static constexpr float biasRange = 20.0f;
    static constexpr float lowpassHz = 15000.0f;
    static constexpr float outputHighpassHz = 10.0f;
    // The transformer's output gain sets the level, and 2 dB under it: at
    // the defaults A's and C's notes plucked at -12 dBFS peaked at +1.5 and
    // +0.4 dBFS, where the amps' level rule asks for a peak below 0 dBFS.
    static constexpr double defaultLevelCorrection = 0.794;

    TollwickPowerAmp()
    {
        powerTubes.setGridBias (Model.gridBias);
        powerTubes.setBiasRange (biasRange);
        powerTubes.setSagLimit (Model.sagLimit);
        transformer.setOutputGain (Model.transformerGain * defaultLevelCorrection);
        this->clearState();
        this->initialise();
    }

    void setToneCut (float value) noexcept
    {
        toneCutKnob = value;
        toneCutMaster.setToneCut (value);
    }
    void setMaster (float value) noexcept
    {
        masterKnob = value;
        toneCutMaster.setMaster (value);
    }

    void updateToneCutMasterStage() { toneCutMaster.update(); }

    void applyKnobs() noexcept
    {
        setToneCut (toneCutKnob);
        setMaster (masterKnob);
        this->applyPushPullKnobs();
    }

    BakedTube2TableReaderVinVc inverter;
    BakedTubePP2SagBias powerTubes;
    auto pushPullPairs() noexcept { return std::tie (powerTubes); }
    TransformerSS transformer;

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        x.through (inputHighpass);
        x.through (inverter);
        x.through (inverterLowpass);
        x.through (toneCutMaster);
        x.through (powerTubes);
        x.through (powerLowpass);
        x.through (transformer);
        x.through (outputHighpass);
    }

    const auto& getToneCutMasterStage() const noexcept { return toneCutMaster; }

private:
    friend Frame;

    auto filters() noexcept
    {
        return std::tie (inputHighpass, inverterLowpass, toneCutMaster, powerLowpass, outputHighpass);
    }
    auto readers() noexcept { return std::tie (inverter, powerTubes, transformer); }

    void setCutoffs() noexcept
    {
        inputHighpass.setCutoff (Model.inputHighpassHz);
        inverterLowpass.setCutoff (lowpassHz);
        powerLowpass.setCutoff (lowpassHz);
        outputHighpass.setCutoff (outputHighpassHz);
    }

    OnePoleHighpass inputHighpass;
    OnePole inverterLowpass;
    typename M::ToneCutMasterStage toneCutMaster;
    OnePole powerLowpass;
    OnePoleHighpass outputHighpass;

    float toneCutKnob = 0.0f, masterKnob = 0.0f;
};

using AC30C2Preamp = TollwickPreamp<TollwickPreamps::c2>;
using AC30LEPreamp = TollwickPreamp<TollwickPreamps::le>;
using AC30RVPreamp = TollwickPreamp<TollwickPreamps::rv>;
using AC30C2PowerAmp = TollwickPowerAmp<TollwickPowerAmps::c2>;
using AC30LEPowerAmp = TollwickPowerAmp<TollwickPowerAmps::le>;
using AC30RVPowerAmp = TollwickPowerAmp<TollwickPowerAmps::rv>;

// Every distinct chain of the family, for the build-once declarations of
// TubeTableChain.h: compiled in Modules/ModuleAmpTollwickModels.cpp.
#define FDEK_TOLLWICK_CHAINS(X) \
    X (AC30C2Preamp)            \
    X (AC30LEPreamp)            \
    X (AC30RVPreamp)            \
    X (AC30C2PowerAmp)          \
    X (AC30LEPowerAmp)          \
    X (AC30RVPowerAmp)
FDEK_TOLLWICK_CHAINS (FDEK_TUBE_TABLE_CHAIN_EXTERN)
