/*
 * Turns right clicks and drops at the edges of panels into action messages that name floor, column
 * and modules. In InsertView a menu result goes through menuResultMessage, and a drop through
 * isInterestedInDragSource and then dropMessage. InsertViewTB has the menu alone and sorts its
 * result into left and right. Both build insertions with insertMessage, so those from menus and
 * drops read the same. A column number means the position in front of the panel with that number.
 */
#include "Gui/Floor/InsertView.h"

#include "Gui/Controls/MouseToParent.h"
#include "Gui/Floor/AddModuleMenuBuilder.h"
#include "Gui/Floor/DragDescription.h"
#include "Gui/Floor/DropHighlight.h"
#include "Gui/Floor/ModuleViewController.h"

namespace
{
    // The result is a plain module id, or an amp id raised by ampPlusCabinetOffset when a cabinet
    // is to follow. So 105 asks for module 105 alone, and 105 plus the offset gives insertPlus
    // with 105 and cabinetId as the second module.
    juce::String insertMessage (int floorId, int columnId, int offsetResult)
    {
        const auto choice = AddModuleMenuBuilder::decode (offsetResult);
        juce::String text = juce::String ("InsertView ") + (choice.withCabinet ? "insertPlus" : "insert")
                            + " floorId:" + juce::String (floorId) + " column:" + juce::String (columnId)
                            + " moduleId:" + juce::String (choice.moduleId);
        if (choice.withCabinet)
            text << " secondmoduleId:" << AddModuleMenuBuilder::cabinetId;
        return text;
    }
}

//==============================================================================
InsertView::InsertView (const juce::String& name) : juce::Component (name) { }

void InsertView::paintHighlightFrame (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setColour (juce::Colour (253, 237, 162).withAlpha (0.45f));
    g.drawRect (bounds, 3.0f);
}

void InsertView::paint (juce::Graphics& g)
{
    if (menuPending || highlighted)
        paintHighlightFrame (g, getLocalBounds().toFloat());
}

juce::String InsertView::menuResultMessage (int result, int floorId, int columnId)
{
    // JUCE reports a dismissed menu as 0, which gives no message. The upper bound leaves room for
    // plain ids and for ids raised by the offset.
    if (result <= 0 || result > AddModuleMenuBuilder::ampPlusCabinetOffset * 2)
        return {};
    return insertMessage (floorId, columnId, result);
}

void InsertView::addModuleMenuResult (int result)
{
    DropHighlight::endMenu (*this, *this, menuResultMessage (result, floorId, columnId), menuPending, highlighted);
}

void InsertView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (addModuleMenu == nullptr)
            return;
        menuPending = true;
        repaint();
        // The menu is asynchronous and this component may be deleted while it is open, so the
        // callback holds a SafePointer, which then turns null.
        juce::Component::SafePointer<InsertView> safeThis (this);
        addModuleMenu->buildAddModuleMenu (floorId, AddModuleMenuBuilder::bandInsertPoint)
            .showMenuAsync (juce::PopupMenu::Options(), [safeThis] (int result) {
                if (safeThis != nullptr)
                    safeThis->addModuleMenuResult (result);
            });
        return;
    }
    // Other presses go to the parent, as do the drag and release that follow, so the parent sees
    // the whole gesture.
    MouseToParent::pass (*this, e, &juce::Component::mouseDown);
}

void InsertView::mouseDrag (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDrag); }

void InsertView::mouseUp (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseUp); }

bool InsertView::isInterestedInDragSource (const SourceDetails& details)
{
    using K = DragDescription::Kind;
    const auto kind = DragDescription::kindOf (details.description);
    switch (kind)
    {
        case K::moduleIcon: return true;
        case K::containerIcon: return floorId == 0;
        case K::containerPanel:
        case K::modulePanel:
        {
            auto* panel = dynamic_cast<ModuleViewController*> (details.sourceComponent.get());
            if (panel == nullptr)
                return false;
            if (kind == K::containerPanel && floorId != 0)
                return false;
            // On its own floor a panel would stay in place at the points on either side of it. A
            // panel in column 2 is refused at points 2 and 3 but accepted at 1 and 4.
            if (panel->getFloorId() != floorId)
                return true;
            return columnId != panel->getColumnId() && columnId != panel->getColumnId() + 1;
        }
        case K::none: break;
    }
    return false;
}

