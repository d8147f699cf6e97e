#pragma once

// The preamp and power-amp chains of the three Diodrum amps (MBDRC1, MBDRC2,
// MBDRC3), on the tube-table chain frame (TubeTableChain.h). Two preamp
// recipes and one power-amp recipe, each with the networks of its channel:
//
// A preamp:   first triode (2-D), 15 kHz low-pass, the tone stack with the
//             Gain pot, second triode (2-D), 15 kHz low-pass, 10 Hz coupling
//             high-pass, a fixed network, third triode (1-D), 15 kHz
//             low-pass, the presence network at Master's top, Master's
//             factor (TaperedLevelGlide.h), x 2
// B/C preamp: first triode (2-D), 15 kHz low-pass, gain network, second
//             triode (2-D), 15 kHz low-pass, 5.35 Hz coupling high-pass,
//             x 0.2, third triode (1-D), a fixed network, fourth triode
//             (2-D), 4095 Hz low-pass, the tone stack with Master
// power amp:  send/return coupling, driver triode (2-D, Tube5), 15 kHz
//             low-pass, output coupling network, (B Mod: presence), 7.957 Hz
//             high-pass, (x - fb) x 3.2 (x 3.2 without feedback), phase
//             inverter (2-D, its state the input minus the table's), 15 kHz
//             low-pass, 15.39 Hz high-pass, two push-pull pairs on one 1-D
//             table side by side, each behind its 15 kHz low-pass, summed,
//             the output transformer (output gain 0.004), 10 Hz high-pass,
//             and a make-up gain at the block output. The feedback fb is
//             taken from the transformer's output and read one sub-sample
//             late: through a fixed high-pass (A, B Raw), or doubled through
//             the presence network and a 1.59 Hz high-pass (B Vin, C Raw
//             and Vin); B Mod and C Mod have none.
//
// The low-passes are impulse-invariant one-poles (OnePole); so are the
// coupling high-passes, as input minus low-pass (OnePoleHighpassUse). A's
// three preamp low-passes keep their RC's top octave at 44.1 and 48 kHz
// (OnePoleTopMatched): the bare poles' images, 2 dB hot each at 20 kHz,
// made a hard pick's attack charge the phase inverter's coupling capacitor
// further than at 8x, and Diodrum A sat 7 dB low for 20 ms after it.

#include "Dsp/Amps/Frame/AbsentNetwork.h"
#include "Dsp/Amps/Frame/BakedTableReaders.h"
#include "Dsp/Amps/Diodrum/DiodrumStages.h"
#include "Dsp/Amps/Frame/TubeTableChain.h"
#include "Dsp/Amps/Frame/TubeTableKnobs.h"
#include "Dsp/Amps/Stages/TaperedLevelGlide.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/OnePoleTopMatched.h"
#include "Dsp/Blocks/PushPullTubeReaders.h"
#include "Dsp/Blocks/TransformerSS.h"

#include <tuple>

// OnePole through its high-pass operations: the input minus its low-pass.
class OnePoleHighpassUse final : public OnePole
{
public:
    void processMono (double& sample) override { highpassMono (sample); }
    void processStereo (double& left, double& right) override { highpassStereo (left, right); }
};

