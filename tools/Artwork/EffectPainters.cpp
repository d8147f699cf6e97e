// The effect pedals' faces and their power switch: one painter for every
// pedal face (a lit enclosure in its covering colour, an optional pattern,
// scale marks round the knobs, the pedal's name) and the legends from the
// face rows through FaceLegends, in capitals. A face's colours and
// decoration are its row's arguments:
//
//   covering=RRGGBB    the enclosure; covering2 shades it top to bottom
//   ink=RRGGBB         legends and name
//   pattern=           lattice, camouflage, grain, stripe (a diagonal band
//                      behind the knobs)
//                      or band (a band across the foot, the name on it);
//                      accent=RRGGBB its colour
//   marks=             arcs (a scale arc with ticks) or dots round each knob,
//                      in the accent colour
//   title=WORDS        the name, blanks written as '_'; titleAt=right (up
//                      the right edge, the default) or bottom (a plate at
//                      the foot, on two lines when it must)
//
// On a lattice, camouflage or stripe the legends stand on small tapes of the
// covering, so they keep their contrast whatever lies beneath.

#include "Artwork/ArtworkDrawing.h"
#include "Artwork/FaceLegends.h"

using namespace ArtworkDrawing;
namespace P = HalvexPalette;

namespace
{
    constexpr float legendHeight = 10.0f;

    Colour colourArgument (const ArtworkRow& row, const char* key, Colour fallback)
    {
        const auto text = row.argument (key);
        return text.length() == 6 ? Colour::fromString ("ff" + text) : fallback;
    }

    // The knob's centre in its 40 x 48 frame (as ArtworkShapes::drawKnob puts it).
    Point<float> knobCentre (const Faces::ControlRow& control)
    {
        const auto b = FaceLegends::bounds (control);
        const float size = jmin (b.getWidth(), b.getHeight());
        return b.getCentre().translated (-size * 0.01f, -size * 0.02f);
    }

    template <class Call>
    void forEachKnob (const ArtworkRow& row, Call&& call)
    {
        if (const auto* face = FaceLegends::faceOf (row))
            for (int i = 0; i < face->numControls; ++i)
                if (String (face->controls[i].kind) == "knob")
                    call (face->controls[i]);
    }

    void enclosure (Graphics& g, Rectangle<float> area, Colour top, Colour bottom, bool shaded)
    {
        const auto body = area.reduced (1.0f);
        if (shaded)
            g.setGradientFill (ColourGradient (top, 0.0f, body.getY(), bottom, 0.0f, body.getBottom(), false));
        else
            g.setGradientFill (litGradient (body, top.brighter (0.08f), top.darker (0.15f)));
        g.fillRoundedRectangle (body, 5.0f);
        Path rim;
        rim.addRoundedRectangle (body, 5.0f);
        litRim (g, rim, body, 1.2f);
    }

    void screws (Graphics& g, Rectangle<float> area)
    {
        const float r = 2.2f;
        for (auto corner : { Point<float> (5.5f, area.getBottom() - 5.5f),
                             Point<float> (area.getRight() - 5.5f, area.getBottom() - 5.5f) })
        {
            g.setGradientFill (ColourGradient (P::metal().brighter (0.2f), corner.x - r, corner.y - r,
                                               P::metal().darker (0.8f), corner.x + r, corner.y + r, false));
            g.fillEllipse (corner.x - r, corner.y - r, r * 2.0f, r * 2.0f);
            g.setColour (P::groove());
            g.drawLine (corner.x - r * 0.7f, corner.y + r * 0.7f, corner.x + r * 0.7f, corner.y - r * 0.7f, 0.7f);
        }
    }

