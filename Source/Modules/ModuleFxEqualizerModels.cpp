/*
 * Turns each listed equaliser model into one use of the defining macro.
 */
#include "Modules/ModuleFxEqualizerBuilders.h"
#include "Modules/ModuleFxEqualizerModels.h"

FDEK_FX_EQUALIZER_MODULES (FDEK_DEFINE_MODULE_BUILDER)
