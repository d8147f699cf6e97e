// The library holds exactly the files the engines ask for, and every one of
// them passes the program's own readers with the geometry of its row.

#include "Dsp/Drives/Frame/DiodeStage.h"
#include "DataLibrary/Catalogue.h"
#include "DataLibrary/TableFormats.h"
#include "DataLibrary/LibraryFiles.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace FDEK_FILE_NAMESPACE
{
    using namespace DataLibrary;

    // The table files each engine reads, written out from their load lists
    // (1-D files end in "Output.dat", pairs are listed by their ".meta").
    std::set<std::string> expectedTableFiles()
    {
        // A set ignores a repeated insert, so a name listed twice below would be lost silently;
        // the fixed size checked in NamesTheFilesTheEnginesRead brings that to light.
        std::set<std::string> names;
        auto curve = [&] (const std::string& id) { names.insert (id + "Output.dat"); };
        // One call adds two files: pair ("BRD0T1") gives BRD0T1.meta and BRD0T1.dat, while curve
        // ("BRD0T2") gives the single BRD0T2Output.dat.
        auto pair = [&] (const std::string& id) {
            names.insert (id + ".meta");
            names.insert (id + ".dat");
        };
        // Brandole
        for (const char* p : { "BRD0", "BRD1", "BRD2" })
        {
            // Each prefix gives five files, a pair and three curves; with the three single curves
            // after the loop this engine comes to 18.
            pair (std::string (p) + "T1");
            for (const char* t : { "T2", "TI", "TP" })
                curve (std::string (p) + t);
        }
        curve ("BRD1T3");
        curve ("BRD2T3");
        curve ("BRD2D1");
        // Pistrel
        for (const char* p : { "PST01", "PST2" })
        {
            for (const char* t : { "T1", "T2", "T3", "TI" })
                pair (std::string (p) + t);
            curve (std::string (p) + "TP");
        }
        // Glaivor
        curve ("GLV00TP1");
        pair ("GLV00TP2");
        pair ("GLV00TPI");
        curve ("GLV00TPA");
        for (const char* t : { "TP1", "TP2", "TPI" })
            pair (std::string ("GLV01") + t);
        for (const char* p : { "GLV10", "GLV11", "GLV20", "GLV21" })
        {
            // Four pairs and one curve make nine files per prefix, 36 for the four prefixes.
            for (const char* t : { "TP1", "TP2", "TP3", "TPI" })
                pair (std::string (p) + t);
            curve (std::string (p) + "TPA");
        }
        pair ("GLV20TP4");
        pair ("GLV21TP4");
        // Tollwick
        for (const char* p : { "TWK00", "TWK10", "TWK20" })
            for (const char* t : { "TP1", "TP2", "TPI", "TPA" })
                pair (std::string (p) + t);
        // Diodrum
        for (const char* id : { "DDR00TP1", "DDR00TP2", "DDR00TP5", "DDR00TPI", "DDR10TP2", "DDR10TP4" })
            pair (id);
        for (const char* id : { "DDR00TP3", "DDR00TPA", "DDR10TP3" })
            curve (id);
        // Tressa
        for (const char* id : { "Tressa00TP1", "Tressa00TP2", "Tressa00TP4", "Tressa01TP2", "Tressa10TP1", "Tressa10TP2",
                                "Tressa10TP3", "Tressa11TP2", "Tressa11TP4", "Tressa20TP1", "Tressa20TP2", "Tressa21TP1",
                                "Tressa21TP2", "Tressa21TP4" })
            pair (id);
        for (const char* id : { "Tressa00TP3", "Tressa00TP5", "Tressa00TP6", "Tressa00TP7", "Tressa00TPI", "Tressa00TPA",
                                "Tressa11TP3", "Tressa11TP5", "Tressa11TP6", "Tressa10TP7", "Tressa10TPI", "Tressa10TPA",
                                "Tressa20TP3", "Tressa20TP4", "Tressa20TP5", "Tressa21TP3", "Tressa21TP5", "Tressa21TP6",
                                "Tressa20TPI", "Tressa20TPA" })
            curve (id);
        // This file has neither the curve ending nor a .meta beside it, so it goes in under its
        // full name instead of through a helper.
        names.insert ("Tressa21ZP1.dat");
        return names;
    }

    // Built from two sources: the names that the diode stages report themselves, and eight written
    // out here. A change to the diode stages' own list therefore moves this set, and with it the
    // total that the catalogue test expects.
    std::set<std::string> expectedPedalFiles()
    {
        // The diode stages name their own files; the whole-circuit pedals' follow.
        const auto diodeFiles = DiodeStages::tableFileNames();
        std::set<std::string> names (diodeFiles.begin(), diodeFiles.end());
        for (const char* id : { "BGTT1", "BGTT2" })
        {
            names.insert (std::string (id) + ".meta");
            names.insert (std::string (id) + ".dat");
        }
        for (const char* id : { "GRDD1", "GRDT1", "BTHD1", "TTBR1" })
            names.insert (std::string (id) + "Output.dat");
        return names;
    }

    // Each of these must have a "Dynamic 57.dat" on disk, which EveryFileIsOnDiskAndNothingElse
    // checks by name. "DI Box" is left out for that reason and joins the expected names only in
    // the catalogue comparison.
    const std::set<std::string> defaultCabinets = {
        "4x12 - Standard British", "4x12 - Modern US", "4x12 - Metal US", "2x12 - Black Tolex", "1 x 8 - Cloth Grill",
        "1x12 - Red Tolex", "4x12 - Classic British", "4x12 - Reissue British", "4x12 - Lead British",
        "2x12 - Black Twin", "4x10 - Tweed Bass", "1x12 - Hot-Rodded", "2x12 - Dual Rocker", "2x12 - Metal Rocker",
        "4x12 - Heavy Duty", "2x12 - AC Tone", "2x12 - Full Range", "2x12 - NT Tone", "2x12 - Hybrid",
        "4x12 - Closed Back", "4x12 - Half Back", "4x12 - Heavy Fifty", "2x12 - Combo Fifty",
        "2x12 - Oversized Fifty", "8x10 - Classic USA (Bass)", "1x12 - German (Bass)", "4x10 - California (Bass)",
        "4x12 - Vintage British"
    };

    // Compares by name only and touches no file on disk, so it can tell a wrong catalogue from a
    // library that was not computed.
    TEST (DataLibraryCatalogue, NamesTheFilesTheEnginesRead)
    {
        const auto amp = expectedTableFiles(), pedal = expectedPedalFiles();
        // The totals guard the hand-written lists themselves. By engine, in the order above, 18 +
        // 18 + 52 + 24 + 15 + 49 = 176.
        EXPECT_EQ (amp.size(), 176u);
        EXPECT_EQ (pedal.size(), 33u);

        std::set<std::string> tables;
        std::set<std::string> cabinets;
        for (const auto& row : catalogue())
        {
            if (row.kind == Kind::cabinet)
            {
                // Rows are per cabinet and microphone, so the same cabinet name can come up again;
                // the set keeps it once, and its files stay out of the table comparison.
                cabinets.insert (row.cabinet);
                continue;
            }
            // insert reports false in second when the name is already there, so two rows that
            // claim the same file fail here. The set comparison below could not see it.
            for (const auto& f : row.files())
                EXPECT_TRUE (tables.insert (f).second) << "twice: " << f;
        }
        std::set<std::string> expected = amp;
        expected.insert (pedal.begin(), pedal.end());
        // Equality works both ways: a file that an engine reads but no row makes fails, and so
        // does a row that makes a file outside the lists.
        EXPECT_EQ (tables, expected);

        auto expectedCabinets = defaultCabinets;
        expectedCabinets.insert ("DI Box");
        EXPECT_EQ (cabinets, expectedCabinets);
        const auto mics = microphoneNames();
        EXPECT_NE (std::find (mics.begin(), mics.end(), "Dynamic 57"), mics.end());
    }

    TEST (DataLibraryCatalogue, EveryFileIsOnDiskAndNothingElse)
    {
        const auto root = LibraryFiles::libraries();
        // Stops here when the folder is absent, since otherwise each catalogue file would be
        // reported as missing and bury the real cause.
        ASSERT_TRUE (root.isDirectory()) << "run the tests through ctest: the fixture computes the library into "
                                         << root.getFullPathName();
        std::set<juce::String> expected;
        // A row can own more than one file, so each index is expanded to its full path; the same
        // path form is collected from the disk below.
        for (const auto& row : catalogue())
            for (size_t i = 0; i < row.files().size(); ++i)
                expected.insert (LibraryFiles::fileOf (row, (int) i).getFullPathName());
        std::set<juce::String> found;
        // The search is recursive and returns files only, so folders do not count.
        // LibraryVersion.txt belongs to no catalogue row and would otherwise show up as a surplus
        // file.
        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
            if (entry.getFile().getFileName() != "LibraryVersion.txt")
                found.insert (entry.getFile().getFullPathName());
        EXPECT_EQ (found, expected);

        // The path is spelled out here instead of coming from fileOf, so it pins the folder layout
        // and file name even if the catalogue and the files were to change together.
        for (const auto& name : defaultCabinets)
            EXPECT_TRUE (root.getChildFile ("Cabinets").getChildFile (name).getChildFile ("Dynamic 57.dat").existsAsFile())
                << name;
    }

    TEST (DataLibraryCatalogue, EveryTablePassesTheProgramsReaders)
    {
        for (const auto& row : catalogue())
        {
            SCOPED_TRACE (row.id);
            switch (row.kind)
            {
                case Kind::curve:
                {
                    LibraryFiles::Curve c;
                    // A failed ASSERT leaves the whole test, not just this row, because the checks
                    // after it would compare fields that were never filled.
                    ASSERT_TRUE (LibraryFiles::read (row, c));
                    EXPECT_EQ (c.count, row.x.points);
                    // The reader delivers float ends, so the row's ends are rounded the same way
                    // before the exact comparison; a value such as 0.1 differs between float and
                    // double.
                    EXPECT_EQ (c.min, (float) row.x.min);
                    EXPECT_EQ (c.max, (float) row.x.max);
                    for (float v : c.values)
                        ASSERT_TRUE (std::isfinite (v));
                    break;
                }
                // Both kinds share one file layout and one reader, so the same checks serve them.
                case Kind::pca2:
                case Kind::pca2VinVc:
                {
                    LibraryFiles::Pca2 t;
                    ASSERT_TRUE (LibraryFiles::read (row, t));
                    EXPECT_EQ (t.nx, row.x.points);
                    EXPECT_EQ (t.ny, row.y.points);
                    EXPECT_EQ (t.xmin, (float) row.x.min);
                    EXPECT_EQ (t.xmax, (float) row.x.max);
                    EXPECT_EQ (t.ymin, (float) row.y.min);
                    EXPECT_EQ (t.ymax, (float) row.y.max);
                    // Both ranges lopsided and different: a reader that swapped
                    // the two axes or their ends would misread every cell.
                    EXPECT_NE (t.xmin, -t.xmax);
                    EXPECT_NE (t.ymin, -t.ymax);
                    // One differing end is enough: x and y may share a minimum or a maximum, but
                    // not the whole range.
                    EXPECT_TRUE (t.xmin != t.ymin || t.xmax != t.ymax);
                    // The data file holds two equal blocks of 4-byte floats, each with 16 weights,
                    // 8 biases and two component planes. A 33 by 17 grid has 561 cells, so 2 * (24
                    // + 1122) * 4 = 9168 bytes.
                    EXPECT_EQ (LibraryFiles::fileOf (row, 1).getSize(),
                               (juce::int64) (2 * (24 + 2 * t.nx * t.ny) * 4));
                    break;
                }
                case Kind::pca4:
                {
                    LibraryFiles::Pca4 t;
                    ASSERT_TRUE (LibraryFiles::read (row, t));
                    EXPECT_EQ (t.nx, row.x.points);
                    EXPECT_EQ (t.ny, row.y.points);
                    // The x range is the same for each row of this kind, so it is checked against
                    // fixed ends and not against the row.
                    EXPECT_EQ (t.xmin, -4.5f);
                    EXPECT_EQ (t.xmax, 4.5f);
                    // 32 weights and 8 biases take 160 bytes, and four float components take 16
                    // bytes per cell: a 10 by 10 grid gives 1760.
                    EXPECT_EQ (LibraryFiles::fileOf (row, 1).getSize(), (juce::int64) (160 + 16 * t.nx * t.ny));
                    break;
                }
                case Kind::cabinet:
                    // Cabinet files are checked by size alone, with no reader run; fileOf without
                    // an index takes the row's first file.
                    EXPECT_EQ (LibraryFiles::fileOf (row).getSize(), (juce::int64) 393368);
                    break;
            }
        }
    }
}
