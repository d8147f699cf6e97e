/*
 * Implements the modal dialogs: a message box, a file browser for opening and saving, and a prompt
 * for a new folder, on one base window that handles scaling, dragging and its place on the
 * desktop. Showing a dialog takes the modal state, from a modal parent if there is one, and hiding
 * it gives the state back, so nested dialogs pass it down and up in pairs. The alert and the
 * browser report an answer as a text message built around the tag given to show(). A save first
 * goes through SaveDecision, which compares resolved paths with the save root; if a file would be
 * overwritten, the browser opens a nested alert and finishes in actionListenerCallback().
 */
#include "Gui/Controls/HalvexDialogs.h"

#include "Gui/Controls/DialogResult.h"
#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/HalvexPalette.h"
#include "Gui/Floor/FloorViewHost.h"

#include <cmath>
#include <filesystem>

namespace
{
    // The amounts are larger than any dialog here, and JUCE caps them at the component's own size:
    // a dialog 200 high must keep all 200 on screen, so a drag stops at the edge of the limits.
    void keepInsideParent (juce::ComponentBoundsConstrainer& constrainer)
    {
        constrainer.setMinimumOnscreenAmounts (65536, 65536, 65536, 65536);
    }

    void paintDialogFrame (juce::Graphics& g, int width, int height)
    {
        g.setColour (HalvexPalette::panel());
        g.fillRect (0, 0, width, height);
        g.setColour (HalvexPalette::cream45());
        g.drawRect (0, 0, width, height, 1);
    }

    // Hands the modal state over from a modal parent while a dialog shows,
    // and back when it hides.
    void takeModalFromParent (juce::Component& dialog, bool parentIsModal)
    {
        // Passing false asks whether the parent is anywhere in the modal stack, not just on top of
        // it. Without a parent, or with parentIsModal unset, nothing changes hands.
        if (auto* parent = dialog.getParentComponent())
            if (parentIsModal && parent->isCurrentlyModal (false))
                parent->exitModalState (1);
    }

    void giveModalBackToParent (juce::Component& dialog, bool parentIsModal)
    {
        // The check for an already modal parent keeps a second hide() from entering the parent's
        // modal state again.
        if (auto* parent = dialog.getParentComponent())
            if (parentIsModal && ! parent->isCurrentlyModal (false))
                parent->enterModalState (true);
    }

    // Disabling alone leaves the look to each control; the half opacity makes it visible for any
    // component passed in.
    void setEnabledWithAlpha (juce::Component& c, bool enabled)
    {
        c.setEnabled (enabled);
        c.setAlpha (enabled ? 1.0f : 0.5f);
    }
}

// A dialog of its own goes onto the desktop when it shows and leaves it when
// it hides: a hidden native window still costs the program its window
// system's timers (a repaint tick at the screen's rate) while it idles.
HalvexDialogWindow::HalvexDialogWindow (const juce::String& name) : juce::TopLevelWindow (name, false)
{
    setAlwaysOnTop (true);
    keepInsideParent (constrainer);
}

// Total scale at which c appears: JUCE's own transforms times the factor of the floor view hosting
// it. A null component or an unusable product (zero, negative, infinite, NaN) counts as 1, so
// callers can divide by the result.
float HalvexDialogWindow::viewScaleOf (const juce::Component* c)
{
    if (c == nullptr)
        return 1.0f;
    const float scale = juce::Component::getApproximateScaleFactorForComponent (c) * FloorViewHost::viewScaleOf (c);
    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}

float HalvexDialogWindow::getDesktopScaleFactor() const
{
    // Only a window of its own is drawn at the view scale: the factor also
    // converts the window's position while it comes onto the desktop.
    return ownsWindow() ? viewScale * juce::Desktop::getInstance().getGlobalScaleFactor()
                        : juce::Component::getDesktopScaleFactor();
}

