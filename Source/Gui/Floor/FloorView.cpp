/*
 * Keeps a row of module panels with the insert points between them, and carries out adding,
 * replacing, moving and removing by floor id and column. A request goes through routing either to
 * this view or to a container's line, which runs the same method on itself; afterwards the
 * container and this floor are laid out again. Layout has two stages: computeLayout fills
 * targetRectangles from the panel widths, then animateToLayout or applyLayout moves the panels
 * there. Panels and insert points are parallel lists with one point more than panels, so each
 * change must touch both. ContainerFloorView replaces the layout and painting for a line inside a
 * container.
 */
#include "Gui/Floor/FloorView.h"

#include "Gui/Controls/MouseToParent.h"
#include "Gui/Panels/ModuleContainerViewController.h"
#include "Gui/Panels/PanelFactory.h"
#include "Processor/Floor/FloorNumbering.h"
#include "Processor/Module/ModuleFxNotAvailableModel.h"

#include <type_traits>

namespace
{
    // The id whose panel shows a module named so. A placeholder is named
    // "Not Available" but keeps the kind it stands for: it gets that kind's
    // id, exactly as when it is inserted by id, so a floor loaded from a
    // preset shows the same panels as the one built by hand.
    ModuleId panelIdForName (ModuleModel* module, const juce::String& moduleName)
    {
        if (auto* placeholder = dynamic_cast<ModuleFxNotAvailableModel*> (module))
        {
            // When the original name has no id either, the lookup falls through to the name that
            // was passed in.
            const ModuleId kept = moduleIdForName (placeholder->getOriginalModuleName());
            if (kept > 0)
                return kept;
        }
        return moduleIdForName (moduleName);
    }

    const juce::Colour floorInk (18, 16, 17);
    const juce::Colour railInk (23, 23, 23);

    // Hands the item's ownership to the caller and closes the gap. There is no range check here,
    // so callers test the column against the panel list first; the same index then also exists in
    // the longer insert point list.
    template <typename T>
    std::unique_ptr<T> takeAt (std::vector<std::unique_ptr<T>>& list, int index)
    {
        auto item = std::move (list[(size_t) index]);
        list.erase (list.begin() + index);
        return item;
    }

    // An index past the end appends and a negative one goes to the front, so the insertion itself
    // cannot run outside the list.
    template <typename T>
    void putAt (std::vector<std::unique_ptr<T>>& list, int index, std::unique_ptr<T> item)
    {
        index = juce::jlimit (0, (int) list.size(), index);
        list.insert (list.begin() + index, std::move (item));
    }
}

void LiveSwitchEditorDummy::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
}

//==============================================================================
FloorView::FloorView (const juce::String& name) : juce::Component (name)
{
    // An empty floor already has one insert point. This starts the rule of one point more than
    // panels, and layOutInsertPoints relies on it.
    insertViews.push_back (std::make_unique<InsertView> (juce::String()));
    addAndMakeVisible (*insertViews.front());
    addChildComponent (liveEditOverlay);
    subFloorViews.push_back (this);
}

FloorView::~FloorView()
{
    // Panels first: a container panel's lines point back at nothing here,
    // but its panels may still hold listeners that the insert points share.
    moduleViews.clear();
    topInsertViews.clear();
    bottomInsertViews.clear();
    insertViews.clear();
}

void FloorView::setSharedFolderState (const SharedFolderState& folders)
{
    // Panels receive the address of this member, not of the argument, so a later call updates what
    // they already point to. The flag lets createPanel pass it on to panels made afterwards.
    sharedFolders = folders;
    hasSharedFolders = true;
    for (auto& panel : moduleViews)
        if (panel->usesSharedFolderState())
            panel->setSharedFolderState (&sharedFolders);
}

void FloorView::setAddModuleMenu (AddModuleMenuInterface* menu)
{
    addModuleMenu = menu;
    for (auto& point : insertViews)
        point->setAddModuleMenu (menu);
    for (auto& panel : moduleViews)
        panel->setAddModuleMenu (menu);
}

InsertView* FloorView::getInsertView (int index)
{
    return index >= 0 && index < (int) insertViews.size() ? insertViews[(size_t) index].get() : nullptr;
}

