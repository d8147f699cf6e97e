// The amp faces and their hardware: one painter per family's face (its
// covering, plates and badges; every legend comes from the family's face rows
// through FaceLegends) and the switches, lamps and cogs of the amp panels.
// Colours come from the table's arguments as hex RGB ("covering=5A1A22"), so
// the faces of one family differ only in their rows of images.csv.

#include "Artwork/ArtworkDrawing.h"
#include "Artwork/FaceLegends.h"

using namespace ArtworkDrawing;
namespace P = HalvexPalette;

namespace
{
    // Reads a colour argument of exactly six characters. Any other length gives the fallback, so
    // an empty text does, and so does "#5A1A22" with its seven. The "ff" in front is the alpha,
    // which fromString expects first; it makes the colour opaque.
    Colour colourArgument (const ArtworkRow& row, const char* key, Colour fallback)
    {
        const auto text = row.argument (key);
        return text.length() == 6 ? Colour::fromString ("ff" + text) : fallback;
    }

    // Tolex: the covering with a fixed fine grain (no random state).
    void tolex (Graphics& g, Rectangle<float> area, Colour covering)
    {
        g.setGradientFill (litGradient (area, covering.brighter (0.1f), covering.darker (0.3f)));
        g.fillRect (area);
        // The grain takes the tone the covering lacks, black flecks on a bright one and white on a
        // dark one, so it shows on both at the same low opacity.
        const auto grain = (covering.getPerceivedBrightness() > 0.5f ? Colours::black : Colours::white).withAlpha (0.035f);
        g.setColour (grain);
        // A row's start depends on its y alone, so the pattern comes out the same on every run.
        // Rows at y = 2, 5 and 8 start 3.4, 3.5 and 3.6 in, which makes the columns of flecks lean
        // slowly to the right.
        for (float y = area.getY() + 2.0f; y < area.getBottom(); y += 3.0f)
            for (float x = area.getX() + std::fmod (y * 1.7f, 5.0f); x < area.getRight(); x += 5.0f)
                g.fillRect (x, y, 1.5f, 1.0f);
    }

    // A raised plate: lit from the top left, with a soft shadow and a rim.
    void plate (Graphics& g, Rectangle<float> r, Colour colour, float corner = 4.0f)
    {
        Path body;
        body.addRoundedRectangle (r, corner);
        // The order is shadow, body, rim. The fill hides what the shadow leaves inside the
        // outline, and a rim drawn before the fill would be partly covered by it.
        dropShadow (g, body, 60.0f, 0.5f);
        g.setGradientFill (litGradient (r, colour.brighter (0.12f), colour.darker (0.18f)));
        g.fillPath (body);
        litRim (g, body, r, 1.0f, 0.8f);
    }

    // Grille cloth: a woven pattern of fine diagonal threads.
    void grille (Graphics& g, Rectangle<float> r, Colour cloth, bool coarse = false)
    {
        // The threads run past the cloth on both sides, so drawing is clipped to it. The saved
        // state lifts the clip again on return; without it the caller's later plates and legends
        // would be cut off too.
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (r.toNearestInt());
        g.setGradientFill (litGradient (r, cloth.brighter (0.15f), cloth.darker (0.35f)));
        g.fillRect (r);
        const float step = coarse ? 4.0f : 3.0f;
        const auto light = cloth.brighter (0.5f).withAlpha (0.22f), dark = Colours::black.withAlpha (0.18f);
        // A thread moves sideways by the cloth's full height on its way down, so the first offset
        // lies one height to the left: there the light thread ends right at the bottom left
        // corner. Starting at 0 would leave bare triangles at the left edge. The light and dark
        // threads of one offset cross each other.
        for (float d = -r.getHeight(); d < r.getWidth(); d += step)
        {
            g.setColour (light);
            g.drawLine (r.getX() + d, r.getY(), r.getX() + d + r.getHeight(), r.getBottom(), 0.8f);
            g.setColour (dark);
            g.drawLine (r.getX() + d + r.getHeight(), r.getY(), r.getX() + d, r.getBottom(), 0.8f);
        }
        // The frame's inner shadow.
        g.setColour (Colours::black.withAlpha (0.35f));
        g.drawRect (r, 1.5f);
    }

    // Piping: a thin raised cord round a region.
    void piping (Graphics& g, Rectangle<float> r, Colour colour, float corner = 5.0f)
    {
        g.setColour (Colours::black.withAlpha (0.4f));
        // The dark line is wider and shifted down to the right, so a sliver of it shows beside the
        // cord as its shadow. It has to go first or it would cover the cord.
        g.drawRoundedRectangle (r.translated (0.6f, 0.8f), corner, 2.0f);
        g.setColour (colour);
        g.drawRoundedRectangle (r, corner, 1.6f);
    }

    // A badge: a small raised plate carrying a printed name.
    void badge (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, Rectangle<float> r, const String& text,
                float height, Colour ink, Colour colour, float corner = 3.0f)
    {
        plate (g, r, colour, corner);
        // The plate's own colour goes along with the ink, so the legend is told the ground it is
        // printed on. A caller that recolours the badge changes both through one argument.
        painter.legend (g, row.name, text, r, height, true, ink, colour, Justification::centred);
    }

