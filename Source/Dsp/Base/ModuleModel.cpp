/*
 * Saves a module's settings as a FILTER element, restores them, and handles the macro, live-switch
 * and block-processing calls around that. Writing builds one child element per concern; reading
 * walks the children and finds values by attribute position but parameters by name. Parameter text
 * passes through one format and parse pair chosen by the parameter's kind. Modules with a
 * parameter table must run initialiseParameters before their values or macro indices are used. The
 * table-driven class at the end supplies the clamped store that the readers and macros finally
 * reach.
 */
#include "Dsp/Base/ModuleModel.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace ModuleXml
{
    int parseLeadingInt (const juce::String& text) noexcept
    {
        auto p = text.getCharPointer();
        while (p.isWhitespace())
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = (*p == '-');
            ++p;
        }

        long long value = 0;
        bool any = false;
        while (p.isDigit())
        {
            any = true;
            value = value * 10 + (long long) (*p - '0');
            // Capping at one above the int maximum keeps the next multiplication far inside long
            // long however many digits follow. The extra one lets "-2147483648" come out exactly,
            // while "2147483648" is cut to 2147483647 on return.
            if (value > (long long) std::numeric_limits<int>::max() + 1)
                value = (long long) std::numeric_limits<int>::max() + 1;
            ++p;
        }

        if (! any)
            return 0;

        if (negative)
            return (int) juce::jmax ((long long) std::numeric_limits<int>::min(), -value);

        return (int) juce::jmin ((long long) std::numeric_limits<int>::max(), value);
    }

    juce::String formatContinuous (float value)
    {
        // The largest float has 39 digits before the point, so with sign, point, five decimals and
        // terminator it still fits in 64 characters.
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), "%.5f", (double) value);
        return juce::String (buffer);
    }

    juce::String attributeAt (const juce::XmlElement& element, int index)
    {
        return index >= 0 && index < element.getNumAttributes() ? element.getAttributeValue (index) : juce::String();
    }

    // Ties go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. NaN and infinity
    // give 0.
    int roundHalfEven (double value) noexcept
    {
        if (! std::isfinite (value))
            return 0;
        // The limit lies inside the int range, because converting a larger double to int is
        // undefined.
        const double clamped = juce::jlimit (-2.0e9, 2.0e9, value);
        return (int) std::nearbyint (clamped); // default rounding mode: to nearest, ties to even
    }
} // namespace ModuleXml

//==============================================================================
juce::String ModuleModel::formatParameterValue (const ParameterSpec& spec, float value)
{
    switch (spec.kind)
    {
        // Exactly 0.5 is written as "false".
        case ParameterKind::toggle:
            return value > 0.5f ? "true" : "false";
        case ParameterKind::choice:
            // The step the engines derive: the product taken in single precision.
            return juce::String (ModuleXml::roundHalfEven ((double) (value * (float) spec.steps)));
        case ParameterKind::continuous:
        default:
            return ModuleXml::formatContinuous (value);
    }
}

