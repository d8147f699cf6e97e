// The equaliser, filter and modulation faces and their hardware: a pedal
// enclosure in the face's own colours with a name plate, the fader slots
// and scales and the knobs' travel marks drawn where the face rows put the
// controls (so they move with them), and every legend from the rows through
// FaceLegends; the fader thumb the faders draw over their slots.
//
//   effectFace  covering=RRGGBB the enclosure, ink=RRGGBB the legends,
//               title=WORDS_WITH_UNDERSCORES (| breaks the line), titleAt=top|bottom,
//               titleBox=x_y_w_h, titleHeight=pixels,
//               logo=RRGGBB the name plate, logoInk=RRGGBB its lettering,
//               titleTurn=1 the title running up the plate
//   faderCap    colour=RRGGBB the cap (default near black)

#include "Artwork/ArtworkDrawing.h"
#include "Artwork/FaceLegends.h"

#include <cmath>
#include <cstring>

using namespace ArtworkDrawing;
namespace P = HalvexPalette;

namespace
{
    Colour colourArgument (const ArtworkRow& row, const char* key, Colour fallback)
    {
        const auto text = row.argument (key);
        return text.length() == 6 ? Colour::fromString ("ff" + text) : fallback;
    }

    void screw (Graphics& g, Point<float> centre)
    {
        const float r = 2.5f;
        g.setGradientFill (ColourGradient (P::metal().brighter (0.2f), centre.x - r, centre.y - r, P::metal().darker (0.8f),
                                           centre.x + r, centre.y + r, false));
        g.fillEllipse (centre.x - r, centre.y - r, r * 2.0f, r * 2.0f);
        g.setColour (P::groove());
        g.drawLine (centre.x - r * 0.7f, centre.y + r * 0.7f, centre.x + r * 0.7f, centre.y - r * 0.7f, 0.8f);
    }

    // The height of a fader's thumb: its picture's, read from the picture
    // name's closing "_WxH"; a square thumb when the name carries none.
    float thumbHeight (const Faces::FaceRow& face, const Faces::ControlRow& control)
    {
        const String name (Faces::pictureFor (face, control.picture));
        const auto size = name.fromLastOccurrenceOf ("_", false, false);
        const int h = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();
        return size.containsChar ('x') && h > 0 ? (float) h : (float) control.bounds.width;
    }

    // A fader's slot: a dark groove along the thumb's travel, with ticks
    // across it at the given points of the travel (1 the top).
    void faderSlot (Graphics& g, Rectangle<float> b, float thumb, Colour ink, std::initializer_list<float> ticks)
    {
        const float top = b.getY() + thumb * 0.5f, bottom = b.getBottom() - thumb * 0.5f;
        for (float t : ticks)
        {
            const float y = bottom - t * (bottom - top);
            g.setColour (ink.withAlpha (0.75f));
            g.drawLine (b.getX() + 1.0f, y, b.getRight() - 1.0f, y, 0.9f);
        }
        const Rectangle<float> groove (b.getCentreX() - 2.0f, top - 2.0f, 4.0f, bottom - top + 4.0f);
        g.setColour (Colours::black.withAlpha (0.85f));
        g.fillRoundedRectangle (groove, 2.0f);
        g.setColour (Colours::white.withAlpha (0.2f));
        g.drawLine (groove.getRight() - 0.5f, groove.getY() + 2.0f, groove.getRight() - 0.5f, groove.getBottom() - 2.0f, 0.7f);
    }

    // The dots at the start, the middle and the end of a knob's travel
    // (the knob sweeps 300 degrees about the centre of its bounds).
    void travelDots (Graphics& g, Rectangle<float> b, Colour ink)
    {
        const float size = jmin (b.getWidth(), b.getHeight());
        const auto centre = b.getCentre();
        g.setColour (ink.withAlpha (0.8f));
        for (float degrees : { -150.0f, 0.0f, 150.0f })
        {
            const auto p = polar (centre, size * 0.5f, degrees * pi / 180.0f);
            g.fillEllipse (p.x - 1.1f, p.y - 1.1f, 2.2f, 2.2f);
        }
    }