    // Diamond plate: a tread of raised diamonds on brushed metal.
    void diamondPlate (Graphics& g, Rectangle<float> r, Colour metal)
    {
        // Treads near the border reach past the area, so they are cut at its edge, and the clip
        // ends with this function.
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (r.toNearestInt());
        g.setGradientFill (litGradient (r, metal.brighter (0.25f), metal.darker (0.3f)));
        g.fillRect (r);
        int line = 0;
        for (float y = r.getY() + 4.0f; y < r.getBottom(); y += 8.0f, ++line)
            for (float x = r.getX() + 4.0f + (float) (line % 2) * 8.0f; x < r.getRight(); x += 16.0f)
            {
                Path tread;
                // The tread is built round the origin so that the rotation turns it about its own
                // middle before the translation moves it into place. Built at x, y directly, it
                // would swing round the picture's corner.
                tread.addRoundedRectangle (-5.0f, -1.3f, 10.0f, 2.6f, 1.3f);
                tread.applyTransform (AffineTransform::rotation (line % 2 == 0 ? 0.7f : -0.7f).translated (x, y));
                g.setColour (Colours::black.withAlpha (0.3f));
                // The same path, moved a little down and right, serves as the shadow and must be
                // filled before the bright tread.
                g.fillPath (tread, AffineTransform::translation (0.7f, 0.9f));
                g.setColour (metal.brighter (0.55f));
                g.fillPath (tread);
            }
    }

    // A grille window with glowing tubes behind it.
    void tubeWindow (Graphics& g, Rectangle<float> r, int tubes)
    {
        g.setColour (Colour (10, 9, 9));
        g.fillRoundedRectangle (r, 4.0f);
        // The number of tubes divides the width, so it must be above zero.
        const float w = r.getWidth() / (float) tubes;
        for (int i = 0; i < tubes; ++i)
        {
            // A tube takes the middle half of its share: a window 112 wide with three tubes gives
            // shares of 37.3, and a tube 18.7 wide standing 9.3 in.
            const auto tube = Rectangle<float> (r.getX() + w * (float) i + w * 0.25f, r.getY() + r.getHeight() * 0.15f,
                                                w * 0.5f, r.getHeight() * 0.75f);
            // The glow is radial, centred 6 above the tube's foot and faded to nothing at the
            // distance of its top. The ellipse filled with it is larger than the glass, so some
            // light spills past the tube.
            g.setGradientFill (ColourGradient (P::amber().withAlpha (0.85f), tube.getCentreX(), tube.getBottom() - 6.0f,
                                               P::amber().withAlpha (0.0f), tube.getCentreX(), tube.getY(), true));
            g.fillEllipse (tube.expanded (4.0f, 2.0f));
            g.setColour (Colours::white.withAlpha (0.2f));
            g.drawRoundedRectangle (tube, tube.getWidth() * 0.45f, 1.0f);
            g.setColour (Colour (255, 120, 40).withAlpha (0.9f));
            g.fillEllipse (tube.getCentreX() - 2.0f, tube.getBottom() - 9.0f, 4.0f, 4.0f);
        }
        // The grille bars in front.
        g.setColour (Colour (40, 40, 40).withAlpha (0.85f));
        // Bars 1.5 wide at every 5 leave gaps of 3.5 for the tubes to show through. The window's
        // rim is drawn after them and so lies over bars that come close to the edge.
        for (float x = r.getX() + 3.0f; x < r.getRight(); x += 5.0f)
            g.fillRect (x, r.getY(), 1.5f, r.getHeight());
        g.setColour (Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (r, 4.0f, 1.5f);
    }

    // Horizontal vents cut into the covering.
    void vents (Graphics& g, Rectangle<float> r, int count)
    {
        const float w = r.getWidth() / (float) count;
        for (int i = 0; i < count; ++i)
        {
            // A slot gives up 6 at both ends of its share, so neighbours stand 12 apart: 320
            // across three slots is 106.7 a share and 94.7 a slot. Shares must stay wider than 12,
            // or nothing is left to draw.
            const auto slot = Rectangle<float> (r.getX() + w * (float) i + 6.0f, r.getY(), w - 12.0f, r.getHeight());
            g.setColour (Colour (6, 6, 6));
            g.fillRoundedRectangle (slot, slot.getHeight() * 0.5f);
            g.setColour (Colours::white.withAlpha (0.12f));
            // A faint light line just under the slot reads as its lower edge catching light. The
            // inset of 4 keeps it away from the rounded ends.
            g.drawLine (slot.getX() + 4.0f, slot.getBottom() + 0.5f, slot.getRight() - 4.0f, slot.getBottom() + 0.5f, 1.0f);
        }
    }

    // The rows of one kind of the face painted, for drawing behind controls.
    template <typename Fn>
    void forEachControl (const ArtworkRow& row, const char* kind, Fn&& fn)
    {
        // A row without a face draws nothing, so painters can call this without checking first.
        // Kinds are compared as text, and controls come in the order of the face's table.
        if (const auto* face = FaceLegends::faceOf (row))
            for (int i = 0; i < face->numControls; ++i)
                if (String (face->controls[i].kind) == kind)
                    fn (face->controls[i]);
    }

    //==============================================================================
    // Lattora: a covering with a brand plate on top and one control strip
    // across the lower part, thin outlined.
    void paintLattoraFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        // Both arguments are tested against a single word. Any covering but "cream" gives the
        // black one, and any strip but "dark" gives the light one.
        const bool creamCovering = row.argument ("covering", "black") == "cream";
        const bool darkStrip = row.argument ("strip", "dark") == "dark";
        tolex (g, area, creamCovering ? Colour (222, 208, 168) : Colour (30, 29, 29));
        const Rectangle<float> brand (150.0f, 24.0f, 100.0f, 30.0f);
        badge (painter, g, row, brand, row.argument ("title", "LATTORA"), 15.0f, P::cream(), Colour (20, 20, 20));

        // The layout uses fixed coordinates, not fractions of the area: 12 on the left plus 376
        // ends at 388, which leaves 12 on a face 400 wide. The brand plate, from 150 to 250, is
        // centred on the same 200.
        const auto strip = Rectangle<float> (12.0f, 100.0f, 376.0f, 132.0f);
        const auto stripColour = darkStrip ? Colour (26, 25, 25) : Colour (200, 196, 188);
        // Ink and strip colour follow the same switch, so the lettering stays light on dark or
        // dark on light. Changing one alone could make the legends vanish.
        const auto ink = darkStrip ? P::cream() : Colour (24, 24, 24);
        g.setColour (stripColour);
        g.fillRoundedRectangle (strip, 4.0f);
        g.setColour (ink.withAlpha (0.6f));
        g.drawRoundedRectangle (strip.reduced (3.0f), 3.0f, 1.0f);
        // The legends go on last, over the strip and its outline; painted earlier they would be
        // covered by the strip's fill.
        FaceLegends::paint (painter, g, row, { ink, stripColour, 10.0f, 11.0f });
    }

