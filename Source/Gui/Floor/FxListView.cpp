/*
 * Fills one scrolling icon list per category from the icon table and shows the list whose button
 * was clicked last. rebuildLists() creates the lists and ends in resized(), which sets their
 * bounds; a list whose size changes then places its own icons and sizes the content its viewport
 * scrolls. The layout direction is stored in the browser and again in each list, and the positions
 * follow it at the next resized(). Until rebuildLists() has run there are buttons but no lists.
 */
#include "Gui/Floor/FxListView.h"

#include "Gui/Floor/ModuleIconTable.h"
#include "Dsp/Base/ModuleModel.h"

namespace
{
    int nearest (double v) { return ModuleXml::roundHalfEven (v); }
    // Buttons with this id under the same parent switch each other off, so one category stays lit.
    constexpr int categoryRadioGroup = 1234;
}

//==============================================================================
ModuleListView::ModuleListView()
{
    addAndMakeVisible (content);
    addAndMakeVisible (viewport);
    // This moves content into the viewport; false keeps ownership here, since content is a member
    // the viewport must not delete.
    viewport.setViewedComponent (&content, false);
    setVerticalLayout (false);
}

ModuleListView::~ModuleListView()
{
    viewport.setViewedComponent (nullptr, false);
    // Icons last first.
    while (! items.empty())
        items.pop_back();
}

IconView* ModuleListView::getItem (int index) const
{
    return index >= 0 && index < (int) items.size() ? items[(size_t) index].get() : nullptr;
}

// Takes ownership of the icon. It gets its bounds at the next layoutItems(), not here.
void ModuleListView::addItem (IconView* icon)
{
    items.emplace_back (icon);
    content.addAndMakeVisible (icon);
}

void ModuleListView::setVerticalLayout (bool vertical)
{
    verticalLayout = vertical;
    viewport.setScrollBarThickness (scrollBarThickness);
    // The last two arguments allow scrolling without a visible bar, again along the layout
    // direction only.
    viewport.setScrollBarsShown (vertical, ! vertical, vertical, ! vertical);
}

// Three icons in a column land at y 5, 62 and 119, and the result is 176. In a row, an icon 60
// wide gets 125 pixels, so the next starts at 3 + 125 + 3 = 131. An empty list returns just the
// leading gap, 5 or 3.
int ModuleListView::layoutItems()
{
    if (verticalLayout)
    {
        spacing = 5;
        int y = 5;
        for (auto& icon : items)
        {
            icon->setListMode (true);
            icon->setBounds (5, y, getWidth() - 10 - scrollBarThickness, 52);
            y += 52 + spacing;
        }
        return y;
    }
    spacing = 3;
    int x = 3;
    for (auto& icon : items)
    {
        icon->setListMode (false);
        icon->setBounds (x, 3, icon->getIconWidth() + 65, icon->getIconHeight());
        x += icon->getWidth() + spacing;
    }
    return x;
}

void ModuleListView::resized()
{
    viewport.setBounds (getLocalBounds());
    const int extent = layoutItems();
    if (verticalLayout)
        content.setBounds (0, 0, getWidth(), extent);
    else
        content.setBounds (0, 0, extent, getHeight());
    // Each resize scrolls back to the first icon.
    viewport.setViewPosition (0, 0);
}

void ModuleListView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (18, 16, 17));
    g.setColour (juce::Colour (29, 29, 29));
    if (verticalLayout)
        g.fillRect (getWidth() - scrollBarThickness, 0, scrollBarThickness, getHeight());
    else
        g.fillRect (0, getHeight() - scrollBarThickness, getWidth(), scrollBarThickness);
}

// Covers the two ends of the scroll direction with background, so icons scrolled partly out stop 2
// pixels short of the edge. The scroll bar's strip is left free.
void ModuleListView::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colour (18, 16, 17));
    const int w = getWidth(), h = getHeight();
    if (verticalLayout)
    {
        g.fillRect (0, 0, w - scrollBarThickness, 2);
        g.fillRect (0, h - 2, w - scrollBarThickness, 2);
    }
    else
    {
        g.fillRect (0, 0, 2, h - scrollBarThickness);
        g.fillRect (w - 2, 0, 2, h - scrollBarThickness);
    }
}

//==============================================================================
FxListView::FxListView (juce::Component* editorComponent, juce::ActionListener* listener)
    : editor (editorComponent), iconListener (listener)
{
    for (int k = 0; k < ModuleIconTable::numCategories; ++k)
    {
        auto button = std::make_unique<Halvex2StateTextButton> (juce::String());
        button->getLabel()->setText (ModuleIconTable::categoryText (k), juce::dontSendNotification);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (categoryRadioGroup);
        button->addListener (this);
        addAndMakeVisible (*button);
        categoryButtons.push_back (std::move (button));
    }
    // Matches the initial currentCategory of 0; no click is reported.
    categoryButtons[0]->setToggleState (true, juce::dontSendNotification);
}