float ModuleModel::parseParameterValue (const ParameterSpec& spec, const juce::String& text)
{
    // Reverses formatParameterValue. With steps = 3, the text "2" becomes 2/3, and formatting that
    // multiplies by 3 and rounds back to "2".
    switch (spec.kind)
    {
        case ParameterKind::toggle:
            return text == "true" ? 1.0f : 0.0f;

        case ParameterKind::choice:
        {
            // Guards the division below and keeps the limits of the clamp in order.
            if (spec.steps <= 0)
                return 0.0f;
            // An index beyond the last step lands on the last one: "7" with steps = 3 gives 3,
            // hence 1.0. Text without a leading number selects step 0.
            const int step = juce::jlimit (0, spec.steps, ModuleXml::parseLeadingInt (text));
            return (float) step / (float) spec.steps;
        }

        case ParameterKind::continuous:
        default:
        {
            const double v = text.getDoubleValue();
            if (! std::isfinite (v))
                return spec.defaultValue;
            return juce::jlimit (0.0f, 1.0f, (float) v);
        }
    }
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ModuleModel::createModuleDescXml()
{
    auto e = std::make_unique<juce::XmlElement> ("MODULEDESC");
    // Must stay the first attribute: readFilterXml compares position 0 with the module's name and
    // stops on a mismatch.
    e->setAttribute ("name", juce::String::fromUTF8 (getName()));
    e->setAttribute ("descriptiveName", descriptiveName);
    e->setAttribute ("format", format);
    e->setAttribute ("category", category);
    e->setAttribute ("version", version);
    e->setAttribute ("availableInputs", availableInputs);
    e->setAttribute ("availableOutputs", availableOutputs);
    return e;
}

std::unique_ptr<juce::XmlElement> ModuleModel::createModuleInOutXml()
{
    auto e = std::make_unique<juce::XmlElement> ("MODULEINOUT");
    // The reader takes inputs from position 0 and outputs from position 1, so swapping these lines
    // would swap the counts on load.
    e->setAttribute ("numInputsUsed", getNumInputsUsed());
    e->setAttribute ("numOutputsUsed", getNumOutputsUsed());
    return e;
}

std::unique_ptr<juce::XmlElement> ModuleModel::createModuleLiveSwitchXml()
{
    auto e = std::make_unique<juce::XmlElement> ("MODULELIVESWITCH");
    // Attribute names count from 1 but scenes from 0, so liveSwitch1 holds scene 0 and sits at
    // position 0, where the reader looks for it.
    for (int n = 1; n <= numLiveScenes; ++n)
        e->setAttribute ("liveSwitch" + juce::String (n), getLiveSwitch (n - 1) ? "true" : "false");
    return e;
}

std::unique_ptr<juce::XmlElement> ModuleModel::createMacroParameterIndexXml()
{
    auto e = std::make_unique<juce::XmlElement> ("MODULEMACROPARAMETERINDEX");
    for (int i = 0; i < getNumParameters(); ++i)
    {
        auto* v = e->createNewChildElement ("Value");
        v->setAttribute ("property", juce::String::fromUTF8 (getParameterName (i)));
        // A module without a macro table writes -1 here, which the reader turns into 0.
        v->addTextElement (juce::String (getMacroIndex (i)));
    }
    return e;
}

std::unique_ptr<juce::XmlElement> ModuleModel::createModuleStateXml()
{
    return std::make_unique<juce::XmlElement> ("MODULESTATE");
}

std::unique_ptr<juce::XmlElement> ModuleModel::createFilterXml()
{
    auto filter = std::make_unique<juce::XmlElement> ("FILTER");
    filter->setAttribute ("columnId", getColumnId());
    // The description goes in first so that, on reading, a name mismatch returns before any other
    // child has been applied. Each release hands the element to its parent, which then deletes it.
    filter->addChildElement (createModuleDescXml().release());
    filter->addChildElement (createModuleInOutXml().release());
    filter->addChildElement (createModuleLiveSwitchXml().release());
    filter->addChildElement (createMacroParameterIndexXml().release());
    filter->addChildElement (createModuleStateXml().release());
    return filter;
}

// Applies the children in document order and skips unknown tags. The columnId attribute is not
// restored here.
void ModuleModel::readFilterXml (const juce::XmlElement& filter, juce::ActionListener* listener)
{
    if (! filter.hasTagName ("FILTER"))
        return;

    for (auto* child : filter.getChildIterator())
    {
        if (child->hasTagName ("MODULEDESC"))
        {
            if (ModuleXml::attributeAt (*child, 0) != juce::String::fromUTF8 (getName()))
                return;
        }
        else if (child->hasTagName ("MODULEINOUT"))
        {
            // A missing or unreadable count becomes 0, and "9" becomes 2. With 0 inputs, process
            // leaves the buffers untouched.
            setNumInputsUsed (juce::jlimit (0, 2, ModuleXml::parseLeadingInt (ModuleXml::attributeAt (*child, 0))));
            setNumOutputsUsed (juce::jlimit (0, 2, ModuleXml::parseLeadingInt (ModuleXml::attributeAt (*child, 1))));
        }
        else if (child->hasTagName ("MODULELIVESWITCH"))
        {
            for (int i = 0; i < numLiveScenes; ++i)
                setLiveSwitch (i, ModuleXml::attributeAt (*child, i) == "true");
        }
        else if (child->hasTagName ("MODULEMACROPARAMETERINDEX"))
        {
            readMacroParameterIndexXml (child->getFirstChildElement());
        }
        else if (child->hasTagName ("MODULESTATE"))
        {
            // Passing false for notify asks for a silent load: the common reader then stores
            // through setParameter and requests no change from the engine.
            readModuleStateXml (child->getFirstChildElement(), listener, false);
        }
    }
}

// Matches entries by parameter name, so their order in the XML is free. Unknown names are ignored,
// parameters not mentioned keep their index, and a repeated name takes the last value.
void ModuleModel::readMacroParameterIndexXml (const juce::XmlElement* firstValue)
{
    for (auto* e = firstValue; e != nullptr; e = e->getNextElement())
    {
        const auto property = ModuleXml::attributeAt (*e, 0);
        for (int i = 0; i < getNumParameters(); ++i)
        {
            if (property == juce::String::fromUTF8 (getParameterName (i)))
            {
                int m = ModuleXml::parseLeadingInt (e->getAllSubText());
                if (m < 0 || m > maxMacroIndex)
                    m = 0; // not a macro: none
                setMacroIndex (i, m);
            }
        }
    }
}

void ModuleModel::setLiveSwitch (int scene, bool on)
{
    if (scene >= 0 && scene < numLiveScenes)
        liveSwitch[scene].store (on, std::memory_order_relaxed);
}

bool ModuleModel::getLiveSwitch (int scene) const
{
    return scene >= 0 && scene < numLiveScenes && liveSwitch[scene].load (std::memory_order_relaxed);
}

// Several parameters may share a macro, and each receives the same normalised value. Table entries
// start at 0, meaning no macro, so pass 1 to maxMacroIndex; 0 would match every unassigned
// parameter.
void ModuleModel::applyMacro (int macroIndex, float value)
{
    for (int i = 0; i < getNumParameters(); ++i)
    {
        // The contains test must come first, as it keeps get from being asked for an entry the
        // table does not have.
        if (macroIndices.contains (i) && macroIndices.get (i) == macroIndex)
            writeParameter (i, value);
    }
}

void ModuleModel::setMacroIndex (int parameterIndex, int macroIndex)
{
    macroIndices.set (parameterIndex, macroIndex);
}

int ModuleModel::getMacroIndex (int parameterIndex) const
{
    // -1 means there is no macro table at all, as distinct from 0 for a parameter without a macro.
    if (macroIndices.empty())
        return -1;
    return macroIndices.get (parameterIndex);
}

void ModuleModel::process (float* left, float* right, int numSamples)
{
    // Read once, so a change from another thread cannot switch modes in the middle of a block.
    const int inputs = getNumInputsUsed();
    if (inputs == 1)
    {
        // Mono work happens in place on the left channel, then overwrites whatever the right one
        // held.
        processMono (left, numSamples);
        juce::FloatVectorOperations::copy (right, left, numSamples);
    }
    else if (inputs == 2)
    {
        processStereo (left, right, numSamples);
    }
}

//==============================================================================
void ModuleModel::initialiseParameters (const ParameterSpec* specs, int count)
{
    // Only the pointer is kept, so the table must outlive the module. The order matters: the macro
    // table is sized from numParameters, and setParameter needs the value array and may look up
    // the spec for a default.
    parameterSpecs = specs;
    numParameters = count;
    values.allocate (count);
    allocateMacroIndices();
    for (int i = 0; i < count; ++i)
        setParameter (i, specs[i].defaultValue);
}

void ModuleModel::appendParameterValuesXml (juce::XmlElement& state)
{
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto* spec = getParameterSpec (i);
        if (spec == nullptr)
            continue;

        auto* v = state.createNewChildElement ("Value");
        // The property has to be the first attribute, since the reader identifies the parameter by
        // position 0. The type is written but not consulted on reading.
        v->setAttribute ("property", juce::String::fromUTF8 (spec->name));
        v->setAttribute ("type", spec->kind == ParameterKind::toggle ? "boolean" : "number");
        v->addTextElement (formatParameterValue (*spec, getParameter (i)));
    }
}