    // Cinnabrix: a combo with its control panel across the top and the
    // grille cloth below, a script plate on the grille.
    void paintCinnabrixFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto panelColour = colourArgument (row, "panel", Colour (176, 138, 74));
        const auto ink = colourArgument (row, "ink", Colour (24, 18, 12));
        tolex (g, area, colourArgument (row, "covering", Colour (90, 26, 34)));
        const Rectangle<float> panel (10.0f, 8.0f, 380.0f, 104.0f);
        plate (g, panel, panelColour);
        piping (g, panel.reduced (3.0f), panelColour.brighter (0.4f).withAlpha (0.5f), 3.0f);
        // The panel ends at 8 + 104 = 112 and the cloth starts at 120. The cloth's piping reaches
        // 2 further up, to 118, so a taller panel needs the cloth moved as well.
        const Rectangle<float> cloth (16.0f, 120.0f, 368.0f, 114.0f);
        grille (g, cloth, colourArgument (row, "grille", Colour (60, 44, 34)));
        piping (g, cloth.expanded (2.0f), Colour (196, 170, 110), 2.0f);
        const auto logo = colourArgument (row, "logo", Colour (214, 190, 130));
        // The corner of 12 is half the height of 24, which rounds the ends fully. The small model
        // badge below keeps the default corner but shares the logo colour.
        badge (painter, g, row, { 150.0f, 140.0f, 100.0f, 24.0f }, row.argument ("title", "CINNABRIX"), 13.0f,
               P::ink(), logo, 12.0f);
        badge (painter, g, row, { 344.0f, 206.0f, 28.0f, 18.0f }, row.argument ("badge", "A"), 11.0f, P::ink(), logo);
        FaceLegends::paint (painter, g, row, { ink, panelColour, 10.0f, 10.0f });
    }

    // Brandole: a head with a woven grille and the logo above, the controls
    // on a plate across the lower part, the model badge at its right.
    void paintBrandoleFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto covering = colourArgument (row, "covering", Colour (26, 26, 26));
        const auto plateColour = colourArgument (row, "plate", Colour (200, 160, 80));
        const auto ink = colourArgument (row, "ink", Colour (26, 18, 8));
        tolex (g, area, covering);
        const Rectangle<float> cloth (14.0f, 12.0f, 372.0f, 90.0f);
        // The last argument picks the coarse weave, with threads 4 apart instead of 3.
        grille (g, cloth, colourArgument (row, "grille", Colour (58, 48, 38)), true);
        // The cord is chosen against the covering at the same brightness of 0.5 where tolex
        // switches its grain: near black on a light covering, off-white on a dark one.
        const auto piped = covering.getPerceivedBrightness() > 0.5f ? Colour (40, 40, 40) : Colour (226, 222, 210);
        piping (g, cloth.expanded (3.0f), piped, 3.0f);
        badge (painter, g, row, { 140.0f, 40.0f, 120.0f, 30.0f }, row.argument ("title", "BRANDOLE"), 15.0f, P::ink(),
               Colour (232, 226, 210), 6.0f);
        const Rectangle<float> panel (8.0f, 112.0f, 384.0f, 124.0f);
        plate (g, panel, plateColour);
        g.setColour (ink.withAlpha (0.35f));
        g.drawRoundedRectangle (panel.reduced (4.0f), 3.0f, 1.0f);
        // Ink and plate colour change places here, so the badge is the negative of the plate it
        // sits on and follows whatever colours the row gives the two.
        badge (painter, g, row, { 367.0f, 182.0f, 22.0f, 30.0f }, row.argument ("badge", "A"), 13.0f, plateColour,
               ink, 2.0f);
        FaceLegends::paint (painter, g, row, { ink, plateColour, 10.0f, 10.0f });
    }

    // The numbered scale round a knob: ten marks over the sweep, 1 and 10 at
    // its ends.
    void numberedScale (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, Rectangle<float> knob, Colour ink,
                        Colour plateColour)
    {
        // Marks and numbers are both measured from this one point, so moving it shifts the whole
        // scale together.
        const auto centre = knob.getCentre().translated (-0.4f, -1.0f);
        for (int k = 0; k < 10; ++k)
        {
            // Ten marks have nine gaps, hence the 9: they stand 33.3 degrees apart, with k = 0 at
            // -150 and k = 9 at +150. Dividing by 10 would end the scale at 120.
            const float angle = (-150.0f + 300.0f * (float) k / 9.0f) * pi / 180.0f;
            g.setColour (ink.withAlpha (0.8f));
            g.drawLine ({ polar (centre, 19.0f, angle), polar (centre, 21.5f, angle) }, 1.0f);
            if (k == 0 || k == 9)
            {
                // The number's box is 16 by 11, so taking off 8 and 5.5 centres it on this point,
                // outside the marks that end at 21.5.
                const auto at = polar (centre, 27.0f, angle);
                painter.legend (g, row.name, String (k + 1), { at.x - 8.0f, at.y - 5.5f, 16.0f, 11.0f }, 9.0f, true, ink,
                                plateColour, Justification::centred);
            }
        }
    }

    // Pistrel: every control in a strip along the top, the speaker grille
    // below with the logo and the model badge.
    void paintPistrelFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto stripColour = colourArgument (row, "strip", Colour (92, 60, 36));
        const auto ink = colourArgument (row, "ink", P::cream());
        const auto covering = colourArgument (row, "covering", Colour (196, 170, 120));
        tolex (g, area, covering);
        if (row.argument ("tweed") == "1")
        {
            // Tweed: a diagonal twill over the covering.
            g.setColour (Colour (110, 80, 40).withAlpha (0.35f));
            // As in the grille, the lines begin one height to the left so that the lower left
            // corner gets its twill. The y values run from 0 to the area's height, so this counts
            // on an area that starts at the origin.
            for (float d = -area.getHeight(); d < area.getWidth(); d += 4.0f)
                g.drawLine (d, 0.0f, d + area.getHeight(), area.getHeight(), 1.2f);
        }
        const Rectangle<float> strip (6.0f, 4.0f, 388.0f, 114.0f);
        // The strip and the cloth are painted over the twill, which stays visible just on the
        // covering round them.
        plate (g, strip, stripColour, 3.0f);
        const Rectangle<float> cloth (14.0f, 126.0f, 372.0f, 110.0f);
        grille (g, cloth, colourArgument (row, "grille", Colour (88, 64, 40)));
        const auto logo = colourArgument (row, "logo", Colour (232, 224, 206));
        badge (painter, g, row, { 40.0f, 140.0f, 96.0f, 24.0f }, row.argument ("title", "PISTREL"), 14.0f, P::ink(), logo,
               4.0f);
        badge (painter, g, row, { 348.0f, 210.0f, 28.0f, 18.0f }, row.argument ("badge", "A"), 11.0f, P::ink(), logo);
        forEachControl (row, "knob", [&] (const Faces::ControlRow& knob) {
            // The radii in numberedScale are fixed and do not follow the knob, so the scale is
            // kept to knobs at least 40 high. A knob of 39 gets its normal legends alone.
            if (knob.bounds.height >= 40)
                numberedScale (painter, g, row, FaceLegends::bounds (knob), ink, stripColour);
        });
        FaceLegends::paint (painter, g, row, { ink, stripColour, 10.0f, 10.0f });
    }

    // Glaivor: a head; the covering round a metal front panel carrying every
    // control, the logo and the model badge above it, names in lower case.
    void paintGlaivorFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto front = colourArgument (row, "front", Colour (200, 200, 198));
        const auto ink = colourArgument (row, "ink", Colour (20, 20, 20));
        const auto accent = colourArgument (row, "accent", Colour (230, 110, 30));
        // The accent serves as the covering's fallback, so a row that names just an accent is
        // covered in it too. That is why the accent has to be read first.
        tolex (g, area, colourArgument (row, "covering", accent));
        const Rectangle<float> panel (10.0f, 84.0f, 380.0f, 152.0f);
        plate (g, panel, front, 3.0f);
        if (row.argument ("band") == "1")
        {
            g.setColour (accent);
            // The band stops 2 short of the panel on both sides, running from 12 to 388, which
            // leaves the plate's rim uncovered. It must come after the panel and before the
            // legends.
            g.fillRect (panel.getX() + 2.0f, 140.0f, panel.getWidth() - 4.0f, 24.0f);
        }
        if (row.argument ("fields") == "1")
            forEachControl (row, "knob", [&] (const Faces::ControlRow& knob) {
                // Small knobs are left without a field, by the same limit of 40 that the Pistrel
                // scale uses.
                if (knob.bounds.height >= 40)
                {
                    g.setColour (accent);
                    // The field takes its place from the face's table, so it follows a knob that
                    // is moved there. It loses 3 at the top and bottom: bounds 40 high give a
                    // field of 34.
                    g.fillRoundedRectangle (FaceLegends::bounds (knob).reduced (0.0f, 3.0f), 5.0f);
                }
            });
        const auto logo = colourArgument (row, "logo", Colour (236, 236, 234));
        badge (painter, g, row, { 140.0f, 22.0f, 120.0f, 34.0f }, row.argument ("title", "GLAIVOR"), 18.0f, P::ink(), logo,
               3.0f);
        badge (painter, g, row, { 330.0f, 30.0f, 44.0f, 20.0f }, row.argument ("badge", "A"), 12.0f, P::ink(), logo);
        FaceLegends::paint (painter, g, row, { ink, front, 10.0f, 10.0f });
    }

    // Tollwick: a combo in textured covering with a coloured control strip
    // across the top, a carrying handle and three vents below.
    void paintTollwickFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto stripColour = colourArgument (row, "strip", Colour (90, 40, 120));
        const auto ink = colourArgument (row, "ink", P::cream());
        // The covering is fixed for this family; a row can change the strip, its ink and the logo
        // plate.
        tolex (g, area, Colour (24, 23, 23));
        const Rectangle<float> strip (6.0f, 4.0f, 388.0f, 108.0f);
        plate (g, strip, stripColour, 3.0f);
        piping (g, strip.reduced (3.0f), Colour (210, 196, 150).withAlpha (0.6f), 2.0f);
        // The handle: a leather strap between two caps.
        const Rectangle<float> handle (140.0f, 128.0f, 120.0f, 16.0f);
        // The caps are 12 wide and overlap the strap's ends by 2, the left one starting 10 before
        // the strap and the right one 2 before its end. The strap is drawn afterwards and covers
        // the overlap, so it seems to come out of them.
        for (auto capX : { handle.getX() - 10.0f, handle.getRight() - 2.0f })
            plate (g, { capX, handle.getY() - 3.0f, 12.0f, 22.0f }, P::metal().darker (0.4f), 2.0f);
        plate (g, handle, Colour (50, 34, 26), 7.0f);
        // Both rows use the same x, width and count, so their slots line up one above the other.
        vents (g, { 40.0f, 176.0f, 320.0f, 14.0f }, 3);
        vents (g, { 40.0f, 204.0f, 320.0f, 14.0f }, 3);
        const auto badgeColour = colourArgument (row, "logo", Colour (214, 200, 160));
        // Title and model letter share one plate here, "TOLLWICK A" by default. It lies on the
        // strip, from 94 to 107 where the strip ends at 112, so a shorter strip would leave it
        // hanging over the edge.
        badge (painter, g, row, { 292.0f, 94.0f, 72.0f, 13.0f },
               row.argument ("title", "TOLLWICK") + " " + row.argument ("badge", "A"), 10.0f, P::ink(), badgeColour, 2.0f);
        FaceLegends::paint (painter, g, row, { ink, stripColour, 10.0f, 10.0f });
    }

    // Diodrum: diamond plate over the upper half with two tube windows round a
    // hexagonal logo badge, the controls on a black plate below. "ghosts=1"
    // prints the switch, lamps and cog at their places on the picture too.
    void paintDiodrumFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto metal = colourArgument (row, "metal", Colour (70, 72, 74));
        // The diamond plate is 126 high and the black panel further down starts at 126. The two
        // figures and the light line on the seam have to move together.
        diamondPlate (g, area.withHeight (126.0f), metal);
        // The windows mirror each other about x = 200: this one runs from 28 to 140, the other
        // from 260 to 372, both 28 from their side of the face.
        tubeWindow (g, { 28.0f, 24.0f, 112.0f, 80.0f }, 3);
        tubeWindow (g, { 260.0f, 24.0f, 112.0f, 80.0f }, 3);
        Path hexagon;
        const Point<float> centre (200.0f, 64.0f);
        for (int i = 0; i < 6; ++i)
        {
            // Corners lie 60 degrees apart, and the added 30 turns the hexagon by half a step from
            // polar's zero direction.
            const auto p = polar (centre, 44.0f, (float) i * pi / 3.0f + pi / 6.0f);
            // The first corner must open the path. A lineTo on an empty JUCE path would start at
            // 0, 0 and draw a stray edge from there.
            i == 0 ? hexagon.startNewSubPath (p) : hexagon.lineTo (p);
        }
        hexagon.closeSubPath();
        // Shadow, fill and rim follow the same order as in plate, done by hand because that helper
        // takes rounded rectangles only.
        dropShadow (g, hexagon, 80.0f);
        const auto badgeColour = Colour (22, 22, 22);
        g.setGradientFill (litGradient (hexagon.getBounds(), badgeColour.brighter (0.4f), badgeColour));
        g.fillPath (hexagon);
        litRim (g, hexagon, hexagon.getBounds(), 1.5f);
        painter.legend (g, row.name, row.argument ("title", "DIODRUM"), { 160.0f, 54.0f, 80.0f, 20.0f }, 13.0f, true,
                        P::cream(), badgeColour, Justification::centred);

        const auto plateColour = Colour (14, 14, 14);
        const Rectangle<float> panel (0.0f, 126.0f, 400.0f, 118.0f);
        g.setColour (plateColour);
        g.fillRect (panel);
        g.setColour (Colours::white.withAlpha (0.18f));
        g.drawLine (0.0f, 126.5f, 400.0f, 126.5f, 1.0f);
        const auto ink = Colour (236, 236, 236);
        badge (painter, g, row, { 300.0f, 214.0f, 56.0f, 18.0f }, "MODEL " + row.argument ("badge", "A"), 9.0f,
               plateColour, Colour (200, 200, 200), 2.0f);
        if (row.argument ("ghosts") == "1")
        {
            // The hardware's mountings as the picture shows them; the
            // controls draw over them.
            forEachControl (row, "switch", [&] (const Faces::ControlRow& control) {
                // The mounting is taken from the control's own bounds, so it moves with the
                // control. These go on after the black panel, which would otherwise cover them.
                plate (g, FaceLegends::bounds (control).reduced (4.0f, 0.0f), Colour (46, 46, 46), 3.0f);
            });
            forEachControl (row, "lamp", [&] (const Faces::ControlRow& control) {
                g.setColour (Colour (150, 150, 150));
                // The outline is drawn in by 1 so that its stroke, 0.7 to either side, stays
                // within the control's bounds.
                g.drawEllipse (FaceLegends::bounds (control).reduced (1.0f), 1.4f);
            });
            forEachControl (row, "cog", [&] (const Faces::ControlRow& control) {
                g.setColour (Colour (58, 58, 58));
                g.fillEllipse (FaceLegends::bounds (control).reduced (1.5f));
            });
        }
        FaceLegends::paint (painter, g, row, { ink, plateColour, 10.0f, 10.0f });
    }

    // Tressa: a combo with a wicker grille and a script plate over the
    // control plate, piping round both.
    void paintTressaFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto covering = colourArgument (row, "covering", Colour (26, 26, 26));
        const auto plateColour = colourArgument (row, "plate", Colour (22, 22, 22));
        const auto ink = colourArgument (row, "ink", P::cream());
        tolex (g, area, covering);
        const Rectangle<float> cloth (20.0f, 12.0f, 360.0f, 104.0f);
        grille (g, cloth, colourArgument (row, "grille", Colour (170, 140, 96)), true);
        piping (g, cloth.expanded (3.0f), Colour (220, 200, 150), 4.0f);
        badge (painter, g, row, { 150.0f, 48.0f, 100.0f, 28.0f }, row.argument ("title", "TRESSA"), 16.0f, P::cream(),
               Colour (30, 28, 26), 8.0f);
        const Rectangle<float> panel (8.0f, 128.0f, 384.0f, 110.0f);
        plate (g, panel, plateColour, 3.0f);
        // The cord lies just inside the plate's edge and is partly transparent, so the plate's
        // colour shows through it, unlike the opaque piping round the cloth.
        piping (g, panel.reduced (2.0f), Colour (220, 200, 150).withAlpha (0.7f), 2.0f);
        // The lettering uses the plate's colour, so it changes with the row. The ground repeats
        // the piping's colour, which is written out three times in this painter and has to be
        // changed in all three.
        badge (painter, g, row, { 300.0f, 216.0f, 50.0f, 16.0f }, "MARK " + row.argument ("badge", "A"), 9.0f,
               plateColour, Colour (220, 200, 150), 2.0f);
        FaceLegends::paint (painter, g, row, { ink, plateColour, 10.0f, 9.0f });
    }

    // Hydrane: a bass head; one metal front panel across the whole face, the
    // logo and the model name low in its middle.
    void paintHydraneFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto front = colourArgument (row, "front", Colour (30, 30, 32));
        const auto ink = colourArgument (row, "ink", P::cream());
        tolex (g, area, Colour (20, 20, 20));
        const Rectangle<float> panel (6.0f, 6.0f, 388.0f, 232.0f);
        plate (g, panel, front, 5.0f);
        // Brushing, fixed pattern.
        for (float y = panel.getY() + 2.0f; y < panel.getBottom() - 2.0f; y += 2.0f)
        {
            // The sine moves the opacity between 0.005 and 0.025, so it stays above zero, and
            // since it depends on y alone the brushing is the same on every run.
            g.setColour (Colours::white.withAlpha (0.015f + 0.01f * std::sin (y * 0.41f)));
            g.fillRect (panel.getX() + 3.0f, y, panel.getWidth() - 6.0f, 0.6f);
        }
        // This colour serves both outlines that follow, the panel's and the equaliser's. Setting
        // another colour in between would split them.
        g.setColour (ink.withAlpha (0.4f));
        g.drawRoundedRectangle (panel.reduced (5.0f), 4.0f, 1.0f);
        // The equaliser's section: a frame round the four bands.
        g.drawRoundedRectangle ({ 96.0f, 16.0f, 210.0f, 140.0f }, 4.0f, 1.0f);
        // Title and model are printed straight on the panel, so they use the panel's ink and name
        // its colour as their ground. Their boxes meet at 178 + 26 = 204 without overlapping.
        painter.legend (g, row.name, row.argument ("title", "HYDRANE"), { 110.0f, 178.0f, 180.0f, 26.0f }, 20.0f, true, ink,
                        front, Justification::centred);
        painter.legend (g, row.name, row.argument ("model", "VALVE"), { 110.0f, 204.0f, 180.0f, 16.0f }, 11.0f, true,
                        ink, front, Justification::centred);
        FaceLegends::paint (painter, g, row, { ink, front, 10.0f, 10.0f });
    }

    // Veltra: a modern head, brushed dark front with a coloured accent line
    // and the big name over the control row.
    void paintVeltraFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto front = colourArgument (row, "front", Colour (38, 40, 44));
        const auto accent = colourArgument (row, "accent", Colour (90, 140, 200));
        const auto ink = colourArgument (row, "ink", P::cream());
        tolex (g, area, Colour (16, 16, 18));
        const Rectangle<float> panel (6.0f, 6.0f, 388.0f, 232.0f);
        plate (g, panel, front, 6.0f);
        g.setColour (accent);
        // The line lies 6 below the title's box, which ends at 94 + 28 = 122, and stops 4 inside
        // the panel on both sides.
        g.fillRect (panel.getX() + 4.0f, 128.0f, panel.getWidth() - 8.0f, 2.0f);
        // The cloth lies on the panel and is drawn after it. Its colour is fixed, so a row with a
        // light front still gets a dark grille.
        grille (g, { 20.0f, 20.0f, 360.0f, 68.0f }, Colour (28, 28, 30));
        painter.legend (g, row.name, row.argument ("title", "VELTRA"), { 100.0f, 94.0f, 200.0f, 28.0f }, 22.0f, true, ink,
                        front, Justification::centred);
        FaceLegends::paint (painter, g, row, { ink, front, 10.0f, 9.0f });
    }
}

