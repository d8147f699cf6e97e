#pragma once

// The frame of every drive pedal module: the user-facing module over one
// drive engine. Its identity (display name, description, category, version)
// comes from its catalogue row; it gives out as many channels as it is fed;
// parameters, their MODULESTATE list (B for OnBypass, N for the knobs, S3
// for Oversampling), processing and timers are the engine's.

#include "Processor/Module/ModuleCatalogue.h"

template <class Engine>
class DriveModuleModel : public Engine
{
public:
    explicit DriveModuleModel (ModuleId id) { this->setIdentity (ModuleCatalogue::rowOf (id)); }

    void setNumInputsUsed (int count) override
    {
        Engine::setNumInputsUsed (count);
        this->setNumOutputsUsed (count);
    }
};