InsertViewTB* FloorView::getTopInsertView (int index) const
{
    return index >= 0 && index < (int) topInsertViews.size() ? topInsertViews[(size_t) index].get() : nullptr;
}

InsertViewTB* FloorView::getBottomInsertView (int index) const
{
    return index >= 0 && index < (int) bottomInsertViews.size() ? bottomInsertViews[(size_t) index].get() : nullptr;
}

ModuleViewController* FloorView::getModuleView (int column)
{
    return column >= 0 && column < (int) moduleViews.size() ? moduleViews[(size_t) column].get() : nullptr;
}

FloorView* FloorView::getSubFloorView (int id) const
{
    // The id is an index into the list that computeLayout rebuilds, so the answer holds only until
    // the containers on the floor change.
    return id >= 0 && id < (int) subFloorViews.size() ? subFloorViews[(size_t) id] : nullptr;
}

juce::Rectangle<int> FloorView::getTargetRectangle (int index) const
{
    return index >= 0 && index < (int) targetRectangles.size() ? targetRectangles[(size_t) index] : juce::Rectangle<int>();
}

//==============================================================================
FloorView* FloorView::routeTo (int id)
{
    // The own id is tested first because a line receives the same id again when a call is
    // forwarded to it. A line with id 3 must find itself here, as its own list holds it only at
    // index 0.
    if (id == floorId)
        return this;
    return getSubFloorView (id);
}

void FloorView::tellContainerOf (FloorView& line)
{
    if (&line == this)
        return;
    // Calling resized directly makes the container lay itself out even when its bounds are
    // unchanged, which setBounds would not do.
    if (auto* container = line.getParentComponent())
        container->resized();
}

// Runs for each panel on every layout, because an insertion or removal shifts the columns of the
// panels to its right.
void FloorView::tellPanelItsPlace (ModuleViewController& panel, int column)
{
    panel.setFloorId (floorId);
    panel.setColumnId (column);
    panel.setMacroNames (macroNames);
}

// Runs here when the id is this floor's and there when it belongs to a line. An unknown id does
// nothing and gives a default result, which is a null pointer for the methods that return a panel.
// Only the forwarded case is laid out from here, so a here function must do its own layout.
template <typename Here, typename There>
auto FloorView::routed (int id, Here here, There there)
{
    using Result = decltype (here());
    auto* target = routeTo (id);
    if (target == nullptr)
        return Result();
    if (target == this)
        return here();
    // The container goes first, since computeLayout reads the panels' current widths and would
    // otherwise place the neighbours by the container's old one.
    const auto relayOut = [this, target] {
        tellContainerOf (*target);
        computeLayout();
        animateToLayout();
    };
    if constexpr (std::is_void_v<Result>)
    {
        there (*target);
        relayOut();
    }
    else
    {
        // The result is held until the layout is done; a void result cannot be stored, hence the
        // two branches.
        auto result = there (*target);
        relayOut();
        return result;
    }
}

// Adds a panel together with its insert point and returns a pointer the floor still owns. A
// negative column appends; a column past the end is clamped. With two panels and three points,
// column 1 puts the new panel and the new point both at index 1, giving three and four.
ModuleViewController* FloorView::createPanel (ModuleModel* module, int column, ModuleId moduleId,
                                              juce::ActionListener* panelListener, bool slideIn)
{
    auto created = createViewController (module, popupParent, moduleId, panelListener);
    auto* panel = created.get();
    if (panelListener != nullptr)
        panel->addActionListener (panelListener);
    panel->setAddModuleMenu (addModuleMenu);
    if (hasSharedFolders && panel->usesSharedFolderState())
        panel->setSharedFolderState (&sharedFolders);

    const int at = column < 0 ? (int) moduleViews.size() : juce::jlimit (0, (int) moduleViews.size(), column);
    putAt (moduleViews, at, std::move (created));
    addAndMakeVisible (panel);

    auto point = std::make_unique<InsertView> (juce::String());
    if (panelListener != nullptr)
        point->addActionListener (panelListener);
    point->setAddModuleMenu (addModuleMenu);
    addAndMakeVisible (*point);
    putAt (insertViews, column < 0 ? (int) insertViews.size() : at, std::move (point));

    computeLayout();
    if (slideIn)
    {
        // Needs the computeLayout above, which has just worked out the rectangle for this index.
        // The panel starts in its final x but one panel height off the floor: from below for even
        // line ids such as 2, from above for the main floor and odd ids.
        const auto target = getTargetRectangle (at);
        const int y = (floorId != 0 && floorId % 2 == 0) ? panel->getHeight() : -panel->getHeight();
        panel->setBounds (target.isEmpty() ? 0 : target.getX(), y, panel->getWidth(), panel->getHeight());
    }
    animateToLayout();
    return panel;
}

