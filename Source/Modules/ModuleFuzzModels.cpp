/*
 * Runs the five listed fuzz models through the defining macro.
 */
#include "Modules/ModuleFuzzBuilders.h"
#include "Modules/ModuleFuzzModels.h"

FDEK_FUZZ_MODULES (FDEK_DEFINE_MODULE_BUILDER)
