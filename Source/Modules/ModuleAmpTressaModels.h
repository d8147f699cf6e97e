#pragma once

// The Tressa amp modules (ids 121, 122, 123) over the Tressa engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Tressa/TressaEngines.h"

using ModuleAmpTressaAModel = AmpModule<Mark1Amp, 121>;
using ModuleAmpTressaBModel = AmpModule<Mark2Amp, 122>;
using ModuleAmpTressaCModel = AmpModule<Mark3Amp, 123>;