juce::String InsertView::dropMessage (const SourceDetails& details, juce::ModifierKeys mods) const
{
    using K = DragDescription::Kind;
    const auto kind = DragDescription::kindOf (details.description);
    if (kind == K::moduleIcon || kind == K::containerIcon)
    {
        if (kind == K::containerIcon && floorId != 0)
            return {};
        const int id = DragDescription::moduleIdOf (details.description);
        // Raw flags also hold mouse buttons and the other modifier keys, so the pair needs shift
        // and nothing else. With shift, amp 105 becomes 105 plus the offset, while cabinet 200
        // stays a single insertion.
        const bool pair = kind == K::moduleIcon && mods.getRawFlags() == juce::ModifierKeys::shiftModifier && id >= 100
                          && id <= 127;
        return insertMessage (floorId, columnId, pair ? id + AddModuleMenuBuilder::ampPlusCabinetOffset : id);
    }
    // The floor and neighbour checks are not repeated for panels, because JUCE delivers a drop
    // only to a target whose isInterestedInDragSource accepted it.
    if (DragDescription::isPanel (kind))
    {
        auto* panel = dynamic_cast<ModuleViewController*> (details.sourceComponent.get());
        if (panel == nullptr)
            return {};
        return "InsertView move floorId:" + juce::String (panel->getFloorId()) + " column:"
               + juce::String (panel->getColumnId()) + " tofloorId:" + juce::String (floorId) + " tocolumn:"
               + juce::String (columnId);
    }
    return {};
}

void InsertView::itemDragEnter (const SourceDetails& details)
{
    if (DragDescription::kindOf (details.description) != DragDescription::Kind::none)
        DropHighlight::set (*this, highlighted, true);
}

void InsertView::itemDragExit (const SourceDetails&)
{
    DropHighlight::set (*this, highlighted, false);
}

void InsertView::itemDropped (const SourceDetails& details)
{
    const auto message = dropMessage (details, juce::ModifierKeys::getCurrentModifiers());
    if (message.isNotEmpty())
        sendActionMessage (message);
    DropHighlight::set (*this, highlighted, false);
}

//==============================================================================
InsertViewTB::InsertViewTB (const juce::String& name, bool top) : juce::Component (name), isTop (top) { }

juce::String InsertViewTB::menuResultMessage (int r, int floorId, int columnId)
{
    // The tests need the bands to ascend in the order right, left, replace. Subtracting the base
    // of a band restores the result that insertMessage decodes. Beside a panel in column 2, adding
    // to the right inserts at 3 and adding to the left at 2.
    if (r > AddModuleMenuBuilder::bandAddRight && r <= AddModuleMenuBuilder::bandAddLeft)
        return insertMessage (floorId, columnId + 1, r - AddModuleMenuBuilder::bandAddRight);
    if (r > AddModuleMenuBuilder::bandAddLeft && r <= AddModuleMenuBuilder::bandReplace)
        return insertMessage (floorId, columnId, r - AddModuleMenuBuilder::bandAddLeft);
    return {};
}

void InsertViewTB::addModuleMenuResult (int result)
{
    const auto message = menuResultMessage (result, floorId, columnId);
    if (message.isNotEmpty())
        sendActionMessage (message);
    repaint();
}

void InsertViewTB::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() || addModuleMenu == nullptr)
        return;
    highlighted = true;
    repaint();
    juce::PopupMenu menu;
    menu.addSubMenu ("Add New Module to Left", addModuleMenu->buildAddModuleMenu (floorId, AddModuleMenuBuilder::bandAddLeft));
    menu.addSubMenu ("Add New Module to Right",
                     addModuleMenu->buildAddModuleMenu (floorId, AddModuleMenuBuilder::bandAddRight));
    juce::Component::SafePointer<InsertViewTB> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options(), [safeThis] (int result) {
        if (safeThis != nullptr)
            safeThis->addModuleMenuResult (result);
    });
}

void InsertViewTB::paint (juce::Graphics& g)
{
    // The flag lasts for one paint. The frame then stays on screen until the next repaint, which
    // addModuleMenuResult requests even if the menu was dismissed.
    if (highlighted)
    {
        highlighted = false;
        InsertView::paintHighlightFrame (g, getLocalBounds().toFloat());
    }
}
