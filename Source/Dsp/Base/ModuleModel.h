#pragma once

// ModuleModel: the base of every module that can sit on the floor.
//
// Adds to FxBase the module's metadata, the channels it is fed and delivers,
// its place on the floor, one on/off flag per live-switch scene, a macro index
// per parameter, and the module state XML (the FILTER element):
//
//   <FILTER columnId="3">
//     <MODULEDESC name=".." descriptiveName=".." format=".." category=".."
//                 version=".." availableInputs="2" availableOutputs="2"/>
//     <MODULEINOUT numInputsUsed="1" numOutputsUsed="1"/>
//     <MODULELIVESWITCH liveSwitch1="false" .. liveSwitch8="false"/>
//     <MODULEMACROPARAMETERINDEX><Value property="Gain">0</Value>..</MODULEMACROPARAMETERINDEX>
//     <MODULESTATE><Value property="Gain" type="number">0.50000</Value>..</MODULESTATE>
//   </FILTER>
//
// Attributes are read back by position, so their order is part of the format.
// Every value read from XML is clamped to its legal range; NaN becomes the
// parameter's default, so a hand-edited preset never indexes outside an array.

#include "Dsp/Base/DspBase.h"
#include "Dsp/Base/TextParameterModel.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

struct CatalogueEntry;

enum class ParameterKind
{
    continuous, // fixed notation, five decimals
    choice,     // N+1 steps, stored as the step index
    toggle      // "true" above 0.5
};

// One row of a module's parameter table (the one place a knob is declared):
// the key used in presets, the kind, the number of steps minus one (choices
// only), the normalised default, what it drives in the engine, and the texts
// a panel shows for it where the module has them.
struct ParameterSpec
{
    const char* name;
    ParameterKind kind;
    int steps; // N for a choice of N+1 steps; ignored otherwise
    float defaultValue;
    int target = -1;               // the engine's number for what it drives (a knob of its cores); -1 none
    const char* label = nullptr;   // the panel's label
    const char* unit = nullptr;    // the unit of the shown value
    const char* choices = nullptr; // a choice's step texts, comma separated ("1x, 2x, 4x, 8x")
};

namespace ModuleXml
{
    // Integer at the start of a text (optional sign, decimal digits); 0 when the
    // text does not begin with a number. Saturates instead of overflowing.
    int parseLeadingInt (const juce::String& text) noexcept;

    // Fixed notation with exactly five decimals ("0.50000").
    juce::String formatContinuous (float value);

    // The attribute at a position (0-based), or the empty text.
    juce::String attributeAt (const juce::XmlElement& element, int index);

    // Round half to even, as every normalised-to-step conversion does.
    int roundHalfEven (double value) noexcept;
}

