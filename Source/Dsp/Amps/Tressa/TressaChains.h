#pragma once

// The preamp and power-amp chains of the three Tressa amps
// (TubeTableChain.h), three channels each. Each channel's preamp is one of
// three designs, its parts a row of a traits struct:
//
//   six-tube preamp   (A Ch1-Ch3, B Ch3, C Ch3): [pre-tube-1 network],
//                     triode 1 (2-D), low-pass, [pre-gain network], gain
//                     network, [diode clipper], triode 2 (2-D), low-pass,
//                     coupling network, [fixed attenuation], triode 3 (1-D),
//                     low-pass, high-pass, triode 4 (2-D), low-pass, coupling
//                     network, triode 5, low-pass, coupling network, triode 6,
//                     low-pass, [coupling network], pre-tone-stack network,
//                     tone stack with master
//   three-tube preamp (B Ch1, Ch2): pre-tube-1 network, three 2-D triodes
//                     with their low-passes, the input coupling (a fixed
//                     network in Ch1, a 7.234 Hz high-pass in Ch2) ahead of the
//                     gain network, pre-tone-stack network, tone stack
//   four-tube preamp  (C Ch1, Ch2): two 2-D and two 1-D triodes with their
//                     low-passes and coupling networks, then the tone stack
//                     (Ch1), or a fifth triode and a pre-tone-stack network
//                     ahead of it (Ch2)
//
// ([...] only where the row names one.) The power amps are one circuit in two
// sizes: the long chain (A and B) drives a seventh triode through its input
// and output networks into the phase inverter and two push-pull pairs in
// parallel on one table; the short chain (C) feeds the inverter directly and
// has one pair. Both subtract the global feedback ahead of the inverter:
// the output transformer's voltage halved, through the presence-resonance
// network and a 3.39 Hz high-pass, one sub-sample late.
//
// The one-poles are the impulse-invariant OnePole, each with its fixed
// cutoff (single precision, set on every update); "high-pass" is the input
// minus its low-pass. B's three-tube preamps keep their RC low-passes' top
// octave at 44.1 and 48 kHz (OnePoleTopMatched): the bare poles' images, 2 dB
// hot each at 20 kHz, and Ch1's input coupling (TressaStages.h) drove the
// second triode's grid harder on a pick's attack than at 8x, 3.8 dB over it
// for 5 ms. The readers are public: the engine lends them their
// tables by its table of loans.

#include "Dsp/Amps/Frame/BakedTableReaders.h"
#include "Dsp/Amps/Tressa/TressaStages.h"
#include "Dsp/Amps/Frame/TubeTableChain.h"
#include "Dsp/Amps/Frame/TubeTableKnobs.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/OnePoleTopMatched.h"
#include "Dsp/Blocks/PushPullTubeReaders.h"
#include "Dsp/Blocks/TableReaders.h"
#include "Dsp/Blocks/TransformerSS.h"

#include <tuple>
#include <type_traits>

// A one-pole with its fixed cutoff, taken on every update.
template <class Pole>
class FixedCutoff : public Pole
{
public:
    explicit FixedCutoff (float hz) noexcept : cutoffHz (hz) { }

    void update() override
    {
        this->setCutoff (cutoffHz);
        Pole::update();
    }

private:
    float cutoffHz;
};

// OnePole in its high-pass form: the input minus the low-pass of it.
class OnePoleHighpassForm : public OnePole
{
public:
    void processMono (double& sample) override { highpassMono (sample); }
    void processStereo (double& left, double& right) override { highpassStereo (left, right); }
};

using TressaLowpass = FixedCutoff<OnePole>;
using TressaTopMatchedLowpass = FixedCutoff<OnePoleTopMatched>;
using TressaHighpass = FixedCutoff<OnePoleHighpassForm>;

// A place in a chain that a design leaves empty: passes the sample, holds nothing.
struct NoTressaStage
{
    template <int N>
    void process (Lanes<N>) noexcept
    {
    }
    void setOversampling (int) noexcept { }
};

