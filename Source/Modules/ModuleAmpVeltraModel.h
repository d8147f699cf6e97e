#pragma once

// The Veltra amp module (id 127) over the Veltra engine.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Veltra/VeltraEngine.h"

using ModuleAmpVeltraModel = AmpModule<Veltra>;
