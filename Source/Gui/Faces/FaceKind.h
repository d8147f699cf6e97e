#pragma once

// Control kinds: what turns a face row into a working control.
//
// A kind is a small class (a FaceControl) and one FaceKind entry naming it;
// a row names its kind by that name. The face panel knows no kind: it asks
// each control to refresh itself, to take the macro names, and forwards as
// history every change message whose control word one of its kinds declares.
// Each kind is a header in Gui/Faces/Kinds/ ending in its registration,
//   inline const FaceKinds::Registration knobRegistration { knobKind };
// and the build includes every header of that folder in FaceKinds.cpp
// (FaceKindFiles.h), so a new kind touches no shared line.
//
// The texts and value rules every kind shares are here too, in one place:
// the message forms (ControlMessage.h), the step rule and the oversampling
// menu.
//
// Message thread only.

#include "Gui/Faces/FaceRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

class FaceControl;
class ModuleModel;
class TextParameterModel;

// An object the controls of one face share (a file browser several rows
// open, a recording in progress), made on first use and owned by the panel.
class FaceShared
{
public:
    virtual ~FaceShared() = default;
};

// What a control may use of the panel it stands on.
class FaceContext
{
public:
    virtual ~FaceContext() = default;

    virtual ModuleModel& getModule() = 0;
    // The face: controls add their widgets to it as visible children.
    virtual juce::Component& getFace() = 0;
    // Where value pop-ups appear (the editor); may be null.
    virtual juce::Component* getPopupParent() = 0;
    // Receives the change messages a control's widget broadcasts (the panel
    // turns them into history messages).
    virtual juce::ActionListener& getMessageListener() = 0;
    // A change message the control composed itself ("RadioButtons ...",
    // "PopupMenuNumber ..."), handed to the panel at once.
    virtual void report (const juce::String& controlMessage) = 0;
    // The picture of a row (its role resolved for this face); a null image
    // when the row names none.
    virtual juce::Image getPicture (const Faces::ControlRow& row) = 0;
    // A picture by role or name, for a kind that shows more than its row's
    // one (a pad's thumbs); a null image for an empty name.
    virtual juce::Image getPicture (const juce::String& pictureOrRole) = 0;

    // A control changed the module beyond its own value (a write, a new
    // text, a transport command): the panel lets every control follow and
    // applies the rows' shown and enabled rules.
    virtual void changed() = 0;
    // A message for the floor controller as it stands (not history).
    virtual void send (const juce::String& message) = 0;
    // The floor's last folders (0 audio files, 1 impulse responses); {} before
    // the floor handed them over or while none was used.
    virtual juce::File getLastFolder (int which) = 0;
    // The panel's controls in row order (a control that gathers others, the
    // options button its menu items, looks them up here when it opens).
    virtual std::vector<FaceControl*> getControls() = 0;

    // The object of type T the face's controls share; T is constructed from
    // this context on first use and lives as long as the panel.
    template <typename T>
    T& shared()
    {
        auto& slot = sharedSlot (typeid (T));
        if (slot == nullptr)
            slot = std::make_unique<T> (*this);
        return static_cast<T&> (*slot);
    }

protected:
    virtual std::unique_ptr<FaceShared>& sharedSlot (const std::type_info& type) = 0;
};

// One control of a face, built from one row; owned by the panel.
class FaceControl
{
public:
    // index: the parameter the row names, or its text for a kind that binds
    // texts; -1 for none.
    FaceControl (FaceContext& context, const Faces::ControlRow& row, int index);
    virtual ~FaceControl() = default;

    const Faces::ControlRow& getRow() const noexcept { return row; }
    // The parameter index the control drives, -1 for none.
    int getParameter() const noexcept { return parameter; }
    // The text index a text row drives, -1 for none.
    int getTextIndex() const noexcept { return textIndex; }
    // True for the row's own parameter and the further ones its kind's
    // parameterOptions name (the panel refreshes the control for each).
    bool drives (int index) const noexcept;