// The knobs every Tressa preamp carries: Gain, Low, Mid, High, Master.
template <class Derived>
class TressaPreAmp : public TubeTableChain<Derived>
    , public PreAmpKnobs<Derived>
{
public:
    void updateGainStage() { chain().gainStage.update(); }
    void updateToneStack() { chain().toneStack.update(); }

    // The knob stages, read by the engine's routing checks.
    const auto& getGainStage() const noexcept { return static_cast<const Derived&> (*this).gainStage; }
    const auto& getToneStack() const noexcept { return static_cast<const Derived&> (*this).toneStack; }

private:
    friend PreAmpKnobs<Derived>;

    Derived& chain() noexcept { return static_cast<Derived&> (*this); }
    void passGain (float v) noexcept { chain().gainStage.setGain (v); }
    void passMaster (float v) noexcept { chain().toneStack.setMaster (v); }
};

//==============================================================================
// Six tube stages. Traits: the networks (NoTressaStage where a design has
// none), the diode reader or none, the attenuation ahead of triode 3 and the
// cutoffs (Hz): triode 1, 2, 3 low-passes, triode 3 high-pass, triode 4, 5, 6
// low-passes.
template <class Traits>
class TressaSixTubePreAmp final : public TressaPreAmp<TressaSixTubePreAmp<Traits>>
{
public:
    TressaSixTubePreAmp()
    {
        this->clearState();
        this->initialise();
    }

    BakedTube2TableReader tube1, tube2, tube4;
    typename Traits::Diode diode;
    Tube1TableReader tube3, tube5, tube6;

    template <class X>
    void step (X x) noexcept
    {
        x.through (preTube1);
        x.through (tube1);
        x.through (lowpass1);
        x.through (preGain);
        x.through (gainStage);
        x.through (diode);
        x.through (tube2);
        x.through (lowpass2);
        x.through (postTube2);
        if constexpr (Traits::tube3Input != 1.0)
            x *= Traits::tube3Input;
        x.through (tube3);
        x.through (lowpass3);
        x.through (highpass3);
        x.through (tube4);
        x.through (lowpass4);
        x.through (postTube4);
        x.through (tube5);
        x.through (lowpass5);
        x.through (postTube5);
        x.through (tube6);
        x.through (lowpass6);
        x.through (postTube6);
        x.through (preToneStack);
        x.through (toneStack);
    }

private:
    friend TubeTableChain<TressaSixTubePreAmp>;
    friend TressaPreAmp<TressaSixTubePreAmp>;
    friend ToneStackKnobs<TressaSixTubePreAmp>;

    auto filters() noexcept
    {
        return std::tie (preTube1, lowpass1, preGain, gainStage, lowpass2, postTube2, lowpass3, highpass3, lowpass4,
                         postTube4, lowpass5, postTube5, lowpass6, postTube6, preToneStack, toneStack);
    }
    auto readers() noexcept { return std::tie (tube1, diode, tube2, tube3, tube4, tube5, tube6); }

    typename Traits::PreTube1 preTube1;
    TressaLowpass lowpass1 { Traits::cutoffs[0] };
    typename Traits::PreGain preGain;
    typename Traits::GainStage gainStage;
    TressaLowpass lowpass2 { Traits::cutoffs[1] };
    typename Traits::PostTube2 postTube2;
    TressaLowpass lowpass3 { Traits::cutoffs[2] };
    TressaHighpass highpass3 { Traits::cutoffs[3] };
    TressaLowpass lowpass4 { Traits::cutoffs[4] };
    typename Traits::PostTube4 postTube4;
    TressaLowpass lowpass5 { Traits::cutoffs[5] };
    typename Traits::PostTube5 postTube5;
    TressaLowpass lowpass6 { Traits::cutoffs[6] };
    typename Traits::PostTube6 postTube6;
    typename Traits::PreToneStack preToneStack;
    typename Traits::ToneStack toneStack;
};

// Three 2-D tube stages (Tressa B Ch1, Ch2). Traits: the input coupling
// ahead of the gain network, the gain, pre-tone-stack and tone-stack networks.
template <class Traits>
class TressaThreeTubePreAmp final : public TressaPreAmp<TressaThreeTubePreAmp<Traits>>
{
public:
    TressaThreeTubePreAmp()
    {
        this->clearState();
        this->initialise();
    }