ModuleViewController* FloorView::appendModuleView (ModuleModel* module, int id, ModuleId moduleId,
                                                   juce::ActionListener* panelListener)
{
    return routed (
        id, [&] { return createPanel (module, -1, moduleId, panelListener, true); },
        [&] (FloorView& line) { return line.appendModuleView (module, id, moduleId, panelListener); });
}

ModuleViewController* FloorView::appendModuleViewByName (ModuleModel* module, int id, const juce::String& moduleName,
                                                         juce::ActionListener* panelListener)
{
    // Unlike the other ways to add a panel, this one passes false and so skips the start position
    // above or below the floor.
    return routed (
        id, [&] { return createPanel (module, -1, panelIdForName (module, moduleName), panelListener, false); },
        [&] (FloorView& line) { return line.appendModuleViewByName (module, id, moduleName, panelListener); });
}

ModuleViewController* FloorView::insertModuleView (ModuleModel* module, int id, int column, ModuleId moduleId,
                                                   juce::ActionListener* panelListener)
{
    return routed (
        id, [&] { return createPanel (module, column, moduleId, panelListener, true); },
        [&] (FloorView& line) { return line.insertModuleView (module, id, column, moduleId, panelListener); });
}

ModuleViewController* FloorView::replaceModuleView (ModuleModel* module, int id, int column, ModuleId moduleId,
                                                    juce::ActionListener* panelListener)
{
    return routed (
        id,
        [&]() -> ModuleViewController* {
            if (column < 0 || column >= (int) moduleViews.size())
                return nullptr;
            // Both results are dropped, which deletes the old panel and its point at once. The
            // point has to go too, because createPanel brings a new one and the lists would
            // otherwise drift apart.
            takeAt (moduleViews, column);
            takeAt (insertViews, column);
            return createPanel (module, column, moduleId, panelListener, true);
        },
        [&] (FloorView& line) { return line.replaceModuleView (module, id, column, moduleId, panelListener); });
}

void FloorView::removeModuleView (int id, int column, bool deletePanel)
{
    routed (
        id,
        [&] {
            if (column < 0 || column >= (int) moduleViews.size())
                return;
            auto panel = takeAt (moduleViews, column);
            auto point = takeAt (insertViews, column);
            if (! deletePanel)
            {
                // The caller took them over already; never delete what another owns.
                panel.release();
                point.release();
            }
            computeLayout();
            animateToLayout();
        },
        [&] (FloorView& line) { line.removeModuleView (id, column, deletePanel); });
}

void FloorView::insertExistingModuleView (int column, std::unique_ptr<ModuleViewController> panel,
                                          std::unique_ptr<InsertView> insertPoint)
{
    // Slide in from where the panel was seen before the move.
    auto* raw = panel.get();
    // The position must be read while the panel still has its old parent; addAndMakeVisible below
    // changes the parent, and the same coordinates would then mean another place.
    const auto before = raw->getParentComponent() != nullptr
                            ? getLocalPoint (raw->getParentComponent(), raw->getPosition())
                            : juce::Point<int>();

    auto* rawPoint = insertPoint.get();
    const int at = juce::jlimit (0, (int) moduleViews.size(), column);
    putAt (moduleViews, at, std::move (panel));
    putAt (insertViews, at, std::move (insertPoint));
    addAndMakeVisible (raw);
    addAndMakeVisible (rawPoint);
    computeLayout();
    // computeLayout only sets the target, so the panel can be put back where it was seen and
    // animated from there. It is raised to slide over its neighbours, and false keeps the keyboard
    // focus where it is.
    raw->setTopLeftPosition (before);
    raw->toFront (false);
    animateToLayout();
}

