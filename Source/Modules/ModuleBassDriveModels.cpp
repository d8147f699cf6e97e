/*
 * Defines the three bass drive builders from the shared list.
 */
#include "Modules/ModuleBassDriveBuilders.h"
#include "Modules/ModuleBassDriveModels.h"

FDEK_BASS_DRIVE_MODULES (FDEK_DEFINE_MODULE_BUILDER)