    BakedTube2TableReader tube1, tube2, tube3;

    template <class X>
    void step (X x) noexcept
    {
        x.through (preTube1);
        x.through (tube1);
        x.through (lowpass1);
        x.through (inputCoupling);
        x.through (gainStage);
        x.through (tube2);
        x.through (lowpass2);
        x.through (postTube2);
        x.through (tube3);
        x.through (lowpass3);
        x.through (preToneStack);
        x.through (toneStack);
    }

private:
    friend TubeTableChain<TressaThreeTubePreAmp>;
    friend TressaPreAmp<TressaThreeTubePreAmp>;
    friend ToneStackKnobs<TressaThreeTubePreAmp>;

    auto filters() noexcept
    {
        return std::tie (preTube1, lowpass1, inputCoupling, gainStage, lowpass2, postTube2, lowpass3, preToneStack,
                         toneStack);
    }
    auto readers() noexcept { return std::tie (tube1, tube2, tube3); }

    Mark2PreTube1Stage preTube1;
    TressaTopMatchedLowpass lowpass1 { 12885.0f };
    typename Traits::InputCoupling inputCoupling;
    typename Traits::GainStage gainStage;
    TressaTopMatchedLowpass lowpass2 { 16000.0f };
    Mark2Ch1PostTube2Stage postTube2;
    TressaTopMatchedLowpass lowpass3 { 7368.0f };
    typename Traits::PreToneStack preToneStack;
    typename Traits::ToneStack toneStack;
};

// Two 2-D and two or three 1-D tube stages (Tressa C Ch1, Ch2). Traits: the
// gain network, the coupling behind triode 2, the tone stack, and whether a
// fifth triode with its pre-tone-stack network precedes the tone stack.
template <class Traits>
class TressaFourTubePreAmp final : public TressaPreAmp<TressaFourTubePreAmp<Traits>>
{
public:
    TressaFourTubePreAmp()
    {
        this->clearState();
        this->initialise();
    }

    BakedTube2TableReader tube1, tube2;
    Tube1TableReader tube3, tube4;
    typename Traits::Tube5 tube5;

    template <class X>
    void step (X x) noexcept
    {
        x.through (tube1);
        x.through (lowpass1);
        x.through (gainStage);
        x.through (tube2);
        x.through (lowpass2);
        x.through (postTube2);
        x.through (tube3);
        x.through (lowpass3);
        x.through (postTube3);
        x.through (tube4);
        x.through (lowpass4);
        x.through (postTube4);
        if constexpr (Traits::fifthTube)
        {
            x.through (tube5);
            x.through (lowpass5);
            x.through (preToneStack);
        }
        x.through (toneStack);
    }

private:
    friend TubeTableChain<TressaFourTubePreAmp>;
    friend TressaPreAmp<TressaFourTubePreAmp>;
    friend ToneStackKnobs<TressaFourTubePreAmp>;

    auto filters() noexcept
    {
        return std::tie (lowpass1, gainStage, lowpass2, postTube2, lowpass3, postTube3, lowpass4, postTube4, lowpass5,
                         preToneStack, toneStack);
    }
    auto readers() noexcept { return std::tie (tube1, tube2, tube3, tube4, tube5); }

    TressaLowpass lowpass1 { 16000.0f };
    typename Traits::GainStage gainStage;
    TressaLowpass lowpass2 { 16000.0f };
    typename Traits::PostTube2 postTube2;
    TressaLowpass lowpass3 { 8726.0f };
    Mark3Ch12PostTube3Stage postTube3;
    TressaLowpass lowpass4 { 16000.0f };
    Mark3Ch12PostTube4Stage postTube4;
    TressaLowpass lowpass5 { 16000.0f };
    typename Traits::PreToneStack preToneStack;
    typename Traits::ToneStack toneStack;
};

