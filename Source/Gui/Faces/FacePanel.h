#pragma once

// FacePanel: the panel of every module that has a face (FaceRow.h): its
// background picture and one control per row, each bound by name to the
// module parameter it drives. What a control does is its kind's (FaceKind.h);
// the panel only builds the rows in order (later rows lie above earlier
// ones), refreshes them, hands them the macro names and turns their change
// messages into history messages:
//
//   "ModuleViewController addHistory oldFloorId:<floor> oldColumnId:<column>
//    ParamChanged:<control message>" for the control words of its kinds,
//   "... MacroParamIndexChanged:<menu message>" after a macro menu choice.
//
// A row may show its control by a rule: "when=<key>" only while that switch
// parameter is on, "unless=<key>" only while it is off (two rate knobs on
// one spot, swapped by the rate-sync option). The rule is applied after
// every refresh and after every write of a control, so an option, an undo
// or a host change swaps them alike; the hidden control keeps its value.
//
// A row with "on=<layer>" stands on a layer an earlier control owns (the
// settings overlay of FaceControl::getLayer) instead of the face: its widget
// is the layer's child, in the face's own pixels, as the layer covers it.
//
// A module whose data tables did not load gets the missing-data warning as
// the top child over the whole face, decided once here; presses, drags and
// releases on it still reach the panel.
//
// Refreshing from the model writes nothing and sends nothing.
//
// Message thread only.

#include "Gui/Faces/FaceKind.h"
#include "Gui/Faces/FaceTable.h"
#include "Gui/Floor/ModuleViewController.h"

#include <memory>
#include <vector>

class HalvexAnchoredWarning;

class FacePanel : public ModuleViewController
{
public:
    FacePanel (ModuleModel* module, juce::Component* popupParent, const juce::String& name, const Faces::FaceRow& face);
    ~FacePanel() override;

    const Faces::FaceRow& getFaceRow() const noexcept { return face; }

    // The controls in row order (rows that put nothing on the panel have none).
    int getNumControls() const noexcept { return (int) controls.size(); }
    FaceControl& getControl (int index) const { return *controls[(size_t) index]; }
    // The first control of a kind over a parameter key, or nullptr.
    FaceControl* findControl (const char* kind, const juce::String& parameterKey) const;
    // The warning, when the module's tables did not load.
    HalvexAnchoredWarning* getWarning() const noexcept { return warning.get(); }

    // ModuleViewController
    void paint (juce::Graphics& g) override;
    void updateAllFromModel() override;
    void updateMacroControlledFromModel (int macroIndex, float value) override;
    void setMacroNames (const juce::StringArray* names) override;
    void actionListenerCallback (const juce::String& message) override;

protected:
    void showPowerState (bool on) override;

private:
    // What the controls may use of the panel.
    struct Context : FaceContext
    {
        explicit Context (FacePanel& p, juce::Component* onLayer = nullptr) : panel (p), layer (onLayer) { }
        ModuleModel& getModule() override { return *panel.module; }
        juce::Component& getFace() override { return layer != nullptr ? *layer : panel; }
        juce::Component* getPopupParent() override { return panel.popupParent; }
        juce::ActionListener& getMessageListener() override { return panel; }
        void report (const juce::String& controlMessage) override { panel.actionListenerCallback (controlMessage); }
        juce::Image getPicture (const Faces::ControlRow& row) override;
        void written (int) override { panel.showByRules(); }
        std::vector<FaceControl*> getControls() override;
        FacePanel& panel;
        juce::Component* const layer;
    };

    int parameterIndex (const char* key) const;
    // The context of the rows on a layer of a control built so far; nullptr
    // when none has it.
    FaceContext* layerContext (const juce::String& layerName);
    void refreshParameter (int parameter, bool withMacroIndex);
    void showByRules();

    const Faces::FaceRow& face;
    Context context { *this };
    std::vector<std::unique_ptr<Context>> layerContexts;
    juce::Image background;
    std::vector<std::unique_ptr<FaceControl>> controls;
    juce::StringArray historyWords;
    std::unique_ptr<HalvexAnchoredWarning> warning;
};
