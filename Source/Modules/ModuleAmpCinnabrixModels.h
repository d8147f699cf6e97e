#pragma once

// The Cinnabrix amp modules (ids 103, 104, 105) over the Cinnabrix engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Cinnabrix/CinnabrixEngines.h"

using ModuleAmpCinnabrixAModel = AmpModule<CinnabrixA>;
using ModuleAmpCinnabrixBModel = AmpModule<CinnabrixB>;
using ModuleAmpCinnabrixCModel = AmpModule<CinnabrixC>;