//==============================================================================
// The rows of the preamps.
namespace TressaPreAmps
{
    template <class Gain, class Post2, class Tone, int tube2Lowpass>
    struct Mark1
    {
        using PreTube1 = NoTressaStage;
        using PreGain = NoTressaStage;
        using GainStage = Gain;
        using Diode = NoTressaStage;
        using PostTube2 = Post2;
        using PostTube4 = Mark1PostTube4Stage;
        using PostTube5 = Mark1PostTube5Stage;
        using PostTube6 = NoTressaStage;
        using PreToneStack = Mark1PreToneStackStage;
        using ToneStack = Tone;
        static constexpr double tube3Input = 1.0;
        static constexpr float cutoffs[] = { 12949.0f, (float) tube2Lowpass, 1793.0f, 21.92f, 4068.0f, 16000.0f, 16000.0f };
    };

    struct Mark2Ch3
    {
        using PreTube1 = Mark2PreTube1Stage;
        using PreGain = NoTressaStage;
        using GainStage = Mark2Ch3GainStage;
        using Diode = NoTressaStage;
        using PostTube2 = Mark2Ch3PostTube2Stage;
        using PostTube4 = Mark2Ch3PostTube4Stage;
        using PostTube5 = Mark2Ch3PostTube5Stage;
        using PostTube6 = NoTressaStage;
        using PreToneStack = Mark2Ch3PreToneStackStage;
        using ToneStack = Mark2Ch3ToneStackMasterStage;
        static constexpr double tube3Input = 0.0586875;
        static constexpr float cutoffs[] = { 12885.0f, 2522.0f, 16000.0f, 21.922f, 4050.0f, 4749.0f, 16000.0f };
    };

    struct Mark3Ch3
    {
        using PreTube1 = NoTressaStage;
        using PreGain = Mark3Ch3PreGainStage;
        using GainStage = Mark3Ch3GainStage;
        using Diode = Diode1TableReader;
        using PostTube2 = Mark3Ch3PostTube2Stage;
        using PostTube4 = Mark3Ch3PostTube4Stage;
        using PostTube5 = Mark3Ch3PostTube5Stage;
        using PostTube6 = Mark3Ch3PostTube6Stage;
        using PreToneStack = Mark3Ch3PreToneStackStage;
        using ToneStack = Mark3Ch3ToneStackMasterStage;
        static constexpr double tube3Input = 0.2;
        static constexpr float cutoffs[] = { 12890.0f, 16000.0f, 1665.0f, 21.922f, 16000.0f, 16000.0f, 16000.0f };
    };

    template <class Coupling, class Gain, class PreTone, class Tone>
    struct Mark2
    {
        using InputCoupling = Coupling;
        using GainStage = Gain;
        using PreToneStack = PreTone;
        using ToneStack = Tone;
    };

    // The 7.234 Hz high-pass of B Ch2 ahead of its gain network.
    struct Mark2Ch2InputHighpass final : TressaHighpass
    {
        Mark2Ch2InputHighpass() noexcept : TressaHighpass (7.234f) { }
    };

    template <class Gain, class Post2, class Tone, bool withFifthTube>
    struct Mark3
    {
        using GainStage = Gain;
        using PostTube2 = Post2;
        using ToneStack = Tone;
        using Tube5 = std::conditional_t<withFifthTube, Tube1TableReader, NoTressaStage>;
        using PreToneStack = std::conditional_t<withFifthTube, Mark3Ch2PreToneStackStage, NoTressaStage>;
        static constexpr bool fifthTube = withFifthTube;
    };
}

using Mark1Ch1Preamp = TressaSixTubePreAmp<TressaPreAmps::Mark1<Mark1Ch1GainStage, Mark1PostTube2Stage, Mark1Ch1ToneStackMasterStage, 2292>>;
using Mark1Ch2Preamp = TressaSixTubePreAmp<TressaPreAmps::Mark1<Mark1Ch2GainStage, Mark1PostTube2Stage, Mark1Ch2ToneStackMasterStage, 2292>>;
using Mark1Ch3Preamp = TressaSixTubePreAmp<TressaPreAmps::Mark1<Mark1Ch3GainStage, Mark1Ch3PostTube2Stage, Mark1Ch3ToneStackMasterStage, 2558>>;