// Changes the scale of the dialog's own window while keeping its centre in place on the screen.
// Unusable values become 1, as in viewScaleOf().
void HalvexDialogWindow::setViewScale (float scale)
{
    if (! std::isfinite (scale) || scale <= 0.0f)
        scale = 1.0f;
    if (scale == viewScale)
        return;
    // Without a native window there is nothing to move; getDesktopScaleFactor() hands the stored
    // value over once the window is created.
    if (! isOnDesktop())
    {
        viewScale = scale;
        return;
    }
    // Its bounds are in its own units: the same centre on the screen is
    // another position in them.
    const auto centre = getScreenBounds().getCentre().toFloat();
    // The screen centre has to be read before this assignment, because the conversion to screen
    // coordinates uses the old scale. Afterwards a centre at (600, 300) with scale 1.5 lies at
    // (400, 200) in the window's new units.
    viewScale = scale;
    const float ratio = getDesktopScaleFactor() / juce::Desktop::getInstance().getGlobalScaleFactor();
    setBounds (getBounds().withCentre ((centre / ratio).roundToInt()));
    // The window takes the new scale even where its bounds came out the same.
    if (auto* peer = getPeer())
    {
        // The peer works in unscaled units, so each value is multiplied by the full factor: at 1.5
        // a 486 x 200 alert gets a native window of 729 x 300.
        const float f = getDesktopScaleFactor();
        const auto b = getBounds();
        peer->setBounds ({ juce::roundToInt ((float) b.getX() * f), juce::roundToInt ((float) b.getY() * f),
                           juce::roundToInt ((float) b.getWidth() * f), juce::roundToInt ((float) b.getHeight() * f) },
                         false);
    }
    repaint();
}

// The scale is taken over first, since the base class computes the position with
// getDesktopScaleFactor(); in the other order the dialog would be centred for the old scale.
void HalvexDialogWindow::centreAroundComponent (juce::Component* c, int width, int height)
{
    if (ownsWindow())
        setViewScale (viewScaleOf (c));
    juce::TopLevelWindow::centreAroundComponent (c, width, height);
}

// Gives a dialog with its own window a fresh native one before it appears. A dialog that is
// already visible keeps its window and only gets the title; one living inside a parent is left
// alone.
void HalvexDialogWindow::prepareToShow (const juce::String& title)
{
    if (ownsWindow() && ! isVisible())
    {
        if (isOnDesktop())
            removeFromDesktop();
        addToDesktop();
    }
    if (auto* peer = getPeer(); peer != nullptr && isOnDesktop())
        peer->setTitle (title);
}

// Counterpart of prepareToShow(). A dialog inside a parent is merely made invisible and stays its
// child.
void HalvexDialogWindow::hideWindow()
{
    setVisible (false);
    if (ownsWindow() && isOnDesktop())
        removeFromDesktop();
}

// Records where the drag began; mouseDrag() measures from that point, and the constrainer set up
// in the constructor limits the movement.
void HalvexDialogWindow::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
}

void HalvexDialogWindow::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e, &constrainer);
}