    void pattern (Graphics& g, Rectangle<float> area, const String& kind, Colour accent, Colour covering)
    {
        Graphics::ScopedSaveState state (g);
        Path clip;
        clip.addRoundedRectangle (area.reduced (2.0f), 4.0f);
        g.reduceClipRegion (clip);
        if (kind == "lattice")
        {
            g.setColour (accent);
            for (float d = -area.getHeight(); d < area.getWidth(); d += 9.0f)
            {
                g.drawLine (d, 0.0f, d + area.getHeight(), area.getHeight(), 1.0f);
                g.drawLine (d + area.getHeight(), 0.0f, d, area.getHeight(), 1.0f);
            }
        }
        else if (kind == "camouflage")
        {
            // Fixed blotches: a few ellipses at positions from sines (no random state).
            for (int i = 0; i < 26; ++i)
            {
                const float x = area.getWidth() * (0.5f + 0.48f * std::sin ((float) i * 2.39f));
                const float y = area.getHeight() * (0.5f + 0.49f * std::sin ((float) i * 1.71f + 0.6f));
                const float w = 14.0f + 9.0f * std::abs (std::sin ((float) i * 0.93f));
                const float h = 9.0f + 7.0f * std::abs (std::cos ((float) i * 1.37f));
                g.setColour (i % 3 == 0 ? covering.brighter (0.25f) : accent);
                g.fillEllipse (x - w * 0.5f, y - h * 0.5f, w, h);
            }
        }
        else if (kind == "grain")
        {
            const auto grain = (covering.getPerceivedBrightness() > 0.5f ? Colours::black : Colours::white).withAlpha (0.05f);
            g.setColour (grain);
            for (float y = 2.0f; y < area.getBottom(); y += 2.0f)
                for (float x = std::fmod (y * 1.3f, 4.0f); x < area.getRight(); x += 4.0f)
                    g.fillRect (x, y, 1.0f, 1.0f);
        }
        else if (kind == "stripe")
        {
            // A band falling from the top right to the left edge, behind the knobs.
            Path band;
            band.startNewSubPath (area.getWidth(), 40.0f);
            band.lineTo (area.getWidth(), 62.0f);
            band.lineTo (0.0f, 152.0f);
            band.lineTo (0.0f, 130.0f);
            band.closeSubPath();
            g.setColour (accent);
            g.fillPath (band);
            g.setColour (Colours::black.withAlpha (0.25f));
            g.strokePath (band, PathStrokeType (0.8f));
        }
        else if (kind == "band")
        {
            const auto foot = area.withTop (area.getBottom() - 54.0f);
            g.setGradientFill (litGradient (foot, accent.brighter (0.15f), accent.darker (0.2f)));
            g.fillRect (foot);
        }
    }

