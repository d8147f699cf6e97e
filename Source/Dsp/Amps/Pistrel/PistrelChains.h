#pragma once

// The preamp and power-amp chains of the three Pistrel amps
// (TubeTableChain.h). Every triode reads a 2-D table; the tone stack
// (PistrelStages.h) carries Low, Mid, High, Volume and the bright switch.
//
//   A, B Normal:   x 0.1, triode 1, tone stack, 15 kHz low-pass, - 1,
//                  triode 2, 15 Hz high-pass
//        Vibrato:  the same up to triode 2, then x 23.2558139535, coupling
//                  network, - 33, triode 3, 15 Hz high-pass
//   C    Normal:   x 0.1, triode 1, tone stack, 15 kHz low-pass, triode 2,
//                  10 Hz high-pass, x 1.64
//        Vibrato:  the same up to triode 2, then x 0.31259957514, triode 3
//                  (input-minus-table state), 10 Hz high-pass
//
// The power amps are one circuit: 10 Hz high-pass and 10 kHz low-pass at
// the input, the phase inverter (2-D, input-minus-table state), a 7.234 Hz
// coupling high-pass, x 0.5, the push-pull pair (1-D, with sag and bias),
// the 10 Hz output high-pass, a make-up gain at the block output. A and B
// feed x 0.002908939085 of the power tubes' output back through a 30 Hz
// high-pass to the next sub-sample's input; C has no feedback.
//
// Rows of constants, one per preamp and per power amp, pick the variant;
// the readers are public for the engine's table loans.

#include "Dsp/Amps/Frame/BakedTableReaders.h"
#include "Dsp/Amps/Pistrel/PistrelStages.h"
#include "Dsp/Amps/Frame/TubeTableChain.h"
#include "Dsp/Amps/Frame/TubeTableKnobs.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/PushPullTubeReaders.h"

#include <tuple>
#include <type_traits>

// No stage: the C Vibrato preamp has no coupling network.
struct PistrelNoStage
{
};

struct PistrelPreAmpCircuit
{
    double tube2Offset; // subtracted before triode 2
    float outputHighpassHz;
    double normalOutputScale; // after the Normal preamp's output high-pass
    double tube3Drive;        // the Vibrato preamp's factor after triode 2
    double tube3Offset;       // subtracted before triode 3
};

namespace PistrelPreAmpCircuits
{
    //                                                offset2  out-HP  normal  tube3 drive      offset3
    inline constexpr PistrelPreAmpCircuit ftfs { 1.0, 15.0f, 1.0, 23.2558139535, 33.0 };
    inline constexpr PistrelPreAmpCircuit fv { 0.0, 10.0f, 1.64, 0.31259957514, 0.0 };
}

// The Vibrato preamps' third triode; a Normal preamp has none (Tube3 void).
template <class Tube3>
struct PistrelThirdTriode
{
    Tube3 tube3;
};

template <>
struct PistrelThirdTriode<void>
{
};