//==============================================================================
// The amp hardware.
namespace
{
    // A toggle switch with its pilot lamp above; frame 1 on (lever up, lamp lit).
    void paintToggleSwitch (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        // Any frame other than 1 draws the off state.
        const bool on = frame == 1;
        const float cx = area.getCentreX();
        drawLens (g, { cx - 7.0f, area.getY() + 4.0f, 14.0f, 14.0f }, P::ledRed(), on);
        const Rectangle<float> nut (cx - 11.0f, area.getY() + 30.0f, 22.0f, 22.0f);
        Path ring;
        ring.addEllipse (nut);
        dropShadow (g, ring, 22.0f);
        g.setGradientFill (litGradient (nut, P::metal().brighter (0.3f), P::metal().darker (0.8f)));
        g.fillPath (ring);
        litRim (g, ring, nut, 1.0f);
        // y grows downwards, so the raised lever subtracts. The tip ends 6 beyond the nut's edge,
        // and with 11 of nut above or below the centre the lever is 17 long both ways.
        const float tipY = on ? nut.getY() - 6.0f : nut.getBottom() + 6.0f;
        // The gradient runs from the tip to the nut's centre, so the shine flips along with the
        // lever. It stays set for both the stroke and the ball at the end.
        g.setGradientFill (ColourGradient (Colours::white, cx - 2.0f, tipY, P::metal().darker (0.5f), cx + 3.0f,
                                           nut.getCentreY(), false));
        Path lever;
        lever.startNewSubPath (cx, nut.getCentreY());
        lever.lineTo (cx, tipY);
        g.strokePath (lever, PathStrokeType (4.0f, PathStrokeType::curved, PathStrokeType::rounded));
        g.fillEllipse (cx - 3.5f, tipY - 3.5f, 7.0f, 7.0f);
    }

