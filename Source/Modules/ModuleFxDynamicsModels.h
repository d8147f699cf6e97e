#pragma once

// The dynamics modules on the effect module family.

#include "Dsp/Effects/Dynamics/FetCompressor.h"
#include "Dsp/Effects/Dynamics/NoiseGate.h"
#include "Dsp/Effects/Dynamics/OptoCompressor.h"
#include "Dsp/Effects/Dynamics/VcaCompressor.h"
#include "Modules/EffectModuleModel.h"

using ModuleFxSilencerGateModel = EffectModuleModel<NoiseGate>;

// The compressors store "Release" before "Compressor" whatever their
// indices: this is the list in that order, for an engine whose indices do not
// already give it.
template <class Compressor>
struct ReleaseFirstState
{
    static constexpr int order[] = { Compressor::onBypass, Compressor::linkOn, Compressor::releaseTime,
                                     Compressor::compressor, Compressor::level };
    static constexpr EffectStateList list { order, 5 };
};

template <class Compressor>
struct ReleaseFirstCompressorModel : EffectModuleModel<Compressor>
{
    ReleaseFirstCompressorModel() : EffectModuleModel<Compressor> (ReleaseFirstState<Compressor>::list) { }
};

using ModuleFxOptoCompressorModel = ReleaseFirstCompressorModel<DODCompressor>;
using ModuleFxFetCompressorModel = ReleaseFirstCompressorModel<OS2Compressor>;

// Its own indices already put "Release" before "Compressor".
using ModuleFxVCACompressorModel = EffectModuleModel<BossCompressor>;
