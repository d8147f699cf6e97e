#pragma once

// The Pistrel amp modules (ids 109, 110, 111) over the Pistrel engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Pistrel/PistrelEngines.h"

using ModuleAmpPistrelAModel = AmpModule<FT, 109>;
using ModuleAmpPistrelBModel = AmpModule<FS, 110>;
using ModuleAmpPistrelCModel = AmpModule<FV, 111>;
