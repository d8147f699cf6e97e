// The utility faces' hardware (Source/Gui/Faces/Rows/FxUtilityFaces.h): the
// phase switch, the panner's lettered source toggles and the kill switch's
// lever. The faces themselves are effectFace rows.
//
//   phaseSwitch    a round push button engraved with the phase sign and a
//                  lens above it; frame 1 lit
//   letterToggles  letters=AB..: per letter two frames (off, on), a square
//                  button carrying the letter, lit amber when on
//   killLever      a bat lever over a nut and a red lens; frame 1 up and lit

#include "Artwork/ArtworkDrawing.h"
#include "Artwork/ArtworkPainters.h"

using namespace ArtworkDrawing;
namespace P = HalvexPalette;

namespace
{
    const Colour amber (255, 196, 40);

    void paintPhaseSwitch (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        const bool on = frame == 1;
        const float w = jmin (area.getWidth(), area.getHeight());
        drawLens (g, { area.getCentreX() - w * 0.14f, area.getY() + w * 0.04f, w * 0.28f, w * 0.14f }, P::ledGreen(), on);
        const Rectangle<float> cap (area.getCentreX() - w * 0.33f, area.getY() + w * 0.26f, w * 0.66f, w * 0.66f);
        drawCap (g, cap, cap.getWidth() * 0.5f, false, false);
        // The phase sign: a ring crossed by a slanted stroke.
        const auto sign = cap.reduced (cap.getWidth() * 0.28f);
        g.setColour (on ? P::cream() : P::cream().withAlpha (0.6f));
        g.drawEllipse (sign, 1.0f);
        g.drawLine (sign.getX() - 1.0f, sign.getBottom() + 1.0f, sign.getRight() + 1.0f, sign.getY() - 1.0f, 1.0f);
        juce::ignoreUnused (painter, row);
    }

    void paintLetterToggles (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        const auto letters = row.argument ("letters", "LR");
        const auto letter = letters.substring (frame / 2, frame / 2 + 1);
        const bool on = frame % 2 == 1;
        const auto body = area.reduced (1.5f).withTrimmedBottom (0.5f);
        drawCap (g, body, 3.0f, false, on);
        if (on)
        {
            g.setColour (amber.withAlpha (0.85f));
            g.fillRoundedRectangle (body.reduced (2.0f), 2.0f);
        }
        const auto ink = on ? Colour (30, 22, 6) : P::cream();
        const auto plate = on ? amber : Colour (54, 53, 52);
        painter.legend (g, row.name, letter, body, body.getHeight() * 0.62f, true, ink, plate, Justification::centred);
    }

    void paintKillLever (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        const bool on = frame == 1;
        const float cx = area.getCentreX(), h = area.getHeight();
        drawLens (g, { cx - 6.0f, area.getY() + 3.0f, 12.0f, 10.0f }, P::ledRed(), on);
        const Rectangle<float> nut (cx - 10.0f, area.getY() + h * 0.5f, 20.0f, 20.0f);
        Path ring;
        ring.addEllipse (nut);
        dropShadow (g, ring, 20.0f);
        g.setGradientFill (litGradient (nut, P::metal().brighter (0.3f), P::metal().darker (0.8f)));
        g.fillPath (ring);
        litRim (g, ring, nut, 1.0f);
        // The bat: up (muting) or down, its tip inside the frame.
        const float tipY = on ? area.getY() + 20.0f : area.getBottom() - 5.0f;
        g.setGradientFill (ColourGradient (Colours::white, cx - 2.0f, tipY, P::metal().darker (0.5f), cx + 3.0f,
                                           nut.getCentreY(), false));
        Path lever;
        lever.startNewSubPath (cx, nut.getCentreY());
        lever.lineTo (cx, tipY);
        g.strokePath (lever, PathStrokeType (4.0f, PathStrokeType::curved, PathStrokeType::rounded));
        g.fillEllipse (cx - 3.5f, tipY - 3.5f, 7.0f, 7.0f);
    }

    const ArtworkPainters::Registration registrations[] = {
        { "phaseSwitch", paintPhaseSwitch },
        { "letterToggles", paintLetterToggles },
        { "killLever", paintKillLever },
    };
}
