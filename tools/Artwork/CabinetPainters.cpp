// The cabinet modeller, the impulse-response loader and the file player:
// their faces (a covering with recessed windows under every list, file name
// and display row, the legends from the face rows) and their hardware: the
// speaker and DI pictures the microphone pads lie over, with the grid of
// positions, the microphone and DI thumbs, the fader strips, the square
// switches with their glyphs, the routing pictures and the transport buttons.
//
// A picture that is shown only under a rule (a fader strip under
// "unless=StereoOn") prints the legends of the rows shown under the same
// condition; the face prints the others.

#include "Artwork/ArtworkDrawing.h"
#include "Artwork/FaceLegends.h"

#include <cstring>
#include <vector>

using namespace ArtworkDrawing;
namespace P = HalvexPalette;

namespace
{
    Colour hexArgument (const ArtworkRow& row, const char* key, Colour fallback)
    {
        const auto text = row.argument (key);
        return text.length() == 6 ? Colour::fromString ("ff" + text) : fallback;
    }

    String optionsOf (const Faces::ControlRow& row) { return row.options != nullptr ? String (row.options) : String(); }

    // The "when=" or "unless=" word of a row's options, empty for a row
    // always shown.
    String shownRule (const Faces::ControlRow& row)
    {
        for (const auto& word : StringArray::fromTokens (optionsOf (row), " ", ""))
            if (word.startsWith ("when=") || word.startsWith ("unless="))
                return word;
        return {};
    }

    // The face a picture row stands on, and that row.
    const Faces::ControlRow* rowShowing (const String& picture, const Faces::FaceRow** faceOut)
    {
        for (const auto* face : Faces::all())
            for (int i = 0; i < face->numControls; ++i)
                if (face->controls[i].picture != nullptr && picture == face->controls[i].picture)
                {
                    *faceOut = face;
                    return &face->controls[i];
                }
        return nullptr;
    }

    // The legends of a face's rows whose shown rule is the one given, drawn
    // with the origin moved to (x, y) of the face.
    void legendsWhere (ArtworkPainter& painter, Graphics& g, const String& image, const Faces::FaceRow& face,
                       const String& rule, Point<float> origin, Colour ink, Colour plate)
    {
        for (int i = 0; i < face.numControls; ++i)
        {
            const auto& control = face.controls[i];
            if (control.legend == nullptr || control.legendAt == Faces::Legend::none || shownRule (control) != rule)
                continue;
            // Rows under 20 pixels (small switches, faders) take a lighter,
            // smaller legend, so it fits the gaps beside them.
            const bool small = control.bounds.height < 20;
            const float height = small ? 9.0f : 10.0f;
            const auto justification = control.legendAt == Faces::Legend::left    ? Justification::centredRight
                                       : control.legendAt == Faces::Legend::right ? Justification::centredLeft
                                                                                  : Justification::centred;
            painter.legend (g, image, String::fromUTF8 (control.legend),
                            FaceLegends::legendArea (control, height, 2.0f).translated (-origin.x, -origin.y), height,
                            ! small, ink, plate, justification);
        }
    }

    // Brushed dark metal with a faint horizontal grain.
    void brushed (Graphics& g, Rectangle<float> area, Colour colour)
    {
        g.setGradientFill (litGradient (area, colour.brighter (0.18f), colour.darker (0.35f)));
        g.fillRect (area);
        for (float y = area.getY() + 1.0f; y < area.getBottom(); y += 2.0f)
        {
            g.setColour (Colours::white.withAlpha (std::fmod (y * 7.3f, 3.0f) < 1.0f ? 0.03f : 0.015f));
            g.fillRect (area.getX(), y, area.getWidth(), 1.0f);
        }
    }