// toColumn is a gap counted before the panel is taken out, not the final column. An unknown floor
// or a source column without a panel leaves everything as it is.
void FloorView::moveModuleView (int fromFloorId, int fromColumn, int toFloorId, int toColumn)
{
    auto* from = routeTo (fromFloorId);
    auto* to = routeTo (toFloorId);
    if (from == nullptr || to == nullptr || fromColumn < 0 || fromColumn >= from->getNumModuleViews())
        return;

    if (from == to)
    {
        // Taking the panel out shifts the gaps to its right down by one. Of four panels, moving
        // column 1 to gap 3 gives destination 2, just before the old column 3. Gaps 1 and 2 both
        // give 1, the panel's own place, so nothing moves.
        const int destination = juce::jmin (fromColumn < toColumn ? toColumn - 1 : toColumn,
                                            from->getNumModuleViews() - 1);
        if (destination != fromColumn)
        {
            auto panel = takeAt (from->moduleViews, fromColumn);
            auto point = takeAt (from->insertViews, fromColumn);
            auto* raw = panel.get();
            putAt (from->moduleViews, destination, std::move (panel));
            putAt (from->insertViews, destination, std::move (point));
            raw->toFront (false);
        }
        // When the panels are this floor's own, the layout at the end of the method covers them.
        if (from != this)
        {
            from->computeLayout();
            from->animateToLayout();
            tellContainerOf (*from);
        }
    }
    else
    {
        // The panel takes the insert point of its own index along; points
        // carry no identity, the layouts renumber them.
        auto panel = takeAt (from->moduleViews, fromColumn);
        auto point = takeAt (from->insertViews, fromColumn);
        // The source is laid out on its shortened list before the panel arrives elsewhere, because
        // animateToLayout pairs panels and rectangles by index.
        from->computeLayout();
        to->insertExistingModuleView (toColumn, std::move (panel), std::move (point));
        from->animateToLayout();
        // Both containers settle their size before this floor is laid out below, since that layout
        // adds up their widths.
        tellContainerOf (*to);
        tellContainerOf (*from);
    }
    computeLayout();
    animateToLayout();
}

void FloorView::clearFloor (int id)
{
    routed (
        id,
        [&] {
            moduleViews.clear();
            // The first insert point stays and is stretched over the whole empty floor by the
            // layout.
            insertViews.resize (1);
            computeLayout();
            animateToLayout();
        },
        [&] (FloorView& line) { line.clearFloor (id); });
}

ModuleViewController* FloorView::getModuleViewOnFloor (int id, int column)
{
    auto* target = routeTo (id);
    return target != nullptr ? target->getModuleView (column) : nullptr;
}

//==============================================================================
void FloorView::setFloorId (int id)
{
    floorId = id;
    for (auto& panel : moduleViews)
        panel->setFloorId (id);
    for (auto& point : insertViews)
        point->setFloorId (id);
}

void FloorView::computeTotalWidth()
{
    totalWidth = 0;
    for (auto& panel : moduleViews)
        totalWidth += panel->getWidth();
}

int FloorView::getPreferredWidth() const { return juce::jmax (minimumMainWidth, totalWidth); }

void FloorView::setOwnWidth (int width)
{
    // setSize calls resized at once, and resized would start computeLayout again from inside
    // itself. The guard makes it return early and restores the flag on the way out.
    const juce::ScopedValueSetter<bool> guard (settingOwnSize, true);
    setSize (width, getHeight());
}

// Gives the points their floor, column and bounds from targetRectangles, which must already match
// the panels, and from the view's width, which must already be set. The outer points fill the free
// space at the ends and overlap the outer panels by reach; the inner ones are 20 wide and centred
// on each joint.
void FloorView::layOutInsertPoints (int reach, int height)
{
    const int n = (int) moduleViews.size();
    for (int i = 0; i < (int) insertViews.size(); ++i)
    {
        insertViews[(size_t) i]->setFloorId (floorId);
        insertViews[(size_t) i]->setColumnId (i);
    }
    // Without panels there is no rectangle to measure from, so the single point takes the full
    // width.
    if (n == 0)
    {
        insertViews.front()->setBounds (0, 0, getWidth(), height);
        return;
    }

    // With reach 10, a view 870 wide and panels at 260 to 460 and 460 to 610, the points cover 0
    // to 270, 450 to 470 and 600 to 870.
    const auto& first = targetRectangles.front();
    insertViews.front()->setBounds (0, 0, first.getX() + reach, height);
    for (int i = 1; i < n; ++i)
    {
        const auto& r = targetRectangles[(size_t) i - 1];
        insertViews[(size_t) i]->setBounds (r.getRight() - 10, 0, 20, height);
    }
    const int x = targetRectangles.back().getRight() - reach;
    insertViews[(size_t) n]->setBounds (x, 0, getWidth() - x, height);
}

