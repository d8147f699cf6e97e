#pragma once

// The definitions of AmpModule's members, for an amp family's source alone:
// it instantiates its modules (template class AmpModule<Engine>;) after
// including this, and every other reader links to those instances.

#include "Modules/AmpModuleModel.h"

template <class Engine>
AmpModule<Engine>::AmpModule() = default;

template <class Engine>
AmpModule<Engine>::~AmpModule() = default;
