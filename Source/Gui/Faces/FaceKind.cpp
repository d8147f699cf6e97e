/*
 * Connects the text in a face row to a live module: kind names, parameter keys and option words
 * are resolved here to registry entries, indices and values. Registrations fill one shared list of
 * kinds, and a row's kind then decides whether its key is looked up as a parameter, as a text or
 * not at all. A control keeps the resolved indices, writes through the module and afterwards tells
 * its context, so that the rest of the face can catch up. The show and enable rules, the option
 * parser, the step arithmetic and the message texts are stateless helpers. Lookups that find
 * nothing give -1, null, an empty text or the caller's fallback.
 */
#include "Gui/Faces/FaceKind.h"

#include "Gui/Controls/ControlMessage.h"
#include "Processor/Edit/ActionMessage.h"
#include "Dsp/Base/ModuleModel.h"
#include "Dsp/Base/TextParameterModel.h"

#include "FaceKindFiles.h" // generated: every header of Gui/Faces/Kinds

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
    // A row whose kind is not registered counts as binding a parameter. The constructor and
    // indexFor both ask here, so an index resolved as a text is also stored as a text.
    FaceKind::Binds bindingOf (const Faces::ControlRow& row)
    {
        const auto* kind = FaceKinds::find (row.kind);
        return kind != nullptr ? kind->binds : FaceKind::Binds::parameter;
    }

    // The parameters the options of the row's kind name, those the module has.
    std::vector<int> furtherOf (ModuleModel& module, const Faces::ControlRow& row)
    {
        // The order is that of the kind's list, not of the row's words. With parameterOptions
        // "input mix", a row holding "input=InputVolume mix=DryWet" gives the indices of
        // InputVolume and DryWet; a key the module lacks resolves to -1 and is dropped.
        std::vector<int> out;
        const auto* kind = FaceKinds::find (row.kind);
        if (kind != nullptr && kind->parameterOptions != nullptr)
            for (const auto& option : juce::StringArray::fromTokens (kind->parameterOptions, " ", ""))
                if (const int p = FaceKinds::parameterIndex (module, FaceOptions::text (row, option.toRawUTF8()).toRawUTF8());
                    p >= 0)
                    out.push_back (p);
        return out;
    }
}

// The one index goes to either parameter or textIndex according to the kind's binding, and the
// other stays -1; a kind that binds nothing leaves both at -1. The row is held by reference, so
// the row table must outlive the control.
FaceControl::FaceControl (FaceContext& c, const Faces::ControlRow& r, int index)
    : context (c), row (r), parameter (bindingOf (r) == FaceKind::Binds::parameter ? index : -1),
      textIndex (bindingOf (r) == FaceKind::Binds::text ? index : -1),
      further (furtherOf (c.getModule(), r))
{
}

bool FaceControl::drives (int index) const noexcept
{
    // The test for a negative index comes first because parameter is itself -1 on text rows and
    // unbound rows, and -1 would otherwise match it.
    return index >= 0 && (index == parameter || std::find (further.begin(), further.end(), index) != further.end());
}

float FaceControl::value() const { return context.getModule().getParameter (parameter); }

void FaceControl::write (float newValue) { write (parameter, newValue); }

float FaceControl::value (int parameterIndex) const { return context.getModule().getParameter (parameterIndex); }

void FaceControl::write (int parameterIndex, float newValue)
{
    // The module takes the value before the context hears of the change, so controls that follow
    // read the new value and not the old one.
    auto& module = context.getModule();
    module.writeParameter (parameterIndex, newValue);
    context.changed();
}

int FaceControl::parameterOf (const juce::String& key) const
{
    // An empty key, as an option missing from the row yields, means no parameter and skips the
    // search.
    return key.isEmpty() ? -1 : FaceKinds::parameterIndex (context.getModule(), key.toRawUTF8());
}

TextParameterModel* FaceControl::texts() const { return dynamic_cast<TextParameterModel*> (&context.getModule()); }

juce::String FaceControl::text() const
{
    auto* model = texts();
    // Empty when the module has no text parameters or the row is not bound to one, so callers
    // cannot tell these cases from a text that is empty.
    return model != nullptr && textIndex >= 0 ? model->getText (textIndex) : juce::String();
}