//==============================================================================
// Diodrum A preamps: the tone stack carries Gain, the last network Presence and Master.
template <class ToneStack, class PostSecondTube, class PresenceMaster>
class DiodrumAPreamp final : public TubeTableChain<DiodrumAPreamp<ToneStack, PostSecondTube, PresenceMaster>>
    , public ToneStackKnobs<DiodrumAPreamp<ToneStack, PostSecondTube, PresenceMaster>>
{
    using Frame = TubeTableChain<DiodrumAPreamp<ToneStack, PostSecondTube, PresenceMaster>>;

public:
    static constexpr float lowpassHz = 15000.0f;
    static constexpr float couplingHz = 10.0f;
    // Master is a factor on the presence network at its top (the pot's whole
    // track loads the network whatever its setting). It travels as a quick
    // hand turns it, 0 to 1 in 0.2 s: jumped in a few ms, it drove the phase
    // inverter hard before its grid-bias network had charged, 3.5 dB over
    // the level it settles at for 10 ms (on a held tone at 1x and 8x alike);
    // over 0.2 s at most 2.5 dB, over 0.1 s 2.8 dB, over 0.5 s 1.6 dB.
    static constexpr float masterTravelSeconds = 0.2f;

    DiodrumAPreamp()
    {
        presenceMaster.setMaster (1.0f);
        this->clearState();
        this->initialise();
    }

    void setGain (float v) noexcept { toneStack.setGain (v); }
    void setPresence (float v) noexcept { presenceMaster.setPresence (v); }
    void setMaster (float v) noexcept { master.setPosition (v); }

    void updateToneStack() { toneStack.update(); }
    void updatePresenceMasterStage() { presenceMaster.update(); }

    BakedTube2TableReader tube1, tube2;
    Tube1TableReader tube3;

    template <class X>
    void step (X x) noexcept
    {
        x.through (tube1);
        x.through (lowpass1);
        x.through (toneStack);
        x.through (tube2);
        x.through (lowpass2);
        x.through (coupling);
        x.through (postSecondTube);
        x.through (tube3);
        x.through (lowpass3);
        x.through (presenceMaster);
        x.through (master);
        x *= 2.0;
    }

    const ToneStack& getToneStack() const noexcept { return toneStack; }
    const PresenceMaster& getPresenceMasterStage() const noexcept { return presenceMaster; }

private:
    friend Frame;
    friend ToneStackKnobs<DiodrumAPreamp>;

    auto filters() noexcept
    {
        return std::tie (lowpass1, toneStack, lowpass2, coupling, postSecondTube, lowpass3, presenceMaster, master);
    }
    auto readers() noexcept { return std::tie (tube1, tube2, tube3); }

    void setCutoffs() noexcept
    {
        lowpass1.setCutoff (lowpassHz);
        lowpass2.setCutoff (lowpassHz);
        coupling.setCutoff (couplingHz);
        lowpass3.setCutoff (lowpassHz);
    }

    OnePoleTopMatched lowpass1, lowpass2, lowpass3;
    OnePoleHighpassUse coupling;
    ToneStack toneStack;
    PostSecondTube postSecondTube;
    PresenceMaster presenceMaster;
    TaperedLevelGlide<&DiodrumNetworks::taper361> master { masterTravelSeconds };
};

using MBDRC1Cl1Preamp = DiodrumAPreamp<MBDRC1ClnToneStackStage, MBDRC1ClnPostSecondTubeStage, MBDRC1ClnPresenceMasterStage>;
using MBDRC1Cl2Preamp = DiodrumAPreamp<MBDRC1ClnToneStackStage, MBDRC1PusPostSecondTubeStage, MBDRC1PusPresenceMasterStage>;
using MBDRC1PusPreamp = DiodrumAPreamp<MBDRC1PusToneStackStage, MBDRC1PusPostSecondTubeStage, MBDRC1PusPresenceMasterStage>;

