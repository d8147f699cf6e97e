/*
 * Turns a face's control rows into printed legends: the artwork row's name finds the face, each
 * control's bounds and side give a text box, and the painter draws the legend there. The pedal
 * faces also call legendArea to lay tapes beneath the legends, so a change to its geometry moves
 * both.
 */
#include "Artwork/FaceLegends.h"

using namespace juce;

namespace FaceLegends
{
    const Faces::FaceRow* faceOf (const ArtworkRow& row) { return Faces::findByBackground (row.name.toRawUTF8()); }

    Rectangle<float> bounds (const Faces::ControlRow& row)
    {
        return { (float) row.bounds.x, (float) row.bounds.y, (float) row.bounds.width, (float) row.bounds.height };
    }

    Rectangle<float> legendArea (const Faces::ControlRow& row, float height, float gap)
    {
        const auto b = bounds (row);
        // With height 10 and gap 1, h is 12, so a legend above a 40 wide control at y 100 gets a
        // 64 wide box from y 87 to 99.
        const float h = height + 2.0f, side = 12.0f, wide = 90.0f;
        switch (row.legendAt)
        {
            case Faces::Legend::above: return { b.getX() - side, b.getY() - gap - h, b.getWidth() + side * 2, h };
            case Faces::Legend::below: return { b.getX() - side, b.getBottom() + gap, b.getWidth() + side * 2, h };
            case Faces::Legend::left: return { b.getX() - gap - wide, b.getCentreY() - h * 0.5f, wide, h };
            case Faces::Legend::right: return { b.getRight() + gap, b.getCentreY() - h * 0.5f, wide, h };
            case Faces::Legend::inside: return b;
            case Faces::Legend::none: break;
        }
        // Legend::none ends here with an empty rectangle; paint skips such rows before asking.
        return {};
    }

    void paint (ArtworkPainter& painter, Graphics& g, const ArtworkRow& row, const LegendStyle& style)
    {
        const auto* face = faceOf (row);
        if (face == nullptr)
            return;
        for (int i = 0; i < face->numControls; ++i)
        {
            const auto& control = face->controls[i];
            if (control.legend == nullptr || control.legendAt == Faces::Legend::none)
                continue;
            // A row exactly 30 high already takes the full height.
            const float height = control.bounds.height < 30 && control.legendAt != Faces::Legend::inside
                                     ? style.smallHeight
                                     : style.height;
            auto text = String::fromUTF8 (control.legend);
            if (style.upperCase)
                text = text.toUpperCase();
            // Side boxes are 90 wide whatever the text, so the text is aligned towards the control
            // to stay next to it.
            const auto justification = control.legendAt == Faces::Legend::left    ? Justification::centredRight
                                       : control.legendAt == Faces::Legend::right ? Justification::centredLeft
                                                                                  : Justification::centred;
            painter.legend (g, row.name, text, legendArea (control, height, style.gap), height, style.bold, style.ink,
                            style.plate, justification);
        }
    }
}
