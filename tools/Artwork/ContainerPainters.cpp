// The module container's pictures: the side bars that show the signal's way
// through its two lines for each routing type, and the type buttons' glyphs.

#include "Artwork/ArtworkDrawing.h"
#include "Artwork/ArtworkPainters.h"

using namespace ArtworkDrawing;
namespace P = HalvexPalette;

namespace
{
    // The container's side bars: the signal's way through the two lines,
    // drawn on the panel's band (27, 28, 29). Each picture spans both lines
    // (upper 0..244, lower 244..488); a routing arrow meets its line at the
    // line's middle. The controls the panel places on the bars (level knobs,
    // the crossover and balance faders, the flip button) sit on free ground
    // or, for the faders, in the slots drawn for them.
    void paintContainerSide (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto part = row.argument ("part", "serialIn");
        const Colour band (27, 28, 29), wire = P::cream().withAlpha (0.55f), text = P::cream().withAlpha (0.8f);
        const float w = area.getWidth(), upper = 122.0f, lower = 366.0f, x = w * 0.5f;

        auto label = [&] (const char* word, float y, float left = 0.0f, float width = 0.0f) {
            painter.legend (g, row.name, word, { left, y, width > 0.0f ? width : w, 12.0f }, 9.0f, true, text, band,
                            Justification::centred);
        };
        auto wirePath = [&] (std::initializer_list<Point<float>> points) {
            Path path;
            path.startNewSubPath (*points.begin());
            for (auto p = points.begin() + 1; p != points.end(); ++p)
                path.lineTo (*p);
            g.setColour (wire);
            g.strokePath (path, PathStrokeType (1.5f, PathStrokeType::mitered, PathStrokeType::square));
        };
        auto head = [&] (Point<float> tip, float dx, float dy) {
            Path arrow;
            arrow.addTriangle (tip, tip - Point<float> (dx * 6.0f + dy * 3.5f, dy * 6.0f + dx * 3.5f),
                               tip - Point<float> (dx * 6.0f - dy * 3.5f, dy * 6.0f - dx * 3.5f));
            g.setColour (wire);
            g.fillPath (arrow);
        };
        // A recessed slot for a fader's thumb, with the lit groove edge below.
        auto slot = [&] (float top, float bottom) {
            g.setColour (P::groove());
            g.fillRoundedRectangle (x - 3.0f, top, 6.0f, bottom - top, 3.0f);
            g.setColour (P::grooveLight());
            g.fillRect (x - 2.0f, bottom, 4.0f, 1.0f);
        };

        if (part == "serialIn" || part == "parallelIn" || part == "crossoverIn")
        {
            // INPUT over its level knob (panel y 55..95, here 28..68).
            label ("INPUT", 6.0f);
            if (part == "serialIn")
            {
                wirePath ({ { x, 72.0f }, { x, upper }, { w - 2.0f, upper } });
                head ({ w, upper }, 1.0f, 0.0f);
                // The lower line is fed from the upper line's end.
                label ("FROM", 250.0f);
                label ("A", 262.0f);
                wirePath ({ { x, 278.0f }, { x, lower }, { w - 2.0f, lower } });
                head ({ w, lower }, 1.0f, 0.0f);
            }
            else if (part == "parallelIn")
            {
                wirePath ({ { x, 72.0f }, { x, lower }, { w - 2.0f, lower } });
                wirePath ({ { x, upper }, { w - 2.0f, upper } });
                g.setColour (wire);
                g.fillEllipse (x - 3.0f, upper - 3.0f, 6.0f, 6.0f);
                head ({ w, upper }, 1.0f, 0.0f);
                head ({ w, lower }, 1.0f, 0.0f);
            }
            else
            {
                // The crossover fader (panel y 176..366, here 149..339) in
                // its slot: high band to the upper line, low to the lower.
                wirePath ({ { 5.0f, 72.0f }, { 5.0f, lower }, { w - 2.0f, lower } });
                wirePath ({ { 5.0f, upper }, { w - 2.0f, upper } });
                head ({ w, upper }, 1.0f, 0.0f);
                head ({ w, lower }, 1.0f, 0.0f);
                label ("FREQ", 100.0f);
                label ("HIGH", 134.0f, 8.0f, w - 8.0f);
                slot (160.0f, 328.0f);
                label ("LOW", 342.0f, 8.0f, w - 8.0f);
            }
            return;
        }

        // The right side: OUTPUT under its level knob (panel y 445..485,
        // here 418..458).
        label ("OUTPUT", 470.0f);
        if (part == "serialOut")
        {
            wirePath ({ { 2.0f, upper }, { x, upper }, { x, upper + 110.0f } });
            head ({ x, upper + 116.0f }, 0.0f, 1.0f);
            label ("TO", upper + 122.0f);
            label ("B", upper + 134.0f);
            wirePath ({ { 2.0f, lower }, { x, lower }, { x, 406.0f } });
            head ({ x, 412.0f }, 0.0f, 1.0f);
            return;
        }
        // Mix: A / B beside the flip button (panel y 46..66, here 19..39,
        // x 15..35), the balance fader (here 149..339) in its slot, A at
        // its top and B at its bottom.
        label ("A", 23.0f, 2.0f, 12.0f);
        label ("B", 23.0f, 36.0f, 12.0f);
        label ("MIX", 100.0f);
        label ("A", 134.0f);
        slot (160.0f, 328.0f);
        label ("B", 342.0f);
        wirePath ({ { 2.0f, upper }, { w - 5.0f, upper }, { w - 5.0f, 398.0f }, { x, 398.0f }, { x, 406.0f } });
        wirePath ({ { 2.0f, lower }, { w - 5.0f, lower } });
        g.setColour (wire);
        g.fillEllipse (w - 8.0f, lower - 3.0f, 6.0f, 6.0f);
        head ({ x, 412.0f }, 0.0f, 1.0f);
    }

