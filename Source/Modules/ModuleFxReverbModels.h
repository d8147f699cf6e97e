#pragma once

// The reverb modules on the effect module family: a mono input gives two
// channels while StereoOn is on.

#include "Dsp/Effects/Reverb/CinnabrixSpringReverb.h"
#include "Dsp/Effects/Reverb/ConcertHallReverb.h"
#include "Dsp/Effects/Reverb/PlateReverb3.h"
#include "Dsp/Effects/Reverb/RoomReverb.h"
#include "Dsp/Effects/Reverb/ShimmerReverb.h"
#include "Dsp/Effects/Reverb/SpringReverb.h"
#include "Modules/EffectModuleModel.h"

using ModuleFxRoomReverbModel = EffectModuleModel<RoomReverb, EffectChannels::widen>;
using ModuleFxHallReverbModel = EffectModuleModel<ConcertHallReverb, EffectChannels::widen>;
using ModuleFxPlateReverbModel = EffectModuleModel<PlateReverb3, EffectChannels::widen>;
using ModuleFxShimmerReverbModel = EffectModuleModel<ShimmerReverb, EffectChannels::widen>;
using ModuleFxCinnabrixSpringReverbModel = EffectModuleModel<CinnabrixSpringReverb, EffectChannels::widen>;
using ModuleFxSpringReverbModel = EffectModuleModel<SpringReverb, EffectChannels::widen>;
