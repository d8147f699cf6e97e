#pragma once

// The delay modules on the effect module family. All five store one list,
// not in index order: OnBypass, the knobs (WetLevel before DryLevel), then
// the four switches, StereoModOn first. A mono input gives two channels
// while PingpongOn or StereoModOn is on.

#include "Dsp/Effects/Delay/BucketBrigadeDelays.h"
#include "Dsp/Effects/Delay/LoFiDelay.h"
#include "Dsp/Effects/Delay/ReverseDelay.h"
#include "Dsp/Effects/Delay/TapeDelay.h"
#include "Modules/EffectModuleModel.h"

namespace DelayModuleState
{
    inline constexpr int order[] = { DelayEngine::onBypass, DelayEngine::delay, DelayEngine::delaySync,
                                     DelayEngine::feedback, DelayEngine::rate, DelayEngine::wetLevel,
                                     DelayEngine::dryLevel, DelayEngine::rateSync, DelayEngine::depth,
                                     DelayEngine::stereoModOn, DelayEngine::pingpongOn, DelayEngine::delaySyncOn,
                                     DelayEngine::rateSyncOn };
}

template <class Engine>
struct DelayModuleModel : EffectModuleModel<Engine, EffectChannels::widen>
{
    DelayModuleModel()
        : EffectModuleModel<Engine, EffectChannels::widen> (
            { DelayModuleState::order, (int) std::size (DelayModuleState::order) })
    {
    }
};

using ModuleFxDigitalDelayModel = DelayModuleModel<BossDD3>;
using ModuleFxAnalogDelayModel = DelayModuleModel<EHXMemoryMan>;
using ModuleFxTapeDelayModel = DelayModuleModel<TapeDelay>;
using ModuleFxLoFiDelayModel = DelayModuleModel<DeepBlueDelay>;
using ModuleFxReverseDelayModel = DelayModuleModel<BackTalkReverseDelay>;
