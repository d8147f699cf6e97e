#pragma once

// The filter modules on the effect module family.

#include "Dsp/Effects/Filter/HPLPFilter.h"
#include "Dsp/Effects/Filter/MuFilter.h"
#include "Dsp/Effects/Filter/WahEngine.h"
#include "Modules/EffectModuleModel.h"

#include <iterator>

using ModuleFxHPLPFilterModel = EffectModuleModel<HPLPFilter>;

// The wahs store their knobs first, Level among them, and the two switches last.
namespace WahState
{
    inline constexpr int order[] = { WahEngine::onBypass, WahEngine::pedalPos, WahEngine::range,
                                     WahEngine::q, WahEngine::level, WahEngine::envAmount,
                                     WahEngine::envAttack, WahEngine::envRelease, WahEngine::sweepDownOn,
                                     WahEngine::linkOn };
    inline constexpr EffectStateList list { order, (int) std::size (order) };
}

struct ModuleFxCBWahFilterModel : EffectModuleModel<CryBabyWah535Q>
{
    ModuleFxCBWahFilterModel() : EffectModuleModel (WahState::list) { }
};
struct ModuleFxAXWahFilterModel : EffectModuleModel<VertexAxisWah>
{
    ModuleFxAXWahFilterModel() : EffectModuleModel (WahState::list) { }
};
struct ModuleFxVGWahFilterModel : EffectModuleModel<VoxGreyWah>
{
    ModuleFxVGWahFilterModel() : EffectModuleModel (WahState::list) { }
};

// The Mu filter stores the wahs' list by name with the type second.
namespace MuState
{
    inline constexpr int order[] = { MuFilter::onBypass, MuFilter::filterType, MuFilter::pedalPos,
                                     MuFilter::range, MuFilter::q, MuFilter::level,
                                     MuFilter::envAmount, MuFilter::envAttack, MuFilter::envRelease,
                                     MuFilter::sweepDownOn, MuFilter::linkOn };
    inline constexpr EffectStateList list { order, (int) std::size (order) };
}

struct ModuleFxMuFilterModel : EffectModuleModel<MuFilter>
{
    ModuleFxMuFilterModel() : EffectModuleModel (MuState::list) { }
};
