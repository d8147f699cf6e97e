/*
 * Expands the shared drive list with the defining macro, once per model.
 */
#include "Modules/ModuleDriveBuilders.h"
#include "Modules/ModuleDriveModels.h"

FDEK_DRIVE_MODULES (FDEK_DEFINE_MODULE_BUILDER)