//==============================================================================
// Diodrum B and C preamps: a gain network after the first triode, the tone
// stack with Master (and, where it has one, Presence) at the end.
template <class GainStage, class ToneStack>
class DiodrumPreamp final : public TubeTableChain<DiodrumPreamp<GainStage, ToneStack>>
    , public ToneStackKnobs<DiodrumPreamp<GainStage, ToneStack>>
{
    using Frame = TubeTableChain<DiodrumPreamp<GainStage, ToneStack>>;

public:
    static constexpr float lowpassHz = 15000.0f;
    static constexpr float toneLowpassHz = 4095.0f;
    static constexpr float couplingHz = 5.35f;
    static constexpr double thirdTubeFactor = 0.2;

    DiodrumPreamp()
    {
        this->clearState();
        this->initialise();
    }

    void setGain (float v) noexcept { gainStage.setGain (v); }
    void setMaster (float v) noexcept { toneStack.setMaster (v); }
    void setPresence ([[maybe_unused]] float v) noexcept
    {
        if constexpr (hasPresence())
            toneStack.setPresence (v);
    }

    void updateGainStage() { gainStage.update(); }
    void updateToneStack() { toneStack.update(); }

    BakedTube2TableReader tube1, tube2, tube4;
    Tube1TableReader tube3;

    template <class X>
    void step (X x) noexcept
    {
        x.through (tube1);
        x.through (lowpassA);
        x.through (gainStage);
        x.through (tube2);
        x.through (lowpassB);
        x.through (coupling);
        x *= thirdTubeFactor;
        x.through (tube3);
        x.through (postThirdTube);
        x.through (tube4);
        x.through (lowpassC);
        x.through (toneStack);
    }

    const GainStage& getGainStage() const noexcept { return gainStage; }
    const ToneStack& getToneStack() const noexcept { return toneStack; }

private:
    friend Frame;
    friend ToneStackKnobs<DiodrumPreamp>;

    template <class S, class = void>
    struct PresenceOf : std::false_type
    { };
    template <class S>
    struct PresenceOf<S, std::void_t<decltype (std::declval<S&>().setPresence (0.0f))>> : std::true_type
    { };
    static constexpr bool hasPresence() { return PresenceOf<ToneStack>::value; }

    auto filters() noexcept { return std::tie (lowpassA, gainStage, lowpassB, coupling, postThirdTube, lowpassC, toneStack); }
    auto readers() noexcept { return std::tie (tube1, tube2, tube3, tube4); }

    void setCutoffs() noexcept
    {
        lowpassA.setCutoff (lowpassHz);
        lowpassB.setCutoff (lowpassHz);
        coupling.setCutoff (couplingHz);
        lowpassC.setCutoff (toneLowpassHz);
    }

    OnePoleTopMatched lowpassA, lowpassB, lowpassC;
    GainStage gainStage;
    OnePoleHighpassUse coupling;
    MBDRC2C3PostThirdTubeStage postThirdTube;
    ToneStack toneStack;
};

using MBDRC2RawPreamp = DiodrumPreamp<MBDRC2C3RawGainStage, MBDRC2RawToneStackStage>;
using MBDRC2VinModPreamp = DiodrumPreamp<MBDRC2C3VinModGainStage, MBDRC2VinModToneStackStage>;
using MBDRC3RawPreamp = DiodrumPreamp<MBDRC2C3RawGainStage, MBDRC3RawVinToneStackStage>;
using MBDRC3VinPreamp = DiodrumPreamp<MBDRC2C3VinModGainStage, MBDRC3RawVinToneStackStage>;
using MBDRC3ModPreamp = DiodrumPreamp<MBDRC2C3VinModGainStage, MBDRC3ModToneStackStage>;

//==============================================================================
// The power amps: one circuit; what a channel's feeds back, where its
// presence network sits and its make-up gain make the difference.
enum class DiodrumFeedback
{
    none,
    fixedNetwork,   // the transformer's output through a fixed high-pass
    presenceNetwork // twice the transformer's output through the presence network and 1.59 Hz
};

struct DiodrumPowerAmpCircuit
{
    DiodrumFeedback feedback;
    bool presenceForward; // the presence network in the forward path (no feedback)
    float makeUpGain;
};