// Works out the sizes, rectangles, line numbers and insert points, but moves no panel. It has to
// run after any change to the panel list or to a panel's width.
void FloorView::computeLayout()
{
    computeTotalWidth();
    int x0 = 0;
    const int parentWidth = getParentWidth();
    if (getParentComponent() != nullptr && parentWidth > totalWidth)
    {
        // A row narrower than the parent is centred and the view fills the parent: 350 in 870
        // starts at 435 - 175 = 260. A wider row starts at 0 and the view grows to hold it.
        x0 = parentWidth / 2 - totalWidth / 2;
        setOwnWidth (parentWidth);
    }
    else
    {
        setOwnWidth (totalWidth);
    }

    targetRectangles.clear();
    separators.clear();
    // Index 0 is this floor itself. Containers are visited from left to right and nextLine is
    // carried from one to the next.
    subFloorViews.assign (1, this);

    int x = x0;
    int nextLine = 1;
    for (int j = 0; j < (int) moduleViews.size(); ++j)
    {
        auto& panel = *moduleViews[(size_t) j];
        tellPanelItsPlace (panel, j);
        if (auto* container = dynamic_cast<ModuleContainerViewController*> (&panel))
        {
            nextLine = FloorNumbering::addContainerLines (subFloorViews, nextLine,
                                                          [container] (int line) { return container->getLineView (line); });
            targetRectangles.emplace_back (x, 0, panel.getWidth(), panel.getHeight());
            // Each strip straddles an edge of the container: with x 300 and width 200 they cover
            // 299 to 301 and 499 to 501.
            separators.emplace_back (x - 1, 0, 2, panel.getHeight());
            separators.emplace_back (x + panel.getWidth() - 1, 0, 2, panel.getHeight());
        }
        else
        {
            targetRectangles.emplace_back (x, panelY, panel.getWidth(), panel.getHeight());
        }
        x += panel.getWidth();
    }

    // These points are built anew on each layout, so pointers to them do not outlive it.
    topInsertViews.clear();
    bottomInsertViews.clear();
    for (int i = 0; i < (int) moduleViews.size(); ++i)
    {
        // Containers get no such points, so an index in these lists is not a column. For panel,
        // container, panel the second top point has index 1 but column id 2.
        if (moduleViews[(size_t) i]->isContainer())
            continue;
        const auto& r = targetRectangles[(size_t) i];
        for (bool top : { true, false })
        {
            auto point = std::make_unique<InsertViewTB> (top ? "topinsert" : "bottominsert", top);
            if (listener != nullptr)
                point->addActionListener (listener);
            point->setAddModuleMenu (addModuleMenu);
            point->setFloorId (floorId);
            point->setColumnId (i);
            point->setBounds (r.getX(), top ? 0 : panelY + panelHeight, r.getWidth(), panelY);
            addAndMakeVisible (*point);
            (top ? topInsertViews : bottomInsertViews).push_back (std::move (point));
        }
    }

    layOutInsertPoints (10, floorHeight);
}

void FloorView::animateToLayout()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Moves each panel in 100 ms at an even speed, fully opaque. The second bound protects against
    // a list that has grown since the last computeLayout.
    for (int i = 0; i < (int) moduleViews.size() && i < (int) targetRectangles.size(); ++i)
        animator.animateComponent (moduleViews[(size_t) i].get(), targetRectangles[(size_t) i], 1.0f, 100, false, 1.0, 1.0);
}

