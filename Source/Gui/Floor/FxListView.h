#pragma once

// The module browser: every module kind as a draggable icon, sorted into
// eight categories chosen with eight buttons ("ALL" first), each category a
// scrollable list. The editor places it as a strip above or below the floor
// (icons side by side) or as a column beside it (icons as rows with their
// descriptions).
//
// The browser sends nothing itself: each icon reports its drag to the
// listener the editor hands in (the floor controller).
//
// Message thread only.

#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Floor/IconView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ModuleListView : public juce::Component
{
public:
    static constexpr int scrollBarThickness = 6;

    ModuleListView();
    ~ModuleListView() override;

    virtual void addItem (IconView* icon);
    // Places every icon; returns the content's extent along the scroll direction.
    virtual int layoutItems();
    void setVerticalLayout (bool vertical);
    bool isVerticalLayout() const noexcept { return verticalLayout; }

    int getNumItems() const noexcept { return (int) items.size(); }
    IconView* getItem (int index) const;
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    bool verticalLayout = false;
    std::vector<std::unique_ptr<IconView>> items;
    juce::Component content;
    juce::Viewport viewport;
    int spacing = 5;
};

class FxListView : public juce::Component
    , public juce::Button::Listener
{
public:
    FxListView (juce::Component* editor, juce::ActionListener* iconListener);
    ~FxListView() override;

    void rebuildLists();
    void setVerticalLayout (bool vertical);
    virtual int getNumLists() const { return (int) lists.size(); }
    virtual ModuleListView* getList (int index) const;
    Halvex2StateTextButton* getCategoryButton (int index) const;
    int getCurrentCategory() const noexcept { return currentCategory; }

    // The left edge of the button grid for a width (exposed for tests).
    static int buttonGridX (int width, bool vertical);

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Component* editor;
    juce::ActionListener* iconListener;
    bool verticalLayout = false;
    std::vector<std::unique_ptr<Halvex2StateTextButton>> categoryButtons;
    int currentCategory = 0;
    std::vector<std::unique_ptr<ModuleListView>> lists;
};
