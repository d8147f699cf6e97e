#pragma once

// HalvexArtwork: the one way into the embedded pictures and the interface
// font.
//
// Pictures are fetched by their table name (Resources/Artwork/images.csv)
// through JUCE's image cache and kept for the program's life, so a picture
// shared by many panels is decoded once. A name that is not embedded gives a
// null image and is counted, so a test can prove that no control asks for a
// picture that does not exist.
//
// Every picture shown enlarged has a companion drawn at twice the size. Sizes
// and frame arithmetic always come from the 1x image; drawFrame swaps in the
// companion when the context draws at a physical scale above 1 (a 200 %
// display, an enlarged editor), so edges and legends stay crisp.
//
// Message thread only.

#include <juce_graphics/juce_graphics.h>

namespace HalvexArtwork
{
    // The 1x picture, or a null image (counted) when the name is unknown.
    juce::Image get (const juce::String& name);

    // The 2x companion of an image fetched with get, or a null image.
    juce::Image getCompanion (const juce::Image& image);

    // Draws the source rectangle of an image (1x pixels) into the
    // destination, from the companion when the context's physical pixel
    // scale exceeds 1 and the image has one.
    void drawFrame (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source,
                    juce::Rectangle<int> destination);

    // The embedded interface typeface (Liberation Sans), regular or bold.
    juce::Typeface::Ptr getTypeface (bool bold);

    // Inspection for tests and the review: names asked for that do not
    // exist, every embedded picture name (1x and companions), the total
    // embedded size in bytes.
    int getUnknownNameCount() noexcept;
    juce::StringArray getEmbeddedNames();
    juce::Image getEmbedded (const juce::String& fileName);
    size_t getEmbeddedSize();
}