    // A window sunk into the plate (a list, a name, a display).
    void window (Graphics& g, Rectangle<float> r, float corner = 2.0f)
    {
        g.setColour (Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (r.expanded (1.5f).translated (0.0f, -0.5f), corner + 1.0f);
        g.setColour (P::groove());
        g.fillRoundedRectangle (r.expanded (0.5f), corner);
        g.setGradientFill (ColourGradient (Colour (12, 12, 12), r.getX(), r.getY(), Colour (28, 28, 30), r.getX(),
                                           r.getBottom(), false));
        g.fillRoundedRectangle (r, corner);
        g.setColour (Colours::white.withAlpha (0.12f));
        g.drawLine (r.getX() + corner, r.getBottom() + 1.0f, r.getRight() - corner, r.getBottom() + 1.0f, 1.0f);
    }

    void screws (Graphics& g, Rectangle<float> area)
    {
        for (auto p : { Point<float> (area.getX() + 6.0f, area.getY() + 6.0f),
                        Point<float> (area.getRight() - 6.0f, area.getY() + 6.0f),
                        Point<float> (area.getX() + 6.0f, area.getBottom() - 6.0f),
                        Point<float> (area.getRight() - 6.0f, area.getBottom() - 6.0f) })
        {
            g.setGradientFill (ColourGradient (P::metal().brighter (0.4f), p.x - 2.0f, p.y - 2.0f, P::metal().darker (0.7f),
                                               p.x + 2.0f, p.y + 2.0f, false));
            g.fillEllipse (p.x - 3.0f, p.y - 3.0f, 6.0f, 6.0f);
            g.setColour (Colours::black.withAlpha (0.6f));
            g.drawLine (p.x - 2.0f, p.y + 2.0f, p.x + 2.0f, p.y - 2.0f, 0.8f);
        }
    }

    bool showsText (const char* kind)
    {
        for (auto* k : { "cabinetList", "irFile", "fileName", "irThumbnail", "cursor" })
            if (std::strcmp (kind, k) == 0)
                return true;
        return false;
    }

    // A face: brushed metal, a window under every row that shows text or a
    // display, then the legends of the rows always shown.
    void paintDeviceFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto plateColour = hexArgument (row, "plate", Colour (46, 45, 44));
        const auto ink = hexArgument (row, "ink", P::cream());
        brushed (g, area, plateColour);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.drawRect (area, 1.0f);
        screws (g, area);
        const auto* face = FaceLegends::faceOf (row);
        if (face == nullptr)
            return;
        // One window under each group of text rows that touch (the player's
        // file name over its position display).
        std::vector<Rectangle<float>> windows;
        for (int i = 0; i < face->numControls; ++i)
            if (showsText (face->controls[i].kind))
            {
                auto r = FaceLegends::bounds (face->controls[i]).expanded (1.0f);
                for (auto w = windows.begin(); w != windows.end();)
                    if (w->expanded (1.0f).intersects (r))
                    {
                        r = r.getUnion (*w);
                        w = windows.erase (w);
                    }
                    else
                        ++w;
                windows.push_back (r);
            }
        for (const auto& r : windows)
            window (g, r);
        legendsWhere (painter, g, row.name, *face, {}, {}, ink, plateColour);
    }

    //==============================================================================
    // The position grid a pad's thumb travels over: fine lines every tenth
    // of the square, the centre cross brighter.
    void grid (Graphics& g, Rectangle<float> r, Colour colour)
    {
        for (int i = 0; i <= 10; ++i)
        {
            const float t = (float) i / 10.0f;
            g.setColour (colour.withAlpha (i == 5 ? 0.45f : 0.18f));
            g.drawLine (r.getX() + t * r.getWidth(), r.getY(), r.getX() + t * r.getWidth(), r.getBottom(), 0.6f);
            g.drawLine (r.getX(), r.getY() + t * r.getHeight(), r.getRight(), r.getY() + t * r.getHeight(), 0.6f);
        }
    }

    // The pad's square within the 124 x 122 picture, by side (A lies 15, 13
    // in; B 1, 13: the pads' frameAt).
    Rectangle<float> padSquare (const ArtworkRow& row)
    {
        return row.argument ("side", "a") == "a" ? Rectangle<float> (15.0f, 13.0f, 108.0f, 108.0f)
                                                 : Rectangle<float> (1.0f, 13.0f, 108.0f, 108.0f);
    }