FxListView::~FxListView()
{
    while (! lists.empty())
        lists.pop_back();
    while (! categoryButtons.empty())
        categoryButtons.pop_back();
}

ModuleListView* FxListView::getList (int index) const
{
    return index >= 0 && index < (int) lists.size() ? lists[(size_t) index].get() : nullptr;
}

Halvex2StateTextButton* FxListView::getCategoryButton (int index) const
{
    return index >= 0 && index < (int) categoryButtons.size() ? categoryButtons[(size_t) index].get() : nullptr;
}

// Deletes the old lists with their icons and starts again. currentCategory is kept, so the same
// category is showing afterwards.
void FxListView::rebuildLists()
{
    lists.clear();
    for (int category = 0; category < ModuleIconTable::numCategories; ++category)
    {
        auto list = std::make_unique<ModuleListView>();
        for (int i = 0; i < ModuleIconTable::numRows(); ++i)
        {
            const auto& row = ModuleIconTable::rows()[i];
            // Category 0 takes every row, so a module of category 3 gets two separate icons, one
            // in list 0 and one in list 3.
            if (category != 0 && row.category != category)
                continue;
            auto* icon = new IconView ({}, row.moduleId);
            icon->setEditor (editor);
            if (iconListener != nullptr)
                icon->addActionListener (iconListener);
            list->addItem (icon);
        }
        list->setVerticalLayout (verticalLayout);
        addChildComponent (*list);
        lists.push_back (std::move (list));
    }
    for (int i = 0; i < (int) lists.size(); ++i)
        lists[(size_t) i]->setVisible (i == currentCategory);
    resized();
}

void FxListView::setVerticalLayout (bool vertical)
{
    verticalLayout = vertical;
    for (auto& list : lists)
        list->setVerticalLayout (vertical);
}

void FxListView::buttonClicked (juce::Button* button)
{
    // The radio group handles the lit state; only the index is needed here. A click before the
    // lists exist is still remembered for rebuildLists().
    for (int i = 0; i < (int) categoryButtons.size(); ++i)
    {
        if (categoryButtons[(size_t) i].get() != button)
            continue;
        currentCategory = i;
        for (int j = 0; j < (int) lists.size(); ++j)
            lists[(size_t) j]->setVisible (j == i);
        return;
    }
}

// A column centres the 252 pixel grid: width 300 gives 24 + 3 = 27. A strip keeps the result
// between 3 and 16: width 700 gives 8, width 1000 gives 16.
int FxListView::buttonGridX (int width, bool vertical)
{
    if (vertical)
        return nearest ((width - 252) * 0.5) + 3;
    return juce::jlimit (0, 13, nearest ((width - 690) * 0.5)) + 3;
}

void FxListView::resized()
{
    const int w = getWidth(), h = getHeight();
    const int x0 = buttonGridX (w, verticalLayout);
    for (int k = 0; k < (int) categoryButtons.size(); ++k)
    {
        // Columns are 62 apart but buttons 64 wide, so neighbours share 2 pixels. Button 5 sits in
        // the second row at x0 + 60.
        categoryButtons[(size_t) k]->setBounds (x0 - 2 + 62 * (k % 4), k < 4 ? 13 : 39, 64, 24);
        categoryButtons[(size_t) k]->setVisible (true);
    }
    juce::Rectangle<int> listBounds;
    if (verticalLayout)
    {
        listBounds = { 4, 76, w - 8, h - 84 };
    }
    else
    {
        // The grid's side margin, 0 to 13, is repeated on its right before the list starts. For
        // 1000 by 76, c is 13 and r is 6, so the list is at x 278, 716 wide and 64 high.
        const int c = x0 - 3;
        const int r = nearest (h * 0.078947365);
        listBounds = { 252 + 2 * c, r, w - (252 + 2 * c) - r, h - 2 * r };
    }
    for (auto& list : lists)
        list->setBounds (listBounds);
}

void FxListView::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int x0 = buttonGridX (w, verticalLayout);
    g.fillAll (juce::Colour (35, 35, 35));
    g.setColour (juce::Colour (56, 56, 56));
    g.fillRect (0, 0, w, 3);
    g.setColour (juce::Colour (27, 27, 27));
    g.fillRect (0, h - 3, w, 3);
    // Draws each groove as a dark line, then a light one a pixel further right or down. With the
    // x0 that resized() uses, the upright grooves fall in the 2 pixels neighbouring buttons share,
    // and the level ones in the gap between the rows, y 37 and 38.
    for (int pass = 0; pass < 2; ++pass)
    {
        g.setColour (pass == 0 ? juce::Colour (22, 22, 22) : juce::Colour (56, 55, 56));
        for (int dx : { 60, 122, 184 })
            for (int y : { 15, 41 })
                g.fillRect (x0 + dx + pass, y, 1, 20);
        for (int dx : { 2, 64, 126, 188 })
            g.fillRect (x0 + dx, 37 + pass, 56, 1);
    }
}