    void paintEffectFace (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto covering = colourArgument (row, "covering", Colour (60, 60, 62));
        const auto ink = colourArgument (row, "ink", P::cream());
        const auto logo = colourArgument (row, "logo", Colour (20, 20, 20));
        const auto logoInk = colourArgument (row, "logoInk", P::cream());

        // The enclosure: cast metal lit from the top left, a bevelled rim.
        g.setColour (P::ink());
        g.fillRect (area);
        Path box;
        box.addRoundedRectangle (area.reduced (1.0f), 7.0f);
        g.setGradientFill (litGradient (area, covering.brighter (0.18f), covering.darker (0.25f)));
        g.fillPath (box);
        litRim (g, box, area, 1.5f);
        // A screw in each free corner; the gear takes the top left one's place.
        const auto* face = FaceLegends::faceOf (row);
        auto covered = [face] (Point<float> p) {
            for (int i = 0; face != nullptr && i < face->numControls; ++i)
                if (FaceLegends::bounds (face->controls[i]).expanded (3.0f).contains (p))
                    return true;
            return false;
        };
        for (auto corner : { Point<float> (7.0f, 7.0f), Point<float> (area.getWidth() - 7.0f, area.getHeight() - 7.0f),
                             Point<float> (7.0f, area.getHeight() - 7.0f) })
            if (! covered (corner))
                screw (g, corner);

        // The name plate, across the foot of the face or above the controls
        // (or where titleBox=x_y_w_h puts it); a '|' in the title breaks it
        // into two lines.
        const bool onTop = row.argument ("titleAt", "bottom") == "top";
        auto plateArea = onTop ? Rectangle<float> (24.0f, 40.0f, area.getWidth() - 48.0f, 40.0f)
                               : Rectangle<float> (12.0f, area.getHeight() - 50.0f, area.getWidth() - 24.0f, 36.0f);
        const auto titleBox = StringArray::fromTokens (row.argument ("titleBox"), "_", "");
        if (titleBox.size() == 4)
            plateArea = { titleBox[0].getFloatValue(), titleBox[1].getFloatValue(), titleBox[2].getFloatValue(),
                          titleBox[3].getFloatValue() };
        Path plate;
        plate.addRoundedRectangle (plateArea, 4.0f);
        dropShadow (g, plate, 40.0f, 0.5f);
        g.setGradientFill (litGradient (plateArea, logo.brighter (0.15f), logo.darker (0.2f)));
        g.fillPath (plate);
        litRim (g, plate, plateArea, 1.0f, 0.8f);
        const auto lines = StringArray::fromTokens (row.argument ("title").replaceCharacter ('_', ' '), "|", "");
        const float titleHeight = row.number ("titleHeight", onTop ? 18.0f : 13.0f);
        auto text = plateArea.reduced (4.0f, 2.0f);
        const float lineHeight = text.getHeight() / (float) jmax (1, lines.size());
        if (row.argument ("titleTurn") == "1")
        {
            // Running up the plate, read with the head turned left.
            Graphics::ScopedSaveState turned (g);
            const auto centre = plateArea.getCentre();
            g.addTransform (AffineTransform::rotation (-pi * 0.5f, centre.x, centre.y));
            auto along = Rectangle<float> (text.getHeight(), text.getWidth()).withCentre (centre);
            const float alongLine = along.getHeight() / (float) jmax (1, lines.size());
            for (const auto& line : lines)
                painter.legend (g, row.name, line.trim(), along.removeFromTop (alongLine), titleHeight, true, logoInk, logo,
                                Justification::centred);
        }
        else
            for (const auto& line : lines)
                painter.legend (g, row.name, line.trim(), text.removeFromTop (lineHeight), titleHeight, true, logoInk, logo,
                                Justification::centred);

        // What the controls stand on, from the face's own rows.
        if (face != nullptr)
        {
            const Faces::ControlRow* lowestFader = nullptr;
            for (int i = 0; i < face->numControls; ++i)
            {
                const auto& control = face->controls[i];
                const auto b = FaceLegends::bounds (control);
                const bool slider = std::strcmp (control.kind, "slider") == 0;
                const bool eqBand = slider && control.options != nullptr && std::strstr (control.options, "gainEq") != nullptr;
                const bool log15 = slider && control.options != nullptr && std::strstr (control.options, "log15") != nullptr;
                if (eqBand)
                {
                    faderSlot (g, b, thumbHeight (*face, control), ink, { 1.0f, 0.5f, 0.0f });
                    if (lowestFader == nullptr || control.bounds.x < lowestFader->bounds.x)
                        lowestFader = &control;
                }
                else if (log15)
                {
                    // The level fader's scale in the dB its law gives:
                    // position ln (1 + 15.5 g) / ln 32 for the gain g.
                    const float thumb = thumbHeight (*face, control);
                    const float top = b.getY() + thumb * 0.5f, bottom = b.getBottom() - thumb * 0.5f;
                    const std::pair<const char*, float> marks[] = { { "6", 6.0f }, { "0", 0.0f }, { "-6", -6.0f }, { "-12", -12.0f }, { "-20", -20.0f }, { "-32", -32.0f } };
                    auto at = [] (float db) { return std::log (1.0f + 15.5f * std::pow (10.0f, db / 20.0f)) / std::log (32.0f); };
                    faderSlot (g, b, thumb, ink, { at (6.0f), at (0.0f), at (-6.0f), at (-12.0f), at (-20.0f), at (-32.0f), 0.0f });
                    for (const auto& [text, db] : marks)
                    {
                        const float y = bottom - at (db) * (bottom - top);
                        painter.legend (g, row.name, text, { b.getX() - 19.0f, y - 5.0f, 18.0f, 10.0f }, 9.0f, true, ink,
                                        covering, Justification::centredRight);
                    }
                    painter.legend (g, row.name, String::fromUTF8 ("-\xe2\x88\x9e"), { b.getX() - 19.0f, bottom - 5.0f, 18.0f, 10.0f },
                                    9.0f, true, ink, covering, Justification::centredRight);
                }
                else if (slider || std::strcmp (control.kind, "fader") == 0)
                    faderSlot (g, b, thumbHeight (*face, control), ink, {});
                else if (std::strcmp (control.kind, "knob") == 0 && std::strcmp (control.parameter, "RateSync") != 0)
                    travelDots (g, b, ink);
            }
            // The scale beside the first fader, in the faders' decibels.
            if (lowestFader != nullptr)
            {
                const auto b = FaceLegends::bounds (*lowestFader);
                const float thumb = b.getWidth(), top = b.getY() + thumb * 0.5f, bottom = b.getBottom() - thumb * 0.5f;
                const std::pair<const char*, float> marks[] = { { "+15", top }, { "0", (top + bottom) * 0.5f }, { "-15", bottom } };
                for (const auto& [text, y] : marks)
                    painter.legend (g, row.name, text, { b.getX() - 28.0f, y - 6.0f, 26.0f, 12.0f }, 9.0f, true, ink,
                                    covering, Justification::centredRight);
            }
        }
        FaceLegends::paint (painter, g, row, { ink, covering, 9.0f, 9.0f });
    }

