#include "Gui/Editor/EditorFloorSeam.h"

#include "Gui/Editor/HalvexPalette.h"

namespace
{
    // A plain area standing in for a part of the floor view.
    class PlaceholderArea : public juce::Component
    {
    public:
        PlaceholderArea (const juce::String& name, const juce::String& legendToShow)
            : juce::Component (name), legend (legendToShow)
        {
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (HalvexPalette::plateDark());
            g.setColour (HalvexPalette::cream45());
            g.drawRect (getLocalBounds());
            g.setFont (juce::Font (13.0f));
            g.drawText (legend, getLocalBounds(), juce::Justification::centred, false);
        }

    private:
        juce::String legend;
    };
}

namespace EditorFloorSeam
{
    FloorParts create (FloorController&, FloorControllerEditor&)
    {
        FloorParts parts;
        parts.floor = std::make_unique<PlaceholderArea> ("floorComponent_", "FLOOR");
        parts.moduleList = std::make_unique<PlaceholderArea> ("fxListView_", "MODULES");
        parts.trash = std::make_unique<PlaceholderArea> ("iconTrash_", "DROP HERE TO REMOVE");
        return parts;
    }
}
