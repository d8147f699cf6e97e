#pragma once

// The Diodrum amp modules (ids 118, 119, 120) over the Diodrum engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Diodrum/DiodrumEngines.h"

using ModuleAmpDiodrumAModel = AmpModule<MBDRC1>;
using ModuleAmpDiodrumBModel = AmpModule<MBDRC2>;
using ModuleAmpDiodrumCModel = AmpModule<MBDRC3>;