    // A round channel lamp; frame 1 lit. The light variant is grey when off,
    // the dark one near black; the chrome one sits in a chrome bezel; "lit"
    // names another lit colour than red (hex).
    void paintLamp (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        const bool on = frame == 1;
        const auto variant = row.argument ("variant", "light");
        const auto lit = colourArgument (row, "lit", P::ledRed());
        auto r = area.reduced (2.0f);
        if (variant == "chrome")
        {
            Path bezel;
            bezel.addEllipse (r.expanded (1.0f));
            g.setGradientFill (litGradient (r, Colour (236, 236, 236), Colour (90, 90, 96)));
            g.fillPath (bezel);
            // The lens shrinks so that the bezel shows round it. An area 20 wide gives a bezel of
            // 18, then a lens of 10 in a groove of 12, which leaves a chrome ring 3 wide.
            r = r.reduced (3.0f);
        }
        g.setColour (P::groove());
        g.fillEllipse (r.expanded (1.0f));
        // Chrome has no off colour of its own; it shares the near black one with every variant
        // other than "light".
        const auto off = variant == "light" ? Colour (170, 170, 168) : Colour (24, 22, 22);
        // The gradient is radial with its centre moved up and left, which puts the bright spot
        // there whether the lamp is lit or not.
        g.setGradientFill (ColourGradient (on ? lit.brighter (0.6f) : off.brighter (0.2f), r.getCentreX() - 2.0f,
                                           r.getCentreY() - 3.0f, on ? lit.darker (0.3f) : off.darker (0.4f), r.getRight(),
                                           r.getBottom(), true));
        g.fillEllipse (r);
        g.setColour (Colours::white.withAlpha (on ? 0.5f : 0.2f));
        g.fillEllipse (r.getX() + r.getWidth() * 0.22f, r.getY() + r.getHeight() * 0.18f, r.getWidth() * 0.3f,
                       r.getHeight() * 0.3f);
    }

