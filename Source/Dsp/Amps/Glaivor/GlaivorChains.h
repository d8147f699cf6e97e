#pragma once

// The preamp and power-amp chains of the three Glaivor amps
// (TubeTableChain.h), each channel with its own stages and tables.
//
//   A  preamp:  x 4, triode 1 (Ch1 a 1-D table without state, Ch2 2-D),
//               gain network, triode 2, tone stack (Low, Mid, High)
//   B  preamp:  x 2 (Ch1) or x 4 (Ch2), triode 1, gain network 1, triode 2,
//               gain network 2, triode 3, tone stack with the master pot
//   C  preamp:  x 0.25 (Ch1) or nothing (Ch2), triode 1, gain network 1,
//               triode 2, gain network 2, triode 3, 10 Hz high-pass,
//               triode 4 (input-minus-table state), tone stack with the
//               master pot
//
// The power amps are one circuit with a row of constants: the phase
// inverter (2-D, input-minus-table state), then either a coupling high-pass
// or the master network, the push-pull pair (1-D, with sag and bias), the
// output transformer and a 10 Hz output high-pass; the block output carries
// the chain's make-up gain. A has a 33.86 Hz input high-pass and no
// feedback, its master network in both channels. B and C feed x 0.00021 of
// the transformer's output back through a 3.38 Hz high-pass to the next
// sub-sample's input; their Ch1 has a coupling high-pass (7.2 Hz in B,
// 10.6 Hz in C), their Ch2 the master network.
//
// Readers are public for the engine's table loans; the transformer keeps
// the host rate like them and picks its curve by the oversampling.

#include "Dsp/Amps/Frame/BakedTableReaders.h"
#include "Dsp/Amps/Glaivor/GlaivorStages.h"
#include "Dsp/Amps/Stages/ThreeKnobToneStack.h"
#include "Dsp/Amps/Frame/TubeTableChain.h"
#include "Dsp/Amps/Frame/TubeTableKnobs.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/PushPullTubeReaders.h"
#include "Dsp/Blocks/TableReaders.h"
#include "Dsp/Blocks/TransformerSS.h"

#include <tuple>
#include <type_traits>

// An absent part of a chain.
struct GlaivorNone
{
};

struct GlaivorPreAmpCircuit
{
    double inputFactor; // 1: none
    int tubes;          // 2, 3 or 4
};

namespace GlaivorPreAmpCircuits
{
    inline constexpr GlaivorPreAmpCircuit orad140 { 4.0, 2 };
    inline constexpr GlaivorPreAmpCircuit ortvCh1 { 2.0, 3 };
    inline constexpr GlaivorPreAmpCircuit ortvCh2 { 4.0, 3 };
    inline constexpr GlaivorPreAmpCircuit orrvCh1 { 0.25, 4 };
    inline constexpr GlaivorPreAmpCircuit orrvCh2 { 1.0, 4 };
}

template <class Tube1, class Gain1, class Gain2, class ToneStack, const GlaivorPreAmpCircuit& Circuit>
class GlaivorPreAmp final : public TubeTableChain<GlaivorPreAmp<Tube1, Gain1, Gain2, ToneStack, Circuit>>
    , public ToneStackKnobs<GlaivorPreAmp<Tube1, Gain1, Gain2, ToneStack, Circuit>>
{
    using Frame = TubeTableChain<GlaivorPreAmp<Tube1, Gain1, Gain2, ToneStack, Circuit>>;
    static constexpr bool secondGain = ! std::is_same_v<Gain2, GlaivorNone>;
    static constexpr bool thirdTube = Circuit.tubes >= 3;
    static constexpr bool fourthTube = Circuit.tubes >= 4;

public:
    GlaivorPreAmp()
    {
        this->clearState();
        this->initialise();
    }

    void setGain (float value) noexcept
    {
        gainStage1.setGain (value);
        if constexpr (secondGain)
            gainStage2.setGain (value);
    }
    // The tone stack's master pot (B and C); A's preamps have none.
    void setMaster ([[maybe_unused]] float value) noexcept
    {
        if constexpr (StageHasMaster<ToneStack>::value)
            toneStack.setMaster (value);
    }

    void updateGainStage()
    {
        gainStage1.update();
        if constexpr (secondGain)
            gainStage2.update();
    }
    void updateToneStack() { toneStack.update(); }

    const ToneStack& getToneStack() const noexcept { return toneStack; }
    // The gain networks' position, and the tone stack's master pot (-1
    // where it has none): for tests.
    float getGainStagePosition() const noexcept { return gainStage1.getPosition(); }
    float getMasterPotPosition() const noexcept
    {
        if constexpr (StageHasMaster<ToneStack>::value)
            return toneStack.getMaster();
        else
            return -1.0f;
    }

    Tube1 tube1;
    BakedTube2TableReader tube2;
    std::conditional_t<thirdTube, BakedTube2TableReader, GlaivorNone> tube3;
    std::conditional_t<fourthTube, BakedTube2TableReaderVinVc, GlaivorNone> tube4;

    // A sample at a time: stage by stage measured no faster here (the baked
    // 2-D triodes' own memories set the pace either way) and slower in mono.
    template <int N>
    void step (Lanes<N> x) noexcept
    {
        if constexpr (Circuit.inputFactor != 1.0)
            x *= Circuit.inputFactor;
        x.through (tube1);
        x.through (gainStage1);
        x.through (tube2);
        if constexpr (thirdTube)
        {
            x.through (gainStage2);
            x.through (tube3);
        }
        if constexpr (fourthTube)
        {
            x.through (couplingHighpass);
            x.through (tube4);
        }
        x.through (toneStack);
    }

private:
    friend Frame;
    friend ToneStackKnobs<GlaivorPreAmp>;

    template <class S, class = void>
    struct StageHasMaster : std::false_type
    {
    };
    template <class S>
    struct StageHasMaster<S, std::void_t<decltype (std::declval<S&>().setMaster (0.0f))>> : std::true_type
    {
    };

    auto filters() noexcept
    {
        if constexpr (fourthTube)
            return std::tie (gainStage1, gainStage2, couplingHighpass, toneStack);
        else if constexpr (secondGain)
            return std::tie (gainStage1, gainStage2, toneStack);
        else
            return std::tie (gainStage1, toneStack);
    }
    auto readers() noexcept
    {
        if constexpr (fourthTube)
            return std::tie (tube1, tube2, tube3, tube4);
        else if constexpr (thirdTube)
            return std::tie (tube1, tube2, tube3);
        else
            return std::tie (tube1, tube2);
    }
    void setCutoffs() noexcept
    {
        if constexpr (fourthTube)
            couplingHighpass.setCutoff (10.0f);
    }

    Gain1 gainStage1;
    Gain2 gainStage2;
    std::conditional_t<fourthTube, OnePoleHighpass, GlaivorNone> couplingHighpass;
    ToneStack toneStack;
};

