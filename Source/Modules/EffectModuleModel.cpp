/*
 * Turns a module's parameters into a MODULESTATE element and back. The writer and the reader walk
 * the same rows through one helper, and each value travels as text, made by formatParameterValue
 * and turned back by parse.
 */
#include "Modules/EffectModuleModel.h"

#include <cmath>

namespace EffectModuleState
{
    namespace
    {
        // Calls visit for each row that has a spec and stops as soon as visit returns true.
        template <typename Visit>
        void forEachRow (ModuleModel& module, EffectStateList list, Visit&& visit)
        {
            // Without an index list the row number is the parameter index, and list.count is
            // ignored.
            const int count = list.indices != nullptr ? list.count : module.getNumParameters();
            for (int row = 0; row < count; ++row)
            {
                const int index = list.indices != nullptr ? list.indices[row] : row;
                if (const auto* spec = module.getParameterSpec (index))
                    if (visit (index, *spec))
                        return;
            }
        }
    } // namespace

    std::unique_ptr<juce::XmlElement> write (ModuleModel& module, EffectStateList list)
    {
        auto state = std::make_unique<juce::XmlElement> ("MODULESTATE");
        forEachRow (module, list, [&] (int index, const ParameterSpec& spec) {
            auto* v = state->createNewChildElement ("Value");
            v->setAttribute ("property", juce::String::fromUTF8 (module.getParameterName (index)));
            v->setAttribute ("type", spec.kind == ParameterKind::toggle ? "boolean" : "number");
            v->addTextElement (ModuleModel::formatParameterValue (spec, module.getParameter (index)));
            return false;
        });
        return state;
    }

    void read (ModuleModel& module, const juce::XmlElement* first, bool notify, EffectStateList list)
    {
        for (auto* node = first; node != nullptr; node = node->getNextElement())
        {
            const auto property = ModuleXml::attributeAt (*node, 0);
            forEachRow (module, list, [&] (int index, const ParameterSpec& spec) {
                if (property != juce::String::fromUTF8 (module.getParameterName (index)))
                    return false;
                const float value = parse (spec, node->getAllSubText());
                if (notify)
                    module.writeParameter (index, value);
                else
                    module.setParameter (index, value);
                return true; // the first row of that name
            });
        }
    }

    float parse (const ParameterSpec& spec, const juce::String& text)
    {
        float value = 0.0f;
        switch (spec.kind)
        {
            case ParameterKind::toggle:
                // An exact match: "True" or "1" reads as off.
                return text == "true" ? 1.0f : 0.0f;
            case ParameterKind::choice:
                // With 3 steps, "2" gives 0.667, and "7" gives 2.33, which the limit below brings
                // to 1. Zero steps would divide by zero, so they give 0.
                value = spec.steps > 0 ? text.getFloatValue() / (float) spec.steps : 0.0f;
                break;
            case ParameterKind::continuous:
            default:
                value = text.getFloatValue();
                break;
        }
        // Tested before the limit because comparisons with NaN are false, so jlimit would let it
        // through.
        if (std::isnan (value))
            return spec.defaultValue;
        return juce::jlimit (0.0f, 1.0f, value);
    }
} // namespace EffectModuleState
