#pragma once

// The frame of every effect and utility module (ids 300..2103): the user-
// facing module over one engine. It adds what makes an engine a module of
// the floor: its channel policy and the MODULESTATE writer and reader over
// its state list. Its identity (display name, description, category,
// version) is its catalogue row's, given by the catalogue's factory; format
// "Effect", two inputs and outputs available and the all-zero macro table
// are ModuleModel's.
//
// The module type is usually one line of its family's header:
//   using ModuleFxKillSwitchModel = EffectModuleModel<KillSwitch>;
// or, when the stored list is not in index order, a class passing its list
// of parameter indices (EffectStateList) to the constructor. docs/Modules.md
// tells every place a new module is named.
//
// Channel policy (EffectChannels): a module gives out as many channels as it
// is fed; the harmonizer and the stereo panner always give two; the
// modulation, delay and reverb modules give two for one while their stereo
// option is on (the engine's isWideOutputOn).
//
// State (EffectModuleState): one "Value" per row of the list, in list order,
// "property" first (the reader keys on the first attribute, whatever its
// name), then "type" ("boolean" or "number"):
//   B  switch  "true" above 0.5, else "false"; only "true" reads as on
//   N  knob    five decimals ("0.66667"); read as a number
//   S<n> step  value x n (single precision) to the nearest integer, ties to
//              even; read as a number divided by n ("1.5" in S3 gives 0.5)
// The encoding is the parameter row's kind (toggle, continuous, choice of
// steps + 1). Values read are limited to 0..1 (no number, or NaN, gives 0 or
// the default), so a hand-edited preset never selects a step that does not
// exist. A row no node names keeps its value; a node naming no row is skipped.

#include "Processor/Module/ModuleCatalogueInterface.h"

enum class EffectChannels
{
    followInput, // n in, n out
    alwaysTwo,   // two out, whatever comes in
    widen        // two out for one in while the engine's stereo option is on
};

// The parameters a module stores, in stored order; empty: every parameter in
// index order.
struct EffectStateList
{
    const int* indices = nullptr;
    int count = 0;
};

namespace EffectModuleState
{
    // The Value elements of a module's list.
    std::unique_ptr<juce::XmlElement> write (ModuleModel& module, EffectStateList list);

    // Reads the nodes from `first` on into the module (parameterChanged after
    // each when notify is set).
    void read (ModuleModel& module, const juce::XmlElement* first, bool notify, EffectStateList list);

    // One stored text to the normalised value (see the header comment).
    float parse (const ParameterSpec& spec, const juce::String& text);
}

template <class Engine, EffectChannels channels = EffectChannels::followInput>
class EffectModuleModel : public Engine
{
public:
    explicit EffectModuleModel (EffectStateList list = {}) : stateList (list) { }

    void setNumInputsUsed (int count) override
    {
        Engine::setNumInputsUsed (count);
        this->setNumOutputsUsed (count);
    }

    void setNumOutputsUsed (int count) override
    {
        Engine::setNumOutputsUsed (channels == EffectChannels::alwaysTwo ? 2 : count);
    }

    int getNumOutputsUsed() const override
    {
        if constexpr (channels == EffectChannels::alwaysTwo)
            return 2;
        if constexpr (channels == EffectChannels::widen)
            if (this->getNumInputsUsed() == 1 && this->isWideOutputOn())
                return 2;
        return Engine::getNumOutputsUsed();
    }

    std::unique_ptr<juce::XmlElement> createModuleStateXml() override
    {
        return EffectModuleState::write (*this, stateList);
    }

    void readModuleStateXml (const juce::XmlElement* first, juce::ActionListener*, bool notify) override
    {
        EffectModuleState::read (*this, first, notify, stateList);
    }

private:
    const EffectStateList stateList;
};
