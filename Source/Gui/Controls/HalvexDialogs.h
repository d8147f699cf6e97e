#pragma once

// The program's own dialogs: the alert (message box), the file browser and
// the new-folder dialog. Each is an always-on-top window that its owner
// keeps hidden and shows modally with a tag; it never calls its owner but
// answers with an action message carrying the tag (see DialogResult.h for
// reading them). Dragging keeps a dialog wholly inside its parent.
//
// Saving is confined to the save root: the chosen file is resolved to its
// canonical path (links followed) and must lie inside the canonical root, so
// a typed "..", an absolute name or a link leading out is refused.
//
// Message thread only.

#include "Gui/Controls/HalvexKnob.h"
#include "Processor/Edit/FloorControllerEditor.h"

#include "Gui/Controls/LiveObjectCount.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The frame of the program's dialog windows: always on top, dragged by any
// point of their background and kept wholly inside their parent (on the
// desktop: on the screen), and drawn at the view size of the window they
// are centred on, so a dialog of an editor at 200 % is drawn at 200 %.
class HalvexDialogWindow : public juce::TopLevelWindow
{
public:
    explicit HalvexDialogWindow (const juce::String& name);

    // Centres the window on c at width x height of its own units and takes
    // c's view scale (on the desktop; a dialog inside another window is
    // drawn at that window's scale anyway).
    void centreAroundComponent (juce::Component* c, int width, int height);
    // A window on the desktop is drawn at scale times its own size; a shown
    // one keeps its centre where it is.
    void setViewScale (float scale);
    float getViewScale() const noexcept { return viewScale; }
    // The scale at which c shows its content: that of the window it is in,
    // times an editor's view scale (the editor scales its children, not
    // itself).
    static float viewScaleOf (const juce::Component* c);

    float getDesktopScaleFactor() const override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

protected:
    // Shows a button or text editor of the dialog at bounds, with listener
    // (the dialog) told of its clicks or edits.
    template <class Widget, class Listener>
    void showListened (Widget& widget, juce::Rectangle<int> bounds, Listener* listener)
    {
        addAndMakeVisible (widget);
        widget.setBounds (bounds);
        widget.addListener (listener);
    }

    // Call before a hidden dialog window shows: puts it above every other
    // window and gives it the title a window manager shows. Without a window
    // manager nothing honours "always on top" or a request to come to the
    // front, so a dialog made before the main window opened would show
    // behind it; a window made anew is mapped above all others, so a dialog
    // on the desktop gets a new one. A dialog inside another window is left
    // alone.
    void prepareToShow (const juce::String& title);
    // Hides the dialog; one of its own also leaves the desktop.
    void hideWindow();
    // A dialog of its own (on the desktop while shown), not one inside
    // another window.
    bool ownsWindow() const noexcept { return getParentComponent() == nullptr; }

private:
    float viewScale = 1.0f;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ComponentDragger dragger;
};

class HalvexAlertComponent : public HalvexDialogWindow
    , public juce::Button::Listener
    , public HalvexAlert
    , public LiveObjectCount<HalvexAlertComponent>
{
public:
    HalvexAlertComponent (const juce::String& name, int kind, int reserved1, int reserved2, bool hasCondition,
                          bool conditionState = false, const juce::String& conditionText = {});
    ~HalvexAlertComponent() override;

    // The factory the floor controller's editor hands out.
    static HalvexAlertFactory factory();

    virtual void setMessageText (const juce::String& text);
    // Mode 1: OK alone (information, no answer); 2: OK and CANCEL.
    void show (int mode, int kind, const juce::String& tag) override;
    virtual void hide();
    virtual void okButtonClicked();
    virtual void cancelButtonClicked();
    virtual void setParentIsModal (bool isModal) { parentIsModal = isModal; }

    // HalvexAlert
    void setMessage (const juce::String& text) override { setMessageText (text); }
    void setSuspendParentModal (bool suspend) override { setParentIsModal (suspend); }
    void centreAroundComponent (juce::Component* c, int width, int height) override
    {
        HalvexDialogWindow::centreAroundComponent (c, width, height);
    }
    void bringToFront() override { toFront (true); }

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    // Inspection.
    juce::Label& getMessageLabel() noexcept { return messageLabel; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::ToggleButton* getConditionToggle() noexcept { return conditionToggle.get(); }
    int getKind() const noexcept { return kind; }
    const juce::Image& getIcon() const noexcept { return icon; }
    const juce::String& getTag() const noexcept { return tag; }

private:
    static juce::Image iconFor (int kind);

    juce::Image icon;
    bool parentIsModal = false;
    int kind;
    int reserved1, reserved2;
    bool hasCondition, conditionState;
    juce::String conditionText;
    juce::Label messageLabel { "titleText_" };
    juce::TextButton okButton { "OK" }, cancelButton { "CANCEL" };
    std::unique_ptr<juce::ToggleButton> conditionToggle;
    juce::String tag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvexAlertComponent)
};

