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

using ModuleFxRoomReverbModel = EffectModuleModel<RoomReverb, 2000, EffectChannels::widen>;
using ModuleFxHallReverbModel = EffectModuleModel<ConcertHallReverb, 2001, EffectChannels::widen>;
using ModuleFxPlateReverbModel = EffectModuleModel<PlateReverb3, 2002, EffectChannels::widen>;
using ModuleFxShimmerReverbModel = EffectModuleModel<ShimmerReverb, 2004, EffectChannels::widen>;
using ModuleFxCinnabrixSpringReverbModel = EffectModuleModel<CinnabrixSpringReverb, 2005, EffectChannels::widen>;
using ModuleFxSpringReverbModel = EffectModuleModel<SpringReverb, 2003, EffectChannels::widen>;