template <class ToneStack, class Coupling, class Tube3, const PistrelPreAmpCircuit& Circuit>
class PistrelPreAmp final : public TubeTableChain<PistrelPreAmp<ToneStack, Coupling, Tube3, Circuit>>
    , public ToneStackKnobs<PistrelPreAmp<ToneStack, Coupling, Tube3, Circuit>>
    , public PistrelThirdTriode<Tube3>
{
    using Frame = TubeTableChain<PistrelPreAmp<ToneStack, Coupling, Tube3, Circuit>>;
    static constexpr bool vibrato = ! std::is_void_v<Tube3>;
    static constexpr bool coupled = ! std::is_same_v<Coupling, PistrelNoStage>;

public:
    PistrelPreAmp()
    {
        this->clearState();
        this->initialise();
    }

    void setVolume (float value) noexcept { toneStack.setVolume (value); }
    void setBrightOn (bool on) noexcept { toneStack.setBright (on); }
    // The engine's knob: on above 0.5.
    void setBrightKnob (float value) noexcept { setBrightOn (value > 0.5f); }

    void updateToneStack() { toneStack.update(); }

    const ToneStack& getToneStack() const noexcept { return toneStack; }

    BakedTube2TableReader tube1, tube2;

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        x *= 0.1;
        x.through (tube1);
        x.through (toneStack);
        x.through (trebleLowpass);
        if constexpr (Circuit.tube2Offset != 0.0)
            for (int i = 0; i < N; ++i)
                x[i] = x[i] - Circuit.tube2Offset;
        x.through (tube2);
        if constexpr (vibrato)
        {
            x *= Circuit.tube3Drive;
            if constexpr (coupled)
                x.through (coupling);
            if constexpr (Circuit.tube3Offset != 0.0)
                for (int i = 0; i < N; ++i)
                    x[i] = x[i] - Circuit.tube3Offset;
            x.through (this->tube3);
            x.through (outputHighpass);
        }
        else
        {
            x.through (outputHighpass);
            if constexpr (Circuit.normalOutputScale != 1.0)
                x *= Circuit.normalOutputScale;
        }
    }

private:
    friend Frame;
    friend ToneStackKnobs<PistrelPreAmp>;

    auto filters() noexcept
    {
        if constexpr (coupled && vibrato)
            return std::tie (toneStack, coupling, outputHighpass, trebleLowpass);
        else
            return std::tie (toneStack, outputHighpass, trebleLowpass);
    }
    auto readers() noexcept
    {
        if constexpr (vibrato)
            return std::tie (tube1, tube2, this->tube3);
        else
            return std::tie (tube1, tube2);
    }
    void setCutoffs() noexcept
    {
        outputHighpass.setCutoff (Circuit.outputHighpassHz);
        trebleLowpass.setCutoff (15000.0f);
    }

    ToneStack toneStack;
    Coupling coupling;
    OnePoleHighpass outputHighpass;
    OnePole trebleLowpass;
};

using FTNormalPreAmp = PistrelPreAmp<FTToneStack, FTPostSecondTubeStage, void, PistrelPreAmpCircuits::ftfs>;
using FTVibratoPreAmp = PistrelPreAmp<FTToneStack, FTPostSecondTubeStage, BakedTube2TableReader, PistrelPreAmpCircuits::ftfs>;
using FSNormalPreAmp = PistrelPreAmp<FSToneStack, FSPostSecondTubeStage, void, PistrelPreAmpCircuits::ftfs>;
using FSVibratoPreAmp = PistrelPreAmp<FSToneStack, FSPostSecondTubeStage, BakedTube2TableReader, PistrelPreAmpCircuits::ftfs>;
using FVNormalPreAmp = PistrelPreAmp<FVToneStack, PistrelNoStage, void, PistrelPreAmpCircuits::fv>;
using FVVibratoPreAmp = PistrelPreAmp<FVToneStack, PistrelNoStage, BakedTube2TableReaderVinVc, PistrelPreAmpCircuits::fv>;

//==============================================================================
struct PistrelPowerAmpCircuit
{
    float gridBias;
    double feedbackCoefficient; // 0: no feedback path
    float makeUpGain;
};

namespace PistrelPowerAmpCircuits
{
    //                                                     grid bias  feedback        make-up
    inline constexpr PistrelPowerAmpCircuit ftNormal { -40.0f, 0.002908939085, 0.003f };
    inline constexpr PistrelPowerAmpCircuit ftVibrato { -40.0f, 0.002908939085, 0.0018f };
    inline constexpr PistrelPowerAmpCircuit fsNormal { -41.0f, 0.002908939085, 0.0025f };
    inline constexpr PistrelPowerAmpCircuit fsVibrato { -41.0f, 0.002908939085, 0.0015f };
    inline constexpr PistrelPowerAmpCircuit fvNormal { -45.0f, 0.0, 0.0017f };
    inline constexpr PistrelPowerAmpCircuit fvVibrato { -45.0f, 0.0, 0.001f };
}