void FloorView::applyLayout()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (int i = 0; i < (int) moduleViews.size() && i < (int) targetRectangles.size(); ++i)
    {
        // A running animation would overwrite the bounds set next, so it is cancelled first; false
        // stops it where it is instead of jumping to its end.
        animator.cancelAnimation (moduleViews[(size_t) i].get(), false);
        moduleViews[(size_t) i]->setBounds (targetRectangles[(size_t) i]);
        // The container has its final bounds by now, so its two lines can put their own panels in
        // place too.
        if (auto* container = dynamic_cast<ModuleContainerViewController*> (moduleViews[(size_t) i].get()))
            for (int line = 0; line < 2; ++line)
                container->getLineView (line)->applyLayout();
    }
}

// Showing and hiding change only the stacking order. A point sent to the back stays visible, but
// panels lying over it cover it and take the mouse there.
void FloorView::showInsertViews()
{
    for (auto& point : insertViews)
        point->toFront (false);
}

void FloorView::hideInsertViews()
{
    for (auto& point : insertViews)
        point->toBack();
}

void FloorView::showLiveEditOverlay()
{
    // The order builds the stack: the overlay rises above everything, the panels are then lifted
    // over it, and the insert points go to the bottom. Only the bare floor is dimmed.
    liveEditOverlay.setBounds (getLocalBounds());
    liveEditOverlay.setVisible (true);
    liveEditOverlay.toFront (false);
    for (auto& panel : moduleViews)
        panel->toFront (false);
    hideInsertViews();
    repaint();
}

void FloorView::hideLiveEditOverlay()
{
    liveEditOverlay.setVisible (false);
    showInsertViews();
    repaint();
}

void FloorView::paint (juce::Graphics& g)
{
    g.fillAll (floorInk);
    g.setColour (railInk);
    g.fillRect (0, 2, getWidth(), 24);
    g.fillRect (0, getHeight() - 26, getWidth(), 24);
    // The separators are painted last, in the floor's colour, so that they cut gaps into the two
    // rails at the container edges.
    g.setColour (floorInk);
    for (auto& separator : separators)
        g.fillRect (separator);
}

void FloorView::resized()
{
    // Set while computeLayout changes the width itself; only a size given from outside starts a
    // new layout.
    if (settingOwnSize)
        return;
    computeLayout();
    animateToLayout();
    hideInsertViews();
}

//==============================================================================
void ContainerFloorView::mouseDown (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDown); }

void ContainerFloorView::mouseDrag (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDrag); }

void ContainerFloorView::mouseUp (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseUp); }

int ContainerFloorView::getPreferredWidth() const { return juce::jmax (minimumLineWidth, totalWidth); }

void ContainerFloorView::paint (juce::Graphics& g)
{
    g.setColour (railInk);
    const int w = getWidth();
    // An empty line is one plate across its width. Otherwise only the room past the preferred
    // width is filled: with width 500 and preferred width 300 the plate runs from 301 to 499. When
    // the panels are narrower than the minimum, the space between them and that minimum stays
    // unpainted.
    if (moduleViews.empty())
        g.fillRoundedRectangle (1.0f, 1.0f, (float) w - 2.0f, 242.0f, 5.0f);
    else if (getPreferredWidth() < w)
        g.fillRoundedRectangle ((float) getPreferredWidth() + 1.0f, 1.0f, (float) (w - getPreferredWidth() - 2), 242.0f,
                                5.0f);
    if (isLiveEditOverlayShown() && getX() == 0)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (0, 0, 2, getHeight());
        g.fillRect (w - 3, 0, 2, getHeight());
    }
}

// Unlike the main floor's layout, this neither centres the panels nor sets the view's own width.
// It starts at x 0, knows no line but itself and draws no separators.
void ContainerFloorView::computeLayout()
{
    computeTotalWidth();
    targetRectangles.clear();
    subFloorViews.assign (1, this);
    int x = 0;
    for (int j = 0; j < (int) moduleViews.size(); ++j)
    {
        auto& panel = *moduleViews[(size_t) j];
        tellPanelItsPlace (panel, j);
        targetRectangles.emplace_back (x, 0, panel.getWidth(), panel.getHeight());
        x += panel.getWidth();
    }
    // A line has no top or bottom points, so both lists stay empty.
    topInsertViews.clear();
    bottomInsertViews.clear();
    // The outer points overlap the first and last panel by 20 here instead of 10. The last one
    // runs to the current width and so also covers the free space at the right.
    layOutInsertPoints (20, panelHeight);
}