    // The oversampling cog: normal faint, pressed stronger, mouse-over with a halo.
    void paintCog (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        const bool white = row.argument ("variant", "white") == "white";
        const auto centre = area.getCentre();
        Path cog;
        const int teeth = 8;
        for (int i = 0; i < teeth * 2; ++i)
        {
            // Sixteen points, 22.5 degrees apart, alternate between the outer and the inner
            // radius. Even ones form the tips and odd ones the valleys, which makes eight pointed
            // teeth.
            const float radius = (i % 2 == 0) ? area.getWidth() * 0.46f : area.getWidth() * 0.34f;
            const auto p = polar (centre, radius, (float) i * pi / (float) teeth);
            i == 0 ? cog.startNewSubPath (p) : cog.lineTo (p);
        }
        cog.closeSubPath();
        cog.addEllipse (centre.x - 2.5f, centre.y - 2.5f, 5.0f, 5.0f);
        // Even-odd filling turns the inner circle into a hole, so the background shows through the
        // hub. Under the non-zero rule that would depend on the directions of the two outlines.
        cog.setUsingNonZeroWinding (false);
        // The branches just leave the right colour set for the one fill after them. In frame 2 the
        // halo is filled first, so the cog lies on it, and the variant makes no difference; a
        // frame other than 1 or 2 gets the faint look.
        if (frame == 2)
        {
            g.setColour (Colours::white.withAlpha (0.25f));
            g.fillEllipse (area.reduced (0.5f));
            g.setColour (Colour (60, 60, 60).withAlpha (0.8f));
        }
        else if (frame == 1)
            g.setColour (white ? Colours::white.withAlpha (0.9f) : Colour (190, 190, 190).withAlpha (0.4f));
        else
            g.setColour ((white ? Colours::white : Colours::black).withAlpha (0.4f));
        g.fillPath (cog);
    }