void FaceControl::placeList (juce::ComboBox& list, juce::Justification justification)
{
    // The list becomes a child of the face, which makes the row's bounds face coordinates. JUCE
    // does not take ownership here, so the control has to keep the list alive.
    context.getFace().addAndMakeVisible (list);
    list.setEditableText (false);
    list.setJustificationType (justification);
    list.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    list.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    list.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
}

void FaceControl::writeText (const juce::String& newText)
{
    auto* model = texts();
    if (model == nullptr || textIndex < 0)
        return;
    // The order matters: the text is stored, then the module takes it up, and only then does the
    // face follow, so whatever the module derives from the text can be current when the controls
    // look.
    model->setText (textIndex, newText);
    model->textChanged (textIndex);
    context.changed();
}

int FaceControl::macroIndex() const { return context.getModule().getMacroIndex (parameter); }

juce::String FaceControl::name() const
{
    // A gear row has no parameter and carries "name=prefButton_" among its options, so its name
    // becomes prefButton_. A row with neither gives an empty name.
    return row.parameter != nullptr ? juce::String::fromUTF8 (row.parameter) : FaceOptions::text (row, "name");
}

//==============================================================================
namespace FaceKinds
{
    namespace
    {
        std::vector<const FaceKind*>& registered()
        {
            // A local static is built on first use, so registrations that run during static
            // initialisation find the list ready whatever order they run in.
            static std::vector<const FaceKind*> kinds;
            return kinds;
        }
    }

    Registration::Registration (const FaceKind& kind)
    {
        // The assertion acts in debug builds only. In a release build a second kind of the same
        // name is still appended, but find keeps returning the first one. Only the pointer is
        // stored, so the kind must live as long as the program uses the registry.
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
        // Registration order depends on the order in which the headers are included; the
        // case-sensitive sort makes the result independent of it.
        out.sort (false);
        return out;
    }

    juce::StringArray parametersOf (const Faces::ControlRow& row)
    {
        // Works from the row alone, without a module: keys are listed whether or not a module has
        // them, and the row's own key is included whatever its kind binds. Options that are absent
        // or empty add nothing.
        juce::StringArray keys;
        if (row.parameter != nullptr)
            keys.add (juce::String::fromUTF8 (row.parameter));
        if (const auto* kind = find (row.kind); kind != nullptr && kind->parameterOptions != nullptr)
            for (const auto& option : juce::StringArray::fromTokens (kind->parameterOptions, " ", ""))
                if (const auto key = FaceOptions::text (row, option.toRawUTF8()); key.isNotEmpty())
                    keys.add (key);
        return keys;
    }

    int parameterIndex (ModuleModel& module, const char* key)
    {
        // A null key is turned away before strcmp, which must not be given one. The match is
        // exact, including case, and the first parameter of that name wins.
        if (key == nullptr)
            return -1;
        for (int i = 0; i < module.getNumParameters(); ++i)
            if (std::strcmp (module.getParameterName (i), key) == 0)
                return i;
        return -1;
    }

    int textIndex (ModuleModel& module, const char* key)
    {
        auto* model = dynamic_cast<TextParameterModel*> (&module);
        return model != nullptr && key != nullptr ? model->findTextIndex (juce::String::fromUTF8 (key)) : -1;
    }

    int indexFor (ModuleModel& module, const Faces::ControlRow& row)
    {
        switch (bindingOf (row))
        {
            case FaceKind::Binds::parameter: return parameterIndex (module, row.parameter);
            case FaceKind::Binds::text: return textIndex (module, row.parameter);
            case FaceKind::Binds::nothing: break;
        }
        return -1;
    }
}

//==============================================================================
namespace FaceRules
{
    juce::String keyOf (const juce::String& condition) { return condition.upToFirstOccurrenceOf ("=", false, false); }

    bool readsText (const juce::String& condition) { return condition.containsChar ('='); }

