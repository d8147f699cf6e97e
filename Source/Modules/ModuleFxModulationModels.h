#pragma once

// The modulation modules on the effect module family: choruses, flangers,
// phasers and tremolos. Each stores its three switches first, then its knobs
// in index order (the Jet flanger's Delay before its Feedback, so all three
// flangers store the same names in the same order), and gives two channels
// for one while its StereoOn is on.

#include "Dsp/Effects/Modulation/ChorusEngines.h"
#include "Dsp/Effects/Modulation/FlangerEngines.h"
#include "Dsp/Effects/Modulation/PhaserEngines.h"
#include "Dsp/Effects/Modulation/TremoloEngine.h"
#include "Modules/EffectModuleModel.h"

#include <iterator>

namespace ModulationState
{
    using C = ChorusEngine<2>;
    inline constexpr int chorus[] = { C::onBypass, C::stereoOnParameter, C::syncOn, C::rate,
                                      C::rateSync, C::depth, C::mix, C::level };

    using F = FlangerEngine;
    // Royal and Electro: Delay at 4, Feedback at 5.
    inline constexpr int flanger[] = { F::onBypass, F::stereoOnParameter, F::syncOn, F::rate, F::rateSync,
                                       F::depth, F::fourth, F::fifth, F::mix, F::level };
    // Jet: Delay at 5 stored before Feedback at 4.
    inline constexpr int jetFlanger[] = { F::onBypass, F::stereoOnParameter, F::syncOn, F::rate, F::rateSync,
                                          F::depth, F::fifth, F::fourth, F::mix, F::level };

    using P = PhaserEngine;
    inline constexpr int phaser[] = { P::onBypass, P::stereoOnParameter, P::syncOn,
                                      P::rate, P::rateSync, P::depth,
                                      P::feedback, P::mix, P::level };

    using T = TremoloEngine<PulsarOsc>;
    inline constexpr int tremolo[] = { T::onBypass, T::stereoOnParameter, T::syncOn, T::rate,
                                       T::rateSync, T::shape, T::depth, T::level };
}

// A modulation module: its engine and its stored list.
template <class Engine, const auto& order>
struct ModulationModule : EffectModuleModel<Engine, EffectChannels::widen>
{
    ModulationModule()
        : EffectModuleModel<Engine, EffectChannels::widen> (EffectStateList { order, (int) std::size (order) })
    {
    }
};

using ModuleFxEnsembleChorusModel = ModulationModule<CE2Chorus, ModulationState::chorus>;
using ModuleFxDimensionChorusModel = ModulationModule<DimensionCChorus, ModulationState::chorus>;
using ModuleFxTribunalChorusModel = ModulationModule<TriChorus, ModulationState::chorus>;

using ModuleFxRoyalFlangerModel = ModulationModule<DeluxeElectricMistressFlanger, ModulationState::flanger>;
using ModuleFxJetFlangerModel = ModulationModule<Flanger117, ModulationState::jetFlanger>;
using ModuleFxElectroFlangerModel = ModulationModule<ElectricMistressFlanger, ModulationState::flanger>;

using ModuleFxPhaseOnePhaserModel = ModulationModule<Phaser45, ModulationState::phaser>;
using ModuleFxDualPhasePhaserModel = ModulationModule<Phaser90, ModulationState::phaser>;
using ModuleFxMultiPhasePhaserModel = ModulationModule<Phaser100, ModulationState::phaser>;

using ModuleFxSineTremoloModel = ModulationModule<PulsarSineWave, ModulationState::tremolo>;
using ModuleFxSquareTremoloModel = ModulationModule<PulsarSquareWave, ModulationState::tremolo>;
using ModuleFxTriangleTremoloModel = ModulationModule<PulsarTriangleWave, ModulationState::tremolo>;
