#pragma once

// The overdrive (300-304) and distortion (400-404) modules: one drive engine
// each, identity from the catalogue.

#include "Dsp/Drives/DriveEngines.h"
#include "Modules/DriveModuleModel.h"

#define FDEK_DRIVE_MODULE(ClassName, Engine, Id)                       \
    class ClassName : public DriveModuleModel<Engine>                  \
    {                                                                  \
    public:                                                            \
        ClassName() : DriveModuleModel<Engine> (Id) {}                 \
    };

FDEK_DRIVE_MODULE (ModuleFxBluesOverdriveModel, BluesBreakerOverdrive2, 300)
FDEK_DRIVE_MODULE (ModuleFxBoutiqueOverdriveModel, CJOverdrive2, 301)
FDEK_DRIVE_MODULE (ModuleFxMadOverdriveModel, LittleGreenOverdrive2, 302)
FDEK_DRIVE_MODULE (ModuleFxModernOverdriveModel, OCDOverdrive2, 303)
FDEK_DRIVE_MODULE (ModuleFxProOverdriveModel, TS9Overdrive2, 304)
FDEK_DRIVE_MODULE (ModuleFxClassicDistortionModel, Distortion3Distortion2, 400)
FDEK_DRIVE_MODULE (ModuleFxHeavyDistortionModel, DS1Distortion2, 401)
FDEK_DRIVE_MODULE (ModuleFxLeadDistortionModel, SuperLeadDistortion2, 402)
FDEK_DRIVE_MODULE (ModuleFxMetalDistortionModel, CrunchBoxDistortion2, 403)
FDEK_DRIVE_MODULE (ModuleFxProDistortionModel, RatDistortion2, 404)

#undef FDEK_DRIVE_MODULE
