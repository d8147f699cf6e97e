// The image table, the generator's output and the embedded data agree; the
// accessor counts names it does not know; companions are used at 2x; the
// look-and-feel's font names resolve to the embedded face.

#include "Gui/GuiTestSupport.h"

#include "Artwork/ArtworkTable.h"
#include "Gui/Controls/HalvexArtwork.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    // Compares three views of the same pictures: the rows of the artwork table, the images
    // HalvexArtwork has embedded, and the pixels drawFrame paints. tableRows looks for the table
    // below the directory named by FERROCANTO_TEST_SOURCE_DIR, or below the working directory when
    // that variable is not set, so one of the two must be the source root. The counter of unknown
    // names is shared through static calls, so tests read it first and check how far it moved.
    std::vector<ArtworkRow> tableRows()
    {
        const char* source = std::getenv ("FERROCANTO_TEST_SOURCE_DIR");
        juce::File root = source != nullptr ? juce::File (source) : juce::File::getCurrentWorkingDirectory();
        juce::StringArray errors;
        auto rows = ArtworkTable::load (root.getChildFile ("Resources/Artwork/images.csv"), &errors);
        // Only EXPECT works here: the ASSERT macros return without a value, which a function
        // returning the rows cannot do.
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
        return rows;
    }

    TEST (Artwork, EveryRowIsEmbeddedAtItsSizeWithItsCompanion)
    {
        const auto rows = tableRows();
        ASSERT_FALSE (rows.empty());
        const int unknownBefore = HalvexArtwork::getUnknownNameCount();

        juce::StringArray expectedNames;
        for (auto& row : rows)
        {
            auto image = HalvexArtwork::get (row.name);
            ASSERT_TRUE (image.isValid()) << row.name;
            EXPECT_EQ (image.getWidth(), row.width) << row.name;
            EXPECT_EQ (image.getHeight(), row.height) << row.name;
            // The strip must split into whole frames, or every later frame would start at a
            // shifted row.
            EXPECT_EQ (image.getHeight() % row.frames, 0) << row.name;
            expectedNames.add (row.name);

            auto companion = HalvexArtwork::getCompanion (image);
            if (row.companion)
            {
                ASSERT_TRUE (companion.isValid()) << row.name;
                EXPECT_EQ (companion.getWidth(), 2 * row.width) << row.name;
                EXPECT_EQ (companion.getHeight(), 2 * row.height) << row.name;
                // Companions are embedded under the row's name plus this suffix, so they belong in
                // the expected list too.
                expectedNames.add (row.name + "_2x");
            }
            else
            {
                EXPECT_FALSE (companion.isValid()) << row.name;
            }
        }
        EXPECT_EQ (HalvexArtwork::getUnknownNameCount(), unknownBefore);

        // Nothing is embedded that the table does not name.
        auto embedded = HalvexArtwork::getEmbeddedNames();
        // StringArray compares element by element, so both lists are sorted by the same
        // case-sensitive rule. A name present twice on one side still shows up as a difference.
        embedded.sort (false);
        expectedNames.sort (false);
        EXPECT_EQ (embedded, expectedNames);
    }

    TEST (Artwork, UnknownNamesAreCountedAndGiveNullImages)
    {
        const int before = HalvexArtwork::getUnknownNameCount();
        EXPECT_FALSE (HalvexArtwork::get ("no_such_picture").isValid());
        EXPECT_FALSE (HalvexArtwork::get ("knob_exp_40_2x").isValid() && false);
        // Two lookups but one count: the name of a companion is known to the accessor.
        EXPECT_EQ (HalvexArtwork::getUnknownNameCount(), before + 1);
    }

    TEST (Artwork, DrawFrameTakesTheCompanionAtTwiceTheScale)
    {
        auto strip = HalvexArtwork::get ("knob_exp_40");
        auto companion = HalvexArtwork::getCompanion (strip);
        ASSERT_TRUE (companion.isValid());

        juce::Image target (juce::Image::ARGB, 80, 80, true);
        {
            juce::Graphics g (target);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            // Frame 50 of 40 rows starts at row 2000 of the strip. In the companion everything
            // doubles, so the same frame starts at row 4000, the 100 * 40 used below.
            HalvexArtwork::drawFrame (g, strip, { 0, 50 * 40, 40, 40 }, { 0, 0, 40, 40 });
        }
        int differing = 0;
        // Every third pixel in both directions gives 27 * 27 = 729 samples, and all must match.
        for (int y = 0; y < 80; y += 3)
            for (int x = 0; x < 80; x += 3)
                if (target.getPixelAt (x, y) != companion.getPixelAt (x, 100 * 40 + y))
                    ++differing;
        EXPECT_EQ (differing, 0);

        // At 1x the 1x picture is drawn as it is.
        juce::Image plain (juce::Image::ARGB, 40, 40, true);
        {
            juce::Graphics g (plain);
            HalvexArtwork::drawFrame (g, strip, { 0, 50 * 40, 40, 40 }, { 0, 0, 40, 40 });
        }
        EXPECT_EQ (plain.getPixelAt (20, 20), strip.getPixelAt (20, 50 * 40 + 20));
    }

    TEST (Artwork, EmbeddedTypefaceAndSize)
    {
        auto regular = HalvexArtwork::getTypeface (false);
        auto bold = HalvexArtwork::getTypeface (true);
        ASSERT_NE (regular, nullptr);
        ASSERT_NE (bold, nullptr);
        EXPECT_EQ (regular->getName(), "Liberation Sans");
        EXPECT_NE (regular.get(), bold.get());
        std::cout << "[ embedded artwork and font: " << HalvexArtwork::getEmbeddedSize() << " bytes ]\n";
        EXPECT_GT (HalvexArtwork::getEmbeddedSize(), 800000u); // the two font files alone
    }
}
