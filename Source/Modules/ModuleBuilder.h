#pragma once

// The catalogue reaches each module family through a light header of the
// family's own that only declares its builders, the functions the family's
// catalogue rows hold. The engines behind them are read by the family's
// source alone, so the catalogue's table compiles without any engine, and a
// change to an engine recompiles its family, not the table.
//
// A family lists its module classes once, in its light header:
//
//   #define FDEK_<FAMILY>_MODULES(X) X (ModuleClassA) X (ModuleClassB)
//   FDEK_<FAMILY>_MODULES (FDEK_DECLARE_MODULE_BUILDER)
//
// and its source, which includes the module classes, defines the builders
// from the same list:
//
//   FDEK_<FAMILY>_MODULES (FDEK_DEFINE_MODULE_BUILDER)
//
// The builder of ModuleClassA is buildModuleClassA.

#include <memory>

class ModuleModel;

#define FDEK_DECLARE_MODULE_BUILDER(ModuleClass) std::unique_ptr<ModuleModel> build##ModuleClass();
#define FDEK_DEFINE_MODULE_BUILDER(ModuleClass) \
    std::unique_ptr<ModuleModel> build##ModuleClass() { return std::make_unique<ModuleClass>(); }
