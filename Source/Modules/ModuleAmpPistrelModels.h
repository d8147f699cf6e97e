#pragma once

// The Pistrel amp modules (ids 109, 110, 111) over the Pistrel engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Pistrel/PistrelEngines.h"

using ModuleAmpPistrelAModel = AmpModule<FT>;
using ModuleAmpPistrelBModel = AmpModule<FS>;
using ModuleAmpPistrelCModel = AmpModule<FV>;