using Mark2Ch1Preamp = TressaThreeTubePreAmp<TressaPreAmps::Mark2<Mark2Ch1PreGainStage, Mark2Ch1GainStage, Mark2Ch1PreToneStackStage, Mark2Ch1ToneStackMasterStage>>;
using Mark2Ch2Preamp = TressaThreeTubePreAmp<TressaPreAmps::Mark2<TressaPreAmps::Mark2Ch2InputHighpass, Mark2Ch2GainStage, Mark2Ch2PreToneStackStage, Mark2Ch2ToneStackMasterStage>>;
using Mark2Ch3Preamp = TressaSixTubePreAmp<TressaPreAmps::Mark2Ch3>;

using Mark3Ch1Preamp = TressaFourTubePreAmp<TressaPreAmps::Mark3<Mark3Ch1GainStage, Mark3Ch1PostTube2Stage, Mark3Ch1ToneStackMasterStage, false>>;
using Mark3Ch2Preamp = TressaFourTubePreAmp<TressaPreAmps::Mark3<Mark3Ch2GainStage, Mark3Ch2PostTube2Stage, Mark3Ch2ToneStackMasterStage, true>>;
using Mark3Ch3Preamp = TressaSixTubePreAmp<TressaPreAmps::Mark3Ch3>;

//==============================================================================
// The power amps: the long chain (seventh triode, two pairs) and the short
// one (one pair), a row of constants each.
template <class PreTube7, class PostTube7, class PresenceResonance>
struct TressaPowerAmpCircuit
{
    using PreTube7Stage = PreTube7;   // NoTressaStage: the short chain
    using PostTube7Stage = PostTube7; // NoTressaStage: the short chain
    using PresenceResonanceStage = PresenceResonance;
};

namespace TressaPowerAmps
{
    struct Settings
    {
        bool longChain;
        float gridBias, biasRange, sagLimit;
        float transformerGain; // single precision, handed over as double
        float makeUpGain;
    };

    //                                       long   grid     range  sag   transformer make-up
    inline constexpr Settings longChain { true, -40.97f, 12.0f, 5.0f, 0.035f, 0.045f };
    inline constexpr Settings shortChain { false, -51.52f, 20.0f, 9.0f, 0.05f, 0.038f };
}

template <class Circuit, const TressaPowerAmps::Settings& Settings>
class TressaPowerAmp final : public TubeTableChain<TressaPowerAmp<Circuit, Settings>>
    , public PushPullKnobs<TressaPowerAmp<Circuit, Settings>>
{
    using Frame = TubeTableChain<TressaPowerAmp<Circuit, Settings>>;

public:
    static constexpr float makeUpGain = Settings.makeUpGain;
    static constexpr bool longChain = Settings.longChain;
    static constexpr double feedbackShare = 0.5;

    TressaPowerAmp()
    {
        for (auto* pair : { &powerTubes, &powerTubesB })
        {
            pair->setGridBias (Settings.gridBias);
            pair->setBiasRange (Settings.biasRange);
            pair->setSagLimit (Settings.sagLimit);
        }
        transformer.setOutputGain ((double) Settings.transformerGain);
        this->setBias (0.5f);
        this->clearState();
        this->initialise();
    }

    void setPresence (float value) noexcept { presenceResonance.setPresence (value); }
    void setResonance (float value) noexcept { presenceResonance.setResonance (value); }

    void updatePresenceResonanceStage() { presenceResonance.update(); }
    const auto& getPresenceResonanceStage() const noexcept { return presenceResonance; }

    // The short chain leaves tube7 and powerTubesB without a table and never runs them.
    Tube1TableReader tube7;
    Tube1TableReader inverter;
    TubePP1SagBias powerTubes, powerTubesB;
    TransformerSS transformer;
    auto pushPullPairs() noexcept { return std::tie (powerTubes, powerTubesB); }

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        if constexpr (longChain)
        {
            x.through (preTube7);
            x.through (tube7);
            x.through (tube7Lowpass);
            x.through (postTube7);
        }
        x.through (couplingHighpass);
        const auto fb = Lanes<N>::over (this->feedback);
        for (int i = 0; i < N; ++i)
            x[i] = x[i] - fb[i];
        x.through (inverter);
        x.through (inverterLowpass);
        x.through (inverterHighpass);
        if constexpr (longChain)
        {
            Frame::throughParallelPairs (powerTubes, powerTubesLowpass, powerTubesB, powerTubesBLowpass, pairsAlike, x);
        }
        else
        {
            x.through (powerTubes);
            x.through (powerTubesLowpass);
        }
        x.through (transformer);
        for (int i = 0; i < N; ++i)
            fb[i] = feedbackShare * x[i];
        fb.through (presenceResonance); // the feedback of the next sub-sample
        fb.through (feedbackHighpass);
        x.through (outputHighpass);
    }

