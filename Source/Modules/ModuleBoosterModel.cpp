/*
 * Defines the treble booster's builder from the family's module list.
 */
#include "Modules/ModuleBoosterBuilders.h"
#include "Modules/ModuleBoosterModel.h"

FDEK_BOOSTER_MODULES (FDEK_DEFINE_MODULE_BUILDER)