    // The widget on the face; nullptr for a row that shows none.
    virtual juce::Component* getComponent() noexcept = 0;
    // Shows the module's value without notification (no write, no message);
    // with the parameter's macro index too when asked and the control takes one.
    virtual void refresh (bool withMacroIndex) { juce::ignoreUnused (withMacroIndex); }
    virtual void setMacroNames (const juce::StringArray* names) { juce::ignoreUnused (names); }
    // A component of the control's own that later rows stand on, named as
    // those rows' "on=" option names it (the harmonizer's settings overlay);
    // nullptr for none.
    virtual juce::Component* getLayer (const juce::String& layerName) noexcept
    {
        juce::ignoreUnused (layerName);
        return nullptr;
    }
    // The module changed (another control wrote, undo, a refresh): show what
    // follows from it beyond the control's own value (a list built from
    // another text, a thumbnail, a transport state), writing nothing and
    // sending nothing. The panel calls it on every control after each
    // change and refresh.
    virtual void follow() { }

protected:
    float value() const;
    // Writes the value (the module's writeParameter: stored and asked for)
    // and lets the face follow.
    void write (float newValue);
    // The same for a further parameter the control drives (FaceKind::parameterOptions).
    float value (int parameterIndex) const;
    void write (int parameterIndex, float newValue);
    // The index of a parameter key of the module, -1 when it has none.
    int parameterOf (const juce::String& key) const;
    int macroIndex() const;
    // The widget's component name: the parameter key, or the row's "name="
    // option for a widget that drives none (the options button).
    juce::String name() const;
    // The row's text, and a new one stored and taken up by the module
    // (setText, then textChanged); the face follows.
    juce::String text() const;
    void writeText (const juce::String& newText);
    TextParameterModel* texts() const;
    // A list on the face at the row's bounds: not editable, white text over
    // the face's own window (no background, no outline).
    void placeList (juce::ComboBox& list, juce::Justification justification);

    FaceContext& context;
    const Faces::ControlRow& row;
    const int parameter;
    const int textIndex;
    const std::vector<int> further;

    JUCE_DECLARE_NON_COPYABLE (FaceControl)
};

namespace FaceControls
{
    // What `read` returns of a control built by one kind (Control, the
    // kind's control class), or `otherwise` (nullptr, false, an empty value)
    // for a control of any other kind: the kinds' accessors for the panel's
    // tests are each this one look.
    template <class Control, typename Read>
    auto ofKind (FaceControl& control, Read read, decltype (read (std::declval<Control&>())) otherwise = {})
    {
        auto* ofThatKind = dynamic_cast<Control*> (&control);
        return ofThatKind != nullptr ? read (*ofThatKind) : otherwise;
    }
}

struct FaceKind
{
    // What a row's key names.
    enum class Binds : unsigned char
    {
        parameter, // a module parameter
        text,      // a text parameter (TextParameterModel::getTextName)
        nothing    // none: the key is only the widget's component name
    };

    const char* name;
    // The control words of the change messages its controls send or compose,
    // blank separated; the panel forwards messages with one of them as
    // history. nullptr for none.
    const char* messageWord;
    // True when several rows of one parameter make one control between them
    // (the lamps of a channel group, one row per step).
    bool grouped;
    // The row's control; nullptr for a row that puts nothing on the panel
    // (a caption only the artwork prints).
    std::unique_ptr<FaceControl> (*create) (FaceContext& context, const Faces::ControlRow& row, int index);
    // Option keys (blank separated) whose values name further parameters the
    // control drives besides the row's own: the settings overlay's "input"
    // and "mix", a pad's vertical axis "y". nullptr for none.
    const char* parameterOptions = nullptr;
    Binds binds = Binds::parameter;
};

namespace FaceKinds
{
    struct Registration
    {
        explicit Registration (const FaceKind& kind);
    };

    const FaceKind* find (const char* name);
    juce::StringArray names();

    // Every parameter key a row's control drives: its own, then those its
    // kind's parameterOptions name (in the row's options).
    juce::StringArray parametersOf (const Faces::ControlRow& row);

