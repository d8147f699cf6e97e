#pragma once

// The legends of a face, painted from the panels' own face rows
// (Source/Gui/Faces): each row's legend beside its bounds, on the side the
// row names, so a moved control takes its legend along. A face painter draws
// its plate, then hands the rows' legends to this helper with the ink and
// the plate colour they stand on (checked for contrast like every legend).

#include "Artwork/ArtworkPainters.h"
#include "Gui/Faces/FaceTable.h"

struct LegendStyle
{
    juce::Colour ink, plate;
    float height = 10.0f;      // at 1x
    float smallHeight = 10.0f; // for rows under 30 pixels high (lamps, trims)
    bool bold = true;
    float gap = 1.0f;       // between a row's bounds and its legend
    bool upperCase = false; // the family prints its rows' legends in capitals
};

namespace FaceLegends
{
    // The face whose background is this picture (the artwork row's name).
    const Faces::FaceRow* faceOf (const ArtworkRow& row);

    // Where a row's legend goes, for a text of the given height.
    juce::Rectangle<float> legendArea (const Faces::ControlRow& row, float height, float gap);

    juce::Rectangle<float> bounds (const Faces::ControlRow& row);

    // Paints every legend of the face of this background row.
    void paint (ArtworkPainter& painter, juce::Graphics& g, const ArtworkRow& row, const LegendStyle& style);
}
