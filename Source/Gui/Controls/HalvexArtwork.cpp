/*
 * Looks up embedded resources by file name, decodes them once and draws them at 1x or 2x. Pictures
 * go through load, which keeps each valid one in a shared registry; get also records which name
 * belongs to the pixels, and getCompanion goes back from pixels to name to find the "_2x" file. An
 * image must therefore have come through get before drawFrame can swap in its companion. The
 * remaining functions unpack the two typefaces and list or measure the embedded data.
 */
#include "Gui/Controls/HalvexArtwork.h"

#include "ArtworkData.h"

#include <atomic>
#include <map>

namespace
{
    std::atomic<int> unknownNames { 0 };

    struct Registry
    {
        std::map<juce::String, juce::Image> byName;                // keeps every fetched picture alive
        // The keys are raw pointers that own nothing. They stay meaningful because byName holds
        // the same image, so its pixel data is not freed and its address cannot be reused by
        // another picture.
        std::map<const juce::ImagePixelData*, juce::String> names; // 1x pixels -> table name
    };

    Registry& registry()
    {
        static Registry instance;
        return instance;
    }

    const char* findResource (const juce::String& fileName, int& size)
    {
        // The two lists run in parallel: the index of the original file name also picks the
        // resource name that getNamedResource needs.
        for (int i = 0; i < ArtworkData::namedResourceListSize; ++i)
            if (fileName == ArtworkData::originalFilenames[i])
                return ArtworkData::getNamedResource (ArtworkData::namedResourceList[i], size);
        size = 0;
        return nullptr;
    }

    juce::Image load (const juce::String& fileName)
    {
        auto& reg = registry();
        auto found = reg.byName.find (fileName);
        if (found != reg.byName.end())
            return found->second;

        int size = 0;
        const char* data = findResource (fileName, size);
        if (data == nullptr || size == 0)
            return {};

        auto image = juce::ImageCache::getFromMemory (data, size);
        // Only valid images are stored, so a failed name is searched for again on each request.
        if (image.isValid())
            reg.byName[fileName] = image;
        return image;
    }
}

juce::Image HalvexArtwork::get (const juce::String& name)
{
    auto image = load (name + ".png");
    if (! image.isValid())
    {
        // This counts requests, not distinct names: asking twice for the same missing picture adds
        // 2.
        ++unknownNames;
        return {};
    }
    registry().names[image.getPixelData()] = name;
    return image;
}

juce::Image HalvexArtwork::getCompanion (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    auto& names = registry().names;
    // A rescaled or otherwise copied image has other pixel data and finds no name here, so it gets
    // a null companion. A missing 2x file is not counted as an unknown name.
    auto found = names.find (image.getPixelData());
    return found == names.end() ? juce::Image() : load (found->second + "_2x.png");
}

void HalvexArtwork::drawFrame (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source,
                               juce::Rectangle<int> destination)
{
    if (! image.isValid() || source.isEmpty() || destination.isEmpty())
        return;

    if (g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f)
    {
        auto companion = getCompanion (image);
        // The companion is used only at exactly twice the size, since the source rectangle is
        // simply doubled: a frame at y 40, 20 high, is read from y 80, 40 high. Any other size
        // falls back to the 1x picture.
        if (companion.getWidth() == image.getWidth() * 2 && companion.getHeight() == image.getHeight() * 2)
        {
            g.drawImage (companion, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                         source.getX() * 2, source.getY() * 2, source.getWidth() * 2, source.getHeight() * 2);
            return;
        }
    }
    g.drawImage (image, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

juce::Typeface::Ptr HalvexArtwork::getTypeface (bool bold)
{
    // Glyph packs written by the artwork tool from the font files: reading
    // them needs no font machinery of the system (JUCE would scan every font
    // folder before opening a font file), and draws the same outlines.
    static const auto unpack = [] (const char* data, int size) -> juce::Typeface::Ptr {
        // The stream reads the embedded bytes in place without copying them; it is needed only
        // while the typeface is being built.
        juce::MemoryInputStream stream (data, (size_t) size, false);
        return new juce::CustomTypeface (stream);
    };
    // Both faces are unpacked on the first call, whichever is asked for, and shared by later
    // calls.
    static juce::Typeface::Ptr faces[2] = {
        unpack (ArtworkData::LiberationSansRegular_glyphs, ArtworkData::LiberationSansRegular_glyphsSize),
        unpack (ArtworkData::LiberationSansBold_glyphs, ArtworkData::LiberationSansBold_glyphsSize),
    };
    return faces[bold ? 1 : 0];
}

int HalvexArtwork::getUnknownNameCount() noexcept
{
    return unknownNames.load();
}

juce::StringArray HalvexArtwork::getEmbeddedNames()
{
    juce::StringArray names;
    for (int i = 0; i < ArtworkData::namedResourceListSize; ++i)
    {
        const juce::String file (ArtworkData::originalFilenames[i]);
        if (file.endsWith (".png"))
            names.add (file.dropLastCharacters (4));
    }
    return names;
}

juce::Image HalvexArtwork::getEmbedded (const juce::String& fileName)
{
    return load (fileName);
}

size_t HalvexArtwork::getEmbeddedSize()
{
    size_t total = 0;
    for (int i = 0; i < ArtworkData::namedResourceListSize; ++i)
    {
        int size = 0;
        ArtworkData::getNamedResource (ArtworkData::namedResourceList[i], size);
        total += (size_t) size;
    }
    return total;
}
