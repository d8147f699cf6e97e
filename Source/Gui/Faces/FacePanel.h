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
// A row may show its control by a rule (FaceRules): "when=<condition>" only
// while it holds, "unless=<condition>" only while it does not, a condition
// being a switch "Key" or a text "Key=Text" (two rate knobs on one spot,
// swapped by the rate-sync option; a speaker picture or a DI box's); and
// enable it by "enabledWhen=" or "enabledUnless=". The rules are applied
// after every refresh and after every change a control makes, so an option,
// an undo or a host change swaps them alike; the hidden control keeps its
// value.
//
// A row with "on=<layer>" stands on a layer an earlier control owns (the
// settings overlay of FaceControl::getLayer) instead of the face: its widget
// is the layer's child, in the face's own pixels, as the layer covers it.
//
// A module whose data tables did not load gets the missing-data warning as
// the top child over the whole face, decided once here (naming the folder
// the module looked in, when it names one); presses, drags and releases on
// it still reach the panel.
//
// After every change a control makes, and after every refresh, each control
// follows the module (FaceControl::follow) and the rows' rules are applied.
// Refreshing from the model writes nothing and sends nothing.
//
// Message thread only.

#include "Gui/Faces/FaceKind.h"
#include "Gui/Faces/FaceTable.h"
#include "Gui/Floor/ModuleViewController.h"

#include <map>
#include <memory>
#include <typeindex>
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
    bool usesSharedFolderState() const override { return true; }
    void setSharedFolderState (const SharedFolderState* folders) override { sharedFolders = folders; }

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
        juce::Image getPicture (const juce::String& pictureOrRole) override;
        void changed() override { panel.followModel(); }
        void send (const juce::String& message) override { panel.sendActionMessage (message); }
        juce::File getLastFolder (int which) override;
        std::vector<FaceControl*> getControls() override;
        std::unique_ptr<FaceShared>& sharedSlot (const std::type_info& type) override
        {
            return panel.shared[std::type_index (type)];
        }
        FacePanel& panel;
        juce::Component* const layer;
    };

    // The context of the rows on a layer of a control built so far; nullptr
    // when none has it.
    FaceContext* layerContext (const juce::String& layerName);
    void refreshParameter (int parameter, bool withMacroIndex);
    // Every control follows the module; the rows' rules are applied.
    void followModel();

    const Faces::FaceRow& face;
    Context context { *this };
    std::vector<std::unique_ptr<Context>> layerContexts;
    juce::Image background;
    std::vector<std::unique_ptr<FaceControl>> controls;
    juce::StringArray historyWords;
    std::unique_ptr<HalvexAnchoredWarning> warning;
    const SharedFolderState* sharedFolders = nullptr;
    std::map<std::type_index, std::unique_ptr<FaceShared>> shared;
};