namespace DiodrumPowerAmps
{
    //                                                               feedback                           forward  make-up
    inline constexpr DiodrumPowerAmpCircuit c1 { DiodrumFeedback::fixedNetwork, false, 2.4f };
    inline constexpr DiodrumPowerAmpCircuit c2Raw { DiodrumFeedback::fixedNetwork, false, 2.8f };
    inline constexpr DiodrumPowerAmpCircuit c2Vin { DiodrumFeedback::presenceNetwork, false, 3.2f };
    inline constexpr DiodrumPowerAmpCircuit c2Mod { DiodrumFeedback::none, true, 3.5f };
    inline constexpr DiodrumPowerAmpCircuit c3RawVin { DiodrumFeedback::presenceNetwork, false, 3.0f };
    inline constexpr DiodrumPowerAmpCircuit c3Mod { DiodrumFeedback::none, false, 2.1f };
}

template <class Presence, const DiodrumPowerAmpCircuit& Circuit>
class DiodrumPowerAmp final : public TubeTableChain<DiodrumPowerAmp<Presence, Circuit>>
    , public PushPullKnobs<DiodrumPowerAmp<Presence, Circuit>>
{
    using Frame = TubeTableChain<DiodrumPowerAmp<Presence, Circuit>>;
    static constexpr bool fixedFeedback = Circuit.feedback == DiodrumFeedback::fixedNetwork;
    static constexpr bool presenceFeedback = Circuit.feedback == DiodrumFeedback::presenceNetwork;

public:
    static constexpr float makeUpGain = Circuit.makeUpGain;
    static constexpr float lowpassHz = 15000.0f;
    static constexpr float preFeedbackHighpassHz = 7.957f;
    static constexpr float inverterHighpassHz = 15.39f;
    static constexpr float feedbackHighpassHz = 1.59f;
    static constexpr float outputHighpassHz = 10.0f;
    static constexpr double inputFactor = 3.2;
    static constexpr float gridBias = -54.0f, biasRange = 10.0f;
    static constexpr double transformerGain = 0.004;

    DiodrumPowerAmp()
    {
        for (auto* pair : { &powerTubes, &powerTubesB })
        {
            pair->setGridBias (gridBias);
            pair->setBiasRange (biasRange);
        }
        transformer.setOutputGain (transformerGain);
        this->clearState();
        this->initialise();
    }

    void setPresence ([[maybe_unused]] float v) noexcept
    {
        if constexpr (! std::is_same_v<Presence, AbsentNetwork>)
            presence.setPresence (v);
    }

    void updatePresenceStage()
    {
        if constexpr (! std::is_same_v<Presence, AbsentNetwork>)
            presence.update();
    }

    // The presence network's position, -1 where the circuit has none: for tests.
    float getPresencePosition() const noexcept
    {
        if constexpr (! std::is_same_v<Presence, AbsentNetwork>)
            return presence.getPosition (0);
        else
            return -1.0f;
    }

    BakedTube2TableReader tube5;
    BakedTube2TableReaderVinVc inverter;
    TubePP1SagBias powerTubes, powerTubesB;
    TransformerSS transformer;
    auto pushPullPairs() noexcept { return std::tie (powerTubes, powerTubesB); }

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        const auto fb = Lanes<N>::over (this->feedback);
        x.through (sendReturn);
        x.through (tube5);
        x.through (lowpassA);
        x.through (outputStage);
        if constexpr (Circuit.presenceForward)
            x.through (presence);
        x.through (preFeedbackHighpass);
        for (int i = 0; i < N; ++i)
            x[i] = Circuit.feedback == DiodrumFeedback::none ? x[i] * inputFactor : (x[i] - fb[i]) * inputFactor;
        x.through (inverter);
        x.through (lowpassB);
        x.through (inverterHighpass);

        Frame::throughParallelPairs (powerTubes, lowpassC, powerTubesB, lowpassD, pairsAlike, x);

        x.through (transformer);
        if constexpr (fixedFeedback)
        {
            for (int i = 0; i < N; ++i)
                fb[i] = x[i];
            fb.through (feedbackNetwork);
        }
        else if constexpr (presenceFeedback)
        {
            for (int i = 0; i < N; ++i)
                fb[i] = x[i] + x[i];
            fb.through (presence);
            fb.through (feedbackHighpass);
        }
        x.through (outputHighpass);
    }