// Where a save may go, decided from the chosen file alone.
struct SaveDecision
{
    enum class Action
    {
        ignore,        // nothing chosen, or the browsed folder itself
        refuseOutside, // outside the save root: "Please save the file at: "
        askOverwrite,  // the file exists: ask, naming it relative to the root
        save
    };
    Action action = Action::ignore;
    juce::File file;            // with the extension, canonical
    juce::String overwriteText; // the path shown in the question

    static SaveDecision decide (const juce::File& chosen, const juce::File& browsedFolder, const juce::String& saveRootPath,
                                const juce::String& extension);
    // Canonical form: absolute, links resolved as far as the path exists.
    static juce::File canonical (const juce::File& file);
    static bool isInsideRoot (const juce::File& file, const juce::String& saveRootPath);
};

class HalvexNewFolderComponent;

class HalvexFileBrowser : public HalvexDialogWindow
    , public juce::Button::Listener
    , public juce::TextEditor::Listener
    , public juce::FileBrowserListener
    , public juce::ActionBroadcaster
    , public juce::ActionListener
    , public juce::Timer
    , public LiveObjectCount<HalvexFileBrowser>
{
public:
    HalvexFileBrowser (const juce::String& name, const juce::String& caption, const juce::File& initialFolder,
                       const juce::String& wildcard, int mode, int titleKind, int reserved1, int reserved2, int reserved3,
                       bool hasCondition, bool conditionState, const juce::String& conditionText);
    ~HalvexFileBrowser() override;

    virtual void show (const juce::String& tag);
    virtual void hide();
    virtual void showAlert (int mode, int kind, const juce::String& tag, const juce::String& message);
    virtual void closeAlert();
    virtual void createContent (int flags);
    virtual void okButtonClicked();
    virtual void cancelButtonClicked();
    virtual void newFolderButtonClicked();
    virtual void setParentIsModal (bool isModal) { parentIsModal = isModal; }

    void setSaveRootPath (const juce::String& path) { saveRootPath = path; }
    void setCurrentFolder (const juce::File& folder);
    void setFileExtension (const juce::String& extension) { fileExtension = extension; }

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback() override;
    void focusGained (FocusChangeType cause) override;

    // FileBrowserListener
    void selectionChanged() override { }
    void fileClicked (const juce::File&, const juce::MouseEvent&) override { }
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override { }

    // Inspection.
    juce::FileBrowserComponent* getBrowserComponent() noexcept { return browserComponent.get(); }
    // The inner browser's file-name box (its only text box), or nullptr.
    juce::TextEditor* getNameBox() const;
    juce::TextButton* getMainButton() noexcept { return mainButton.get(); }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::TextButton* getNewFolderButton() noexcept { return newFolderButton.get(); }
    juce::ToggleButton* getConditionToggle() noexcept { return conditionToggle.get(); }
    HalvexAlertComponent* getAlert() noexcept { return alert.get(); }
    HalvexNewFolderComponent* getNewFolderDialog() noexcept { return newFolderDialog.get(); }
    int getMode() const noexcept { return mode; }

private:
    juce::File chosenFile() const;
    void sendSave (const juce::File& file, bool conditionFromAlert);
    juce::String tagWithCondition() const;
    void applyConditionPrefix();

    juce::String caption; // the window's title
    juce::String saveRootPath, fileExtension, wildcard;
    juce::File currentFolder;
    int mode, titleKind;
    int reserved1, reserved2, reserved3;
    bool hasCondition, conditionState;
    juce::String conditionText;
    bool parentIsModal = false;
    std::unique_ptr<juce::TextButton> mainButton;
    juce::TextButton cancelButton { "CANCEL" };
    std::unique_ptr<juce::TextButton> newFolderButton;
    std::unique_ptr<juce::ToggleButton> conditionToggle;
    std::unique_ptr<juce::WildcardFileFilter> fileFilter;
    std::unique_ptr<juce::FileBrowserComponent> browserComponent;
    std::unique_ptr<HalvexNewFolderComponent> newFolderDialog;
    std::unique_ptr<HalvexAlertComponent> alert;
    juce::String tag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvexFileBrowser)
};

class HalvexNewFolderComponent : public HalvexDialogWindow
    , public juce::Button::Listener
    , public juce::TextEditor::Listener
    , public juce::Timer
    , public LiveObjectCount<HalvexNewFolderComponent>
{
public:
    HalvexNewFolderComponent (const juce::String& name, juce::FileBrowserComponent* browser, const juce::String& prompt);
    ~HalvexNewFolderComponent() override;

    virtual void setParentIsModal (bool isModal) { parentIsModal = isModal; }
    virtual void show (const juce::String& tag);
    virtual void hide();

    // "OK": creates the named folder in the browsed folder; false when it
    // was refused (empty, existing or not creatable).
    bool createFolder();

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    HalvexAlertComponent& getAlert() noexcept { return alert; }

private:
    bool parentIsModal = false;
    juce::Label promptLabel { "titleText_" };
    juce::TextEditor nameEditor { "textEditor_" };
    juce::TextButton okButton { "OK" }, cancelButton { "CANCEL" };
    HalvexAlertComponent alert;
    juce::FileBrowserComponent* browserComponent;
    juce::String tag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvexNewFolderComponent)
};