class ModuleModel : public FxBase
    , public juce::ActionBroadcaster
{
public:
    static constexpr int numLiveScenes = 8;
    static constexpr int maxMacroIndex = 20;

    ModuleModel() noexcept { name = "ModuleModel"; }
    ~ModuleModel() override = default;

    // ModuleModel does not process on its own.
    void processStereo (float*, float*, int) override { }
    void processMono (float*, int) override { }

    virtual void setNumInputsUsed (int count) { numInputsUsed.store (count, std::memory_order_relaxed); }
    virtual int getNumInputsUsed() const { return numInputsUsed.load (std::memory_order_relaxed); }
    virtual void setNumOutputsUsed (int count) { numOutputsUsed.store (count, std::memory_order_relaxed); }
    virtual int getNumOutputsUsed() const { return numOutputsUsed.load (std::memory_order_relaxed); }
    virtual bool isContainer() const { return false; }
    virtual void setFloorId (int id) { floorId = id; }
    virtual int getFloorId() const { return floorId; }
    virtual void setColumnId (int id) { columnId = id; }
    virtual int getColumnId() const { return columnId; }

    virtual std::unique_ptr<juce::XmlElement> createModuleDescXml();
    virtual std::unique_ptr<juce::XmlElement> createModuleInOutXml();
    virtual std::unique_ptr<juce::XmlElement> createModuleLiveSwitchXml();
    virtual std::unique_ptr<juce::XmlElement> createMacroParameterIndexXml();
    virtual std::unique_ptr<juce::XmlElement> createModuleStateXml();
    virtual std::unique_ptr<juce::XmlElement> createFilterXml();
    virtual void readFilterXml (const juce::XmlElement& filter, juce::ActionListener* listener);
    virtual void readMacroParameterIndexXml (const juce::XmlElement* firstValue);
    virtual void readModuleStateXml (const juce::XmlElement* firstChild, juce::ActionListener* listener, bool notify) = 0;

    virtual bool isMarked() const { return marked.load (std::memory_order_relaxed); }
    virtual void setMarked() { marked.store (true, std::memory_order_relaxed); }
    virtual void clearMarked() { marked.store (false, std::memory_order_relaxed); }
    // The one write of a parameter that should be heard: the value stored
    // as setParameter stores it (limited to the parameter's range, a NaN or
    // infinity giving its default) and the module asked to act on it
    // (parameterChanged: an engine's request stamp, taken up at its next
    // block). Panels, macros, live switches and notifying preset reads write
    // through here; setParameter alone stores silently (a load whose
    // requests follow as one, a model kept in step with its panel).
    void writeParameter (int index, float value)
    {
        setParameter (index, value);
        parameterChanged (index);
    }

    virtual void setLiveSwitch (int scene, bool on);
    virtual bool getLiveSwitch (int scene) const;
    virtual void applyMacro (int macroIndex, float value);
    virtual void setMacroIndex (int parameterIndex, int macroIndex);
    virtual int getMacroIndex (int parameterIndex) const;
    // False for a module that plays from device tables of which one did not
    // load (it plays silence; its panel lays the missing-data warning over
    // its face). Settled when the module is built.
    virtual bool areTablesLoaded() const noexcept { return true; }
    // The input level a pedal's settings page meters (0..1, written by the
    // audio thread, read by the panel's timer without a lock); nullptr for a
    // module that publishes none.
    virtual const std::atomic<float>* getInputLevel() const noexcept { return nullptr; }
    // The folder a module whose data did not load read it from, for the
    // warning to name; none when it has no one folder to name.
    virtual juce::File getMissingDataFolder() const { return {}; }
    virtual void process (float* left, float* right, int numSamples);

    const juce::String& getDescriptiveName() const noexcept { return descriptiveName; }
    const juce::String& getFormat() const noexcept { return format; }
    const juce::String& getCategory() const noexcept { return category; }
    const juce::String& getVersion() const noexcept { return version; }
    int getAvailableInputs() const noexcept { return availableInputs; }
    int getAvailableOutputs() const noexcept { return availableOutputs; }

    // The parameter table, when the module class describes its parameters by
    // one (nullptr otherwise). The common MODULESTATE form is written from it.
    const ParameterSpec* getParameterSpec (int index) const noexcept
    {
        return (parameterSpecs != nullptr && index >= 0 && index < numParameters) ? parameterSpecs + index : nullptr;
    }

    // Normalised value -> stored text, and back (clamped; NaN gives the default).
    static juce::String formatParameterValue (const ParameterSpec& spec, float value);
    static float parseParameterValue (const ParameterSpec& spec, const juce::String& text);

protected:
    // For module classes described by a parameter table: allocates the value
    // array and macro table and applies the defaults through setParameter.
    // Call from the most-derived constructor.
    void initialiseParameters (const ParameterSpec* specs, int count);

    // The common MODULESTATE writer and reader over the parameter table and,
    // when the module implements TextParameterModel, its texts.
    std::unique_ptr<juce::XmlElement> createCommonModuleStateXml();
    void readCommonModuleStateXml (const juce::XmlElement* firstChild, bool notify);

    // The pieces of the common form, for modules that add children of their own.
    void appendParameterValuesXml (juce::XmlElement& state);
    void appendTextsXml (juce::XmlElement& state);
    void readCommonModuleStateElement (const juce::XmlElement& element, bool notify);

    // The kind's identity from its catalogue row: display name (the module's
    // name), description, category and version. The catalogue's factory sets
    // it on every module it builds, so a module class never names its own id.
    void setIdentity (const CatalogueEntry& row);
    friend std::unique_ptr<ModuleModel> createModule (int id);

    // Allocates the macro table (numParameters entries of 0).
    void allocateMacroIndices() { macroIndices.allocate (numParameters, 0); }

    juce::String descriptiveName { "Module FX Model" };
    juce::String format { "Effect" };
    juce::String category { "none" };
    juce::String version { "1.0.0" };
    int availableInputs = 2;
    int availableOutputs = 2;
    std::atomic<bool> marked { false };
    int floorId = 0;
    int columnId = 0;
    std::atomic<int> numInputsUsed { 1 };
    std::atomic<int> numOutputsUsed { 1 };
    std::atomic<bool> liveSwitch[numLiveScenes] {};
    AtomicArray<int> macroIndices;
    const ParameterSpec* parameterSpecs = nullptr;
};

// A module described entirely by its parameter table: names, defaults and the
// state XML come from the table; setParameter stores the clamped value.
// Engines derive from it and add their processing.
class TableModuleModel : public ModuleModel
{
public:
    void setParameter (int index, float value) override;
    void parameterChanged (int) override { }
    float getDefaultValue (int index) override;
    const char* getParameterName (int index) override;
    std::unique_ptr<juce::XmlElement> createModuleStateXml() override { return createCommonModuleStateXml(); }
    void readModuleStateXml (const juce::XmlElement* firstChild, juce::ActionListener*, bool notify) override
    {
        readCommonModuleStateXml (firstChild, notify);
    }

protected:
    // Stores the value limited to 0..1 (NaN or infinity giving the default)
    // and returns what was stored.
    float storeParameter (int index, float value);
};
