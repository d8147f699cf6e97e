#pragma once

// The Tollwick amp modules (ids 115, 116, 117) over the Tollwick engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Tollwick/TollwickEngines.h"

using ModuleAmpTollwickAModel = AmpModule<AC30C2>;
using ModuleAmpTollwickBModel = AmpModule<AC30LE>;
using ModuleAmpTollwickCModel = AmpModule<AC30RV>;
