/*
 * Turns table rows into bitmaps. A row's painter name selects a function from one lookup table,
 * and that function is called once per frame to draw into its own cell of a vertical strip, in
 * unscaled units, while the caller's transform handles position and scale. Painters share the
 * light, shadow, lens and cap helpers, so their results look lit from the same side. Text drawn
 * through the painter object is also measured, and each measurement is appended to a shared list
 * of records. Custom painters must be registered before a row naming them is painted. The sheet
 * function reuses the same route to lay samples of the rows out under captions.
 */
#include "Artwork/ArtworkPainters.h"

#include "Artwork/ArtworkDrawing.h"

#include "Gui/Controls/HalvexPalette.h"

#include <cmath>
#include <functional>
#include <map>

using namespace juce;
namespace P = HalvexPalette;

using namespace ArtworkDrawing;

// Chooses a complete set of colours by cap name. The values are positional: the skirt pair and the
// cap pair, each given as lit end then dark end, followed by the pointer and notch colours and the
// optional flags. A name that matches none of the tests falls through to the dark look at the end,
// so a misspelt cap still draws a usable knob and raises no error.
ArtworkShapes::KnobLook ArtworkShapes::knobLook (const String& name)
{
    const auto cream = P::cream();
    const Colour darkSkirt (70, 68, 66), darkSkirtLow (16, 15, 15);
    if (name == "cream") // a cream cap with a dark pointer
        return { darkSkirt, darkSkirtLow, cream.brighter (0.1f), cream.darker (0.55f), P::ink(), cream };
    if (name == "silver") // polished metal with a dark pointer
        return { Colour (196, 196, 192), Colour (72, 72, 70), Colour (236, 236, 232), Colour (120, 120, 116),
                 P::ink(), P::ink() };
    if (name == "gold") // brushed gold with a dark pointer
        return { Colour (214, 176, 92), Colour (92, 66, 24), Colour (246, 218, 140), Colour (150, 112, 44), P::ink(),
                 P::ink() };
    if (name == "black") // black all over with a white pointer line
        return { Colour (52, 50, 50), Colour (8, 8, 8), Colour (60, 58, 58), Colour (10, 10, 10), Colours::white,
                 Colours::white };
    // The skirt and cap pairs are equal here because drawKnob leaves the skirt out when the dome
    // flag is set, so the first pair is not drawn. The two trailing flags select the larger cap
    // and the marker dot that replaces the pointer line.
    if (name == "dome") // a grey-silver dome with an amber marker dot, no skirt
        return { Colour (206, 206, 204), Colour (88, 88, 90), Colour (206, 206, 204), Colour (88, 88, 90), P::amber(),
                 P::amber(), true, true };
    if (name == "chrome") // a chrome skirt round a black cap, white pointer
        return { Colour (214, 214, 214), Colour (70, 70, 74), Colour (58, 56, 56), Colour (14, 14, 14), Colours::white,
                 Colours::white };
    if (name == "red") // a dark skirt under a deep red cap, cream pointer
        return { darkSkirt, darkSkirtLow, Colour (176, 40, 34), Colour (60, 10, 10), cream, cream };
    if (name == "blue") // a dark skirt under a steel-blue cap, cream pointer
        return { darkSkirt, darkSkirtLow, Colour (96, 122, 150), Colour (26, 36, 52), cream, cream };
    // "dark": the program's knob.
    return { darkSkirt, darkSkirtLow, Colour (88, 86, 84), Colour (26, 25, 25), cream, cream };
}

void ArtworkShapes::drawKnob (Graphics& g, Rectangle<float> area, float proportion, bool creamCap)
{
    drawKnob (g, area, proportion, knobLook (creamCap ? "cream" : "dark"));
}

// Draws from back to front: shadow, skirt, grooves, notch, cap, highlight, then pointer. All
// measures are fractions of the shorter side, with minimum line widths so that details survive on
// small knobs. A later step covers the earlier ones, so moving the cap before the skirt, for
// example, would hide it.
void ArtworkShapes::drawKnob (Graphics& g, Rectangle<float> area, float proportion, const KnobLook& look)
{
    const float size = jmin (area.getWidth(), area.getHeight());
    // The knob sits slightly up and left of the middle, which leaves more room on the right and
    // bottom, where dropShadow puts the shadow. For a size of 64 the shift is 0.64 and 1.28 units.
    const auto centre = area.getCentre().translated (-size * 0.01f, -size * 0.02f);
    // Radii, not diameters. With a skirt, the cap at 0.31 leaves a ring from 0.31 to 0.44 of the
    // size for the grooves and notch; a dome has no ring, so its cap grows to 0.42.
    const float skirt = size * 0.44f, cap = look.dome ? size * 0.42f : size * 0.31f;
    // The travel is 300 degrees with zero pointing straight up, as polar expects, and clockwise
    // positive. A proportion of 0 gives -150 degrees, 0.25 gives -75, 0.5 gives 0 and 1 gives
    // +150. Values outside 0 to 1 are clamped, so the pointer cannot enter the 60 degree gap at
    // the bottom.
    const float angle = (-150.0f + 300.0f * jlimit (0.0f, 1.0f, proportion)) * pi / 180.0f;

    if (! look.dome)
    {
        Path skirtPath;
        skirtPath.addEllipse (centre.x - skirt, centre.y - skirt, skirt * 2, skirt * 2);
        // The shadow has to come before the fill, since it is drawn for the whole outline and the
        // skirt then covers its inner part.
        dropShadow (g, skirtPath, size);

        const auto skirtBounds = skirtPath.getBounds();
        g.setGradientFill (litGradient (skirtBounds, look.skirtTop, look.skirtBottom));
        g.fillPath (skirtPath);

        // Knurling: fine grooves round the skirt, lit on the upper-left half.
        for (int i = 0; i < 48; ++i)
        {
            const float a = (float) i * 2.0f * pi / 48.0f;
            // The cosine peaks where a is -45 degrees, the upper left. There light is 1 and the
            // groove has an alpha of 0.35; at the opposite side, 135 degrees, light is 0 and the
            // alpha rises to 0.60. Grooves on the shaded side are therefore darker.
            const float light = 0.5f + 0.5f * std::cos (a + pi * 0.25f);
            g.setColour (Colours::black.withAlpha (0.35f + 0.25f * (1.0f - light)));
            g.drawLine ({ polar (centre, skirt * 0.80f, a), polar (centre, skirt * 0.98f, a) },
                        jmax (0.6f, size * 0.012f));
        }
        litRim (g, skirtPath, skirtBounds, jmax (0.8f, size * 0.02f));

        // Pointer notch on the skirt.
        g.setColour (look.notch);
        // Uses the same angle as the pointer on the cap, so the two marks line up. It is drawn
        // after the grooves and the rim because it covers the same band of the skirt.
        g.drawLine ({ polar (centre, skirt * 0.80f, angle), polar (centre, skirt * 1.0f, angle) },
                    jmax (1.0f, size * 0.045f));
    }

    // The domed cap.
    Path capPath;
    capPath.addEllipse (centre.x - cap, centre.y - cap, cap * 2, cap * 2);
    const auto capBounds = capPath.getBounds();
    // A dome skipped the skirt block, and with it the shadow made there, so the cap casts the
    // shadow itself. Without this test a skirted knob would get a second shadow falling on its own
    // skirt.
    if (look.dome)
        dropShadow (g, capPath, size);
    g.setGradientFill (litGradient (capBounds, look.capTop, look.capBottom));
    g.fillPath (capPath);
    // A radial highlight, centred up and left of the middle. Its radius is the distance between
    // the two points, 0.65 by 0.75 of the cap radius, or about 0.99 of it, so the white has faded
    // out before it reaches the lower right edge.
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.22f), centre.x - cap * 0.35f, centre.y - cap * 0.45f,
                                       Colours::white.withAlpha (0.0f), centre.x + cap * 0.3f, centre.y + cap * 0.3f, true));
    g.fillPath (capPath);
    litRim (g, capPath, capBounds, jmax (0.8f, size * 0.022f));

    g.setColour (look.pointer);
    if (look.dot)
    {
        // A marker dot near the dome's rim.
        const auto at = polar (centre, cap * 0.72f, angle);
        const float r = jmax (1.2f, size * 0.06f);
        g.fillEllipse (at.x - r, at.y - r, r * 2, r * 2);
        // The dot takes the place of the pointer line, so leave before the line is built.
        return;
    }
    // Pointer line on the cap.
    Path pointer;
    // The line starts away from the centre and stops short of the edge, and the rounded ends add
    // half a stroke width at either end. The 1.2 minimum takes over from the proportional width
    // below a size of about 22.
    pointer.startNewSubPath (polar (centre, cap * 0.25f, angle));
    pointer.lineTo (polar (centre, cap * 0.92f, angle));
    g.strokePath (pointer, PathStrokeType (jmax (1.2f, size * 0.055f), PathStrokeType::curved, PathStrokeType::rounded));
}

