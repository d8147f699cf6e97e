#include "Gui/Floor/FloorViewHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

float FloorViewHost::viewScaleOf (const juce::Component* popupParent)
{
    if (auto* host = dynamic_cast<const FloorViewHost*> (popupParent))
    {
        const float scale = host->getViewScale();
        // A zero or negative scale would divide the drag image size by zero.
        if (scale > 0.0f && std::isfinite (scale))
            return scale;
    }
    return 1.0f;
}

bool FloorViewHost::needsOpaqueDragImageOf (const juce::Component* popupParent)
{
    auto* host = dynamic_cast<const FloorViewHost*> (popupParent);
    return host != nullptr && host->needsOpaqueDragImage();
}
