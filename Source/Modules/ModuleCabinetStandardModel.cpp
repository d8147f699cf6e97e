/*
 * Writes and reads the cabinet module's state. Parameters become Value elements and the cabinet
 * and microphone names become Text elements; reading passes both kinds, in document order, to
 * readCommonModuleStateElement.
 */
#include "Modules/ModuleCabinetStandardModel.h"
#include "Modules/ModuleCabinetBuilders.h"
#include "Processor/Module/ModuleCatalogue.h"

ModuleCabinetStandardModel::ModuleCabinetStandardModel()
{
    // Gives the module its identity even when it is constructed directly and not through
    // createModule.
    setIdentity (ModuleCatalogue::rowOf (200));
}

std::unique_ptr<juce::XmlElement> ModuleCabinetStandardModel::createModuleStateXml()
{
    // The values in index order, each slot's names (cabinet, microphone)
    // right after its on switch.
    auto state = std::make_unique<juce::XmlElement> ("MODULESTATE");
    auto writeText = [this, &state] (int text) {
        auto* t = state->createNewChildElement ("Text");
        t->setAttribute ("property", getTextName (text));
        t->setAttribute ("type", "text");
        t->addTextElement (getText (text));
    };
    for (int index = 0; index < numCabinetParameters; ++index)
    {
        const auto& spec = CabinetRows::parameters[(std::size_t) index];
        auto* v = state->createNewChildElement ("Value");
        v->setAttribute ("property", spec.name);
        v->setAttribute ("type", spec.kind == ParameterKind::toggle ? "boolean" : "number");
        v->addTextElement (formatParameterValue (spec, getParameter (index)));
        // At cabOnA three elements follow one another: the switch's Value, the Text of cabTypeA,
        // then the Text of micTypeA.
        if (index == cabOnA || index == cabOnB)
        {
            writeText (index == cabOnA ? cabTypeA : cabTypeB);
            writeText (index == cabOnA ? micTypeA : micTypeB);
        }
    }
    return state;
}

void ModuleCabinetStandardModel::readModuleStateXml (const juce::XmlElement* firstChild, juce::ActionListener*, bool notify)
{
    // The whole loop runs inside one readState call. The lambda captures by reference, so it is
    // valid only until this method returns.
    readState ([&] {
        for (auto* e = firstChild; e != nullptr; e = e->getNextElement())
            if (e->hasTagName ("Value") || e->hasTagName ("Text")) // anything else is skipped
                readCommonModuleStateElement (*e, notify);
    });
}

FDEK_CABINET_MODULES (FDEK_DEFINE_MODULE_BUILDER)
