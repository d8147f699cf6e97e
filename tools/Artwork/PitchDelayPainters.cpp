// The pitch faces and their hardware: the pitch shifter's and the
// harmonizer's enclosure, drawn where the face rows put the controls, and
// the small parts only they use.
//
//   pitchFace     covering=RRGGBB the enclosure, ink=RRGGBB the legends,
//                 title=WORDS_WITH_UNDERSCORES, titleBox=x_y_w_h where its
//                 plate goes, titleHeight=pixels, logo=RRGGBB the plate,
//                 logoInk=RRGGBB its lettering. A fader row gets its slot;
//                 the rightmost fader the decibel scale of the level law,
//                 on its right
//                 (gain (32^v - 1) / 31 x 2); a caption row with
//                 "frame=x_y_w_h" in its options a frame round its group;
//                 a step display a recessed bezel. Legends in capitals.
//   stepDisplay   a lit window with one number per frame: frame 0 shows
//                 first=N, the next ones count up from then=M ("+" above 0);
//                 colour=RRGGBB the digits
//   stepArrow     direction=up|down|left|right, frame 1 pressed
//   squareToggle  a small square key, frame 1 lit
//   ringSwitch    an empty ring (frame 0) or a filled one (frame 1)

#include "Artwork/ArtworkDrawing.h"
#include "Artwork/FaceLegends.h"

#include <cstring>

using namespace ArtworkDrawing;
namespace P = HalvexPalette;

namespace
{
    // Turns artwork rows into pictures: each painter draws one frame from its row's arguments, the
    // frame number and the area it is given, and keeps no state between calls. Small parsers first
    // turn argument text into colours and boxes, with a fallback for text of the wrong shape. The
    // face painter works from back to front, then walks the face's controls to place slots, bezels
    // and frames and to find the fader that gets the scale. The other painters draw single parts,
    // and the table at the end ties each function to its name.
    Colour colourArgument (const ArtworkRow& row, const char* key, Colour fallback)
    {
        const auto text = row.argument (key);
        // The text is RRGGBB without alpha, so "ff" goes in front to make an opaque ARGB value.
        // Only the length is checked: a missing argument or one with a leading "#" gives the
        // fallback.
        return text.length() == 6 ? Colour::fromString ("ff" + text) : fallback;
    }

    Rectangle<float> boxArgument (const String& text, Rectangle<float> fallback)
    {
        const auto numbers = StringArray::fromTokens (text, "_", "");
        // Anything but four fields, including empty text, gives the fallback. Callers rely on this
        // for both a default box and no box at all.
        if (numbers.size() != 4)
            return fallback;
        return { numbers[0].getFloatValue(), numbers[1].getFloatValue(), numbers[2].getFloatValue(), numbers[3].getFloatValue() };
    }

    // A word of a control row's options ("frame=10_20_30_40"), empty when absent.
    String rowOption (const Faces::ControlRow& control, const char* key)
    {
        // Options are split at spaces, so a value cannot contain one; that is why boxes use
        // underscores. The first matching word wins, and a bare word without "=" yields an empty
        // value. Null options count as empty.
        for (const auto& word : StringArray::fromTokens (String::fromUTF8 (control.options != nullptr ? control.options : ""), " ", ""))
            if (word.upToFirstOccurrenceOf ("=", false, false) == key)
                return word.fromFirstOccurrenceOf ("=", false, false);
        return {};
    }

    // The level faders' law: the value that gives a gain of `decibels`.
    float levelValue (float decibels)
    {
        // Solves gain = (32^v - 1) / 31 x 2 for v, where 15.5 is 31 / 2. At 0 dB the gain is 1, so
        // v = ln 16.5 / ln 32, about 0.81; +6 dB lands just under 1.
        return std::log (1.0f + 15.5f * std::pow (10.0f, decibels / 20.0f)) / std::log (32.0f);
    }

    void faderSlot (Graphics& g, Rectangle<float> b, float thumbHeight)
    {
        // The thumb's centre can travel only to half a thumb from either end. With a height of 100
        // and a thumb of 18 it runs from 9 to 91, and the groove reaches 2 pixels further each
        // way.
        const float top = b.getY() + thumbHeight * 0.5f, bottom = b.getBottom() - thumbHeight * 0.5f;
        const Rectangle<float> groove (b.getCentreX() - 2.0f, top - 2.0f, 4.0f, bottom - top + 4.0f);
        g.setColour (Colours::black.withAlpha (0.85f));
        g.fillRoundedRectangle (groove, 2.0f);
        g.setColour (Colours::white.withAlpha (0.2f));
        g.drawLine (groove.getRight() - 0.5f, groove.getY() + 2.0f, groove.getRight() - 0.5f, groove.getBottom() - 2.0f, 0.7f);
    }

