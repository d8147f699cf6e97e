#pragma once

// IconTrashView: the bar that removes a dragged panel. The editor shows it
// over the module browser while a panel is dragged; a panel dropped on it is
// asked to be removed ("IconTrashView remove floorId: column:"). It takes
// panels only, never browser icons.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class IconTrashView : public juce::Component
    , public juce::DragAndDropContainer
    , public juce::DragAndDropTarget
    , public juce::ActionBroadcaster
{
public:
    explicit IconTrashView (const juce::String& name);

    bool isHighlighted() const noexcept { return highlighted; }
    // The message for a drop, empty when the drag is refused.
    static juce::String dropMessage (const SourceDetails& details);

    void paint (juce::Graphics& g) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails&) override { }
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    bool highlighted = false;
};