using ORAD140Ch1Preamp = GlaivorPreAmp<Tube1TableReader, ORAD140Ch1GainStage, GlaivorNone, ORAD140Ch1ToneStackStage,
                                       GlaivorPreAmpCircuits::orad140>;
using ORAD140Ch2Preamp = GlaivorPreAmp<BakedTube2TableReader, ORAD140Ch2GainStage, GlaivorNone,
                                       ORAD140Ch2ToneStackStage, GlaivorPreAmpCircuits::orad140>;
using ORTVCh1Preamp = GlaivorPreAmp<BakedTube2TableReader, ORTVGainStage1, ORTVGainStage2, ORTVCh1ToneStackStage,
                                    GlaivorPreAmpCircuits::ortvCh1>;
using ORTVCh2Preamp = GlaivorPreAmp<BakedTube2TableReader, ORTVGainStage1, ORTVGainStage2, ORTVCh2ToneStackStage,
                                    GlaivorPreAmpCircuits::ortvCh2>;
using ORRVCh1Preamp = GlaivorPreAmp<BakedTube2TableReader, ORRVGainStage1, ORRVGainStage2, ORRVCh1ToneStackStage,
                                    GlaivorPreAmpCircuits::orrvCh1>;
using ORRVCh2Preamp = GlaivorPreAmp<BakedTube2TableReader, ORRVGainStage1, ORRVGainStage2, ORRVCh2ToneStackStage,
                                    GlaivorPreAmpCircuits::orrvCh2>;

//==============================================================================
struct GlaivorPowerAmpCircuit
{
    float inputHighpassHz;      // 0: none
    float couplingHighpassHz;   // 0: the master network sits there instead
    double feedbackCoefficient; // 0: no feedback path
    float makeUpGain;
};

namespace GlaivorPowerAmpCircuits
{
    //                                                          input    coupling  feedback  make-up
    inline constexpr GlaivorPowerAmpCircuit orad140Ch1 { 33.86f, 0.0f, 0.0, 0.0027f };
    inline constexpr GlaivorPowerAmpCircuit orad140Ch2 { 33.86f, 0.0f, 0.0, 0.0031f };
    inline constexpr GlaivorPowerAmpCircuit ortvCh1 { 0.0f, 7.2f, 0.00021, 0.0021f };
    inline constexpr GlaivorPowerAmpCircuit ortvCh2 { 0.0f, 0.0f, 0.00021, 0.002f };
    inline constexpr GlaivorPowerAmpCircuit orrvCh1 { 0.0f, 10.6f, 0.00021, 0.0031f };
    inline constexpr GlaivorPowerAmpCircuit orrvCh2 { 0.0f, 0.0f, 0.00021, 0.0039f };
}