private:
    friend Frame;

    auto filters() noexcept
    {
        return std::tie (preTube7, tube7Lowpass, postTube7, couplingHighpass, inverterLowpass, inverterHighpass,
                         powerTubesLowpass, powerTubesBLowpass, presenceResonance, feedbackHighpass, outputHighpass);
    }
    auto readers() noexcept { return std::tie (tube7, inverter, powerTubes, powerTubesB, transformer); }

    // The long chain's two output pairs are twins while they read one table
    // with one setting (the knob setters move both); their low-passes are
    // alike by construction. See TubeTableChain::throughTwins for the memory
    // left resting.
    void noteTwins() noexcept { pairsAlike = longChain && powerTubesB.readsLike (powerTubes); }

    typename Circuit::PreTube7Stage preTube7;
    TressaLowpass tube7Lowpass { 16000.0f };
    typename Circuit::PostTube7Stage postTube7;
    TressaHighpass couplingHighpass { 7.23f };
    TressaLowpass inverterLowpass { 12865.0f };
    TressaHighpass inverterHighpass { 15.39f };
    TressaLowpass powerTubesLowpass { 16000.0f };
    TressaLowpass powerTubesBLowpass { 16000.0f };
    typename Circuit::PresenceResonanceStage presenceResonance;
    TressaHighpass feedbackHighpass { 3.38627f };
    TressaHighpass outputHighpass { 10.0f };

    bool pairsAlike = false;
};

using Mark1PowerAmp = TressaPowerAmp<TressaPowerAmpCircuit<Mark1PreTube7Stage, Mark1PostTube7Stage, Mark1PresenceResonanceStage>,
                                     TressaPowerAmps::longChain>;
using Mark2PowerAmp = TressaPowerAmp<TressaPowerAmpCircuit<Mark2PreTube7Stage, Mark2PostTube7Stage, Mark2PresenceResonanceStage>,
                                     TressaPowerAmps::longChain>;
using Mark3PowerAmp = TressaPowerAmp<TressaPowerAmpCircuit<NoTressaStage, NoTressaStage, Mark3PresenceResonanceStage>,
                                     TressaPowerAmps::shortChain>;

// The three channel classes of an amp have the same members and constants.
using Mark1Ch1PowerAmp = Mark1PowerAmp;
using Mark1Ch2PowerAmp = Mark1PowerAmp;
using Mark1Ch3PowerAmp = Mark1PowerAmp;
using Mark2Ch1PowerAmp = Mark2PowerAmp;
using Mark2Ch2PowerAmp = Mark2PowerAmp;
using Mark2Ch3PowerAmp = Mark2PowerAmp;
using Mark3Ch1PowerAmp = Mark3PowerAmp;
using Mark3Ch2PowerAmp = Mark3PowerAmp;
using Mark3Ch3PowerAmp = Mark3PowerAmp;

// Every distinct chain of the family, for the build-once declarations of
// TubeTableChain.h: compiled in Modules/ModuleAmpTressaModels.cpp.
#define FDEK_TRESSA_CHAINS(X) \
    X (Mark1Ch1Preamp)        \
    X (Mark1Ch2Preamp)        \
    X (Mark1Ch3Preamp)        \
    X (Mark2Ch1Preamp)        \
    X (Mark2Ch2Preamp)        \
    X (Mark2Ch3Preamp)        \
    X (Mark3Ch1Preamp)        \
    X (Mark3Ch2Preamp)        \
    X (Mark3Ch3Preamp)        \
    X (Mark1PowerAmp)         \
    X (Mark2PowerAmp)         \
    X (Mark3PowerAmp)
FDEK_TRESSA_CHAINS (FDEK_TUBE_TABLE_CHAIN_EXTERN)
