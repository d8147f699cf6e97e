/*
 * Stands for one module on the floor and turns dragging, dropping and the right-click menu into
 * text messages with its floor and column. contextMenuMessage and dropMessage only build those
 * texts; contextMenuResult and itemDropped supply the panel's position and pass them on. The live
 * switch instead writes straight to the module, at the index showLiveSwitchEditor has stored. A
 * macro assignment does both: it changes the module, then reports the change for the history. The
 * module pointer may be null, which the methods that write to it test first.
 */
#include "Gui/Floor/ModuleViewController.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Floor/AddModuleMenuBuilder.h"
#include "Gui/Floor/DragDescription.h"
#include "Gui/Floor/DropHighlight.h"
#include "Gui/Floor/FloorViewHost.h"
#include "Processor/Edit/ActionMessage.h"
#include "Dsp/Base/ModuleModel.h"

namespace
{
    const juce::Colour veil = juce::Colours::black.withAlpha (0.75f);

    juce::String floorAndColumn (int floorId, int columnId)
    {
        return "floorId:" + juce::String (floorId) + " column:" + juce::String (columnId);
    }

    // The text begins with InsertView although a panel sends it, so an insertion beside a panel
    // reads the same to the listener as one from an insert point. Its wording has to stay equal to
    // that of insertMessage in InsertView.cpp.
    juce::String insertMessage (int floorId, int columnId, int offsetResult)
    {
        const auto choice = AddModuleMenuBuilder::decode (offsetResult);
        if (choice.withCabinet)
            return "InsertView insertPlus " + floorAndColumn (floorId, columnId) + " moduleId:"
                   + juce::String (choice.moduleId) + " secondmoduleId:" + juce::String (AddModuleMenuBuilder::cabinetId);
        return "InsertView insert " + floorAndColumn (floorId, columnId) + " moduleId:" + juce::String (choice.moduleId);
    }

    bool isExactlyShift (juce::ModifierKeys mods)
    {
        return mods.getRawFlags() == juce::ModifierKeys::shiftModifier;
    }

    // The same range is tested in InsertView::dropMessage; the two must agree for shift to mean
    // the same on a panel and between panels.
    bool isAmp (int id) { return id >= 100 && id <= 127; }
}

//==============================================================================
LiveSwitchEditor::LiveSwitchEditor()
{
    setName ("liveSwitchEditor_");
    onSwitch.setImage (HalvexArtwork::get ("live_switch_50x40"));
    // The button flips its state before its listeners hear of the click, so liveSwitchClicked
    // reads the new state.
    onSwitch.setClickingTogglesState (true);
    addAndMakeVisible (onSwitch);
}

void LiveSwitchEditor::resized() { onSwitch.setBounds (4, 4, 50, 20); }

void LiveSwitchEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (veil);
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (bounds.getX() + 1.0f, bounds.getY() + 1.0f, bounds.getWidth() - 3.0f,
                            bounds.getHeight() - 3.0f, 3.0f, 1.0f);
}

//==============================================================================
ModuleViewController::ModuleViewController (ModuleModel* moduleToShow, juce::Component* parent, const juce::String& name)
    : juce::Component (name), module (moduleToShow), popupParent (parent)
{
    auto& random = juce::Random::getSystemRandom();
    panelColour = juce::Colour::fromHSV (random.nextFloat(), random.nextFloat(), random.nextFloat(), 1.0f);
    setSize (defaultWidth, defaultHeight);
    addChildComponent (liveSwitchEditor);
    liveSwitchEditor.getOnSwitchButton()->addListener (&onSwitchListener);
}

ModuleViewController::~ModuleViewController()
{
    // Unregistered first, so the button holds no pointer to a dead listener while the members are
    // destroyed, whatever their order.
    liveSwitchEditor.getOnSwitchButton()->removeListener (&onSwitchListener);
}

juce::String ModuleViewController::getDragDescription() const { return DragDescription::make (dragTypeWord, moduleId); }

//==============================================================================
void ModuleViewController::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (56, 56, 56));
    g.setColour (panelColour);
    g.fillRect (1, 1, getWidth() - 2, getHeight() - 2);
}

void ModuleViewController::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, so the shade also covers the controls on the panel. Both flags
    // together do not darken it twice.
    if (highlighted || menuOpen)
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
    }
}