template <const PistrelPowerAmpCircuit& Circuit>
class PistrelPowerAmp final : public TubeTableChain<PistrelPowerAmp<Circuit>>
    , public PushPullKnobs<PistrelPowerAmp<Circuit>>
{
    using Frame = TubeTableChain<PistrelPowerAmp<Circuit>>;
    static constexpr bool withFeedback = Circuit.feedbackCoefficient != 0.0;

public:
    static constexpr float makeUpGain = Circuit.makeUpGain;
    static constexpr float biasRange = 30.0f;

    PistrelPowerAmp()
    {
        powerTubes.setGridBias (Circuit.gridBias);
        powerTubes.setBiasRange (biasRange);
        this->clearState();
        this->initialise();
    }

    BakedTube2TableReaderVinVc inverter;
    TubePP1SagBias powerTubes;
    auto pushPullPairs() noexcept { return std::tie (powerTubes); }

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        x.through (inputHighpass);
        x.through (inputLowpass);
        if constexpr (withFeedback)
        {
            const auto fb = Lanes<N>::over (this->feedback);
            fb.through (feedbackHighpass);
            for (int i = 0; i < N; ++i)
                x[i] = x[i] - fb[i];
        }
        x.through (inverter);
        x.through (couplingHighpass);
        x *= 0.5;
        x.through (powerTubes);
        if constexpr (withFeedback)
            for (int i = 0; i < N; ++i)
                this->feedback[i] = x[i] * Circuit.feedbackCoefficient; // the next sub-sample's
        x.through (outputHighpass);
    }

private:
    friend Frame;

    auto filters() noexcept
    {
        if constexpr (withFeedback)
            return std::tie (inputHighpass, couplingHighpass, feedbackHighpass, outputHighpass, inputLowpass);
        else
            return std::tie (inputHighpass, couplingHighpass, outputHighpass, inputLowpass);
    }
    auto readers() noexcept { return std::tie (inverter, powerTubes); }

    void setCutoffs() noexcept
    {
        inputHighpass.setCutoff (10.0f);
        couplingHighpass.setCutoff (7.234f);
        feedbackHighpass.setCutoff (30.0f);
        inputLowpass.setCutoff (10000.0f);
        outputHighpass.setCutoff (10.0f);
    }

    OnePoleHighpass inputHighpass, couplingHighpass, feedbackHighpass, outputHighpass;
    OnePoleLowpass inputLowpass;
};

using FTNormalPowerAmp = PistrelPowerAmp<PistrelPowerAmpCircuits::ftNormal>;
using FTVibratoPowerAmp = PistrelPowerAmp<PistrelPowerAmpCircuits::ftVibrato>;
using FSNormalPowerAmp = PistrelPowerAmp<PistrelPowerAmpCircuits::fsNormal>;
using FSVibratoPowerAmp = PistrelPowerAmp<PistrelPowerAmpCircuits::fsVibrato>;
using FVNormalPowerAmp = PistrelPowerAmp<PistrelPowerAmpCircuits::fvNormal>;
using FVVibratoPowerAmp = PistrelPowerAmp<PistrelPowerAmpCircuits::fvVibrato>;

// Every distinct chain of the family, for the build-once declarations of
// TubeTableChain.h: compiled in Modules/ModuleAmpPistrelModels.cpp.
#define FDEK_PISTREL_CHAINS(X) \
    X (FTNormalPreAmp)         \
    X (FTVibratoPreAmp)        \
    X (FSNormalPreAmp)         \
    X (FSVibratoPreAmp)        \
    X (FVNormalPreAmp)         \
    X (FVVibratoPreAmp)        \
    X (FTNormalPowerAmp)       \
    X (FTVibratoPowerAmp)      \
    X (FSNormalPowerAmp)       \
    X (FSVibratoPowerAmp)      \
    X (FVNormalPowerAmp)       \
    X (FVVibratoPowerAmp)
FDEK_PISTREL_CHAINS (FDEK_TUBE_TABLE_CHAIN_EXTERN)