//==============================================================================
HalvexAlertComponent::HalvexAlertComponent (const juce::String& name, int k, int r1, int r2, bool condition,
                                            bool initialCondition, const juce::String& text)
    : HalvexDialogWindow (name),
      kind (k), reserved1 (r1), reserved2 (r2), hasCondition (condition), conditionState (initialCondition),
      conditionText (text)
{
    icon = iconFor (kind);

    addAndMakeVisible (messageLabel);
    messageLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setColour (juce::Label::textColourId, HalvexPalette::cream());

    for (auto* button : { &okButton, &cancelButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    // The tick box exists only for alerts with a condition, so elsewhere a null conditionToggle
    // means that there is none.
    if (hasCondition)
    {
        conditionToggle = std::make_unique<juce::ToggleButton> (conditionText);
        addAndMakeVisible (*conditionToggle);
        conditionToggle->setToggleState (conditionState, juce::dontSendNotification);
        conditionToggle->setWantsKeyboardFocus (false);
    }
    setSize (486, 200);
}

// Leaves the modal stack if the alert is destroyed while showing. Unlike hide(), this does not
// return the modal state to the parent, so an owner that needs it back must call hide() first.
HalvexAlertComponent::~HalvexAlertComponent()
{
    if (isCurrentlyModal (false))
        exitModalState (0);
}

// Lets other code create alerts through the HalvexAlert interface alone. The caller owns the
// result; the tick box starts with the constructor's default state and text.
HalvexAlertFactory HalvexAlertComponent::factory()
{
    return [] (const juce::String& name, int k, int first, int second, bool hasCheckBox) -> std::unique_ptr<HalvexAlert> {
        return std::make_unique<HalvexAlertComponent> (name, k, first, second, hasCheckBox);
    };
}

// Kind 3 gets the happy picture and kind 4 the sad one; every other value, such as the 1 used by
// the dialogs below, falls back to the warning.
juce::Image HalvexAlertComponent::iconFor (int k)
{
    return HalvexArtwork::get (k == 3 ? "alert_happy_50" : k == 4 ? "alert_sad_50"
                                                                  : "alert_warning_50");
}

void HalvexAlertComponent::setMessageText (const juce::String& text)
{
    messageLabel.setText (text, juce::dontSendNotification);
}

// Mode 1 is a plain information with a single button, mode 2 a question with two. Any other mode
// returns before the modal state is touched, so the parent stays in charge.
void HalvexAlertComponent::show (int mode, int newKind, const juce::String& newTag)
{
    if (mode != 1 && mode != 2)
        return;

    prepareToShow ("Ferrocanto Deck");
    takeModalFromParent (*this, parentIsModal);
    // The last argument keeps JUCE from deleting the alert when it is dismissed; it belongs to
    // whoever created it.
    enterModalState (true, nullptr, false);
    tag = newTag;
    if (newKind != kind)
    {
        kind = newKind;
        icon = iconFor (kind);
    }

    // The tick box takes its height from the message: the label ends at 56 + 72 = 128, where the
    // box begins, and otherwise reaches down to 148, just above the buttons at 154.
    if (conditionToggle != nullptr)
    {
        messageLabel.setBounds (6, 56, 472, 72);
        conditionToggle->setBounds (129, 128, 227, 20);
    }
    else
    {
        messageLabel.setBounds (6, 56, 472, 92);
    }

    // Two buttons span 129 to 356 and leave equal margins in the 486 wide dialog, give or take a
    // pixel. The single one starts at 189, so its middle is 189 + 54 = 243, half the width.
    if (mode == 2)
    {
        okButton.setBounds (129, 154, 108, 30);
        cancelButton.setBounds (248, 154, 108, 30);
        cancelButton.setVisible (true);
    }
    else
    {
        okButton.setBounds (189, 154, 108, 30);
        cancelButton.setVisible (false);
    }
    setVisible (true);
}

// Reverses the handover made in show(): the alert leaves the modal state, then the parent takes it
// back, and only then does the window go.
void HalvexAlertComponent::hide()
{
    exitModalState (1);
    giveModalBackToParent (*this, parentIsModal);
    hideWindow();
}

// The visibility of the cancel button tells the modes apart: without it the alert is an
// information, which closes and sends no message.
void HalvexAlertComponent::okButtonClicked()
{
    if (! cancelButton.isVisible())
    {
        hide();
        return;
    }
    hide();
    // The ticked condition travels as a word before the tag: with the tag "kit" the message ends
    // in "okButtonClicked conditionStateTrue kit". The tag stays changed until the next show()
    // replaces it.
    if (conditionToggle != nullptr && conditionToggle->getToggleState())
        tag = "conditionStateTrue " + tag;
    sendActionMessage (tag.isEmpty() ? juce::String ("HalvexAlertComponent okButtonClicked")
                                     : "HalvexAlertComponent okButtonClicked " + tag);
}

// The tick box is left out of a cancelled answer, so a listener learns its state only from OK.
void HalvexAlertComponent::cancelButtonClicked()
{
    hide();
    sendActionMessage (tag.isEmpty() ? juce::String ("HalvexAlertComponent cancelButtonClicked")
                                     : "HalvexAlertComponent cancelButtonClicked " + tag);
}

// The icon is centred on the width at a fixed 12 from the top: one 50 wide starts at 243 - 25 =
// 218. The border uses the fixed size given to setSize() in the constructor.
void HalvexAlertComponent::paint (juce::Graphics& g)
{
    g.fillAll (HalvexPalette::panel());
    if (icon.isValid())
        HalvexArtwork::drawFrame (g, icon, icon.getBounds(),
                                  { juce::roundToInt ((float) getWidth() * 0.5f) - icon.getWidth() / 2, 12, icon.getWidth(),
                                    icon.getHeight() });
    g.setColour (HalvexPalette::cream45());
    g.drawRect (0, 0, 486, 200, 1);
}

void HalvexAlertComponent::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        okButtonClicked();
    else if (button == &cancelButton)
        cancelButtonClicked();
}

//==============================================================================
juce::File SaveDecision::canonical (const juce::File& file)
{
    std::error_code error;
    const auto path = std::filesystem::weakly_canonical (std::filesystem::path (file.getFullPathName().toStdString()), error);
    return error ? file : juce::File (juce::String (path.string()));
}

// Without a save root every place is allowed; a relative root allows none, since it names no
// definite folder. Both paths are resolved before they are compared, so with the root /a/b the
// file /a/b/../c counts as /a/c and is outside. The root itself counts as inside.
bool SaveDecision::isInsideRoot (const juce::File& file, const juce::String& saveRootPath)
{
    if (saveRootPath.isEmpty())
        return true;
    if (! juce::File::isAbsolutePath (saveRootPath))
        return false;
    const auto root = canonical (juce::File (saveRootPath));
    const auto target = canonical (file);
    return target == root || target.isAChildOf (root);
}

// Works out what pressing SAVE should do, without writing anything or showing a dialog. The order
// matters: a place outside the root is refused even when it is the browsed folder, and the
// overwrite question comes only after the final name has passed the root check.
SaveDecision SaveDecision::decide (const juce::File& chosen, const juce::File& browsedFolder,
                                   const juce::String& saveRootPath, const juce::String& extension)
{
    SaveDecision decision;
    if (chosen == juce::File() || chosen.getFullPathName().isEmpty())
        return decision;

    if (! isInsideRoot (chosen, saveRootPath))
    {
        decision.action = Action::refuseOutside;
        return decision;
    }
    // With an empty name box the browser reports the folder itself as its selection, which is no
    // file name, so the decision is returned as it was constructed.
    if (chosen == browsedFolder || canonical (chosen) == canonical (browsedFolder))
        return decision;

    // The comparison is case-sensitive: with the extension ".abc" the name "Take" becomes
    // "Take.abc" and "Take.abc" stays, but "Take.ABC" becomes "Take.ABC.abc".
    auto path = canonical (chosen).getFullPathName();
    if (! path.endsWith (extension))
        path += extension;
    decision.file = juce::File (path);

    // The extension may have turned the name into a link leading out; the
    // root itself is no file to save.
    if (! isInsideRoot (decision.file, saveRootPath) || (saveRootPath.isNotEmpty() && canonical (decision.file) == canonical (juce::File (saveRootPath))))
    {
        decision.action = Action::refuseOutside;
        return decision;
    }

    if (decision.file.exists())
    {
        // The question shows the path below the root where there is one: /music/live/a.x under
        // /music reads "live/a.x". The root is resolved here too, because the file already is and
        // a link in only one of them would give a path full of "..".
        decision.action = Action::askOverwrite;
        decision.overwriteText = saveRootPath.isEmpty()
                                     ? decision.file.getFullPathName()
                                     : decision.file.getRelativePathFrom (canonical (juce::File (saveRootPath)));
        return decision;
    }
    decision.action = Action::save;
    return decision;
}

//==============================================================================
HalvexFileBrowser::HalvexFileBrowser (const juce::String& name, const juce::String& windowTitle, const juce::File& initialFolder,
                                      const juce::String& pattern, int m, int title, int r1, int r2, int r3, bool condition,
                                      bool initialCondition, const juce::String& text)
    : HalvexDialogWindow (name),
      caption (windowTitle.isEmpty() ? juce::String ("Ferrocanto Deck") : windowTitle),
      wildcard (pattern.isEmpty() ? juce::String ("*") : pattern), currentFolder (initialFolder), mode (m), titleKind (title),
      reserved1 (r1), reserved2 (r2), reserved3 (r3), hasCondition (condition), conditionState (initialCondition),
      conditionText (text)
{
    setColour (juce::ScrollBar::thumbColourId, HalvexPalette::thumb());

    // Indexed by mode, with slot 0 only as padding. The values are sums of JUCE's browser flags: 5
    // is open (1) plus files (4), 9 is open plus folders (8), and 134 is save (2) plus files plus
    // the overwrite warning (128). A mode outside 1 to 5 creates no content, which is why the
    // methods below test browserComponent for null.
    static const int flagsByMode[] = { 0, 5, 21, 29, 9, 134 };
    if (mode >= 1 && mode <= 5)
        createContent (flagsByMode[mode]);
    setSize (640, 480);
}

// The timer stops before the components it reads are gone. The new-folder dialog holds a plain
// pointer to the browser component, so it goes first; the file filter is a member that outlives
// this body and thus the browser pointing at it.
HalvexFileBrowser::~HalvexFileBrowser()
{
    stopTimer();
    if (isCurrentlyModal (false))
        exitModalState (0);
    alert.reset();
    newFolderDialog.reset();
    browserComponent.reset();
}

void HalvexFileBrowser::createContent (int flags)
{
    const bool files = (flags & juce::FileBrowserComponent::canSelectFiles) != 0;
    const bool folders = (flags & juce::FileBrowserComponent::canSelectDirectories) != 0;
    // The old browser has to go before its filter is replaced, because it keeps only a pointer to
    // it.
    browserComponent.reset();
    fileFilter = std::make_unique<juce::WildcardFileFilter> (files ? wildcard : juce::String(),
                                                             folders ? juce::String ("*") : juce::String(), juce::String());
    browserComponent = std::make_unique<juce::FileBrowserComponent> (flags, currentFolder, fileFilter.get(), nullptr);
    addAndMakeVisible (*browserComponent);
    browserComponent->addListener (this);

    // The list gives up 20 pixels for the tick box: it ends at 405 instead of 425, the box fills
    // 408 to 428 and the buttons start at 435.
    if (hasCondition)
    {
        browserComponent->setBounds (0, 50, 640, 355);
        conditionToggle = std::make_unique<juce::ToggleButton> (conditionText);
        addAndMakeVisible (*conditionToggle);
        conditionToggle->setBounds (375, 408, 227, 20);
        conditionToggle->setToggleState (conditionState, juce::dontSendNotification);
        conditionToggle->setWantsKeyboardFocus (false);
    }
    else
    {
        browserComponent->setBounds (0, 50, 640, 375);
    }

    static const char* const mainTexts[] = { nullptr, "SAVE", "LOAD", "IMPORT" };
    // Other title kinds leave mainButton null: the dialog can then only be cancelled, and a double
    // click does nothing.
    if (titleKind >= 1 && titleKind <= 3)
    {
        mainButton = std::make_unique<juce::TextButton> (mainTexts[titleKind]);
        showListened (*mainButton, { 375, 435, 108, 30 }, this);
    }
    showListened (cancelButton, { 494, 435, 108, 30 }, this);

    // Only the save mode can create folders. The prompt is a hidden child of this browser and is
    // told that its parent is modal, so that the two hand the modal state over between them.
    if (mode == 5)
    {
        newFolderButton = std::make_unique<juce::TextButton> ("NEW FOLDER");
        showListened (*newFolderButton, { 37, 435, 108, 30 }, this);
        newFolderButton->setWantsKeyboardFocus (false);
        newFolderDialog = std::make_unique<HalvexNewFolderComponent> ("newFolderComponent_", browserComponent.get(),
                                                                      "Please enter the name of the new folder:");
        addChildComponent (*newFolderDialog);
        newFolderDialog->setParentIsModal (true);
    }
}

void HalvexFileBrowser::setCurrentFolder (const juce::File& folder)
{
    currentFolder = folder;
    if (browserComponent != nullptr)
        browserComponent->setRoot (folder);
}

// Each showing starts with a freshly read folder and an empty name, while the browsed folder stays
// where it was last left. The timer runs only between here and hide().
void HalvexFileBrowser::show (const juce::String& newTag)
{
    prepareToShow (caption);
    takeModalFromParent (*this, parentIsModal);
    enterModalState (true, nullptr, false);
    tag = newTag;
    if (browserComponent != nullptr)
    {
        browserComponent->refresh();
        browserComponent->setFileName ({});
    }
    setVisible (true);
    // The name box takes the keys at once where the window can have them now.
    if (auto* box = getNameBox(); box != nullptr && box->isShowing())
    {
        toFront (true);
        box->grabKeyboardFocus();
    }
    startTimer (200);
}

void HalvexFileBrowser::focusGained (FocusChangeType)
{
    // Keys the window itself is given go to the name box: a window manager
    // hands a new window the keyboard only once it has framed and shown it,
    // after show() asked for them, and JUCE gives them to the window.
    if (auto* box = getNameBox(); box != nullptr && box->isShowing())
        box->grabKeyboardFocus();
}

// JUCE offers no access to the browser's name box, so it is found as the first text editor among
// the direct children. Null if there is no content or no such child.
juce::TextEditor* HalvexFileBrowser::getNameBox() const
{
    if (browserComponent != nullptr)
        for (auto* child : browserComponent->getChildren())
            if (auto* box = dynamic_cast<juce::TextEditor*> (child))
                return box;
    return nullptr;
}

void HalvexFileBrowser::hide()
{
    exitModalState (1);
    giveModalBackToParent (*this, parentIsModal);
    hideWindow();
    stopTimer();
}

// Brings the buttons in line with the selection five times a second. In save mode the new-folder
// button is also dimmed while the browsed folder lies outside the save root; the folder-selecting
// mode 4 is not adjusted here.
void HalvexFileBrowser::timerCallback()
{
    if (browserComponent == nullptr)
        return;
    if (mode == 5)
    {
        if (mainButton != nullptr)
            setEnabledWithAlpha (*mainButton, browserComponent->currentFileIsValid());
        if (saveRootPath.isNotEmpty() && newFolderButton != nullptr)
        {
            const auto browsed = browserComponent->getRoot();
            setEnabledWithAlpha (*newFolderButton, SaveDecision::isInsideRoot (browsed, saveRootPath));
        }
    }
    else if (mode == 1 && mainButton != nullptr)
    {
        setEnabledWithAlpha (*mainButton, browserComponent->getSelectedFile (0).existsAsFile());
    }
}

juce::File HalvexFileBrowser::chosenFile() const
{
    return browserComponent != nullptr ? browserComponent->getSelectedFile (0) : juce::File();
}

juce::String HalvexFileBrowser::tagWithCondition() const
{
    return conditionToggle != nullptr && conditionToggle->getToggleState() ? "conditionStateTrue " + tag : tag;
}

// Writes the prefix into the tag itself, so it may run only once per show(); a second call with
// the box ticked would add the word twice.
void HalvexFileBrowser::applyConditionPrefix()
{
    tag = tagWithCondition();
}

// Builds, for the tag "kit", a message such as "HalvexFileBrowser okButtonClicked kit saveFile
// path:/s/a.x". The path comes last, so spaces in it cannot split the words before it. Pass true
// for conditionFromAlert only when applyConditionPrefix() has not run, or the condition would
// appear twice.
void HalvexFileBrowser::sendSave (const juce::File& file, bool conditionFromAlert)
{
    juce::String message = "HalvexFileBrowser okButtonClicked ";
    if (conditionFromAlert)
        message += "conditionStateTrue ";
    if (tag.isNotEmpty())
        message += tag + " ";
    sendActionMessage (message + "saveFile path:" + file.getFullPathName());
}

// Acts on modes 5, 1 and 4; in the others the browser stays open. The selection can still be read
// after hide(), since only show() clears the name.
void HalvexFileBrowser::okButtonClicked()
{
    if (browserComponent == nullptr)
        return;

    if (mode == 5)
    {
        const auto decision = SaveDecision::decide (chosenFile(), browserComponent->getRoot(), saveRootPath, fileExtension);
        switch (decision.action)
        {
            case SaveDecision::Action::ignore:
                return;
            case SaveDecision::Action::refuseOutside:
                // A plain information: no tick box, no answer.
                alert.reset();
                alert = std::make_unique<HalvexAlertComponent> ("Halvex Alert Window", 1, 1, 3, false);
                addChildComponent (*alert);
                alert->setBounds ((int) (getWidth() * 0.5 - 243), (int) (getHeight() * 0.5 - 100), 486, 200);
                alert->setParentIsModal (true);
                alert->setMessageText ("Please save the file at: " + saveRootPath);
                alert->show (1, 1, {});
                return;
            case SaveDecision::Action::askOverwrite:
                // The browser stays open behind the question. Saving goes on in
                // actionListenerCallback() if the answer is yes; a no simply returns to the
                // browser.
                showAlert (2, 1, "HalvexFileBrowser",
                           "Are you sure you want to overwrite this file?\n\n\"" + decision.overwriteText + "\"");
                return;
            case SaveDecision::Action::save:
                hide();
                applyConditionPrefix();
                sendSave (decision.file, false);
                return;
        }
    }
    else if (mode == 1)
    {
        hide();
        sendActionMessage ("HalvexFileBrowser okButtonClicked " + (tag.isEmpty() ? juce::String() : tag + " ")
                           + "openFile path:" + chosenFile().getFullPathName());
    }
    else if (mode == 4)
    {
        hide();
        sendActionMessage ("HalvexFileBrowser okButtonClicked " + (tag.isEmpty() ? juce::String() : tag + " ")
                           + "openDirectory path:" + chosenFile().getFullPathName());
    }
}

void HalvexFileBrowser::actionListenerCallback (const juce::String& message)
{
    // Only our own overwrite question, recognised by its exact tag.
    const auto answer = DialogResult::readAlert (message);
    if (! answer.valid || ! answer.ok || answer.tag != "HalvexFileBrowser" || browserComponent == nullptr)
        return;

    // Decide again: the folder may have changed while the question was open.
    const auto decision = SaveDecision::decide (chosenFile(), browserComponent->getRoot(), saveRootPath, fileExtension);
    // Both outcomes count as confirmed: the file may have vanished since the question, which turns
    // an overwrite into a plain save. A refused or empty choice leaves the browser open.
    if (decision.action != SaveDecision::Action::askOverwrite && decision.action != SaveDecision::Action::save)
        return;
    hide();
    // The tick box of the alert replaces the browser's own here, which is why the tag is sent
    // without applyConditionPrefix().
    sendSave (decision.file, answer.conditionTicked);
}

// Save and open modes report the cancel, and only save adds the ticked condition. The remaining
// modes close without a message.
void HalvexFileBrowser::cancelButtonClicked()
{
    hide();
    if (mode == 5)
    {
        applyConditionPrefix();
        sendActionMessage ("HalvexFileBrowser cancelButtonClicked " + (tag.isEmpty() ? juce::String() : tag + " ") + "saveFile");
    }
    else if (mode == 1)
    {
        sendActionMessage ("HalvexFileBrowser cancelButtonClicked " + (tag.isEmpty() ? juce::String() : tag + " ") + "openFile");
    }
}

// Does nothing unless the browsed folder still exists. The prompt is centred by hand: 320 - 243 =
// 77 across and 240 - 100 = 140 down.
void HalvexFileBrowser::newFolderButtonClicked()
{
    if (browserComponent == nullptr || newFolderDialog == nullptr || ! browserComponent->getRoot().isDirectory())
        return;
    newFolderDialog->setBounds ((int) (getWidth() * 0.5 - 243), (int) (getHeight() * 0.5 - 100), 486, 200);
    newFolderDialog->show ({});
}

// Builds a new alert for each question, so no tag or listener is left from the last one. Its tick
// box starts with the state of the browser's own, and the browser listens for the answer before
// the alert can be clicked.
void HalvexFileBrowser::showAlert (int alertMode, int kind, const juce::String& alertTag, const juce::String& message)
{
    alert.reset();
    alert = std::make_unique<HalvexAlertComponent> ("Halvex Alert Window", 1, 1, 3, hasCondition,
                                                    conditionToggle != nullptr && conditionToggle->getToggleState(),
                                                    conditionText);
    addChildComponent (*alert);
    alert->setBounds ((int) (getWidth() * 0.5 - 243), (int) (getHeight() * 0.5 - 100), 486, 200);
    alert->setParentIsModal (true);
    alert->addActionListener (this);
    alert->setMessageText (message);
    alert->show (alertMode, kind, alertTag);
}

void HalvexFileBrowser::closeAlert()
{
    if (alert != nullptr)
    {
        // Hiding comes before the reset because only hide() returns the modal state to the
        // browser.
        alert->hide();
        alert.reset();
    }
}

void HalvexFileBrowser::paint (juce::Graphics& g)
{
    // The title fills the 50 pixels left free above the file list; an unknown title kind leaves
    // just the frame.
    paintDialogFrame (g, 640, 480);
    static const char* const titles[] = { nullptr, "SAVE AS", "LOAD", "IMPORT" };
    if (titleKind >= 1 && titleKind <= 3)
    {
        g.setColour (HalvexPalette::cream());
        g.setFont (juce::Font ("Arial", 20.0f, juce::Font::plain));
        g.drawText (titles[titleKind], 0, 0, 640, 50, juce::Justification::centred, true);
    }
}

void HalvexFileBrowser::buttonClicked (juce::Button* button)
{
    if (button == mainButton.get())
        okButtonClicked();
    else if (button == &cancelButton)
        cancelButtonClicked();
    else if (button == newFolderButton.get())
        newFolderButtonClicked();
}

// Goes through the button instead of calling okButtonClicked() directly, so a double click is
// ignored while the button is disabled.
void HalvexFileBrowser::fileDoubleClicked (const juce::File&)
{
    if (mainButton != nullptr)
        mainButton->triggerClick();
}

//==============================================================================
HalvexNewFolderComponent::HalvexNewFolderComponent (const juce::String& name, juce::FileBrowserComponent* browser,
                                                    const juce::String& prompt)
    : HalvexDialogWindow (name), alert ("Halvex Alert Window", 1, 1, 3, false), browserComponent (browser)
{
    promptLabel.setText (prompt, juce::dontSendNotification);
    promptLabel.setJustificationType (juce::Justification::centred);
    promptLabel.setColour (juce::Label::textColourId, HalvexPalette::cream());
    addAndMakeVisible (promptLabel);
    promptLabel.setBounds (20, 50, 446, 24);

    showListened (nameEditor, { 20, 88, 446, 24 }, this);
    showListened (okButton, { 129, 154, 108, 30 }, this);
    showListened (cancelButton, { 248, 154, 108, 30 }, this);

    addChildComponent (alert);
    alert.setBounds (0, 0, 486, 200);
    alert.setParentIsModal (true);
    setSize (486, 200);
}

HalvexNewFolderComponent::~HalvexNewFolderComponent()
{
    stopTimer();
    if (isCurrentlyModal (false))
        exitModalState (0);
}

// Needs no prepareToShow(), as the prompt lives inside the browser and not in a window of its own.
// The last name typed is cleared each time.
void HalvexNewFolderComponent::show (const juce::String& newTag)
{
    takeModalFromParent (*this, parentIsModal);
    nameEditor.clear();
    enterModalState (true, nullptr, false);
    tag = newTag;
    setVisible (true);
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();
    startTimer (200);
}

void HalvexNewFolderComponent::hide()
{
    exitModalState (1);
    giveModalBackToParent (*this, parentIsModal);
    setVisible (false);
    stopTimer();
}

// Returns true only when the folder was created. On failure the prompt stays open, so another name
// can be tried; an empty name fails without a message.
bool HalvexNewFolderComponent::createFolder()
{
    // Characters not allowed in file names are dropped, not replaced: "a/b" becomes "ab". Trimming
    // afterwards catches names that consist of spaces only.
    const auto name = juce::File::createLegalFileName (nameEditor.getText()).trim();
    if (name.isEmpty() || browserComponent == nullptr)
        return false;

    // A name is one folder inside the browsed one: "." and ".." would name
    // the folder itself or its parent.
    const auto folder = browserComponent->getRoot();
    const auto target = folder.getChildFile (name);
    if (name == "." || name == ".." || target.exists() || target.getParentDirectory() != folder)
    {
        alert.setMessageText ("The folder name already exist! Try different name.");
        alert.show (1, 1, {});
        return false;
    }
    if (! target.createDirectory())
    {
        alert.setMessageText ("Couldn't create the folder! Try different name.");
        alert.show (1, 1, {});
        return false;
    }
    // The list is read again so that the new folder appears, and then the prompt returns the modal
    // state to the browser.
    browserComponent->refresh();
    hide();
    return true;
}

void HalvexNewFolderComponent::paint (juce::Graphics& g)
{
    paintDialogFrame (g, 486, 200);
}

void HalvexNewFolderComponent::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        createFolder();
    else if (button == &cancelButton)
        hide();
}

// OK stays dimmed while the box is empty. A box holding only spaces enables it, and createFolder()
// then turns the name down.
void HalvexNewFolderComponent::timerCallback()
{
    setEnabledWithAlpha (okButton, nameEditor.getText().isNotEmpty());
}

// Return uses the button's own path, so it has no effect while OK is disabled.
void HalvexNewFolderComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    okButton.triggerClick();
}

void HalvexNewFolderComponent::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    cancelButton.triggerClick();
}