void ModuleModel::appendTextsXml (juce::XmlElement& state)
{
    // The text interface is not a base of this class, so it is looked up at run time; a module
    // without it adds nothing.
    if (auto* texts = dynamic_cast<TextParameterModel*> (this))
    {
        for (int i = 0; i < texts->getNumTexts(); ++i)
        {
            auto* t = state.createNewChildElement ("Text");
            t->setAttribute ("property", texts->getTextName (i));
            t->setAttribute ("type", "text");
            t->addTextElement (texts->getText (i));
        }
    }
}

std::unique_ptr<juce::XmlElement> ModuleModel::createCommonModuleStateXml()
{
    auto state = std::make_unique<juce::XmlElement> ("MODULESTATE");
    appendParameterValuesXml (*state);
    appendTextsXml (*state);
    return state;
}

void ModuleModel::readCommonModuleStateElement (const juce::XmlElement& e, bool notify)
{
    const auto property = ModuleXml::attributeAt (e, 0);

    if (e.hasTagName ("Text"))
    {
        if (auto* texts = dynamic_cast<TextParameterModel*> (this))
        {
            const int t = texts->findTextIndex (property);
            if (t >= 0)
            {
                texts->setText (t, e.getAllSubText());
                if (notify)
                    texts->textChanged (t);
            }
            // A module with texts ends here even when the name is unknown, so a Text element can
            // never set one of its parameters. Without texts, the element falls through to the
            // parameter search.
            return;
        }
    }

    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto* spec = getParameterSpec (i);
        if (spec == nullptr || property != juce::String::fromUTF8 (spec->name))
            continue;

        // The parameter's kind decides how the text is read, not the element's type attribute.
        // "true" gives 1.0 for a toggle but step 0 for a choice.
        const float value = parseParameterValue (*spec, e.getAllSubText());
        if (notify)
            writeParameter (i, value);
        else
            setParameter (i, value);
    }
}