    // A parameter or text by its key; -1 when the module has none.
    int parameterIndex (ModuleModel& module, const char* key);
    int textIndex (ModuleModel& module, const char* key);
    // The index a row's key resolves to for its kind (parameter or text), -1
    // for none.
    int indexFor (ModuleModel& module, const Faces::ControlRow& row);
}

// The rows' rules, applied by the panel after every refresh and every change:
// "when=<condition>" shows a row only while the condition holds,
// "unless=<condition>" only while it does not; "enabledWhen=<condition>" and
// "enabledUnless=<condition>" enable it the same way. A condition is a switch
// parameter "Key" (on) or a text "Key=Text" (equal to Text, escaped as
// messages escape it: "DI%20Box"). A row without a rule is shown and enabled.
namespace FaceRules
{
    bool holds (ModuleModel& module, const juce::String& condition);
    // The key a condition reads, and whether it reads a text ("Key=Text").
    juce::String keyOf (const juce::String& condition);
    bool readsText (const juce::String& condition);
    // True when the row's rule pair lets it: its "when" rule holds and its
    // "unless" rule does not (a missing rule lets it).
    bool allows (ModuleModel& module, const Faces::ControlRow& row, const char* whenRule, const char* unlessRule);
    inline bool shown (ModuleModel& module, const Faces::ControlRow& row)
    {
        return allows (module, row, "when", "unless");
    }
    inline bool enabled (ModuleModel& module, const Faces::ControlRow& row)
    {
        return allows (module, row, "enabledWhen", "enabledUnless");
    }
}

// A row's options: blank-separated words, "key=value" or a bare "key".
namespace FaceOptions
{
    bool has (const Faces::ControlRow& row, const char* key);
    juce::String text (const Faces::ControlRow& row, const char* key, const juce::String& fallback = {});
    double number (const Faces::ControlRow& row, const char* key, double fallback);
    // "x,y,w,h" (or "x,y", then the fallback's size) as a rectangle; the
    // fallback when the row has no such word.
    juce::Rectangle<int> box (const Faces::ControlRow& row, const char* key, juce::Rectangle<int> fallback = {});
}

// The value rules of the control kinds.
namespace FaceValueRules
{
    // A switch writes 1 or 0 and is on above 0.5.
    inline float switchValue (bool on) noexcept { return on ? 1.0f : 0.0f; }
    inline bool isOn (float value) noexcept { return value > 0.5f; }

    // A choice of steps + 1 positions: step k is written k / steps and a
    // value is read as the nearest step, halves to the even one (0.25 of
    // three steps is step 0, 0.75 is step 2; the product taken in single
    // precision), limited to 0..steps.
    float stepValue (int step, int steps) noexcept;
    int stepOf (float value, int steps) noexcept;

    // The number of steps of a choice parameter (its table's N for N + 1
    // positions), or the fallback when the module has no table for it.
    int stepsOf (ModuleModel& module, int parameter, int fallback);
}

// The texts the kinds show and compose.
namespace FaceTexts
{
    // The oversampling menu: item k (1 to 4) is choice k - 1.
    const juce::StringArray& oversamplingItems();

    // The change messages a control composes: "<word> paramName:<name>
    // oldValue:<old> curValue:<new>", steps as integers.
    juce::String stepChange (const char* word, const juce::String& name, int oldStep, int newStep);
    // The same for a switch, "true" or "false".
    juce::String switchChange (const char* word, const juce::String& name, bool oldOn, bool newOn);
    // A text change: "<word> paramName:<name> oldText:<old> curText:<new>",
    // the texts escaped (a name or path may hold blanks).
    juce::String textChange (const char* word, const juce::String& name, const juce::String& oldText,
                             const juce::String& newText);

    constexpr const char* radioButtonsWord = "RadioButtons";
    constexpr const char* popupMenuNumberWord = "PopupMenuNumber";
    constexpr const char* popupMenuBoolWord = "PopupMenuBool";
}
