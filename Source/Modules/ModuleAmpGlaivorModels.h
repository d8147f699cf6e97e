#pragma once

// The Glaivor amp modules (ids 112, 113, 114) over the Glaivor engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Glaivor/GlaivorEngines.h"

using ModuleAmpGlaivorAModel = AmpModule<ORAD140>;
using ModuleAmpGlaivorBModel = AmpModule<ORTV>;
using ModuleAmpGlaivorCModel = AmpModule<ORRV>;
