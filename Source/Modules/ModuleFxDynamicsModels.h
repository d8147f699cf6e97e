#pragma once

// The dynamics modules on the effect module family.

#include "Dsp/Effects/Dynamics/FetCompressor.h"
#include "Dsp/Effects/Dynamics/NoiseGate.h"
#include "Dsp/Effects/Dynamics/OptoCompressor.h"
#include "Dsp/Effects/Dynamics/VcaCompressor.h"
#include "Modules/EffectModuleModel.h"

using ModuleFxSilencerGateModel = EffectModuleModel<NoiseGate, 900>;

// The compressors store "Release" before "Compressor" whatever their indices.
namespace OptoState
{
    inline constexpr int order[] = { DODCompressor::onBypass, DODCompressor::linkOn, DODCompressor::releaseTime,
                                     DODCompressor::compressor, DODCompressor::level };
    inline constexpr EffectStateList list { order, 5 };
}

struct ModuleFxOptoCompressorModel : EffectModuleModel<DODCompressor, 802>
{
    ModuleFxOptoCompressorModel() : EffectModuleModel (OptoState::list) { }
};

// Its own indices already put "Release" before "Compressor".
using ModuleFxVCACompressorModel = EffectModuleModel<BossCompressor, 800>;

namespace FetState
{
    inline constexpr int order[] = { OS2Compressor::onBypass, OS2Compressor::linkOn, OS2Compressor::releaseTime,
                                     OS2Compressor::compressor, OS2Compressor::level };
    inline constexpr EffectStateList list { order, 5 };
}

struct ModuleFxFetCompressorModel : EffectModuleModel<OS2Compressor, 801>
{
    ModuleFxFetCompressorModel() : EffectModuleModel (FetState::list) { }
};
