#pragma once

// The Hydrane bass amp modules (ids 124, 125, 126) over the Hydrane engines.
// The three share one state table (their engines' parameters): four switches
// ("OnBypass", "CompressorOn", "LowBoostOn", "HighBoostOn"), ten continuous
// knobs and the stepped "Oversampling"; a state written by one reads into
// the others in full.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Hydrane/HydraneEngines.h"

using ModuleAmpHydraneValveModel = AmpModule<HydraneBassAmpValve>;
using ModuleAmpHydraneFetModel = AmpModule<HydraneBassAmpFet>;
using ModuleAmpHydraneDriveModel = AmpModule<HydraneBassAmpDrive>;