template <class MasterStage, const GlaivorPowerAmpCircuit& Circuit>
class GlaivorPowerAmp final : public TubeTableChain<GlaivorPowerAmp<MasterStage, Circuit>>
    , public PushPullKnobs<GlaivorPowerAmp<MasterStage, Circuit>>
{
    using Frame = TubeTableChain<GlaivorPowerAmp<MasterStage, Circuit>>;
    static constexpr bool withMaster = ! std::is_same_v<MasterStage, GlaivorNone>;
    static constexpr bool withInputHighpass = Circuit.inputHighpassHz != 0.0f;
    static constexpr bool withFeedback = Circuit.feedbackCoefficient != 0.0;
    static_assert (withMaster == (Circuit.couplingHighpassHz == 0.0f), "a coupling high-pass or a master network");

public:
    static constexpr float makeUpGain = Circuit.makeUpGain;
    static constexpr float gridBias = -4.0f;
    static constexpr float biasRange = 20.0f;

    GlaivorPowerAmp()
    {
        powerTubes.setGridBias (gridBias);
        powerTubes.setBiasRange (biasRange);
        this->clearState();
        this->initialise();
    }

    void setMaster ([[maybe_unused]] float value) noexcept
    {
        if constexpr (withMaster)
            masterStage.setMaster (value);
    }

    void updateMasterStage()
    {
        if constexpr (withMaster)
            masterStage.update();
    }

    // The master network's position; -1 where the circuit has none.
    float getMasterStagePosition() const noexcept
    {
        if constexpr (withMaster)
            return masterStage.getPosition();
        else
            return -1.0f;
    }

    BakedTube2TableReaderVinVc inverter;
    TubePP1SagBias powerTubes;
    TransformerSS transformer;
    auto pushPullPairs() noexcept { return std::tie (powerTubes); }

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        if constexpr (withInputHighpass)
            x.through (inputHighpass);
        if constexpr (withFeedback)
        {
            const auto fb = Lanes<N>::over (this->feedback);
            fb.through (feedbackHighpass);
            for (int i = 0; i < N; ++i)
                x[i] = x[i] - fb[i];
        }
        x.through (inverter);
        if constexpr (withMaster)
            x.through (masterStage);
        else
            x.through (couplingHighpass);
        x.through (powerTubes);
        x.through (transformer);
        if constexpr (withFeedback)
            for (int i = 0; i < N; ++i)
                this->feedback[i] = x[i] * Circuit.feedbackCoefficient; // the next sub-sample's
        x.through (outputHighpass);
    }

private:
    friend Frame;

    auto filters() noexcept
    {
        if constexpr (withInputHighpass)
            return std::tie (inputHighpass, masterStage, outputHighpass);
        else if constexpr (withMaster)
            return std::tie (feedbackHighpass, masterStage, outputHighpass);
        else
            return std::tie (feedbackHighpass, couplingHighpass, outputHighpass);
    }
    auto readers() noexcept { return std::tie (inverter, powerTubes, transformer); }

    void setCutoffs() noexcept
    {
        if constexpr (withInputHighpass)
            inputHighpass.setCutoff (Circuit.inputHighpassHz);
        if constexpr (withFeedback)
            feedbackHighpass.setCutoff (3.38f);
        if constexpr (! withMaster)
            couplingHighpass.setCutoff (Circuit.couplingHighpassHz);
        outputHighpass.setCutoff (10.0f);
    }

    std::conditional_t<withInputHighpass, OnePoleHighpass, GlaivorNone> inputHighpass;
    std::conditional_t<withFeedback, OnePoleHighpass, GlaivorNone> feedbackHighpass;
    std::conditional_t<withMaster, GlaivorNone, OnePoleHighpass> couplingHighpass;
    MasterStage masterStage;
    OnePoleHighpass outputHighpass;
};

using ORAD140Ch1PowerAmp = GlaivorPowerAmp<ORAD140MasterStage, GlaivorPowerAmpCircuits::orad140Ch1>;
using ORAD140Ch2PowerAmp = GlaivorPowerAmp<ORAD140MasterStage, GlaivorPowerAmpCircuits::orad140Ch2>;
using ORTVCh1PowerAmp = GlaivorPowerAmp<GlaivorNone, GlaivorPowerAmpCircuits::ortvCh1>;
using ORTVCh2PowerAmp = GlaivorPowerAmp<ORTVMasterStage, GlaivorPowerAmpCircuits::ortvCh2>;
using ORRVCh1PowerAmp = GlaivorPowerAmp<GlaivorNone, GlaivorPowerAmpCircuits::orrvCh1>;
using ORRVCh2PowerAmp = GlaivorPowerAmp<ORRVMasterStage, GlaivorPowerAmpCircuits::orrvCh2>;

// Every distinct chain of the family, for the build-once declarations of
// TubeTableChain.h: compiled in Modules/ModuleAmpGlaivorModels.cpp.
#define FDEK_GLAIVOR_CHAINS(X) \
    X (ORAD140Ch1Preamp)       \
    X (ORAD140Ch2Preamp)       \
    X (ORTVCh1Preamp)          \
    X (ORTVCh2Preamp)          \
    X (ORRVCh1Preamp)          \
    X (ORRVCh2Preamp)          \
    X (ORAD140Ch1PowerAmp)     \
    X (ORAD140Ch2PowerAmp)     \
    X (ORTVCh1PowerAmp)        \
    X (ORTVCh2PowerAmp)        \
    X (ORRVCh1PowerAmp)        \
    X (ORRVCh2PowerAmp)
FDEK_GLAIVOR_CHAINS (FDEK_TUBE_TABLE_CHAIN_EXTERN)
