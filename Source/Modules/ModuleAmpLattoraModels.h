#pragma once

// The Lattora amp modules (ids 100, 101, 102) over the Lattora engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Lattora/LattoraEngines.h"

using ModuleAmpLattoraIModel = AmpModule<LattoraI>;
using ModuleAmpLattoraIIModel = AmpModule<LattoraII>;
using ModuleAmpLattoraIIIModel = AmpModule<LattoraIII>;