    void paintPitchFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto covering = colourArgument (row, "covering", Colour (60, 60, 62));
        const auto ink = colourArgument (row, "ink", P::cream());
        const auto logo = colourArgument (row, "logo", Colour (20, 20, 20));
        const auto logoInk = colourArgument (row, "logoInk", P::cream());

        // Fills the whole rectangle first, so the corners outside the rounded box are not left
        // unpainted.
        g.setColour (P::ink());
        g.fillRect (area);
        Path box;
        box.addRoundedRectangle (area.reduced (1.0f), 7.0f);
        g.setGradientFill (litGradient (area, covering.brighter (0.2f), covering.darker (0.3f)));
        g.fillPath (box);
        litRim (g, box, area, 1.5f);

        const auto plateArea = boxArgument (row.argument ("titleBox"), { 40.0f, 8.0f, area.getWidth() - 80.0f, 22.0f });
        Path plate;
        plate.addRoundedRectangle (plateArea, 4.0f);
        dropShadow (g, plate, 30.0f, 0.5f);
        g.setGradientFill (litGradient (plateArea, logo.brighter (0.15f), logo.darker (0.2f)));
        g.fillPath (plate);
        litRim (g, plate, plateArea, 1.0f, 0.8f);
        painter.legend (g, row.name, row.argument ("title").replaceCharacter ('_', ' '), plateArea.reduced (4.0f, 1.0f),
                        row.number ("titleHeight", 13.0f), true, logoInk, logo, Justification::centred);