    // A bat-handle lever on a round nut, sized to its frame; frame 1 on
    // (lever up). With "jewel=1" a faceted jewel lamp stands to its left,
    // lit red when on.
    void paintLeverSwitch (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        const bool on = frame == 1;
        auto leverArea = area;
        if (row.argument ("jewel") == "1")
        {
            // This cuts the jewel's share off leverArea itself, so the lever is then sized and
            // centred in what remains: a frame 100 wide gives 48 to the jewel and 52 to the lever.
            // Without a jewel the lever has the whole frame.
            const auto jewelArea = leverArea.removeFromLeft (area.getWidth() * 0.48f);
            const float d = jmin (jewelArea.getWidth(), jewelArea.getHeight()) * 0.62f;
            const auto jewel = jewelArea.withSizeKeepingCentre (d, d);
            Path bezel;
            bezel.addEllipse (jewel.expanded (3.0f));
            dropShadow (g, bezel, d);
            g.setGradientFill (litGradient (jewel.expanded (3.0f), P::metal().brighter (0.5f), P::metal().darker (0.6f)));
            g.fillPath (bezel);
            drawLens (g, jewel, P::ledRed(), on);
            // Facets.
            g.setColour (Colours::white.withAlpha (on ? 0.35f : 0.15f));
            const auto c = jewel.getCentre();
            // The facets run from the centre to the lens's edge, 60 degrees apart, and are drawn
            // over the lens so that its fill does not hide them.
            for (int i = 0; i < 6; ++i)
                g.drawLine ({ c, polar (c, d * 0.5f, (float) i * pi / 3.0f) }, 0.6f);
        }
        const float size = jmin (leverArea.getWidth(), leverArea.getHeight());
        const float cx = leverArea.getCentreX(), cy = leverArea.getCentreY();
        const float nutRadius = size * 0.26f;
        const Rectangle<float> nut (cx - nutRadius, cy - nutRadius, nutRadius * 2, nutRadius * 2);
        Path ring;
        ring.addEllipse (nut);
        dropShadow (g, ring, size);
        g.setGradientFill (litGradient (nut, P::metal().brighter (0.3f), P::metal().darker (0.8f)));
        g.fillPath (ring);
        litRim (g, ring, nut, 1.0f);
        // Nut and tip follow the shorter side but the reach follows the height. A lever area of 40
        // by 60 gives a nut radius of 10.4 and a reach of 25.2, so the tip clears the nut by 14.8.
        const float reach = leverArea.getHeight() * 0.42f;
        const float tipY = on ? cy - reach : cy + reach;
        g.setGradientFill (ColourGradient (Colours::white, cx - 2.0f, tipY, P::metal().darker (0.5f), cx + 3.0f, cy, false));
        Path lever;
        lever.startNewSubPath (cx, cy);
        lever.lineTo (cx, tipY);
        // The minimum keeps the lever visible in small frames: it takes over once the shorter side
        // is below about 16.7, as the ball's minimum does below about 22.7.
        g.strokePath (lever, PathStrokeType (jmax (2.0f, size * 0.12f), PathStrokeType::curved, PathStrokeType::rounded));
        const float tip = jmax (2.5f, size * 0.11f);
        g.fillEllipse (cx - tip, tipY - tip, tip * 2, tip * 2);
    }