//==============================================================================
juce::ScaledImage ModuleViewController::makeDragImage()
{
    const float viewScale = FloorViewHost::viewScaleOf (popupParent);
    auto snapshot = createComponentSnapshot (getLocalBounds(), false, 1.0f);

    // This style flattens the snapshot onto a dark ground. A panel 460 pixels wide appears 460 /
    // 4.6 = 100 logical pixels wide at view scale 1, and 200 at view scale 2.
    if (FloorViewHost::needsOpaqueDragImageOf (popupParent))
    {
        juce::Image opaque (juce::Image::ARGB, snapshot.getWidth(), snapshot.getHeight(), true);
        juce::Graphics g (opaque);
        g.fillAll (juce::Colour (18, 16, 17));
        g.drawImageAt (snapshot.convertedToFormat (juce::Image::RGB), 0, 0);
        // A small thumbnail: 4.6 image pixels per logical pixel shrinks it.
        return { opaque, 4.6 / viewScale };
    }

    // The two passes leave 0.6 * 0.6 = 0.36 of the opacity, fainter than the 0.6 of a browser
    // icon.
    snapshot.multiplyAllAlphas (0.6f);
    snapshot.multiplyAllAlphas (0.6f);
    return { snapshot, 1.0 / viewScale };
}

void ModuleViewController::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
    {
        // The drag starts on the press, not on the first movement. With this as its source, drop
        // targets can cast it back to a panel and read its floor and column.
        startDragging (getDragDescription(), this, makeDragImage(), true);
        return;
    }

    if (e.mods.isPopupMenu())
    {
        menuOpen = true;
        repaint();
        // The panel may be deleted while the menu is open; the SafePointer is then null and the
        // result is dropped.
        juce::Component::SafePointer<ModuleViewController> safeThis (this);
        buildContextMenu().showMenuAsync (juce::PopupMenu::Options(), [safeThis] (int result) {
            if (safeThis != nullptr)
                safeThis->contextMenuResult (result);
        });
    }
}

void ModuleViewController::mouseDrag (const juce::MouseEvent&) { dragMessages.dragged (*this); }

void ModuleViewController::mouseUp (const juce::MouseEvent&) { dragMessages.released (*this); }

//==============================================================================
juce::PopupMenu ModuleViewController::buildContextMenu() const
{
    juce::PopupMenu menu;
    // Without a menu builder the panel still offers Duplicate and Remove. Their ids 1 and 2 have
    // to stay outside the bands, since all entries share one result number.
    if (addModuleMenu != nullptr)
    {
        menu.addSubMenu ("Add New Module to Left", addModuleMenu->buildAddModuleMenu (floorId, AddModuleMenuBuilder::bandAddLeft));
        menu.addSubMenu ("Add New Module to Right",
                         addModuleMenu->buildAddModuleMenu (floorId, AddModuleMenuBuilder::bandAddRight));
        menu.addSeparator();
        menu.addSubMenu ("Replace With", addModuleMenu->buildAddModuleMenu (floorId, AddModuleMenuBuilder::bandReplace));
        menu.addSeparator();
    }
    menu.addItem (1, "Duplicate");
    menu.addItem (2, "Remove");
    return menu;
}

juce::String ModuleViewController::contextMenuMessage (int r, int f, int c)
{
    if (r == 1)
        return "ModuleViewController duplicate " + floorAndColumn (f, c);
    if (r == 2)
        return "ModuleViewController remove " + floorAndColumn (f, c);
    // The tests rely on bandAddRight, bandAddLeft and bandReplace ascending in that order. A band
    // runs from just above its base up to and including the next base, and subtracting the base
    // restores the result to decode. For a panel in column 2, adding to the right inserts at 3 and
    // adding to the left at 2.
    if (r > AddModuleMenuBuilder::bandAddRight && r <= AddModuleMenuBuilder::bandAddLeft)
        return insertMessage (f, c + 1, r - AddModuleMenuBuilder::bandAddRight);
    if (r > AddModuleMenuBuilder::bandAddLeft && r <= AddModuleMenuBuilder::bandReplace)
        return insertMessage (f, c, r - AddModuleMenuBuilder::bandAddLeft);
    if (r > AddModuleMenuBuilder::bandReplace)
    {
        // This last band has no upper limit. Its messages carry the word noWarning, which the
        // replacements built by dropMessage do not.
        const auto choice = AddModuleMenuBuilder::decode (r - AddModuleMenuBuilder::bandReplace);
        if (choice.withCabinet)
            return "ModuleViewController replacePlus noWarning " + floorAndColumn (f, c) + " moduleId:"
                   + juce::String (choice.moduleId) + " secondmoduleId:" + juce::String (AddModuleMenuBuilder::cabinetId);
        return "ModuleViewController replace noWarning " + floorAndColumn (f, c) + " moduleId:"
               + juce::String (choice.moduleId);
    }
    return {};
}

void ModuleViewController::contextMenuResult (int result)
{
    // A dismissed menu comes through here too. Both flags are handed over because either one keeps
    // the shade of paintOverChildren on.
    DropHighlight::endMenu (*this, *this, contextMenuMessage (result, floorId, columnId), menuOpen, highlighted);
}

