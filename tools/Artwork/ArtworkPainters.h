#pragma once

// The painters of the program's artwork: one function per kind of picture,
// chosen by the table's painter column. All share one light (from the top
// left), one knob anatomy and one legend helper, so the pictures read as one
// product. Text is drawn only in the embedded typeface handed in, and
// nothing depends on the clock or on random state: two runs give the same
// bytes.

#include "Artwork/ArtworkTable.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

struct LegendRecord
{
    juce::String image, text;
    double contrast = 0;
    float height = 0; // at 1x
    bool passes = false;
};

class ArtworkPainter
{
public:
    ArtworkPainter (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold);

    // The whole strip of a row at the given scale (1 or 2); an invalid image
    // for an unknown painter.
    juce::Image paint (const ArtworkRow& row, int scale);

    // The review sheet: every row with name, size and frame count.
    juce::Image paintSheet (const std::vector<ArtworkRow>& rows, int scale);

    bool knowsPainter (const juce::String& name) const;
    const std::vector<LegendRecord>& getLegends() const noexcept { return legends; }
    void clearLegends() { legends.clear(); }

    // A legend in the embedded face, checked for contrast against the
    // background it sits on and for size at 1x.
    void legend (juce::Graphics& g, const juce::String& imageName, const juce::String& text,
                 juce::Rectangle<float> area, float height, bool bold, juce::Colour colour,
                 juce::Colour background, juce::Justification justification);

    juce::Font font (float height, bool bold) const;

private:
    juce::Typeface::Ptr regular, bold;
    std::vector<LegendRecord> legends;
};

namespace ArtworkShapes
{
    // The colours of one knob: the knurled skirt, the domed cap, the
    // pointer line on the cap and the notch on the skirt; a dome has no
    // skirt and a dot marks it instead of a line.
    struct KnobLook
    {
        juce::Colour skirtTop, skirtBottom, capTop, capBottom, pointer, notch;
        bool dome = false, dot = false;
    };

    // The looks by name (a knob row's "cap" argument): dark (the program's
    // knob), cream, silver, gold, black, dome, chrome, red, blue.
    KnobLook knobLook (const juce::String& name);

    // The knob anatomy: shadow, knurled skirt, domed cap, pointer; the
    // pointer sweeps 300 degrees, from -150 (value 0) to +150 (value 1),
    // clockwise from straight up.
    void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float proportion, const KnobLook& look);
    void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float proportion, bool creamCap);
}

// The painters of one table row's frames, found by the row's painter name.
// The table of ArtworkPainters.cpp holds the program's own; a painter file
// of its own (a family's faces) registers its painters with a Registration
// at namespace scope, and CMake compiles every *Painters.cpp of this folder.
using FramePainter = std::function<void (ArtworkPainter&, juce::Graphics&, const ArtworkRow&, int frame,
                                         juce::Rectangle<float> area)>;

namespace ArtworkPainters
{
    struct Registration
    {
        Registration (const char* name, FramePainter painter);
    };
}
