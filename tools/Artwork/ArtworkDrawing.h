#pragma once

// The drawing helpers every painter shares: the one light (from the top
// left), shadows, rims, lenses and push-button caps (docs/Design.md).

#include "Gui/Controls/HalvexPalette.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace ArtworkDrawing
{
    using namespace juce;
    inline constexpr float pi = MathConstants<float>::pi;

    // Light comes from the top left: lit edges up-left, shadows down-right.
    inline ColourGradient litGradient (Rectangle<float> r, Colour top, Colour bottom)
    {
        return ColourGradient (top, r.getX(), r.getY(), bottom, r.getRight() * 0.6f + r.getX() * 0.4f, r.getBottom(), false);
    }

    inline void dropShadow (Graphics& g, const Path& path, float size, float strength = 0.7f)
    {
        const int radius = jmax (1, roundToInt (size * 0.08f));
        DropShadow (Colours::black.withAlpha (strength), radius,
                    { jmax (1, roundToInt (size * 0.03f)), jmax (1, roundToInt (size * 0.05f)) })
            .drawForPath (g, path);
    }

    // A rim lit at the top left and dark at the bottom right.
    inline void litRim (Graphics& g, const Path& path, Rectangle<float> r, float thickness, float strength = 1.0f)
    {
        g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.28f * strength), r.getX(), r.getY(),
                                           Colours::black.withAlpha (0.55f * strength), r.getRight(), r.getBottom(), false));
        g.strokePath (path, PathStrokeType (thickness));
    }

    inline Point<float> polar (Point<float> centre, float radius, float angle)
    {
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    // A lens that glows when lit; off it shows a dark tinted glass.
    inline void drawLens (Graphics& g, Rectangle<float> r, Colour colour, bool lit)
    {
        Path lens;
        lens.addRoundedRectangle (r, jmin (r.getWidth(), r.getHeight()) * 0.5f);
        g.setColour (HalvexPalette::groove());
        g.fillRoundedRectangle (r.expanded (0.5f), jmin (r.getWidth(), r.getHeight()) * 0.5f + 0.5f);
        if (lit)
        {
            g.setGradientFill (ColourGradient (colour.brighter (0.6f), r.getCentreX(), r.getCentreY() - r.getHeight() * 0.2f,
                                               colour.darker (0.2f), r.getRight(), r.getBottom(), true));
            g.fillPath (lens);
        }
        else
        {
            g.setGradientFill (litGradient (r, colour.withMultipliedBrightness (0.35f).withMultipliedSaturation (0.7f),
                                            colour.withMultipliedBrightness (0.15f)));
            g.fillPath (lens);
        }
        // A small reflection at the top left keeps the glass reading as glass.
        g.setColour (Colours::white.withAlpha (lit ? 0.45f : 0.18f));
        g.fillEllipse (r.getX() + r.getWidth() * 0.18f, r.getY() + r.getHeight() * 0.12f,
                       r.getWidth() * 0.3f, r.getHeight() * 0.3f);
    }

    // A rounded push button cap; pressed sinks one pixel and loses its light.
    inline void drawCap (Graphics& g, Rectangle<float> r, float corner, bool hover, bool down)
    {
        Path body;
        body.addRoundedRectangle (r, corner);
        if (! down)
            dropShadow (g, body, jmin (r.getWidth(), r.getHeight()), 0.6f);

        auto top = Colour (74, 72, 70), bottom = Colour (34, 33, 33);
        if (hover)
        {
            top = top.brighter (0.25f);
            bottom = bottom.brighter (0.2f);
        }
        if (down)
        {
            top = top.darker (0.35f);
            bottom = bottom.darker (0.1f);
        }
        g.setGradientFill (litGradient (r, top, bottom));
        g.fillPath (body);
        litRim (g, body, r, 1.0f, down ? 0.5f : 1.0f);
    }
}