//==============================================================================
juce::String ModuleViewController::dropMessage (const juce::String& description, juce::ModifierKeys mods, int f, int c)
{
    const auto kind = DragDescription::kindOf (description);
    if (kind == DragDescription::Kind::containerIcon && f != 0)
        return {};
    if (! DragDescription::isIcon (kind))
        return {};

    const int id = DragDescription::moduleIdOf (description);
    // Shift with amp 105 over floor 0, column 2 asks for replacePlus with 105 and cabinetId as the
    // second module. Without shift, or with 200, which is outside the amp range, a single module
    // takes the panel's place.
    if (kind == DragDescription::Kind::moduleIcon && isExactlyShift (mods) && isAmp (id))
        return "ModuleViewController replacePlus " + floorAndColumn (f, c) + " moduleId:" + juce::String (id)
               + " secondmoduleId:" + juce::String (AddModuleMenuBuilder::cabinetId);
    return "ModuleViewController replace " + floorAndColumn (f, c) + " moduleId:" + juce::String (id);
}

bool ModuleViewController::isInterestedInDragSource (const SourceDetails& details)
{
    const auto kind = DragDescription::kindOf (details.description);
    // A dragged panel is refused here: moving one is the work of InsertView.
    return kind == DragDescription::Kind::moduleIcon || (kind == DragDescription::Kind::containerIcon && floorId == 0);
}

void ModuleViewController::itemDragEnter (const SourceDetails& details)
{
    if (DragDescription::isIcon (DragDescription::kindOf (details.description)))
        DropHighlight::set (*this, highlighted, true);
}

void ModuleViewController::itemDragExit (const SourceDetails& details)
{
    if (DragDescription::isIcon (DragDescription::kindOf (details.description)))
        DropHighlight::set (*this, highlighted, false);
}

void ModuleViewController::itemDropped (const SourceDetails& details)
{
    const auto message = dropMessage (details.description.toString(), juce::ModifierKeys::getCurrentModifiers(),
                                      floorId, columnId);
    // JUCE posts action messages, so the listener acts after this method has returned, not in the
    // middle of it.
    if (message.isNotEmpty())
        sendActionMessage (message);
    highlighted = false;
    repaint();
}

//==============================================================================
void ModuleViewController::showLiveSwitchEditor (int index, bool moduleOnInThatScene)
{
    liveIndex = index;
    liveSwitchEditor.setBounds (getLocalBounds());
    // No notification is sent, because this only displays the state; a click message would write
    // it back to the module through liveSwitchClicked.
    liveSwitchEditor.getOnSwitchButton()->setToggleState (moduleOnInThatScene, juce::dontSendNotification);
    liveSwitchEditor.setVisible (true);
    liveSwitchEditor.toFront (false);
    repaint();
}

void ModuleViewController::hideLiveSwitchEditor()
{
    liveSwitchEditor.setVisible (false);
    repaint();
}

void ModuleViewController::liveSwitchClicked()
{
    if (module == nullptr || liveIndex < 0)
        return;
    const bool on = liveSwitchEditor.getOnSwitchButton()->getToggleState();
    module->setLiveSwitch (liveIndex, on);
    if (module->getNumParameters() > 0)
    {
        // Parameter 0 serves as the module's on/off value, written as 1 or 0. It is read back with
        // a threshold of 0.5, so the display follows what the module holds.
        module->writeParameter (0, on ? 1.0f : 0.0f);
        showPowerState (module->getParameter (0) > 0.5f);
    }
}

//==============================================================================
void ModuleViewController::sendParamHistory (const juce::String& controlMessage)
{
    sendActionMessage ("ModuleViewController addHistory oldFloorId:" + juce::String (floorId) + " oldColumnId:"
                       + juce::String (columnId) + " ParamChanged:" + controlMessage);
}

void ModuleViewController::handleMacroIndexMessage (const juce::String& menuMessage)
{
    if (module == nullptr)
        return;
    // values follows the order of the keys: 0 is the name, 1 the old index, 2 the new one. The old
    // index is not used here and travels on to the history inside menuMessage.
    const auto values = ::ActionMessage::readKeys (menuMessage, { " paramName:", " oldIndex:", " curIndex:" });
    int parameter = 0;
    for (int i = 0; i < module->getNumParameters(); ++i)
        if (values[0] == module->getParameterName (i))
        {
            parameter = i;
            break;
        }
    // A macro index outside the macro table would index past it.
    const int macro = juce::jlimit (0, ModuleModel::maxMacroIndex, ::ActionMessage::toInt (values[2]));
    module->setMacroIndex (parameter, macro);
    sendActionMessage ("ModuleViewController addHistory oldFloorId:" + juce::String (floorId) + " oldColumnId:"
                       + juce::String (columnId) + " MacroParamIndexChanged:" + menuMessage);
}
