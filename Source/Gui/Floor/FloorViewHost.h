#pragma once

// What the floor's panels and icons ask of the window they live in: the
// view scale the editor applies to its children (a drag image is drawn at
// the size the user sees), and whether the host needs opaque drag images
// (some hosts show a translucent one as a black box).
//
// The editor implements it. Panels receive the editor as their popup parent,
// a plain Component; the helpers below answer the defaults (scale 1,
// translucent images) when that component is not a FloorViewHost, so panels
// and icons also work in tests and tools without an editor.

namespace juce
{
    class Component;
}

class FloorViewHost
{
public:
    virtual ~FloorViewHost() = default;

    virtual float getViewScale() const = 0;
    virtual bool needsOpaqueDragImage() const = 0;

    static float viewScaleOf (const juce::Component* popupParent);
    static bool needsOpaqueDragImageOf (const juce::Component* popupParent);
};