// Either face may be null; font copes with that when a size is requested.
ArtworkPainter::ArtworkPainter (Typeface::Ptr regularFace, Typeface::Ptr boldFace)
    : regular (std::move (regularFace)), bold (std::move (boldFace))
{
}

// Builds the font on request from the stored face. With a null face it falls back to the default
// font at the same height, and useBold then has no effect, so bold and regular legends look alike.
Font ArtworkPainter::font (float height, bool useBold) const
{
    auto face = useBold ? bold : regular;
    return face != nullptr ? Font (face).withHeight (height) : Font (height);
}

// Records a measurement of the text and then draws it. The contrast is computed from the two
// colours passed in, not from the pixels, so the caller must supply the colour that really lies
// behind the text. A legend that misses a limit is still drawn; only its record tells.
void ArtworkPainter::legend (Graphics& g, const String& imageName, const String& text, Rectangle<float> area,
                             float height, bool useBold, Colour colour, Colour background, Justification justification)
{
    LegendRecord record;
    record.image = imageName;
    record.text = text;
    record.contrast = P::contrast (colour, background);
    // This is the height in unscaled units, because the scale is applied by the graphics
    // transform. A legend therefore gets the same verdict at 1x and at 2x.
    record.height = height;
    record.passes = record.contrast >= P::minimumLegendContrast && height >= P::minimumLegendHeight;
    // Records are appended and not merged. Painting a row again, at another scale or for the
    // sheet, adds its legends once more, and a painter with several frames adds them for each
    // frame.
    legends.push_back (record);

    g.setFont (font (height, useBold));
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

namespace
{
    // Frame 1 is the lit one and other frames show the dark glass. A colour name other than green
    // or cream gives red.
    void paintLed (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        const auto colourName = row.argument ("colour", "red");
        const auto colour = colourName == "green" ? P::ledGreen() : colourName == "cream" ? P::cream()
                                                                                          : P::ledRed();
        drawLens (g, area.reduced (area.getWidth() * 0.15f, area.getHeight() * 0.1f), colour, frame == 1);
    }

    void paintFootswitch (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        // An LED over a round metal footswitch; frame 1 lit.
        const float w = jmin (area.getWidth(), area.getHeight());
        // The lens hangs from the top of the cell and is sized from the shorter side: with w at
        // 100 it is 28 wide and 14 high. drawLens rounds by half the shorter side, so it becomes a
        // pill.
        drawLens (g, { area.getCentreX() - w * 0.14f, area.getY() + w * 0.04f, w * 0.28f, w * 0.14f }, P::ledRed(), frame == 1);

        const auto centre = Point<float> (area.getCentreX(), area.getY() + area.getHeight() * 0.6f);
        const float r = w * 0.33f;
        Path nut;
        for (int i = 0; i < 6; ++i)
        {
            // Corners fall at 30, 90, 150 degrees and so on, clockwise from the top. That puts a
            // flat side at the top and bottom of the hexagon and a point at the left and right.
            const auto p = polar (centre, r, (float) i * pi / 3.0f + pi / 6.0f);
            i == 0 ? nut.startNewSubPath (p) : nut.lineTo (p);
        }
        // The loop only joins the six corners with five edges; closing the path adds the last one,
        // so that the rim stroke has no gap.
        nut.closeSubPath();
        dropShadow (g, nut, w);
        g.setGradientFill (litGradient (nut.getBounds(), P::metal().brighter (0.3f), P::metal().darker (0.9f)));
        g.fillPath (nut);
        litRim (g, nut, nut.getBounds(), 1.0f);

        Path plunger;
        const float pr = r * 0.55f;
        plunger.addEllipse (centre.x - pr, centre.y - pr, pr * 2, pr * 2);
        g.setGradientFill (ColourGradient (Colours::white, centre.x - pr * 0.4f, centre.y - pr * 0.5f,
                                           P::metal().darker (0.6f), centre.x + pr, centre.y + pr, true));
        g.fillPath (plunger);
        litRim (g, plunger, plunger.getBounds(), 0.8f);
    }

    // Each kind has its own frame order. For "five": 0 normal, 1 hover, 2 pressed, 3 on, 4 on with
    // hover. For "three": 0 normal, 1 pressed, 2 on. Any other kind has 0 normal and 1 pressed.
    // The frame is decoded into three flags first, so the drawing below does not depend on these
    // numbers.
    void paintPushButton (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        const auto kind = row.argument ("kind", "kick");
        bool hover = false, down = false, on = false;
        if (kind == "five")
        {
            hover = frame == 1 || frame == 4;
            down = frame == 2;
            on = frame >= 3;
        }
        else if (kind == "three")
        {
            down = frame == 1;
            on = frame == 2;
        }
        else
        {
            down = frame == 1;
        }

        auto body = area.reduced (area.getWidth() * 0.08f + 0.5f, area.getHeight() * 0.1f + 0.5f);
        // One unit is cut from the bottom so that the pressed cap, moved down by one, ends where
        // the untrimmed body would have ended. The marks below are placed from this moved body and
        // so sink with the cap.
        body = body.withTrimmedBottom (1.0f).translated (0.0f, down ? 1.0f : 0.0f);
        drawCap (g, body, jmin (body.getHeight(), body.getWidth()) * 0.22f, hover, down);

        if (kind == "five")
        {
            // An LED stripe at the left edge of the cap.
            const float h = body.getHeight();
            // Both sides of the lens come from the cap's height, which makes it a circle that
            // keeps its shape on wide buttons. The offset is also taken from the height, so the
            // lamp stays near the left edge at any width.
            drawLens (g, { body.getX() + h * 0.3f, body.getCentreY() - h * 0.18f, h * 0.36f, h * 0.36f }, P::ledRed(), on);
        }
        else if (kind == "three")
        {
            // Three dots: the settings page. Lit cream when on.
            g.setColour (on ? P::cream() : P::cream45());
            // The dot centres are 1.7 diameters apart, so the group spans 4.4 diameters, about 62
            // percent of the body's width. For a body 20 wide, d is 2.8 and the outer dots sit
            // 4.76 either side of the centre.
            const float d = body.getWidth() * 0.14f;
            for (int i = -1; i <= 1; ++i)
                g.fillEllipse (body.getCentreX() + (float) i * d * 1.7f - d * 0.5f, body.getCentreY() - d * 0.5f, d, d);
        }
        else
        {
            g.setColour (P::cream().withAlpha (down ? 0.9f : 0.6f));
            const float d = body.getWidth() * 0.18f;
            g.fillEllipse (body.getCentreX() - d * 0.5f, body.getCentreY() - d * 0.5f, d, d);
        }
    }

    // Frame 1 is pressed: the disc moves down half a unit, drops its shadow and dims its rim,
    // while the cross turns to full cream. Other frames draw the raised state.
    void paintClose (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        const bool down = frame == 1;
        auto r = area.reduced (area.getWidth() * 0.12f).translated (0.0f, down ? 0.5f : 0.0f);
        Path disc;
        disc.addEllipse (r);
        if (! down)
            dropShadow (g, disc, area.getWidth(), 0.5f);
        g.setGradientFill (litGradient (r, down ? Colour (40, 39, 39) : Colour (70, 68, 66), Colour (22, 21, 21)));
        g.fillPath (disc);
        litRim (g, disc, r, 1.0f, down ? 0.5f : 1.0f);

        const auto c = r.getCentre();
        const float s = r.getWidth() * 0.2f;
        g.setColour (down ? P::cream() : P::cream().withAlpha (0.8f));
        Path cross;
        // Two separate strokes in one path. The second startNewSubPath lifts the pen; a lineTo
        // there would add an edge down the right side of the cross.
        cross.startNewSubPath (c.x - s, c.y - s);
        cross.lineTo (c.x + s, c.y + s);
        cross.startNewSubPath (c.x + s, c.y - s);
        cross.lineTo (c.x - s, c.y + s);
        g.strokePath (cross, PathStrokeType (r.getWidth() * 0.1f, PathStrokeType::mitered, PathStrokeType::rounded));
    }

    // Places its shapes by fractions of the width, both across and down, so the cell should be
    // square. "warning" draws a triangle and returns; other kinds draw a round face, which smiles
    // for "happy" and frowns otherwise.
    void paintAlertIcon (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto kind = row.argument ("kind", "warning");
        const float s = area.getWidth();
        if (kind == "warning")
        {
            Path triangle;
            triangle.addTriangle (s * 0.5f, s * 0.08f, s * 0.94f, s * 0.88f, s * 0.06f, s * 0.88f);
            triangle = triangle.createPathWithRoundedCorners (s * 0.06f);
            dropShadow (g, triangle, s);
            g.setGradientFill (litGradient (triangle.getBounds(), P::amber().brighter (0.3f), P::amber().darker (0.4f)));
            g.fillPath (triangle);
            litRim (g, triangle, triangle.getBounds(), 1.0f);
            g.setColour (P::ink());
            // The exclamation mark is a bar from 0.32 to 0.65 of the side and a dot from 0.70 to
            // 0.80, each centred on the triangle's axis at 0.5.
            g.fillRoundedRectangle (s * 0.455f, s * 0.32f, s * 0.09f, s * 0.33f, s * 0.04f);
            g.fillEllipse (s * 0.45f, s * 0.70f, s * 0.1f, s * 0.1f);
            return;
        }

        Path face;
        face.addEllipse (area.reduced (s * 0.07f));
        dropShadow (g, face, s);
        g.setGradientFill (litGradient (face.getBounds(), P::cream().brighter (0.1f), P::cream().darker (0.45f)));
        g.fillPath (face);
        litRim (g, face, face.getBounds(), 1.0f);

        g.setColour (P::ink());
        g.fillEllipse (s * 0.33f, s * 0.34f, s * 0.09f, s * 0.12f);
        g.fillEllipse (s * 0.58f, s * 0.34f, s * 0.09f, s * 0.12f);
        Path mouth;
        // Arc angles run clockwise from the top. 0.65 to 1.35 pi is the lower part of an ellipse,
        // which gives a smile; -0.35 to 0.35 pi is the upper part, which gives a frown. The
        // frown's ellipse is centred lower, at 0.80, so that both mouths land near 0.69 of the
        // height.
        if (kind == "happy")
            mouth.addCentredArc (s * 0.5f, s * 0.52f, s * 0.2f, s * 0.17f, 0.0f, pi * 0.65f, pi * 1.35f, true);
        else
            mouth.addCentredArc (s * 0.5f, s * 0.80f, s * 0.17f, s * 0.12f, 0.0f, -pi * 0.35f, pi * 0.35f, true);
        g.strokePath (mouth, PathStrokeType (s * 0.06f, PathStrokeType::curved, PathStrokeType::rounded));
    }

    // Unlike most of the small painters, this one uses absolute positions. The last knob ends at x
    // 674 and the lowest legend at y 400, so the row must be at least that large. The legends are
    // filed under the row's name.
    void paintAbout (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        // A dark plate with an engraved border, the title and three knobs.
        g.setGradientFill (litGradient (area, Colour (44, 43, 43), P::ink()));
        g.fillRect (area);
        for (int y = 0; y < (int) area.getHeight(); y += 2)
        {
            // Lines lie two units apart and one in three is brighter: y 0, 6 and 12 get 0.018,
            // while 2, 4, 8 and 10 get 0.008.
            g.setColour (Colours::white.withAlpha ((y / 2) % 3 == 0 ? 0.018f : 0.008f));
            g.fillRect (0.0f, (float) y, area.getWidth(), 1.0f);
        }
        const auto inner = area.reduced (10.0f);
        g.setColour (P::groove());
        g.drawRoundedRectangle (inner, 6.0f, 1.0f);
        // The lighter outline, shifted one unit down and right of the dark one, acts as the lit
        // far edge of a groove, which makes the border look cut into the plate.
        g.setColour (P::grooveLight());
        g.drawRoundedRectangle (inner.translated (1.0f, 1.0f), 6.0f, 1.0f);

        // The background is a gradient, but the contrast check needs a single colour, so this
        // fixed one is handed to legend. If the gradient above changes, this must change with it
        // or the records will describe the wrong background.
        const auto plate = Colour (40, 39, 39); // the plate behind the legends
        painter.legend (g, row.name, "FERROCANTO DECK", { 40.0f, 30.0f, 560.0f, 46.0f }, 40.0f, true, P::cream(), plate,
                        Justification::centredLeft);
        // The version number is written by the program at x 235; the caption ends just before it.
        painter.legend (g, row.name, "Version", { 40.0f, 82.0f, 186.0f, 30.0f }, 16.0f, false, P::cream().withAlpha (0.75f),
                        plate, Justification::centredRight);

        g.setColour (P::cream().withAlpha (0.45f));
        g.fillRect (40.0f, 122.0f, 630.0f, 1.0f);

        // The proportions are 0.25, 0.5 and 0.75, so the pointers stand at -75, 0 and +75 degrees,
        // and the middle knob gets the cream cap. A step of 70 leaves 6 units between cells 64
        // wide.
        for (int i = 0; i < 3; ++i)
            ArtworkShapes::drawKnob (g, { 470.0f + (float) i * 70.0f, 150.0f, 64.0f, 64.0f }, 0.25f + 0.25f * (float) i, i == 1);

        const char* lines[] = {
            "Guitar and bass amp and effects processor",
            "Standalone program and VST3 plug-in",
            "",
            "Design, circuits and code: Halvex",
            "Interface font: Liberation Sans, SIL Open Font License 1.1",
            "All artwork drawn by the program's own generator",
        };
        float y = 150.0f;
        for (auto* line : lines)
        {
            // An empty entry adds no drawing and no record, but y still advances below, so it
            // leaves a blank line.
            if (*line != 0)
                painter.legend (g, row.name, line, { 40.0f, y, 420.0f, 22.0f }, 14.0f, false, P::cream().withAlpha (0.85f),
                                plate.darker (0.1f), Justification::centredLeft);
            y += 24.0f;
        }
        // Near the bottom the plate's gradient has darkened towards ink, so ink is the background
        // passed for this legend.
        painter.legend (g, row.name, "halvex.invalid", { 40.0f, 380.0f, 300.0f, 20.0f }, 12.0f, false, P::cream().withAlpha (0.7f),
                        P::ink(), Justification::centredLeft);
    }

    void paintTunerScale (ArtworkPainter&, Graphics& g, const ArtworkRow&, int, Rectangle<float> area)
    {
        // Ticks for -50 .. +50 cents over the needle's travel (x 4 .. 94).
        for (int cents = -50; cents <= 50; cents += 5)
        {
            // Maps cents to the needle's travel: -50 gives 4, 0 gives 49 and +50 gives 94. This
            // must stay in step with the way the needle is moved, or the ticks will not match the
            // reading.
            const float x = 4.0f + 0.9f * (float) (cents + 50);
            const bool centre = cents == 0, major = cents % 25 == 0, minor10 = cents % 10 == 0;
            // The order of the tests matters, because 0 is a multiple of 25 and of 10 as well, and
            // 50 is a multiple of both. So 0 is 13 high, 25 and 50 are 9, other tens are 6 and the
            // remaining fives are 4, on either side alike.
            const float h = centre ? 13.0f : major ? 9.0f
                                         : minor10 ? 6.0f
                                                   : 4.0f;
            g.setColour (centre ? P::ledGreen() : P::cream().withAlpha (major ? 0.9f : 0.5f));
            g.fillRect (x - (centre ? 0.75f : 0.5f), area.getBottom() - h - 1.0f, centre ? 1.5f : 1.0f, h);
        }
        g.setColour (P::cream().withAlpha (0.3f));
        g.fillRect (4.0f, area.getBottom() - 1.0f, 90.0f, 1.0f);
    }

    void paintTunerLight (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        auto groove = area.reduced (4.0f, 3.5f);
        g.setColour (P::groove());
        g.fillRoundedRectangle (groove, 2.5f);
        g.setColour (P::grooveLight());
        g.drawLine (groove.getX() + 2, groove.getBottom() + 0.5f, groove.getRight() - 2, groove.getBottom() + 0.5f, 1.0f);
        if (frame == 1)
        {
            // The radial glow reaches from the centre to 8 units inside the left end, so it fades
            // out before the ends of the groove. In a cell 100 wide the groove is 92 wide and the
            // radius is 46 - 8 = 38.
            g.setGradientFill (ColourGradient (P::ledGreen().withAlpha (0.95f), groove.getCentreX(), groove.getCentreY(),
                                               P::ledGreen().withAlpha (0.0f), groove.getX() + 8.0f, groove.getCentreY(), true));
            g.fillRoundedRectangle (groove, 2.5f);
        }
    }

    void paintTunerBox (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        // The three pieces cut from one recessed display window 40 wide.
        const auto part = row.argument ("part", "middle");
        // Slides the whole window under the cell so that the clip in paint cuts out the wanted
        // piece. The left piece starts at its left end. A right piece 8 wide uses -32, which puts
        // the box's right edge at 7.5. The middle piece uses -18 and shows only the straight
        // stretch, provided the cell is no wider than about 18.
        const float offset = part == "left" ? 0.0f : part == "right" ? -(40.0f - area.getWidth())
                                                                     : -18.0f;
        const Rectangle<float> box (offset + 0.5f, 0.5f, 39.0f, area.getHeight() - 1.0f);
        g.setColour (P::groove());
        g.fillRoundedRectangle (box, 3.0f);
        g.setGradientFill (ColourGradient (Colour (14, 13, 13), 0.0f, box.getY(), Colour (26, 25, 25), 0.0f, box.getBottom(), false));
        g.fillRoundedRectangle (box.reduced (1.0f), 2.5f);
        g.setColour (P::grooveLight());
        g.drawLine (box.getX() + 3.0f, box.getBottom() + 0.0f, box.getRight() - 3.0f, box.getBottom() + 0.0f, 1.0f);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.drawLine (box.getX() + 3.0f, box.getY() + 1.0f, box.getRight() - 3.0f, box.getY() + 1.0f, 1.0f);
    }

    void paintMuteButton (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        // Frames 0-2 muted (the tuner shows the strip inverted), 3-5 open;
        // within each: normal, hover, pressed.
        const bool muted = frame < 3;
        // Splits the frame into two parts, for example frame 4: not below 3, so open, and 4 % 3 =
        // 1, so hover.
        const int look = frame % 3;
        auto body = area.reduced (2.0f).withTrimmedBottom (1.0f).translated (0.0f, look == 2 ? 1.0f : 0.0f);
        drawCap (g, body, 4.0f, look == 1, look == 2);

        // A speaker glyph; muted it is crossed and lit red.
        const float s = body.getWidth();
        // The glyph is placed from the moved body, so it sinks with the cap. Its vertical offsets
        // are fractions of the width too, which keeps its proportions but needs a body that is
        // roughly square for it to look centred.
        const auto o = body.getTopLeft();
        Path speaker;
        speaker.startNewSubPath (o.x + s * 0.18f, o.y + s * 0.40f);
        speaker.lineTo (o.x + s * 0.32f, o.y + s * 0.40f);
        speaker.lineTo (o.x + s * 0.50f, o.y + s * 0.24f);
        speaker.lineTo (o.x + s * 0.50f, o.y + s * 0.76f);
        speaker.lineTo (o.x + s * 0.32f, o.y + s * 0.60f);
        speaker.lineTo (o.x + s * 0.18f, o.y + s * 0.60f);
        speaker.closeSubPath();
        // This colour also serves the cross or the waves drawn below, which set none of their own.
        g.setColour (muted ? P::ledRed() : P::cream().withAlpha (0.8f));
        g.fillPath (speaker);
        if (muted)
        {
            g.drawLine (o.x + s * 0.60f, o.y + s * 0.38f, o.x + s * 0.82f, o.y + s * 0.62f, 1.6f);
            g.drawLine (o.x + s * 0.82f, o.y + s * 0.38f, o.x + s * 0.60f, o.y + s * 0.62f, 1.6f);
        }
        else
        {
            Path waves;
            // 0.3 to 0.7 pi is 54 to 126 degrees clockwise from the top, a span centred on the
            // right, so the waves open away from the speaker.
            waves.addCentredArc (o.x + s * 0.50f, o.y + s * 0.50f, s * 0.18f, s * 0.18f, 0.0f, pi * 0.3f, pi * 0.7f, true);
            waves.addCentredArc (o.x + s * 0.50f, o.y + s * 0.50f, s * 0.30f, s * 0.30f, 0.0f, pi * 0.3f, pi * 0.7f, true);
            g.strokePath (waves, PathStrokeType (1.2f));
        }
    }

    void paintArrow (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        // Any direction other than "up" points down. The two triangles mirror each other about the
        // middle of the cell: 0.15 and 0.8 become 0.85 and 0.2.
        const bool up = row.argument ("direction", "up") == "up";
        Path arrow;
        const float w = area.getWidth(), h = area.getHeight();
        if (up)
            arrow.addTriangle (w * 0.5f, h * 0.15f, w, h * 0.8f, 0.0f, h * 0.8f);
        else
            arrow.addTriangle (0.0f, h * 0.2f, w, h * 0.2f, w * 0.5f, h * 0.85f);
        g.setColour (P::cream());
        g.fillPath (arrow);
    }

    void paintNeedle (ArtworkPainter&, Graphics& g, const ArtworkRow&, int, Rectangle<float> area)
    {
        Path needle;
        const float w = area.getWidth(), h = area.getHeight();
        needle.addTriangle (w * 0.5f, 0.0f, w, h, 0.0f, h);
        g.setColour (P::cream());
        g.fillPath (needle);
        g.setColour (P::ledRed());
        g.fillRect (w * 0.5f - 0.5f, h * 0.3f, 1.0f, h * 0.7f);
    }

    void paintKnob (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        // Spreads the frames over the full travel, end points included: with 61 frames, frame 30
        // gives 0.5 and frame 60 gives 1. A single frame would divide by zero, so it shows the
        // minimum position instead.
        const float proportion = row.frames > 1 ? (float) frame / (float) (row.frames - 1) : 0.0f;
        ArtworkShapes::drawKnob (g, area, proportion, ArtworkShapes::knobLook (row.argument ("cap", "dark")));
    }

    // The plain module plate: brushed dark metal with a lit rim and four
    // screws in the corners.
    void paintPlate (ArtworkPainter&, Graphics& g, const ArtworkRow&, int, Rectangle<float> area)
    {
        g.setGradientFill (litGradient (area, P::plateDark().brighter (0.25f), P::plateDark().darker (0.3f)));
        g.fillRect (area);
        // Fine horizontal brushing, fixed pattern (no random state).
        for (float y = area.getY() + 1.0f; y < area.getBottom(); y += 2.0f)
        {
            // The shade swings between 0.006 and 0.030 and repeats about every 17 units. It
            // depends on y alone, so repeated runs produce the same plate.
            const float shade = 0.018f + 0.012f * std::sin (y * 0.37f);
            g.setColour (Colours::white.withAlpha (shade));
            g.fillRect (area.getX(), y, area.getWidth(), 0.5f);
        }
        Path rim;
        // The half-unit inset keeps a stroke one unit thick wholly inside the cell; centred on the
        // edge itself, its outer half would be clipped.
        rim.addRectangle (area.reduced (0.5f));
        litRim (g, rim, area, 1.0f);
        const float r = 2.5f;
        // The screws are placed from the width and height without the area's origin, which works
        // because paint passes an area that starts at 0, 0.
        for (auto corner : { Point<float> (6.0f, 6.0f), Point<float> (area.getWidth() - 6.0f, 6.0f),
                             Point<float> (6.0f, area.getHeight() - 6.0f),
                             Point<float> (area.getWidth() - 6.0f, area.getHeight() - 6.0f) })
        {
            g.setGradientFill (ColourGradient (P::metal().brighter (0.2f), corner.x - r, corner.y - r,
                                               P::metal().darker (0.8f), corner.x + r, corner.y + r, false));
            g.fillEllipse (corner.x - r, corner.y - r, r * 2.0f, r * 2.0f);
            g.setColour (P::groove());
            g.drawLine (corner.x - r * 0.7f, corner.y + r * 0.7f, corner.x + r * 0.7f, corner.y - r * 0.7f, 0.8f);
        }
    }

    // The live-edit on switch: a slide switch, off (frame 0) a red cross on
    // the left, on (frame 1) a green tick on the right.
    void paintLiveSwitch (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        const auto slot = area.reduced (1.0f, 2.0f);
        g.setColour (P::groove());
        g.fillRoundedRectangle (slot, slot.getHeight() * 0.5f);
        const bool on = frame == 1;
        // The knob covers the right half when on and the left half when off, and the sign below
        // goes into the half left free. In a cell 42 wide the slot runs from 1 to 41; when on, the
        // knob takes 21 to 41 and the tick is centred between 1 and 21.
        const auto knob = on ? slot.withTrimmedLeft (slot.getWidth() * 0.5f) : slot.withTrimmedRight (slot.getWidth() * 0.5f);
        Path cap;
        cap.addRoundedRectangle (knob.reduced (1.0f), knob.getHeight() * 0.5f);
        g.setGradientFill (litGradient (knob, P::metal().brighter (0.2f), P::metal().darker (0.7f)));
        g.fillPath (cap);
        const auto mark = (on ? slot.withTrimmedRight (slot.getWidth() * 0.5f) : slot.withTrimmedLeft (slot.getWidth() * 0.5f))
                              .withSizeKeepingCentre (slot.getHeight() * 0.6f, slot.getHeight() * 0.6f);
        Path sign;
        if (on)
        {
            sign.startNewSubPath (mark.getX(), mark.getCentreY());
            sign.lineTo (mark.getX() + mark.getWidth() * 0.4f, mark.getBottom());
            sign.lineTo (mark.getRight(), mark.getY());
            g.setColour (P::ledGreen());
        }
        else
        {
            sign.startNewSubPath (mark.getTopLeft());
            sign.lineTo (mark.getBottomRight());
            sign.startNewSubPath (mark.getTopRight());
            sign.lineTo (mark.getBottomLeft());
            g.setColour (P::ledRed());
        }
        g.strokePath (sign, PathStrokeType (1.6f, PathStrokeType::curved, PathStrokeType::rounded));
    }

    // An auto-scroll zone: a cream glow opaque at the outer edge, fading
    // toward the floor, with three dark tabs carrying arrows.
    void paintScrollZone (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const bool left = row.argument ("side", "left") == "left";
        // Naming the ends by outer and inner edge lets one gradient serve both sides. Swapping
        // them reverses the fade.
        const float outer = left ? area.getX() : area.getRight();
        const float inner = left ? area.getRight() : area.getX();
        // The far end is the same colour with zero alpha, so only the opacity changes along the
        // fade and the hue does not drift.
        g.setGradientFill (ColourGradient (Colour (251, 238, 163), outer, 0.0f, Colour (251, 238, 163).withAlpha (0.0f),
                                           inner, 0.0f, false));
        g.fillRect (area);
        const float tabW = 26.0f, tabH = 44.0f;
        // The tabs are 44 high, so the top one covers y 18 to 62. They stay clear of each other
        // only if the cell is at least 168 high.
        for (float cy : { 40.0f, area.getCentreY(), area.getBottom() - 40.0f })
        {
            const auto tab = Rectangle<float> (tabW, tabH).withCentre ({ left ? 18.0f : area.getRight() - 18.0f, cy });
            g.setColour (P::ink().withAlpha (0.85f));
            g.fillRoundedRectangle (tab, 4.0f);
            Path arrow;
            // The sign of the outward direction. The tip lies 7 units towards the outer edge and
            // the base 5 units the other way, so the arrows point out of the zone on both sides.
            const float d = left ? -1.0f : 1.0f;
            arrow.addTriangle (tab.getCentreX() + d * 7.0f, cy, tab.getCentreX() - d * 5.0f, cy - 9.0f,
                               tab.getCentreX() - d * 5.0f, cy + 9.0f);
            g.setColour (P::cream());
            g.fillPath (arrow);
        }
    }

    // A module's browser icon: a small face in its family's colour. Amps are
    // heads with a control strip over a grille, the cabinet two speakers,
    // pedals an enclosure with knobs, LED and footswitch, rack units a faceplate
    // with faders, the container two lines of modules in a frame. The seed
    // varies the details so neighbours in one family stay distinguishable.
    void paintModuleIcon (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        // Each recognised face draws and returns; a face that matches no test ends up as the pedal
        // at the bottom.
        const auto face = row.argument ("face", "pedal");
        // The argument is expected as six hex digits; the FF in front supplies full alpha, without
        // which the colour would be transparent.
        const auto colour = Colour::fromString ("FF" + row.argument ("colour", "808080"));
        const int seed = row.argument ("seed", "0").getIntValue();
        const float w = area.getWidth(), h = area.getHeight();
        // Draws one small knob as a shadow disc, a body and an upright pointer. It leaves the
        // graphics colour set to cream, so code after it must set its own.
        auto knob = [&g] (float cx, float cy, float r) {
            g.setColour (Colours::black.withAlpha (0.5f));
            g.fillEllipse (cx - r + 0.6f, cy - r + 0.8f, r * 2.0f, r * 2.0f);
            g.setGradientFill (ColourGradient (P::metal().brighter (0.3f), cx - r, cy - r, P::knobBody(), cx + r, cy + r, false));
            g.fillEllipse (cx - r, cy - r, r * 2.0f, r * 2.0f);
            g.setColour (P::cream());
            g.drawLine (cx, cy, cx, cy - r * 0.8f, 0.8f);
        };

        if (face == "amp" || face == "cab")
        {
            const auto body = area.reduced (1.0f, 3.0f);
            g.setGradientFill (litGradient (body, Colour (44, 42, 40), Colour (20, 19, 19)));
            g.fillRoundedRectangle (body, 3.0f);
            // An amp gives up 16 units at the top of the grille for its control strip. The strip
            // ends 15 below the body's top and the grille starts at 20, so 5 units of body show
            // between them.
            const auto grille = body.reduced (4.0f).withTrimmedTop (face == "amp" ? 16.0f : 0.0f);
            g.setColour (colour.withMultipliedBrightness (0.35f));
            g.fillRect (grille);
            g.setColour (colour.withMultipliedBrightness (0.6f).withAlpha (0.6f));
            for (float x = grille.getX() + 1.0f; x < grille.getRight(); x += 2.0f)
                g.drawLine (x, grille.getY(), x, grille.getBottom(), 0.5f);
            if (face == "amp")
            {
                const auto strip = body.reduced (4.0f, 3.0f).withHeight (12.0f);
                g.setGradientFill (litGradient (strip, colour.brighter (0.3f), colour.darker (0.4f)));
                g.fillRoundedRectangle (strip, 1.5f);
                // Gives 4 to 6 knobs for seeds from zero up: seed 5 has remainder 2 and so gets 6.
                // Even for a negative seed the count stays at 2 or more, so the spacing below does
                // not divide by zero.
                const int knobs = 4 + seed % 3;
                for (int k = 0; k < knobs; ++k)
                    knob (strip.getX() + 8.0f + (strip.getWidth() - 16.0f) * (float) k / (float) (knobs - 1),
                          strip.getCentreY(), 3.0f);
            }
            else
            {
                for (float cx : { grille.getX() + grille.getWidth() * 0.28f, grille.getX() + grille.getWidth() * 0.72f })
                {
                    // The radius comes from the grille's height, so a low, wide cabinet keeps both
                    // speakers round and inside the grille vertically.
                    const float r = grille.getHeight() * 0.38f;
                    g.setGradientFill (ColourGradient (Colour (70, 68, 66), cx - r, grille.getCentreY() - r,
                                                       Colour (10, 10, 10), cx + r, grille.getCentreY() + r, true));
                    g.fillEllipse (cx - r, grille.getCentreY() - r, r * 2.0f, r * 2.0f);
                    g.setColour (colour.withAlpha (0.8f));
                    g.fillEllipse (cx - r * 0.3f, grille.getCentreY() - r * 0.3f, r * 0.6f, r * 0.6f);
                }
            }
            return;
        }

        if (face == "container")
        {
            const auto frame = area.reduced (2.0f, 3.0f);
            g.setColour (Colour (27, 28, 29));
            g.fillRoundedRectangle (frame, 3.0f);
            g.setColour (colour);
            g.drawRoundedRectangle (frame.reduced (0.5f), 3.0f, 1.0f);
            for (int line = 0; line < 2; ++line)
            {
                const float y = frame.getY() + 7.0f + (float) line * 20.0f;
                // Three boxes on the first line and two on the second. The longest line ends 72
                // units into the frame and the second line ends 41 down, so the frame must be at
                // least that large.
                for (int k = 0; k < 3 - line; ++k)
                {
                    const Rectangle<float> box (frame.getX() + 10.0f + (float) k * 22.0f, y, 18.0f, 14.0f);
                    g.setGradientFill (litGradient (box, colour.brighter (0.2f), colour.darker (0.6f)));
                    g.fillRoundedRectangle (box, 2.0f);
                }
            }
            return;
        }

        if (face == "rack")
        {
            const auto plate = area.reduced (1.0f, 4.0f);
            g.setGradientFill (litGradient (plate, colour.brighter (0.1f), colour.darker (0.7f)));
            g.fillRoundedRectangle (plate, 2.0f);
            // About one fader per 7 units of width, less one for the margins, and at least two. A
            // plate 58 wide gives 58 / 7 = 8 after truncation, so 7 faders.
            const int faders = juce::jmax (2, (int) (plate.getWidth() / 7.0f) - 1);
            for (int k = 0; k < faders; ++k)
            {
                const float x = plate.getX() + 4.0f + (plate.getWidth() - 8.0f) * (float) k / (float) juce::jmax (1, faders - 1);
                g.setColour (P::groove());
                g.fillRect (x - 0.75f, plate.getY() + 8.0f, 1.5f, plate.getHeight() - 16.0f);
                // A fixed function of seed and index gives each fader a height that looks
                // irregular but is the same on each run. t stays between 0.1 and 0.9, which keeps
                // the fader's handle within its track.
                const float t = 0.5f + 0.4f * std::sin ((float) (seed + k * 7));
                g.setColour (P::cream());
                g.fillRect (x - 2.0f, plate.getY() + 8.0f + (plate.getHeight() - 20.0f) * t, 4.0f, 3.0f);
            }
            return;
        }

        // Pedal.
        const auto box = area.reduced (1.0f, 2.0f);
        Path body;
        body.addRoundedRectangle (box, 3.0f);
        g.setGradientFill (litGradient (box, colour.brighter (0.35f), colour.darker (0.5f)));
        g.fillPath (body);
        litRim (g, body, box, 1.0f, 0.8f);
        const int knobs = w > 30.0f ? 3 : 2;
        const float r = w > 30.0f ? 4.5f : 3.2f;
        for (int k = 0; k < knobs; ++k)
        {
            const float cx = box.getX() + box.getWidth() * (float) (k + 1) / (float) (knobs + 1);
            // On narrow pedals the knobs are staggered by 8 units: seed 0 gives offsets 8 and 16,
            // seed 1 gives 16 and 8. On wide pedals the factor is zero, so the three knobs stay in
            // one row.
            const float cy = box.getY() + 8.0f + (float) ((seed + k) % 2) * (w > 30.0f ? 0.0f : 8.0f);
            knob (cx, cy, r);
        }
        // Parity of the seed decides whether the lamp is lit. At 24 units down it clears the lower
        // of the staggered knobs, which ends at 19.2.
        drawLens (g, { box.getCentreX() - 2.0f, box.getY() + 24.0f, 4.0f, 4.0f }, P::ledRed(), (seed % 2) == 0);
        const float fr = juce::jmin (box.getWidth() * 0.3f, 6.0f);
        // The footswitch is measured up from the bottom of the cell, while the knobs and lamp are
        // measured down from the top, so a taller cell widens the gap between them.
        g.setGradientFill (ColourGradient (Colours::white, box.getCentreX() - fr * 0.4f, h - 12.0f - fr * 0.5f,
                                           P::metal().darker (0.6f), box.getCentreX() + fr, h - 12.0f + fr, true));
        g.fillEllipse (box.getCentreX() - fr, h - 12.0f - fr, fr * 2.0f, fr * 2.0f);
    }

    // The face of a channel-stage amp panel, 400 x 244: the covering, a
    // control strip across the lower part with its outline, and the printed
    // labels of the shared amp layout (channel lamps, five knobs, power).
    // A row of ten meter segments; frame k lights the first k (green, then
    // yellow, the last red).
    void paintSegmentMeter (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        for (int k = 0; k < 10; ++k)
        {
            // Segments are 4 wide at steps of 8, so the tenth ends at x 78 and the row needs a
            // cell about 80 wide.
            const Rectangle<float> segment (area.getX() + 2.0f + (float) k * 8.0f, area.getY() + 2.0f, 4.0f,
                                            area.getHeight() - 4.0f);
            auto colour = k < 7 ? P::ledGreen() : k < 9 ? Colour (240, 220, 60)
                                                        : P::ledRed();
            // Frame 0 is all dark and frame 10 all lit, so the full range takes eleven frames.
            // Frame 8, for instance, lights seven green segments and one yellow.
            g.setColour (k < frame ? colour : Colour (20, 20, 20));
            g.fillRect (segment);
        }
    }

    // A radio button: a thin white ring, filled in its on frame.
    void paintRingRadio (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        // The inset leaves room for the ring's stroke. The filled dot below uses the same white
        // and is 3 units smaller on each side, so a gap remains between it and the ring.
        const auto ring = area.reduced (2.5f);
        g.setColour (Colours::white);
        g.drawEllipse (ring, 1.2f);
        if (frame == 1)
            g.fillEllipse (ring.reduced (3.0f));
    }

    // The table is a local static, built on first use. A Registration constructed during program
    // start-up therefore finds it ready, whatever order the source files are initialised in; a map
    // at namespace scope might not exist yet. It is returned by reference so that registration can
    // add to it.
    std::map<String, FramePainter>& painters()
    {
        static std::map<String, FramePainter> table {
            { "knob", paintKnob },
            { "led", paintLed },
            { "footswitch", paintFootswitch },
            { "pushbutton", paintPushButton },
            { "close", paintClose },
            { "alertIcon", paintAlertIcon },
            { "about", paintAbout },
            { "tunerScale", paintTunerScale },
            { "tunerLight", paintTunerLight },
            { "tunerBox", paintTunerBox },
            { "muteButton", paintMuteButton },
            { "arrow", paintArrow },
            { "needle", paintNeedle },
            { "plate", paintPlate },
            { "liveSwitch", paintLiveSwitch },
            { "scrollZone", paintScrollZone },
            { "moduleIcon", paintModuleIcon },
            { "segmentMeter", paintSegmentMeter },
            { "ringRadio", paintRingRadio },
        };
        return table;
    }
}

// Adds the painter, or replaces the one already held under that name, built-in ones included.
// Nothing reports a duplicate, so names must be unique unless replacement is wanted.
ArtworkPainters::Registration::Registration (const char* name, FramePainter painter)
{
    painters()[name] = std::move (painter);
}

bool ArtworkPainter::knowsPainter (const String& name) const
{
    return painters().count (name) > 0;
}

// Renders the row at the given scale as one image with its frames stacked downwards. An unknown
// painter name returns a null image, so check with knowsPainter first or test the result.
Image ArtworkPainter::paint (const ArtworkRow& row, int scale)
{
    auto found = painters().find (row.painter);
    if (found == painters().end())
        return {};

    // The image starts out fully transparent, so whatever a painter leaves untouched stays
    // see-through. The software image type keeps the drawing in JUCE's own renderer instead of a
    // native one.
    Image image (Image::ARGB, row.width * scale, row.height * scale, true, SoftwareImageType());
    Graphics g (image);
    g.setImageResamplingQuality (Graphics::highResamplingQuality);
    const int frameHeight = row.frameHeight();
    for (int frame = 0; frame < row.frames; ++frame)
    {
        // Restores the transform and clip at the end of each pass. Without it the offsets and
        // clips would pile up from frame to frame.
        Graphics::ScopedSaveState state (g);
        // The move is applied first and then scaled, so painters work in unscaled units from 0, 0.
        // With a frame height of 32 and a scale of 2, frame 3 moves by 96 and lands at pixel 192.
        g.addTransform (AffineTransform::translation (0.0f, (float) (frame * frameHeight)).scaled ((float) scale));
        // Set after the transform, so it is in the same units. It stops shadows and glows from
        // spilling into neighbouring frames, and the tuner box relies on it to cut out its piece.
        g.reduceClipRegion (0, 0, row.width, frameHeight);
        found->second (*this, g, row, frame, { 0.0f, 0.0f, (float) row.width, (float) frameHeight });
    }
    return image;
}

// Works in two passes: the first adds up the size, the second draws. Captions go through legend
// under the name "review sheet", and paint runs again for each row, so a sheet adds to the records
// as well.
Image ArtworkPainter::paintSheet (const std::vector<ArtworkRow>& rows, int scale)
{
    // One line per row: caption, then up to eight frames spread evenly.
    constexpr int margin = 16, captionWidth = 230, maxShown = 8;
    int width = 0, height = margin;
    for (auto& row : rows)
    {
        const int shown = jmin (row.frames, maxShown);
        width = jmax (width, captionWidth + shown * (row.width + 8) + margin * 2);
        // The row height used here must equal the advance at the end of the drawing loop, a
        // minimum of 30 plus a gap of 14, or the last rows will run off the image. The minimum
        // makes room for the two caption lines, which reach 29 units down.
        height += jmax (row.frameHeight(), 30) + 14;
    }
    height += margin;

    Image sheet (Image::ARGB, width * scale, height * scale, true, SoftwareImageType());
    Graphics g (sheet);
    g.addTransform (AffineTransform::scale ((float) scale));
    g.fillAll (P::panel());

    int y = margin;
    for (auto& row : rows)
    {
        const int shown = jmin (row.frames, maxShown);
        const int lineHeight = jmax (row.frameHeight(), 30);
        legend (g, "review sheet", row.name, { (float) margin, (float) y, (float) captionWidth, 16.0f }, 12.0f, true,
                P::cream(), P::panel(), Justification::centredLeft);
        legend (g, "review sheet",
                String (row.width) + " x " + String (row.height) + ", " + String (row.frames) + " frame"
                    + (row.frames == 1 ? "" : "s") + (row.companion ? ", 2x" : ""),
                { (float) margin, (float) y + 15.0f, (float) captionWidth, 14.0f }, 11.0f, false, P::cream().withAlpha (0.7f),
                P::panel(), Justification::centredLeft);

        const auto strip = paint (row, scale);
        for (int i = 0; i < shown; ++i)
        {
            // Picks frames evenly and includes the first and last: 61 frames give 0, 9, 17, 26,
            // 34, 43, 51 and 60. With eight or fewer, each frame appears once. One shown frame is
            // handled apart because the divisor would be zero.
            const int frame = shown == 1 ? 0 : roundToInt ((double) i * (row.frames - 1) / (shown - 1));
            const int x = margin + captionWidth + i * (row.width + 8);
            // The target is in sheet units, which the transform scales, while the source is in
            // strip pixels and needs the scale multiplied in. Both come to the same pixel size, so
            // the artwork appears without being resized.
            g.drawImage (strip, x, y, row.width, row.frameHeight(), 0, frame * row.frameHeight() * scale,
                         row.width * scale, row.frameHeight() * scale);
        }
        y += lineHeight + 14;
    }
    return sheet;
}