    // The dark square the pad's thumb travels over; the rest of the
    // picture stays clear, so the plate shows round it.
    void backing (Graphics& g, Rectangle<float> square)
    {
        g.setColour (Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (square.expanded (1.0f).translated (0.5f, 1.0f), 4.0f);
        g.setColour (Colour (20, 20, 20));
        g.fillRoundedRectangle (square, 3.0f);
    }

    // A speaker seen from the front: basket rim, cone with its ribs, dust
    // cap, the grid of microphone positions over it.
    void paintSpeaker (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int, Rectangle<float>)
    {
        const auto square = padSquare (row);
        const auto centre = square.getCentre();
        const float radius = square.getWidth() * 0.5f - 2.0f;
        Path rim;
        rim.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
        backing (g, square);
        g.setGradientFill (litGradient (rim.getBounds(), P::metal().darker (0.2f), P::metal().darker (1.2f)));
        g.fillPath (rim);
        const float cone = radius * 0.86f;
        g.setGradientFill (ColourGradient (Colour (70, 64, 58), centre.x - cone * 0.3f, centre.y - cone * 0.4f,
                                           Colour (18, 16, 15), centre.x + cone, centre.y + cone, true));
        g.fillEllipse (centre.x - cone, centre.y - cone, cone * 2.0f, cone * 2.0f);
        g.setColour (Colours::black.withAlpha (0.35f));
        for (float ring = 0.35f; ring < 0.95f; ring += 0.15f)
            g.drawEllipse (centre.x - cone * ring, centre.y - cone * ring, cone * ring * 2.0f, cone * ring * 2.0f, 0.8f);
        const float cap = radius * 0.28f;
        g.setGradientFill (ColourGradient (Colour (110, 104, 96), centre.x - cap * 0.4f, centre.y - cap * 0.5f,
                                           Colour (30, 28, 26), centre.x + cap, centre.y + cap, true));
        g.fillEllipse (centre.x - cap, centre.y - cap, cap * 2.0f, cap * 2.0f);
        grid (g, square.reduced (6.0f), P::cream());
    }

    // A DI box seen from above: a steel box with an input jack, the grid.
    void paintDiBox (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int, Rectangle<float>)
    {
        const auto square = padSquare (row);
        backing (g, square);
        const auto box = square.reduced (10.0f);
        Path body;
        body.addRoundedRectangle (box, 6.0f);
        dropShadow (g, body, 60.0f, 0.5f);
        g.setGradientFill (litGradient (box, Colour (64, 86, 120), Colour (24, 32, 50)));
        g.fillPath (body);
        litRim (g, body, box, 1.2f);
        const auto jack = box.getCentre();
        g.setGradientFill (ColourGradient (P::metal().brighter (0.5f), jack.x - 6.0f, jack.y - 6.0f, P::metal().darker (0.8f),
                                           jack.x + 6.0f, jack.y + 6.0f, false));
        g.fillEllipse (jack.x - 9.0f, jack.y - 9.0f, 18.0f, 18.0f);
        g.setColour (Colours::black);
        g.fillEllipse (jack.x - 4.0f, jack.y - 4.0f, 8.0f, 8.0f);
        grid (g, square.reduced (6.0f), P::cream());
    }

    // What lies over the thumb: the pad's edge, a thin lit bevel round the
    // square, so a thumb at the edge reads as going under it. The middle is
    // clear: the speaker or the DI box shows through.
    void paintPadFrame (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int, Rectangle<float>)
    {
        const auto square = padSquare (row).reduced (0.5f);
        Path edge;
        edge.addRoundedRectangle (square, 3.0f);
        g.setColour (Colours::black.withAlpha (0.55f));
        g.strokePath (edge, PathStrokeType (2.0f));
        litRim (g, edge, square, 1.0f, 0.8f);
    }

    // A microphone from above (head at the top), straight or leaning 45
    // degrees for the angled position; the DI thumb is a jack plug.
    void paintThumb (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto kind = row.argument ("kind", "mic");
        if (kind == "di")
        {
            const auto r = area.reduced (1.5f);
            g.setGradientFill (ColourGradient (Colour (240, 200, 90), r.getX(), r.getY(), Colour (120, 84, 20), r.getRight(),
                                               r.getBottom(), false));
            g.fillEllipse (r);
            g.setColour (Colours::black.withAlpha (0.7f));
            g.drawEllipse (r, 1.0f);
            g.fillEllipse (r.reduced (r.getWidth() * 0.32f));
            return;
        }
        Graphics::ScopedSaveState state (g);
        float length = area.getHeight() - 2.0f, width = area.getWidth() - 8.0f;
        if (kind == "angled")
        {
            const float lean = row.argument ("side", "a") == "a" ? -0.25f : 0.25f;
            g.addTransform (AffineTransform::rotation (lean * pi, area.getCentreX(), area.getCentreY()));
            length = area.getHeight() * 1.15f;
            width = 14.0f;
        }
        const Rectangle<float> body (area.getCentreX() - width * 0.5f, area.getCentreY() - length * 0.5f, width, length);
        Path shape;
        shape.addRoundedRectangle (body.withTrimmedTop (width * 0.6f), width * 0.25f);
        dropShadow (g, shape, 30.0f, 0.5f);
        g.setGradientFill (ColourGradient (Colour (58, 58, 60), body.getX(), 0.0f, Colour (18, 18, 20), body.getRight(), 0.0f,
                                           false));
        g.fillPath (shape);
        const auto head = body.withHeight (width * 1.3f).expanded (1.5f, 0.0f);
        g.setGradientFill (ColourGradient (P::metal().brighter (0.5f), head.getX(), head.getY(), P::metal().darker (0.6f),
                                           head.getRight(), head.getBottom(), false));
        g.fillEllipse (head);
        g.setColour (Colours::black.withAlpha (0.45f));
        for (float y = head.getY() + 2.5f; y < head.getBottom() - 1.5f; y += 2.5f)
            g.drawLine (head.getX() + 2.0f, y, head.getRight() - 2.0f, y, 0.5f);
    }

    // A fader thumb: a small cap with a centre line.
    void paintFaderThumb (ArtworkPainter&, Graphics& g, const ArtworkRow&, int, Rectangle<float> area)
    {
        const auto r = area.reduced (1.0f);
        drawCap (g, r, 2.5f, false, false);
        g.setColour (P::cream());
        g.fillRect (r.getCentreX() - 0.75f, r.getY() + 2.0f, 1.5f, r.getHeight() - 4.0f);
    }

    // A fader strip: the plate of one fader layout, a groove under each of
    // its faders and their legends (rows with the strip's own shown rule).
    void paintFaderStrip (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto plateColour = hexArgument (row, "plate", Colour (34, 33, 33));
        brushed (g, area, plateColour);
        g.setColour (Colours::black.withAlpha (0.5f));
        g.drawLine (area.getX(), area.getY() + 0.5f, area.getRight(), area.getY() + 0.5f, 1.0f);
        const Faces::FaceRow* face = nullptr;
        const auto* strip = rowShowing (row.name, &face);
        if (strip == nullptr)
            return;
        const Point<float> origin ((float) strip->bounds.x, (float) strip->bounds.y);
        const auto rule = shownRule (*strip);
        for (int i = 0; i < face->numControls; ++i)
        {
            const auto& control = face->controls[i];
            if (std::strcmp (control.kind, "slider") != 0 || shownRule (control) != rule)
                continue;
            const auto b = FaceLegends::bounds (control).translated (-origin.x, -origin.y);
            window (g, b.withSizeKeepingCentre (b.getWidth() - 4.0f, 4.0f), 2.0f);
        }
        legendsWhere (painter, g, row.name, *face, rule, origin, P::cream(), plateColour);
    }

    //==============================================================================
    // The glyphs of the square switches and buttons, in a unit square.
    void glyph (ArtworkPainter& painter, Graphics& g, const String& name, Rectangle<float> r, Colour colour)
    {
        g.setColour (colour);
        const float s = jmin (r.getWidth(), r.getHeight());
        const auto c = r.getCentre();
        const PathStrokeType stroke (jmax (1.2f, s * 0.09f), PathStrokeType::curved, PathStrokeType::rounded);
        Path p;
        if (name == "power")
        {
            p.addCentredArc (c.x, c.y, s * 0.32f, s * 0.32f, 0.0f, pi * 0.2f, pi * 1.8f, true);
            p.startNewSubPath (c.x, c.y - s * 0.42f);
            p.lineTo (c.x, c.y - s * 0.05f);
            g.strokePath (p, stroke);
        }
        else if (name == "cabinet")
        {
            const Rectangle<float> box (c.x - s * 0.32f, c.y - s * 0.36f, s * 0.64f, s * 0.72f);
            g.drawRoundedRectangle (box, s * 0.05f, stroke.getStrokeThickness());
            g.drawEllipse (box.withSizeKeepingCentre (s * 0.42f, s * 0.42f), stroke.getStrokeThickness());
        }
        else if (name == "phase")
        {
            g.drawEllipse (r.withSizeKeepingCentre (s * 0.56f, s * 0.56f), stroke.getStrokeThickness());
            p.startNewSubPath (c.x + s * 0.34f, c.y - s * 0.34f);
            p.lineTo (c.x - s * 0.34f, c.y + s * 0.34f);
            g.strokePath (p, stroke);
        }
        else if (name == "angle" || name == "angleB")
        {
            // Two legs and the arc between them; B's leans the other way.
            const float lean = name == "angleB" ? -1.0f : 1.0f;
            p.startNewSubPath (c.x - s * 0.34f * lean, c.y + s * 0.3f);
            p.lineTo (c.x + s * 0.34f * lean, c.y + s * 0.3f);
            p.startNewSubPath (c.x - s * 0.34f * lean, c.y + s * 0.3f);
            p.lineTo (c.x + s * 0.2f * lean, c.y - s * 0.34f);
            p.addCentredArc (c.x - s * 0.34f * lean, c.y + s * 0.3f, s * 0.36f, s * 0.36f, 0.0f, lean * pi * 0.2f,
                             lean * pi * 0.5f, true);
            g.strokePath (p, stroke);
        }
        else if (name == "stereo")
        {
            g.drawEllipse (c.x - s * 0.4f, c.y - s * 0.22f, s * 0.44f, s * 0.44f, stroke.getStrokeThickness());
            g.drawEllipse (c.x - s * 0.04f, c.y - s * 0.22f, s * 0.44f, s * 0.44f, stroke.getStrokeThickness());
        }
        else if (name == "browse")
        {
            for (int i = -1; i <= 1; ++i)
                g.fillEllipse (c.x + (float) i * s * 0.28f - s * 0.08f, c.y - s * 0.08f, s * 0.16f, s * 0.16f);
        }
        else if (name == "play")
        {
            p.addTriangle (c.x - s * 0.22f, c.y - s * 0.28f, c.x + s * 0.3f, c.y, c.x - s * 0.22f, c.y + s * 0.28f);
            g.fillPath (p);
        }
        else if (name == "stop")
        {
            g.fillRect (r.withSizeKeepingCentre (s * 0.46f, s * 0.46f));
        }
        else if (name == "loop")
        {
            p.addCentredArc (c.x, c.y, s * 0.3f, s * 0.22f, 0.0f, pi * 0.15f, pi * 1.85f, true);
            g.strokePath (p, stroke);
            Path head;
            head.addTriangle (c.x + s * 0.02f, c.y - s * 0.36f, c.x + s * 0.2f, c.y - s * 0.22f, c.x + s * 0.02f, c.y - s * 0.08f);
            g.fillPath (head);
        }
        else if (name == "record")
        {
            g.fillEllipse (r.withSizeKeepingCentre (s * 0.5f, s * 0.5f));
        }
        else if (name == "load")
        {
            p.startNewSubPath (c.x, c.y + s * 0.1f);
            p.lineTo (c.x, c.y - s * 0.32f);
            p.startNewSubPath (c.x - s * 0.3f, c.y + s * 0.3f);
            p.lineTo (c.x + s * 0.3f, c.y + s * 0.3f);
            g.strokePath (p, stroke);
            Path head;
            head.addTriangle (c.x - s * 0.18f, c.y - s * 0.16f, c.x, c.y - s * 0.4f, c.x + s * 0.18f, c.y - s * 0.16f);
            g.fillPath (head);
        }
        else if (name == "up" || name == "down")
        {
            const float d = name == "up" ? -1.0f : 1.0f;
            p.addTriangle (c.x - s * 0.26f, c.y - d * s * 0.14f, c.x + s * 0.26f, c.y - d * s * 0.14f, c.x, c.y + d * s * 0.2f);
            g.fillPath (p);
        }
        else if (name.isNotEmpty())
        {
            // A letter (a slot's name).
            g.setFont (painter.font (s * 0.62f, true));
            g.drawText (name, r, Justification::centred, false);
        }
    }

    // A square switch or button with a glyph: frame 0 off (the glyph in
    // dim cream), frame 1 on or pressed (sunk one pixel, the glyph lit in
    // the row's "lit" colour, cream by default).
    void paintGlyphButton (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        const bool on = frame == 1;
        const auto lit = hexArgument (row, "lit", P::cream());
        auto body = area.reduced (1.5f).withTrimmedBottom (1.0f).translated (0.0f, on ? 1.0f : 0.0f);
        const float round = row.argument ("shape") == "round" ? 0.5f : 0.2f;
        drawCap (g, body, jmin (body.getWidth(), body.getHeight()) * round, false, on);
        glyph (painter, g, row.argument ("glyph"), body.reduced (body.getWidth() * 0.14f, body.getHeight() * 0.14f),
               on ? lit : P::cream45());
    }

    //==============================================================================
    // The five routings of the impulse-response loader, one per frame: the
    // four slots as numbered boxes, a plus where they add and a star where
    // one convolves the others (the loader's stages, left to right).
    void paintRouting (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        window (g, area.reduced (1.5f), 3.0f);
        static const char* const layouts[] = { "1+2+3+4", "(1+2+3)*4", "(1+2)*3*4", "1*2+3*4", "1*2*3*4" };
        const String layout (layouts[jlimit (0, 4, frame)]);
        // Rows: sums stack vertically, products chain horizontally.
        const auto inner = area.reduced (4.0f, 3.0f);
        const float box = 11.0f;
        auto drawBox = [&] (float x, float y, int slot) {
            const Rectangle<float> r (x, y, box, box);
            g.setColour (P::amber().withAlpha (0.85f));
            g.drawRoundedRectangle (r, 2.0f, 1.0f);
            painter.legend (g, row.name, String (slot), r, 9.0f, true, P::amber(), Colour (18, 18, 20),
                            Justification::centred);
        };
        auto link = [&] (float x0, float y0, float x1, float y1) {
            g.setColour (P::cream().withAlpha (0.6f));
            g.drawLine (x0, y0, x1, y1, 1.0f);
        };
        // Columns: the stages; a stage holds the slots added in it.
        StringArray stages;
        if (layout == "1*2+3*4")
        {
            // Two chains added.
            for (int chain = 0; chain < 2; ++chain)
            {
                const float y = inner.getY() + 9.0f + (float) chain * 22.0f;
                drawBox (inner.getX() + 6.0f, y, 1 + chain * 2);
                link (inner.getX() + 6.0f + box, y + box * 0.5f, inner.getX() + 26.0f, y + box * 0.5f);
                drawBox (inner.getX() + 26.0f, y, 2 + chain * 2);
            }
            link (inner.getX() + 26.0f + box, inner.getY() + 14.5f, inner.getRight() - 2.0f, inner.getCentreY());
            link (inner.getX() + 26.0f + box, inner.getY() + 36.5f, inner.getRight() - 2.0f, inner.getCentreY());
            return;
        }
        stages = StringArray::fromTokens (layout.removeCharacters ("()"), "*", "");
        const float columnWidth = inner.getWidth() / (float) stages.size();
        for (int s = 0; s < stages.size(); ++s)
        {
            const auto slots = StringArray::fromTokens (stages[s], "+", "");
            const float x = inner.getX() + columnWidth * (float) s + (columnWidth - box) * 0.5f;
            const float top = inner.getCentreY() - ((float) slots.size() * (box + 2.0f) - 2.0f) * 0.5f;
            for (int k = 0; k < slots.size(); ++k)
            {
                drawBox (x, top + (float) k * (box + 2.0f), slots[k].getIntValue());
                if (s + 1 < stages.size())
                    link (x + box, top + (float) k * (box + 2.0f) + box * 0.5f, x + columnWidth - 1.0f, inner.getCentreY());
            }
        }
    }

    // The player's position marker: a cream wedge, frame 1 pressed (amber).
    void paintMarker (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        Path wedge;
        const auto r = area.reduced (area.getWidth() * 0.3f, 1.0f);
        wedge.addTriangle (r.getX(), r.getY(), r.getRight(), r.getY(), r.getCentreX(), r.getBottom());
        g.setColour (frame == 1 ? P::amber() : P::cream());
        g.fillPath (wedge);
    }

    const ArtworkPainters::Registration registrations[] = {
        { "deviceFace", paintDeviceFace },
        { "speaker", paintSpeaker },
        { "diBox", paintDiBox },
        { "padFrame", paintPadFrame },
        { "padThumb", paintThumb },
        { "faderThumb", paintFaderThumb },
        { "faderStrip", paintFaderStrip },
        { "glyphButton", paintGlyphButton },
        { "routing", paintRouting },
        { "positionMarker", paintMarker },
    };
}