    // A scale round each knob: an arc with eleven ticks, or eleven dots.
    void marks (Graphics& g, const ArtworkRow& row, const String& kind, Colour accent)
    {
        forEachKnob (row, [&] (const Faces::ControlRow& knob) {
            const auto c = knobCentre (knob);
            const float radius = 22.5f;
            g.setColour (accent);
            if (kind == "arcs")
            {
                Path arc;
                arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, -150.0f * pi / 180.0f, 150.0f * pi / 180.0f, true);
                g.strokePath (arc, PathStrokeType (1.0f));
            }
            for (int k = 0; k <= 10; ++k)
            {
                const float angle = (-150.0f + 30.0f * (float) k) * pi / 180.0f;
                if (kind == "arcs")
                    g.drawLine ({ polar (c, radius, angle), polar (c, radius + 3.0f, angle) }, 1.0f);
                else
                {
                    const auto p = polar (c, radius + 1.0f, angle);
                    g.fillEllipse (p.x - 1.1f, p.y - 1.1f, 2.2f, 2.2f);
                }
            }
        });
    }

    // Tapes of the covering under every printed legend.
    void tapes (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, Colour covering, Colour accent)
    {
        const auto* face = FaceLegends::faceOf (row);
        for (int i = 0; face != nullptr && i < face->numControls; ++i)
        {
            const auto& control = face->controls[i];
            if (control.legend == nullptr || control.legendAt == Faces::Legend::none
                || control.legendAt == Faces::Legend::inside)
                continue;
            const auto area = FaceLegends::legendArea (control, legendHeight, 1.0f);
            const float width =
                painter.font (legendHeight, true).getStringWidthFloat (String (control.legend).toUpperCase()) + 8.0f;
            auto tape = area.withSizeKeepingCentre (width, area.getHeight() + 1.0f);
            if (control.legendAt == Faces::Legend::left)
                tape.setX (area.getRight() - width);
            else if (control.legendAt == Faces::Legend::right)
                tape.setX (area.getX());
            g.setColour (covering);
            g.fillRoundedRectangle (tape, 2.0f);
            g.setColour (accent);
            g.drawRoundedRectangle (tape, 2.0f, 0.6f);
        }
    }

    // The name up the right edge, or on a plate at the foot (two lines when
    // one is too wide).
    void title (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, Rectangle<float> area, Colour ink,
                Colour ground)
    {
        const auto text = row.argument ("title").replaceCharacter ('_', ' ');
        if (text.isEmpty())
            return;
        if (row.argument ("titleAt", "right") == "right")
        {
            const float height = 13.0f;
            Graphics::ScopedSaveState state (g);
            // Reading upwards: the strip right of the knobs, below the power switch.
            const Rectangle<float> strip (0.0f, 0.0f, area.getHeight() - 50.0f, height + 2.0f);
            g.addTransform (AffineTransform::rotation (-pi * 0.5f).translated (area.getRight() - 24.0f, area.getBottom() - 8.0f));
            painter.legend (g, row.name, text, strip, height, true, ink, ground, Justification::centredLeft);
            return;
        }
        const float height = area.getWidth() > 150.0f ? 14.0f : 12.0f;
        const auto foot = Rectangle<float> (area.getX() + 8.0f, area.getBottom() - 52.0f, area.getWidth() - 16.0f, 40.0f);
        StringArray lines;
        if (painter.font (height, true).getStringWidthFloat (text) <= foot.getWidth())
            lines.add (text);
        else
        {
            const auto last = text.lastIndexOfChar (' ');
            lines.add (text.substring (0, last));
            lines.add (text.substring (last + 1));
        }
        const float lineHeight = height + 3.0f;
        auto y = foot.getCentreY() - lineHeight * (float) lines.size() * 0.5f;
        for (const auto& line : lines)
        {
            painter.legend (g, row.name, line, { foot.getX(), y, foot.getWidth(), lineHeight }, height, true, ink, ground,
                            Justification::centred);
            y += lineHeight;
        }
    }

    void paintPedalFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto covering = colourArgument (row, "covering", Colour (60, 60, 60));
        const auto covering2 = colourArgument (row, "covering2", covering);
        const auto ink = colourArgument (row, "ink", P::cream());
        const auto accent = colourArgument (row, "accent", ink);
        const auto kind = row.argument ("pattern");
        enclosure (g, area, covering, covering2, row.argument ("covering2").isNotEmpty());
        pattern (g, area, kind, accent, covering);
        marks (g, row, row.argument ("marks"), accent);
        screws (g, area);
        if (kind == "lattice" || kind == "camouflage" || kind == "stripe")
            tapes (painter, g, row, covering, accent.withAlpha (0.6f));
        // A shaded face is checked against the end the ink reads worse on.
        const auto plate = P::contrast (ink, covering2) < P::contrast (ink, covering) ? covering2 : covering;
        LegendStyle style { ink, plate, legendHeight, legendHeight };
        style.upperCase = true;
        FaceLegends::paint (painter, g, row, style);
        title (painter, g, row, area, ink, kind == "band" ? accent : plate);
    }

    // The pedal's power switch: a lamp in a metal bezel, frame 1 lit.
    void paintPedalPower (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        const auto bezel = area.reduced (2.0f);
        Path ring;
        ring.addEllipse (bezel);
        dropShadow (g, ring, bezel.getWidth());
        g.setGradientFill (litGradient (bezel, P::metal().brighter (0.4f), P::metal().darker (0.7f)));
        g.fillPath (ring);
        litRim (g, ring, bezel, 1.0f);
        drawLens (g, bezel.reduced (4.5f), P::ledRed(), frame == 1);
    }

    const ArtworkPainters::Registration registrations[] = {
        { "pedalFace", paintPedalFace },
        { "pedalPower", paintPedalPower },
    };
}
