#pragma once

// The frame of every amp module: the user-facing module over one amp engine.
// The catalogue's factory gives it its identity from its catalogue row
// (display name, description, category, version; format "Effect" and two
// inputs and outputs available are ModuleModel's), hands on as many channels as it is fed, and
// the engine writes and reads its parameters as the MODULESTATE element of
// its FILTER element:
//
//   <MODULESTATE>
//     <Value property="OnBypass" type="boolean">true</Value>   switch
//     <Value property="Channel" type="number">0</Value>        step of N+1 (0..N)
//     <Value property="Gain" type="number">0.50000</Value>     five decimals
//     ...
//   </MODULESTATE>
//
// One Value per parameter in parameter order, "property" first (the reader
// keys on the first attribute). A step is written as round-half-even of the
// value times N, the step the engine itself plays; it is read back as the
// step divided by N. Values read are limited to their ranges (a step to
// 0..N, a continuous value to 0..1; no number gives 0), so a hand-edited
// preset cannot select a channel or an oversampling factor that does not
// exist. Processing, parameters, defaults, the state form (TableModuleModel)
// and timers are the engine's.

#include "Processor/Module/ModuleCatalogueInterface.h"

template <class Engine>
class AmpModuleModel : public Engine
{
public:
    void setNumInputsUsed (int count) override
    {
        Engine::setNumInputsUsed (count);
        this->setNumOutputsUsed (count);
    }
};

// One amp module: the frame over its engine. A family's header names its
// modules by alias (using ModuleAmpBrandoleAModel = AmpModule<JTM45>); the
// catalogue row holding the alias's builder gives it its id, and only the
// family's source instantiates them (AmpModuleSource.h), so an engine's whole
// circuit is compiled in that one source, not in each reader of the header.
template <class Engine>
class AmpModule final : public AmpModuleModel<Engine>
{
public:
    AmpModule();
    ~AmpModule() override;
};