        if (const auto* face = FaceLegends::faceOf (row))
        {
            // Ends up as the slider with the largest x; on a tie the earlier one in the face
            // stays. It remains null on a face without sliders, and no scale is drawn.
            const Faces::ControlRow* output = nullptr;
            for (int i = 0; i < face->numControls; ++i)
            {
                const auto& control = face->controls[i];
                const auto b = FaceLegends::bounds (control);
                if (std::strcmp (control.kind, "slider") == 0)
                {
                    // This thumb height has to match the one used for the level scale below, or
                    // the marks drift from the slot.
                    faderSlot (g, b, 18.0f);
                    if (output == nullptr || control.bounds.x > output->bounds.x)
                        output = &control;
                }
                else if (std::strcmp (control.kind, "stepDisplay") == 0)
                {
                    // Reaches 2 pixels beyond the control's bounds, so a dark rim still shows
                    // around a display filling them.
                    g.setColour (Colours::black.withAlpha (0.6f));
                    g.fillRoundedRectangle (b.expanded (2.0f), 3.0f);
                }
                else if (std::strcmp (control.kind, "caption") == 0)
                {
                    // The box is in the face's own coordinates, not relative to the caption. The
                    // fallback is an empty rectangle, so a missing or malformed option draws no
                    // frame.
                    const auto frame = boxArgument (rowOption (control, "frame"), {});
                    if (! frame.isEmpty())
                    {
                        g.setColour (ink.withAlpha (0.7f));
                        g.drawRoundedRectangle (frame, 4.0f, 1.0f);
                    }
                }
            }
            // The level scale right of the output fader, where its thumb's
            // centre stands for each gain.
            if (output != nullptr)
            {
                const auto b = FaceLegends::bounds (*output);
                const float thumb = 18.0f, travel = b.getHeight() - thumb;
                const std::pair<const char*, float> marks[] = { { "+6", 6.0f }, { "0", 0.0f }, { "-6", -6.0f }, { "-12", -12.0f }, { "-20", -20.0f }, { "-32", -32.0f } };
                auto mark = [&] (const String& text, float value) {
                    // Value 1 is at the top. On a fader 100 high the travel is 82, so 0 dB (0.81)
                    // sits about 9 + 0.19 x 82 = 24.7 pixels down.
                    const float y = b.getY() + thumb * 0.5f + (1.0f - value) * travel;
                    g.setColour (ink.withAlpha (0.8f));
                    g.drawLine (b.getRight() + 1.0f, y, b.getRight() + 4.0f, y, 0.8f);
                    painter.legend (g, row.name, text, { b.getRight() + 5.0f, y - 5.5f, 30.0f, 11.0f }, 9.0f, true, ink,
                                    covering, Justification::centredLeft);
                };
                for (const auto& [text, decibels] : marks)
                    mark (text, levelValue (decibels));
                // No finite decibel figure gives value 0, so the bottom mark bypasses levelValue.
                mark ("-INF", 0.0f);
            }
        }
        // Legends come last, so slots, bezels and frames cannot cover them.
        LegendStyle style { ink, covering, 9.0f, 9.0f };
        style.upperCase = true;
        FaceLegends::paint (painter, g, row, style);
    }

    void paintStepDisplay (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        const auto digits = colourArgument (row, "colour", Colour (255, 176, 64));
        const auto glass = Colour (26, 14, 10);
        Path window;
        window.addRoundedRectangle (area.reduced (1.0f), 3.0f);
        g.setGradientFill (litGradient (area, glass.brighter (0.15f), glass.darker (0.4f)));
        g.fillPath (window);
        litRim (g, window, area, 1.0f, 0.8f);
        // Frame 0 stands apart from the count: with first=0 and then=5, frames 0, 1, 2 show 0, 5,
        // 6. Fractions in either argument are cut off by the casts.
        const int value = frame == 0 ? (int) row.number ("first", 0.0f) : (int) row.number ("then", 1.0f) + frame - 1;
        const auto text = value > 0 ? "+" + String (value) : String (value);
        // Digits take 62 % of the height up to 16 pixels, a limit reached at a height of about 26.
        painter.legend (g, row.name, text, area.reduced (2.0f, 1.0f), jmin (16.0f, area.getHeight() * 0.62f), true, digits,
                        glass, Justification::centred);
    }

    void paintStepArrow (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int frame, Rectangle<float> area)
    {
        const bool down = frame == 1;
        // A pressed cap sinks half a pixel. The arrow is centred on the moved cap, so it sinks
        // too.
        auto cap = area.reduced (0.5f).translated (0.0f, down ? 0.5f : 0.0f);
        drawCap (g, cap, 2.0f, false, down);
        const auto direction = row.argument ("direction", "up");
        const auto c = cap.getCentre();
        const float s = jmin (cap.getWidth(), cap.getHeight()) * 0.28f;
        Path arrow;
        // The tip lies s from the centre and the base 0.7 s behind it. Any direction other than
        // up, down or left draws the right arrow, while a missing one means up.
        if (direction == "up")
            arrow.addTriangle (c.x, c.y - s, c.x + s, c.y + s * 0.7f, c.x - s, c.y + s * 0.7f);
        else if (direction == "down")
            arrow.addTriangle (c.x - s, c.y - s * 0.7f, c.x + s, c.y - s * 0.7f, c.x, c.y + s);
        else if (direction == "left")
            arrow.addTriangle (c.x - s, c.y, c.x + s * 0.7f, c.y - s, c.x + s * 0.7f, c.y + s);
        else
            arrow.addTriangle (c.x + s, c.y, c.x - s * 0.7f, c.y - s, c.x - s * 0.7f, c.y + s);
        g.setColour (down ? P::cream() : P::cream().withAlpha (0.8f));
        g.fillPath (arrow);
    }

    void paintSquareToggle (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        const auto key = area.reduced (1.0f);
        drawCap (g, key, 1.5f, false, frame == 1);
        // The inset comes from the width but applies to all four sides: a key 18 square gets 5.4
        // each way and a lens of 7.2.
        drawLens (g, key.reduced (key.getWidth() * 0.3f), P::ledRed(), frame == 1);
    }

    void paintRingSwitch (ArtworkPainter&, Graphics& g, const ArtworkRow&, int frame, Rectangle<float> area)
    {
        // The 1.5 pixel stroke is centred on this outline, so the 2 pixel inset keeps it inside
        // the area.
        const auto ring = area.reduced (2.0f);
        g.setColour (P::cream());
        g.drawEllipse (ring, 1.5f);
        // The 3 pixel inset leaves a gap of 2.25 between the dot and the stroke's inner edge.
        if (frame == 1)
            g.fillEllipse (ring.reduced (3.0f));
    }

    // Being at namespace scope, these entries are constructed during static initialisation. The
    // face painter also compares control kinds with "stepDisplay", so a rename there must cover
    // both places.
    const ArtworkPainters::Registration registrations[] = {
        { "pitchFace", paintPitchFace },
        { "stepDisplay", paintStepDisplay },
        { "stepArrow", paintStepArrow },
        { "squareToggle", paintSquareToggle },
        { "ringSwitch", paintRingSwitch },
    };
}
