#pragma once

// The Tressa amp modules (ids 121, 122, 123) over the Tressa engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Tressa/TressaEngines.h"

using ModuleAmpTressaAModel = AmpModule<Mark1Amp>;
using ModuleAmpTressaBModel = AmpModule<Mark2Amp>;
using ModuleAmpTressaCModel = AmpModule<Mark3Amp>;
