#pragma once

// The Brandole amp modules (ids 106, 107, 108) over the Brandole engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Brandole/BrandoleEngines.h"

using ModuleAmpBrandoleAModel = AmpModule<JTM45>;
using ModuleAmpBrandoleBModel = AmpModule<JCM800>;
using ModuleAmpBrandoleCModel = AmpModule<JCM900>;