    // A fader cap seen from above: grip ridges across it and a cream index
    // line at its centre, where the face's scale is read.
    void paintFaderCap (ArtworkPainter&, Graphics& g, const ArtworkRow& row, int, Rectangle<float> area)
    {
        const auto colour = colourArgument (row, "colour", Colour (40, 39, 38));
        const auto cap = area.reduced (1.5f, 1.0f).withTrimmedBottom (1.0f);
        Path body;
        body.addRoundedRectangle (cap, 2.5f);
        dropShadow (g, body, cap.getWidth(), 0.8f);
        g.setGradientFill (litGradient (cap, colour.brighter (0.5f), colour.darker (0.6f)));
        g.fillPath (body);
        litRim (g, body, cap, 1.0f);

        const float x0 = cap.getX() + 2.0f, x1 = cap.getRight() - 2.0f;
        for (float dy : { -5.0f, -3.0f, 3.0f, 5.0f })
        {
            const float y = cap.getCentreY() + dy;
            g.setColour (Colours::black.withAlpha (0.55f));
            g.drawLine (x0, y, x1, y, 0.8f);
            g.setColour (Colours::white.withAlpha (0.16f));
            g.drawLine (x0, y + 0.8f, x1, y + 0.8f, 0.6f);
        }
        g.setColour (P::cream());
        g.drawLine (cap.getX() + 1.0f, cap.getCentreY(), cap.getRight() - 1.0f, cap.getCentreY(), 1.4f);
    }

    const ArtworkPainters::Registration registrations[] = {
        { "effectFace", paintEffectFace },
        { "faderCap", paintFaderCap },
    };
}