    bool holds (ModuleModel& module, const juce::String& condition)
    {
        // The condition splits at its first equals sign, so the wanted text may contain further
        // ones. A condition without any is a switch key as a whole.
        const auto key = keyOf (condition);
        if (! readsText (condition))
        {
            const int p = FaceKinds::parameterIndex (module, key.toRawUTF8());
            jassert (p >= 0); // the face test names the rule's switch
            return p >= 0 && FaceValueRules::isOn (module.getParameter (p));
        }
        auto* model = dynamic_cast<TextParameterModel*> (&module);
        const int t = FaceKinds::textIndex (module, key.toRawUTF8());
        jassert (t >= 0); // the face test names the rule's text
        if (model == nullptr || t < 0)
            return false;
        // Only the condition's side is unescaped, as the module holds plain text. Options are
        // split at blanks, so "DI Box" has to be written DI%20Box in the row to stay one word.
        return model->getText (t) == ActionMessage::unescape (condition.fromFirstOccurrenceOf ("=", false, false));
    }

    bool allows (ModuleModel& module, const Faces::ControlRow& row, const char* whenRule, const char* unlessRule)
    {
        // An unknown key makes holds return false, so in a release build a "when" rule naming it
        // shuts the row out while an "unless" rule naming it lets the row through.
        if (FaceOptions::has (row, whenRule) && ! holds (module, FaceOptions::text (row, whenRule)))
            return false;
        return ! (FaceOptions::has (row, unlessRule) && holds (module, FaceOptions::text (row, unlessRule)));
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
            // The first matching word wins. Splitting at the first equals sign keeps nested
            // conditions whole: "when=Key=Text" has the key "when" and the value "Key=Text".
            for (const auto& word : words)
            {
                // A bare word counts as present with an empty value, which is different from a
                // missing word.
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
        // The fallback serves only a missing word; a bare key gives an empty text instead.
        return found.has_value() ? *found : fallback;
    }

    double number (const Faces::ControlRow& row, const char* key, double fallback)
    {
        const auto found = find (row, key);
        // Unlike text, a bare key or an empty value also takes the fallback here, as there is no
        // number to read.
        return found.has_value() && found->isNotEmpty() ? found->getDoubleValue() : fallback;
    }

    juce::Rectangle<int> box (const Faces::ControlRow& row, const char* key, juce::Rectangle<int> fallback)
    {
        const auto found = find (row, key);
        if (! found.has_value())
            return fallback;
        const auto n = juce::StringArray::fromTokens (*found, ",", "");
        // Two numbers move the fallback and keep its size: "40,12" over a fallback of 17 by 17
        // gives 40, 12, 17, 17.
        if (n.size() == 2)
            return fallback.withPosition (n[0].getIntValue(), n[1].getIntValue());
        if (n.size() == 4)
            return { n[0].getIntValue(), n[1].getIntValue(), n[2].getIntValue(), n[3].getIntValue() };
        jassertfalse; // a row's box is "x,y" or "x,y,w,h"
        return fallback;
    }
}

//==============================================================================
namespace FaceValueRules
{
    float stepValue (int step, int steps) noexcept
    {
        // The step is limited first, so the result stays within 0 to 1: of three steps, step 2
        // gives about 0.667 and step 5 gives 1. Without steps the result is 0, which also avoids
        // dividing by zero.
        return steps > 0 ? (float) juce::jlimit (0, steps, step) / (float) steps : 0.0f;
    }

    int stepOf (float value, int steps) noexcept
    {
        // Infinite values and NaN are caught before rounding, since they have no nearest step. For
        // ordinary values, 0.5 of three steps is 1.5 and goes to the even step 2, while 1.4 gives
        // 4.2 and is limited to 3.
        if (steps <= 0 || ! std::isfinite (value))
            return 0;
        // The product in single precision, as the stored value is: a sixth
        // of three steps is exactly half a step, so step 0.
        return juce::jlimit (0, steps, ModuleXml::roundHalfEven ((double) (value * (float) steps)));
    }

    int stepsOf (ModuleModel& module, int parameter, int fallback)
    {
        // The module's own count is used only for a choice with at least one step; a parameter of
        // another kind, or one without a spec, takes the fallback.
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
        // The position in the list stands for the choice, so reordering the items or inserting one
        // would pair texts with the wrong choices.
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

    juce::String textChange (const char* word, const juce::String& name, const juce::String& oldText,
                             const juce::String& newText)
    {
        // Blanks separate the fields of the message, so both texts are escaped to keep each in one
        // field. The word and the name go in unchanged and must not contain blanks themselves.
        return juce::String (word) + " paramName:" + name + " oldText:" + ActionMessage::escape (oldText)
               + " curText:" + ActionMessage::escape (newText);
    }
}
