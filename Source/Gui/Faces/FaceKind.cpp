#include "Gui/Faces/FaceKind.h"

#include "Gui/Controls/ControlMessage.h"
#include "Processor/Module/ModuleModel.h"

#include "FaceKindFiles.h" // generated: every header of Gui/Faces/Kinds

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

FaceControl::FaceControl (FaceContext& c, const Faces::ControlRow& r, int p) : context (c), row (r), parameter (p) { }

float FaceControl::value() const { return context.getModule().getParameter (parameter); }

void FaceControl::write (float newValue) { write (parameter, newValue); }

float FaceControl::value (int parameterIndex) const { return context.getModule().getParameter (parameterIndex); }

void FaceControl::write (int parameterIndex, float newValue)
{
    auto& module = context.getModule();
    module.setParameter (parameterIndex, newValue);
    module.parameterChanged (parameterIndex);
    context.written (parameterIndex);
}

int FaceControl::parameterOf (const juce::String& key) const
{
    auto& module = context.getModule();
    for (int i = 0; key.isNotEmpty() && i < module.getNumParameters(); ++i)
        if (key == module.getParameterName (i))
            return i;
    return -1;
}

int FaceControl::macroIndex() const { return context.getModule().getMacroIndex (parameter); }

juce::String FaceControl::name() const
{
    return row.parameter != nullptr ? juce::String::fromUTF8 (row.parameter) : FaceOptions::text (row, "name");
}

//==============================================================================
namespace FaceKinds
{
    namespace
    {
        std::vector<const FaceKind*>& registered()
        {
            static std::vector<const FaceKind*> kinds;
            return kinds;
        }
    }

    Registration::Registration (const FaceKind& kind)
    {
        jassert (find (kind.name) == nullptr); // one registration per name
        registered().push_back (&kind);
    }

    const FaceKind* find (const char* name)
    {
        if (name == nullptr)
            return nullptr;
        for (auto* kind : registered())
            if (std::strcmp (kind->name, name) == 0)
                return kind;
        return nullptr;
    }

    juce::StringArray names()
    {
        juce::StringArray out;
        for (auto* kind : registered())
            out.add (kind->name);
        out.sort (false);
        return out;
    }

    juce::StringArray parametersOf (const Faces::ControlRow& row)
    {
        juce::StringArray keys;
        if (row.parameter != nullptr)
            keys.add (juce::String::fromUTF8 (row.parameter));
        if (const auto* kind = find (row.kind); kind != nullptr && kind->parameterOptions != nullptr)
            for (const auto& option : juce::StringArray::fromTokens (kind->parameterOptions, " ", ""))
                if (const auto key = FaceOptions::text (row, option.toRawUTF8()); key.isNotEmpty())
                    keys.add (key);
        return keys;
    }
}

//==============================================================================
namespace FaceOptions
{
    namespace
    {
        // The value of a key's word, or nothing when the row has no such word.
        std::optional<juce::String> find (const Faces::ControlRow& row, const char* key)
        {
            const auto words = juce::StringArray::fromTokens (juce::String::fromUTF8 (row.options != nullptr ? row.options : ""),
                                                              " ", "");
            for (const auto& word : words)
            {
                if (word == key)
                    return juce::String();
                if (word.upToFirstOccurrenceOf ("=", false, false) == key && word.containsChar ('='))
                    return word.fromFirstOccurrenceOf ("=", false, false);
            }
            return std::nullopt;
        }
    }

    bool has (const Faces::ControlRow& row, const char* key) { return find (row, key).has_value(); }

    juce::String text (const Faces::ControlRow& row, const char* key, const juce::String& fallback)
    {
        const auto found = find (row, key);
        return found.has_value() ? *found : fallback;
    }

    double number (const Faces::ControlRow& row, const char* key, double fallback)
    {
        const auto found = find (row, key);
        return found.has_value() && found->isNotEmpty() ? found->getDoubleValue() : fallback;
    }
}

//==============================================================================
namespace FaceValueRules
{
    float stepValue (int step, int steps) noexcept
    {
        return steps > 0 ? (float) juce::jlimit (0, steps, step) / (float) steps : 0.0f;
    }

    int stepOf (float value, int steps) noexcept
    {
        if (steps <= 0 || ! std::isfinite (value))
            return 0;
        // The product in single precision, as the stored value is: a sixth
        // of three steps is exactly half a step, so step 0.
        return juce::jlimit (0, steps, ModuleXml::roundHalfEven ((double) (value * (float) steps)));
    }

    int stepsOf (ModuleModel& module, int parameter, int fallback)
    {
        if (const auto* spec = module.getParameterSpec (parameter))
            if (spec->kind == ParameterKind::choice && spec->steps > 0)
                return spec->steps;
        return fallback;
    }
}

//==============================================================================
namespace FaceTexts
{
    const juce::StringArray& oversamplingItems()
    {
        static const juce::StringArray items { "No Oversampling", "2x Oversampling", "4x Oversampling",
                                               "8x Oversampling" };
        return items;
    }

    juce::String stepChange (const char* word, const juce::String& name, int oldStep, int newStep)
    {
        return ControlMessage::change (word, name, juce::String (oldStep), juce::String (newStep));
    }

    juce::String switchChange (const char* word, const juce::String& name, bool oldOn, bool newOn)
    {
        return ControlMessage::change (word, name, ControlMessage::boolean (oldOn), ControlMessage::boolean (newOn));
    }
}
