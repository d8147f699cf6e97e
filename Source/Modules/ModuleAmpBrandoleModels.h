#pragma once

// The Brandole amp modules (ids 106, 107, 108) over the Brandole engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Brandole/BrandoleEngines.h"

using ModuleAmpBrandoleAModel = AmpModule<JTM45, 106>;
using ModuleAmpBrandoleBModel = AmpModule<JCM800, 107>;
using ModuleAmpBrandoleCModel = AmpModule<JCM900, 108>;