// A null first child does nothing. Parameters absent from the XML keep their present value, and
// for duplicates the last one wins.
void ModuleModel::readCommonModuleStateXml (const juce::XmlElement* firstChild, bool notify)
{
    for (auto* e = firstChild; e != nullptr; e = e->getNextElement())
        readCommonModuleStateElement (*e, notify);
}

//==============================================================================
void TableModuleModel::setParameter (int index, float value)
{
    storeParameter (index, value);
}

float TableModuleModel::storeParameter (int index, float value)
{
    // This test must precede the clamp, because NaN fails both comparisons in jlimit and would
    // pass through. Infinity therefore gives the default, while a finite 1.7 gives 1.0.
    if (! std::isfinite (value))
        value = getDefaultValue (index);
    value = juce::jlimit (0.0f, 1.0f, value);
    values.set (index, value);
    return value;
}

float TableModuleModel::getDefaultValue (int index)
{
    const auto* spec = getParameterSpec (index);
    return spec != nullptr ? spec->defaultValue : 0.0f;
}

const char* TableModuleModel::getParameterName (int index)
{
    const auto* spec = getParameterSpec (index);
    // Returns an empty text instead of null for an index outside the table, as callers hand the
    // result straight to String::fromUTF8.
    return spec != nullptr ? spec->name : "";
}