    // A rocker switch in its bezel: off the dark red rocker tipped down,
    // on the rocker lit red and tipped up.
    void paintRocker (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        const bool on = frame == 1;
        const auto bezel = area.reduced (2.0f, 1.5f);
        Path frameShape;
        frameShape.addRoundedRectangle (bezel, 3.0f);
        dropShadow (g, frameShape, bezel.getWidth());
        g.setGradientFill (litGradient (bezel, Colour (60, 58, 58), Colour (10, 10, 10)));
        g.fillPath (frameShape);
        auto rocker = bezel.reduced (3.0f);
        const auto half = rocker.getHeight() * 0.5f;
        // Trimming the top leaves the lower half, so when on the lower half is pressed in and the
        // upper one raised; off swaps them. For a rocker 30 high, on means raised from 0 to 15 and
        // pressed from 15 to 30.
        const auto pressed = on ? rocker.withTrimmedTop (half) : rocker.withTrimmedBottom (half);
        const auto raised = on ? rocker.withTrimmedBottom (half) : rocker.withTrimmedTop (half);
        const auto red = on ? P::ledRed() : Colour (110, 20, 18);
        // The raised half gets the brighter gradient and the pressed half the darker one, so the
        // tilt can be told even apart from the change of red.
        g.setGradientFill (litGradient (raised, red.brighter (on ? 0.5f : 0.2f), red.darker (0.2f)));
        g.fillRoundedRectangle (raised, 2.0f);
        g.setGradientFill (litGradient (pressed, red.darker (0.5f), red.darker (1.0f)));
        g.fillRoundedRectangle (pressed, 2.0f);
        g.setColour (Colours::white.withAlpha (on ? 0.45f : 0.15f));
        // The highlight is a bar 2 high near the top of the raised half, so it changes place with
        // the tilt.
        g.fillRoundedRectangle (raised.reduced (3.0f).withHeight (2.0f), 1.0f);
    }

    // These objects are built during static initialisation and pair a name with its painter.
    // Nothing else here refers to the painters, which are private to this source, so one left out
    // of the list could not be reached. The names are not always the functions' own: "ampFace" is
    // the Lattora face.
    const ArtworkPainters::Registration registrations[] = {
        { "ampFace", paintLattoraFace },
        { "cinnabrixFace", paintCinnabrixFace },
        { "brandoleFace", paintBrandoleFace },
        { "pistrelFace", paintPistrelFace },
        { "glaivorFace", paintGlaivorFace },
        { "tollwickFace", paintTollwickFace },
        { "diodrumFace", paintDiodrumFace },
        { "tressaFace", paintTressaFace },
        { "hydraneFace", paintHydraneFace },
        { "veltraFace", paintVeltraFace },
        { "toggleSwitch", paintToggleSwitch },
        { "lamp", paintLamp },
        { "cog", paintCog },
        { "leverSwitch", paintLeverSwitch },
        { "rocker", paintRocker },
    };
}
