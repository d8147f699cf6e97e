// fdek_artwork: draws every picture of the image table into PNG files at
// build time, with the review sheets, and fails on a legend that is too
// small or too faint to read.
//
//   fdek_artwork <images.csv> <fonts folder> <output folder>
//   fdek_artwork --verify <images.csv> <fonts folder> <output folder>
//
// The second form draws everything again in memory and fails unless every
// byte matches the files the build's own run wrote: two runs, one result.

#include "Artwork/ArtworkPainters.h"
#include "Gui/Controls/HalvexPalette.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iostream>

using namespace juce;

namespace
{
    Typeface::Ptr loadFace (const File& file)
    {
        MemoryBlock data;
        if (! file.loadFileAsData (data))
            return nullptr;
        return Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    // The characters a player's names and our own texts use: Latin, Greek,
    // Cyrillic, punctuation, currency, letter-like signs, arrows and maths.
    // Anything else is drawn from the system's fallback font.
    bool packed (FT_ULong c)
    {
        return (c >= 0x20 && c < 0x250) || (c >= 0x370 && c < 0x530) || (c >= 0x2000 && c < 0x2300);
    }

    // Every packed character the font file maps, read from its own character map.
    std::vector<juce_wchar> mappedCharacters (const MemoryBlock& data)
    {
        std::vector<juce_wchar> characters;
        FT_Library library = nullptr;
        if (FT_Init_FreeType (&library) != 0)
            return characters;
        FT_Face face = nullptr;
        if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data.getData()), (FT_Long) data.getSize(), 0, &face) == 0)
        {
            FT_UInt glyph = 0;
            for (auto c = FT_Get_First_Char (face, &glyph); glyph != 0; c = FT_Get_Next_Char (face, c, &glyph))
                if (packed (c))
                    characters.push_back ((juce_wchar) c);
            FT_Done_Face (face);
        }
        FT_Done_FreeType (library);
        return characters;
    }

    // The interface font as a ready glyph pack: each packed character's
    // outline, advance and kerning, exactly as the font file gives them. The
    // program reads the pack instead of the font file, because opening a font
    // file makes JUCE scan every font folder of the system first (a few hundred
    // ms in the first editor opening); the outlines, and so the pixels, are
    // the same.
    MemoryBlock packGlyphs (const File& file)
    {
        MemoryBlock data;
        if (! file.loadFileAsData (data))
            return {};
        auto face = Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        auto* outlines = dynamic_cast<CustomTypeface*> (face.get());
        const auto characters = mappedCharacters (data);
        if (outlines == nullptr || characters.empty())
            return {};
        Array<int> glyphs;
        Array<float> offsets;
        for (auto c : characters)
        {
            glyphs.clearQuick();
            offsets.clearQuick();
            outlines->getGlyphPositions (String::charToString (c), glyphs, offsets); // loads the glyph
        }
        MemoryOutputStream stream;
        outlines->writeToStream (stream);
        stream.flush();
        return stream.getMemoryBlock();
    }

    MemoryBlock encode (const Image& image)
    {
        MemoryOutputStream stream;
        PNGImageFormat().writeImageToStream (image, stream);
        return stream.getMemoryBlock();
    }

    // Writes only when the bytes change, so an unchanged picture does not
    // make the embedded data rebuild.
    bool store (const File& file, const MemoryBlock& bytes)
    {
        MemoryBlock existing;
        if (file.existsAsFile() && file.loadFileAsData (existing) && existing == bytes)
            return true;
        return file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    struct Output
    {
        String fileName;
        MemoryBlock bytes;
    };

    std::vector<Output> drawAll (ArtworkPainter& painter, const std::vector<ArtworkRow>& rows)
    {
        std::vector<Output> outputs;
        for (auto& row : rows)
        {
            outputs.push_back ({ row.fileName(), encode (painter.paint (row, 1)) });
            if (row.companion)
                outputs.push_back ({ row.companionFileName(), encode (painter.paint (row, 2)) });
        }
        outputs.push_back ({ "review_sheet_1x.png", encode (painter.paintSheet (rows, 1)) });
        outputs.push_back ({ "review_sheet_2x.png", encode (painter.paintSheet (rows, 2)) });
        return outputs;
    }

    int run (const StringArray& args)
    {
        const bool verify = args[0] == "--verify";
        const int first = verify ? 1 : 0;
        if (args.size() < first + 3)
        {
            std::cerr << "usage: fdek_artwork [--verify] <images.csv> <fonts folder> <output folder>\n";
            return 2;
        }

        const File table (args[first]), fonts (args[first + 1]), output (args[first + 2]);
        StringArray errors;
        const auto rows = ArtworkTable::load (table, &errors);
        auto regular = loadFace (fonts.getChildFile ("LiberationSans-Regular.ttf"));
        auto bold = loadFace (fonts.getChildFile ("LiberationSans-Bold.ttf"));
        if (regular == nullptr || bold == nullptr)
            errors.add ("cannot load the embedded typeface from " + fonts.getFullPathName());

        ArtworkPainter painter (regular, bold);
        for (auto& row : rows)
            if (! painter.knowsPainter (row.painter))
                errors.add (row.name + ": unknown painter \"" + row.painter + "\"");

        if (! errors.isEmpty())
        {
            std::cerr << errors.joinIntoString ("\n") << "\n";
            return 1;
        }

        const auto start = Time::getMillisecondCounterHiRes();
        auto outputs = drawAll (painter, rows);
        for (auto* font : { "LiberationSans-Regular", "LiberationSans-Bold" })
        {
            auto pack = packGlyphs (fonts.getChildFile (String (font) + ".ttf"));
            if (pack.isEmpty())
                errors.add (String ("cannot pack the glyphs of ") + font);
            outputs.push_back ({ String (font) + ".glyphs", std::move (pack) });
        }

        for (auto& legend : painter.getLegends())
            if (! legend.passes)
                errors.add (legend.image + ": legend \"" + legend.text + "\" has contrast " + String (legend.contrast, 2)
                            + ":1 at " + String (legend.height, 1) + " px (needs "
                            + String (HalvexPalette::minimumLegendContrast, 1) + ":1 and "
                            + String (HalvexPalette::minimumLegendHeight, 0) + " px)");

        if (verify)
        {
            for (auto& out : outputs)
            {
                MemoryBlock written;
                output.getChildFile (out.fileName).loadFileAsData (written);
                if (written != out.bytes)
                    errors.add (out.fileName + ": drawing is not deterministic");
            }
        }
        else
        {
            output.createDirectory();
            for (auto& out : outputs)
                if (! store (output.getChildFile (out.fileName), out.bytes))
                    errors.add ("cannot write " + out.fileName);
        }

        if (! errors.isEmpty())
        {
            std::cerr << errors.joinIntoString ("\n") << "\n";
            return 1;
        }

        std::cout << "fdek_artwork: " << rows.size() << " images, " << outputs.size() << " files "
                  << (verify ? "verified" : "written") << " in "
                  << roundToInt (Time::getMillisecondCounterHiRes() - start) << " ms\n";
        return 0;
    }
}

int main (int argc, char** argv)
{
    ScopedJuceInitialiser_GUI juce; // the typeface code wants a message manager
    StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    return run (args);
}