private:
    friend Frame;

    using FeedbackNetwork = std::conditional_t<fixedFeedback, MBDRC1FeedbackPowerStage, AbsentNetwork>;
    using FeedbackHighpass = std::conditional_t<presenceFeedback, OnePoleHighpassUse, AbsentNetwork>;

    auto filters() noexcept
    {
        return std::tie (sendReturn, lowpassA, outputStage, preFeedbackHighpass, lowpassB, inverterHighpass, lowpassC,
                         lowpassD, feedbackNetwork, presence, feedbackHighpass, outputHighpass);
    }
    auto readers() noexcept { return std::tie (tube5, inverter, powerTubes, powerTubesB, transformer); }

    // The two output pairs are twins while they read one table with one
    // setting (the knob setters move both); their low-passes are alike by
    // construction. See TubeTableChain::throughTwins for the memory left
    // resting.
    void noteTwins() noexcept { pairsAlike = powerTubesB.readsLike (powerTubes); }

    void setCutoffs() noexcept
    {
        lowpassA.setCutoff (lowpassHz);
        preFeedbackHighpass.setCutoff (preFeedbackHighpassHz);
        lowpassB.setCutoff (lowpassHz);
        inverterHighpass.setCutoff (inverterHighpassHz);
        lowpassC.setCutoff (lowpassHz);
        lowpassD.setCutoff (lowpassHz);
        if constexpr (presenceFeedback)
            feedbackHighpass.setCutoff (feedbackHighpassHz);
        outputHighpass.setCutoff (outputHighpassHz);
    }

    MBDRSendReturnStage sendReturn;
    OnePole lowpassA, lowpassB, lowpassC, lowpassD;
    MBDROutputStage outputStage;
    OnePoleHighpassUse preFeedbackHighpass, inverterHighpass, outputHighpass;
    FeedbackNetwork feedbackNetwork;
    Presence presence;
    FeedbackHighpass feedbackHighpass;

    bool pairsAlike = false;
};

using MBDRC1PowerAmp = DiodrumPowerAmp<AbsentNetwork, DiodrumPowerAmps::c1>;
using MBDRC2RawPowerAmp = DiodrumPowerAmp<AbsentNetwork, DiodrumPowerAmps::c2Raw>;
using MBDRC2VinPowerAmp = DiodrumPowerAmp<MBDRC2VinPresenceStage, DiodrumPowerAmps::c2Vin>;
using MBDRC2ModPowerAmp = DiodrumPowerAmp<MBDRC2ModPresenceStage, DiodrumPowerAmps::c2Mod>;
using MBDRC3RawVinPowerAmp = DiodrumPowerAmp<MBDRC3RawVinPresenceStage, DiodrumPowerAmps::c3RawVin>;
using MBDRC3ModPowerAmp = DiodrumPowerAmp<AbsentNetwork, DiodrumPowerAmps::c3Mod>;

// Every distinct chain of the family, for the build-once declarations of
// TubeTableChain.h: compiled in Modules/ModuleAmpDiodrumModels.cpp.
#define FDEK_DIODRUM_CHAINS(X) \
    X (MBDRC1Cl1Preamp)        \
    X (MBDRC1Cl2Preamp)        \
    X (MBDRC1PusPreamp)        \
    X (MBDRC2RawPreamp)        \
    X (MBDRC2VinModPreamp)     \
    X (MBDRC3RawPreamp)        \
    X (MBDRC3VinPreamp)        \
    X (MBDRC3ModPreamp)        \
    X (MBDRC1PowerAmp)         \
    X (MBDRC2RawPowerAmp)      \
    X (MBDRC2VinPowerAmp)      \
    X (MBDRC2ModPowerAmp)      \
    X (MBDRC3RawVinPowerAmp)   \
    X (MBDRC3ModPowerAmp)
FDEK_DIODRUM_CHAINS (FDEK_TUBE_TABLE_CHAIN_EXTERN)