    // The container type button: a rounded cap with the routing glyph, lit
    // when pressed or on.
    void paintContainerType (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        const bool down = frame == 1, on = frame == 2;
        auto body = area.reduced (1.0f).translated (0.0f, down ? 0.5f : 0.0f);
        drawCap (g, body, 3.0f, false, down);
        const auto glyph = row.argument ("glyph", "serial");
        const auto c = body.getCentre();
        const float r = body.getWidth() * 0.3f;
        Path path;
        if (glyph == "serial")
        {
            path.startNewSubPath (c.x - r, c.y);
            path.lineTo (c.x + r, c.y);
            path.startNewSubPath (c.x + r * 0.35f, c.y - r * 0.6f);
            path.lineTo (c.x + r, c.y);
            path.lineTo (c.x + r * 0.35f, c.y + r * 0.6f);
        }
        else if (glyph == "parallel")
        {
            path.startNewSubPath (c.x - r, c.y);
            path.lineTo (c.x - r * 0.2f, c.y);
            path.lineTo (c.x + r, c.y - r * 0.7f);
            path.startNewSubPath (c.x - r * 0.2f, c.y);
            path.lineTo (c.x + r, c.y + r * 0.7f);
        }
        else
        {
            path.startNewSubPath (c.x - r * 0.8f, c.y - r * 0.8f);
            path.lineTo (c.x + r * 0.8f, c.y + r * 0.8f);
            path.startNewSubPath (c.x + r * 0.8f, c.y - r * 0.8f);
            path.lineTo (c.x - r * 0.8f, c.y + r * 0.8f);
        }
        g.setColour (down || on ? P::cream() : P::cream().withAlpha (0.7f));
        g.strokePath (path, PathStrokeType (1.4f, PathStrokeType::curved, PathStrokeType::rounded));
    }

    const ArtworkPainters::Registration registrations[] = {
        { "containerSide", paintContainerSide },
        { "containerType", paintContainerType },
    };
}
