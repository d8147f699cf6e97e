/*
 * Defines the builder of each reverb model in the list macro.
 */
#include "Modules/ModuleFxReverbBuilders.h"
#include "Modules/ModuleFxReverbModels.h"

FDEK_FX_REVERB_MODULES (FDEK_DEFINE_MODULE_BUILDER)
