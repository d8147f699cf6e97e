/*
 * Checks the readers that find a device table by its name: those whose tables are stored in the
 * program, and the base readers that load from the library folder. Most tests run prepare, which
 * ends in an update and a swap, and then read values through at, at2 or the current table itself.
 * The stored images are checked first as whole files, then value by value. The remaining tests
 * cover what changes at a swap, when memory is owned, and how refused names and files behave.
 * Tests that write files give each its own name, so they don't disturb one another.
 */
#include "Dsp/Blocks/DeviceTableFiles.h"
#include "Dsp/Blocks/SelfLoadingTableReaders.h"
#include "Platform/PlatformPaths.h"
#include "support/DeviceTableWriter.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    // The owners' set-up sequence.
    void prepare (NL1TableReader& reader, const juce::String& name, float rate = 88200.0f, int exponent = 0)
    {
        reader.setSampleRate (rate);
        // The second argument is the probe flag: true only asks whether the name is known, false
        // selects the table for use.
        reader.setTableName (name, false);
        reader.setOversampling (exponent);
        // The order matters: update works from the rate, name and exponent set above, and what it
        // brings in becomes current at swapTables.
        reader.update();
        reader.swapTables();
    }

    // processMono replaces its argument with the table's value. Here x is a copy, so callers can
    // pass literals and get the result back.
    double at (NL1TableReader& reader, double x)
    {
        reader.processMono (x);
        return x;
    }

    // The surface counterpart of at: (x, y) is the point looked up, and the result comes back in
    // the first argument.
    double at2 (NL1TableReaderB& reader, double x, double y)
    {
        reader.processMono2D (x, y);
        return x;
    }

    // The entry at the grid point nearest to x (step 18/2048 over -9..9).
    float nearest (const NL1TableReader& reader, double x)
    {
        const auto& g = reader.getGeometry();
        // For x = 5.054 this is 14.054 * 2048 / 18 = 1599.03, so entry 1599. Nothing clamps the
        // index, so x must lie within the table's range; 9 gives 2048, the last entry.
        const int i = (int) std::lround ((x - g.minimum) * g.scale);
        return reader.getCurrentTable()[i];
    }

    TEST (StoredTables, ImagesAreCompleteOutputFiles)
    {
        struct Case
        {
            StoredDeviceTables::Image image;
            const char* name;
            size_t size;
            int count;
        };
        // The sizes follow from the counts: 2049 floats take 8196 bytes and the header 164, giving
        // 8360. The square table has 513 * 513 = 263169 entries, giving 1052676 + 164 = 1052840.
        for (const auto& c : { Case { StoredDeviceTables::transistorB(), "TransistorBOutput.dat", 8360, 2049 },
                               Case { StoredDeviceTables::transistorC(), "TransistorCOutput.dat", 8360, 2049 },
                               Case { StoredDeviceTables::tabbd(), "TABBDOutput.dat", 1052840, 263169 } })
        {
            SCOPED_TRACE (c.name);
            EXPECT_EQ (c.image.size, c.size);
            DeviceTables::LookupTableHeader header;
            // This has to be an ASSERT, because the header fields compared below mean something
            // only once the check has accepted the image.
            ASSERT_TRUE (DeviceTables::checkOutputTableHeader (c.image.bytes, (std::int64_t) c.image.size, c.name, header));
            EXPECT_EQ (header.count, c.count);
            EXPECT_EQ (header.min, -9.0f);
            EXPECT_EQ (header.max, 9.0f);
        }
    }

    // The phase splitter's rows: entries at the grid points nearest to the inputs
    // (the saturated rows are printed to their last digit cut, hence 1e-3 there).
    TEST (StoredTables, TransistorRows)
    {
        BossTransistorBTableReader b;
        BossTransistorCTableReader c;
        prepare (b, "TransistorB");
        prepare (c, "TransistorC");

        // Each output has its own tolerance because the values run from about 1e-12 to 9. A
        // tolerance of 0 asks for the exact value.
        struct Row
        {
            double x, b, c, tolB, tolC;
        };
        const Row rows[] = {
            { -9, 9.0, -1.806667e-12, 0, 1e-17 },
            { -1, 9.0, -1.806667e-12, 0, 1e-17 },
            { 0, 9.0, 5.42e-10, 0, 1e-14 },
            { 1, 8.515, 0.4866, 5e-4, 5e-5 },
            { 2, 7.544, 1.461, 5e-4, 5e-4 },
            { 3, 6.567, 2.441, 5e-4, 5e-4 },
            { 4, 5.577, 3.435, 5e-4, 5e-4 },
            { 5, 4.585, 4.430, 5e-4, 5e-4 },
            { 6, 5.394, 5.388, 5e-4, 1e-3 },
            { 8, 7.360, 7.357, 5e-4, 1e-3 },
            { 9, 8.354, 8.352, 1e-3, 1e-3 },
            { 5.054, 4.555, 4.482, 5e-4, 5e-4 },
        };
        for (const auto& r : rows)
        {
            SCOPED_TRACE (r.x);
            EXPECT_NEAR (nearest (b, r.x), r.b, r.tolB);
            EXPECT_NEAR (nearest (c, r.x), r.c, r.tolC);
        }

        // The resting point at 2.75 V by interpolation.
        EXPECT_NEAR (at (b, 2.75), 6.810131639502825, 5e-4);
        // 2.75 lies at position 1336.89, so the result has to be blended from entries 1336 and
        // 1337; nearest would return entry 1337 alone.
        EXPECT_NEAR (at (c, 2.75), 2.1971681542248795, 5e-4);
        EXPECT_EQ (at (b, 0.0), 9.0);
        // The upper end of the range must give the last entry without reading past it, and an
        // input far outside, such as 50, is held to that same entry.
        EXPECT_EQ (at (b, 9.0), (double) b.getCurrentTable()[2048]);
        EXPECT_EQ (at (b, 50.0), (double) b.getCurrentTable()[2048]);

        // B stays at exactly 9 V up to about 0.18 V, falls almost linearly to its
        // minimum near 5.05 V and rises again; C never decreases; below
        // saturation B + C stays close to 9 V.
        const float* tb = b.getCurrentTable();
        const float* tc = c.getCurrentTable();
        int minimum = 0;
        for (int i = 0; i < 2049; ++i)
        {
            // The strict comparison keeps the first index if several entries share the lowest
            // value.
            if (tb[i] < tb[minimum])
                minimum = i;
            if (i > 0)
                EXPECT_GE (tc[i], tc[i - 1]) << i;
        }
        // Turns the index back into volts: entry 1599 lies at -9 + 1599 * 18 / 2048 = 5.054. The
        // tolerance of 0.01 is little more than one grid step of 0.0088.
        EXPECT_NEAR (-9.0 + minimum * 18.0 / 2048, 5.05, 0.01);
        EXPECT_NEAR (tb[minimum], 4.555, 5e-4);
        EXPECT_EQ (at (b, 0.15), 9.0);
        EXPECT_LT (at (b, 0.25), 9.0);
        // Steps of 0.25 are exact in binary, so the last x tested is 4.75, still below the minimum
        // of B.
        for (double x = 1.0; x < 5.0; x += 0.25)
            EXPECT_NEAR (at (b, x) + at (c, x), 9.0, 0.02) << x;
    }

    TEST (StoredTables, TabbdRows)
    {
        DODTABBDTableReader reader;
        prepare (reader, "TABBD");
        const auto& g = reader.getGeometry();
        ASSERT_EQ (g.points, 513);
        const float* t = reader.getCurrentTable();
        // Entries lie row by row, 513 to a row, with a step of 18/512. Index 263 is therefore -9 +
        // 263 * 18 / 512 = 0.246, and grid (263, 263) reads entry 263 * 513 + 263 = 135182.
        auto grid = [&] (int i, int j) { return (double) t[i * 513 + j]; };

        EXPECT_NEAR (at2 (reader, 0.0, 0.0), 1.175e-13, 0.0005e-13);
        EXPECT_NEAR (grid (263, 263), 2.042e-09, 0.0005e-9); // (0.246, 0.246)
        EXPECT_NEAR (grid (270, 270), 3.848e-05, 0.0005e-5); // (0.492, 0.492)
        EXPECT_NEAR (grid (270, 242), 1.924e-05, 0.0005e-5); // (0.492, -0.492)
        EXPECT_NEAR (grid (261, 250), 6.13e-11, 0.005e-11);  // (0.176, -0.211)
        EXPECT_NEAR (at2 (reader, 1.0, -1.0), 1.6338e-3, 0.00005e-3);
        EXPECT_NEAR (at2 (reader, -9.0, -9.0), 9.1e-15, 0.05e-15);
        EXPECT_NEAR (at2 (reader, -1.0, -1.0), 9.1e-15, 0.05e-15);

        // The starting values lie outside the table's span on the far side, so the first entry
        // visited replaces both.
        double low = 1.0, high = 0.0;
        for (int i = 0; i < 513; ++i)
            for (int j = 0; j < 513; ++j)
            {
                low = std::fmin (low, grid (i, j));
                high = std::fmax (high, grid (i, j));
                // The symmetry is exact, not approximate. Together with the check along i below,
                // it also proves that the values never fall along j.
                ASSERT_EQ (grid (i, j), grid (j, i));
                if (i > 0)
                    ASSERT_GE (grid (i, j), grid (i - 1, j));
            }
        EXPECT_EQ ((float) high, 1.6337850e-3f);
        EXPECT_NEAR (low, 9.1e-15, 0.05e-15);
        EXPECT_NEAR (at2 (reader, 0.8, -5.0), high, high * 1e-4) << "saturated once either input reaches about 0.75";

        // The one-input forms leave the sample alone; stereo reads both points.
        double x = 0.4;
        reader.processMono (x);
        EXPECT_EQ (x, 0.4);
        double x1 = 0.0, x2 = 1.0;
        // The arguments pair up as first with third and second with fourth, so the points read are
        // (0, 0) and (1, -1), and each result replaces its own channel's first input.
        reader.processStereo2D (x1, x2, 0.0, -1.0);
        EXPECT_EQ (x1, at2 (reader, 0.0, 0.0));
        EXPECT_EQ (x2, at2 (reader, 1.0, -1.0));
    }

    TEST (StoredTables, NamingUpdatingAndSwapping)
    {
        BossTransistorBTableReader reader;
        EXPECT_EQ (reader.getCurrentTable(), nullptr);
        EXPECT_EQ (at (reader, 1.0), 0.0) << "an unnamed reader reads nothing";
        // A probe confirms the name but selects nothing, which is why the reader still has no
        // table on the next line.
        EXPECT_TRUE (reader.setTableName ("TransistorB", true)) << "probe";
        EXPECT_EQ (reader.getCurrentTable(), nullptr) << "a probe allocates nothing";

        prepare (reader, "TransistorB", 44100.0f);
        const float* first = reader.getCurrentTable();
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (at (reader, 0.0), 9.0);

        // Unchanged rate: nothing loads, the swap changes nothing.
        reader.update();
        reader.swapTables();
        EXPECT_EQ (reader.getCurrentTable(), first);

        // A new exponent: the stored table stays current where it lies.
        reader.setOversampling (1);
        reader.update();
        EXPECT_EQ (reader.getCurrentTable(), first) << "nothing changes before the swap";
        reader.swapTables();
        EXPECT_EQ (reader.getCurrentTable(), first);
        // The exponent is a power of two: 44100 * 2^1 = 88200.
        EXPECT_EQ (reader.getEffectiveRate(), 88200.0f);
        EXPECT_EQ (at (reader, 0.0), 9.0);
    }

    // A table stored in the program is read where it lies: readers of it
    // (every opto or VCA compressor in the process) own no copy of it, and
    // read the same values a copy held. The base reader's two buffers, which
    // a reload from the library folder needs, still swap.
    TEST (StoredTables, ReadersShareTheProgramsCopy)
    {
        // Holds a factory rather than a reader, because each row needs two separate instances of
        // its type to compare.
        struct Row
        {
            std::function<std::unique_ptr<NL1TableReader>()> make;
            const char* name;
            StoredDeviceTables::Image image;
        };
        const Row rows[] = {
            { [] { return std::make_unique<BossTransistorBTableReader>(); }, "TransistorB", StoredDeviceTables::transistorB() },
            { [] { return std::make_unique<BossTransistorCTableReader>(); }, "TransistorC", StoredDeviceTables::transistorC() },
            { [] { return std::make_unique<DODTABBDTableReader>(); }, "TABBD", StoredDeviceTables::tabbd() },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            auto first = row.make(), second = row.make();
            prepare (*first, row.name, 88200.0f);
            // Reaches the same effective rate by another route, 44100 * 2 against 88200 * 1, so
            // sharing is tested across different settings.
            prepare (*second, row.name, 44100.0f, 1);
            // The values begin right after the header. Comparing addresses, not contents, is what
            // proves that neither reader made a copy.
            const float* stored = reinterpret_cast<const float*> (row.image.bytes + DeviceTables::headerSize);
            EXPECT_EQ (first->getCurrentTable(), stored);
            EXPECT_EQ (second->getCurrentTable(), stored);
            EXPECT_EQ (first->getOwnedBytes(), 0u);
            EXPECT_EQ (second->getOwnedBytes(), 0u);
            EXPECT_EQ ((std::size_t) first->getGeometry().count * sizeof (float) + DeviceTables::headerSize, row.image.size);
        }

        using namespace DeviceTableWriter;
        // The stored readers above can't show a swap, since their pointer stays the same. A table
        // loaded from a file can, and its middle entry, 2.0, is the value at 0.
        writeToLibrary ("SWAPOutput.dat", outputTable ("SWAPOutput.dat", -1.0f, 1.0f, { 1.0f, 2.0f, 3.0f }));
        NL1TableReader reader;
        prepare (reader, "SWAP", 44100.0f);
        const float* first = reader.getCurrentTable();
        reader.setOversampling (1);
        reader.update();
        EXPECT_EQ (reader.getCurrentTable(), first) << "nothing changes before the swap";
        reader.swapTables();
        EXPECT_NE (reader.getCurrentTable(), first) << "the other buffer";
        EXPECT_EQ (at (reader, 0.0), 2.0);
        reader.setOversampling (2);
        reader.update();
        reader.swapTables();
        // The third load lands in the first buffer again, so the two alternate. Together they own
        // 2 * 3 * 4 = 24 bytes, however many reloads follow.
        EXPECT_EQ (reader.getCurrentTable(), first);
        EXPECT_EQ (reader.getOwnedBytes(), 2 * 3 * sizeof (float));
    }

    TEST (StoredTables, UnknownNamesGiveTheZeroTable)
    {
        BossTransistorBTableReader reader;
        // The name is a real stored table, but it belongs to another reader; this one accepts its
        // own name only.
        EXPECT_FALSE (reader.setTableName ("TransistorC", false));
        reader.update();
        reader.swapTables();
        EXPECT_FALSE (reader.isTableFound());
        EXPECT_EQ (reader.getGeometry().minimum, -1.0f);
        EXPECT_EQ (reader.getGeometry().maximum, 1.0f);
        // Covers inputs both inside and outside the zero table's range of -1 to 1.
        for (double x : { -9.0, -0.5, 0.0, 0.7, 9.0 })
            EXPECT_EQ (at (reader, x), 0.0) << x;

        // A correct name later loads the real table, even at the same rate.
        prepare (reader, "TransistorB");
        EXPECT_TRUE (reader.isTableFound());
        EXPECT_EQ (at (reader, 0.0), 9.0);

        // And a wrong one falls back to zeros again.
        EXPECT_FALSE (reader.setTableName ("transistorb", false));
        // Names are case-sensitive. The zeros are read here without an update or swap, so a
        // refused name takes effect at once.
        EXPECT_EQ (at (reader, 0.0), 0.0);

        DODTABBDTableReader square;
        EXPECT_FALSE (square.setTableName ("TransistorB", false));
        EXPECT_EQ (at2 (square, 0.3, 0.3), 0.0);
    }

    // The base readers load "<name>Output.dat" from the library folder of device
    // tables, never from the user's documents.
    TEST (SelfLoadingTables, BaseReadersLoadFromTheLibraryFolder)
    {
        using namespace DeviceTableWriter;
        DeviceTableWriter::write (Platform::userDocumentsDirectory().getChildFile ("DOCOutput.dat"),
                                  outputTable ("DOCOutput.dat", -1.0f, 1.0f, { 5.0f, 6.0f, 7.0f }));
        NL1TableReader fromDocuments;
        // The file just written is well formed, so a refusal can only come from where it lies.
        EXPECT_FALSE (fromDocuments.setTableName ("DOC", false));

        writeToLibrary ("LIBOutput.dat", outputTable ("LIBOutput.dat", -1.0f, 1.0f, { 5.0f, 6.0f, 7.0f }));
        NL1TableReader reader;
        EXPECT_EQ (reader.readTableSize ("LIB"), 3);
        prepare (reader, "LIB");
        EXPECT_EQ (at (reader, -1.0), 5.0);
        // 0.5 is position 1.5 on the three points, halfway between 6 and 7. The next line checks
        // that an input beyond the range gives the last value.
        EXPECT_EQ (at (reader, 0.5), 6.5);
        EXPECT_EQ (at (reader, 3.0), 7.0);

        // Version, name, shape and length are checked.
        HeaderFields h;
        h.name = "V2Output.dat";
        // The header is filled in by hand to set the version, with the other fields matching the
        // two floats appended, so the version is what gets it refused.
        h.version = 2;
        h.at136 = h.at144 = 2;
        h.at148 = -1.0f;
        h.at152 = 1.0f;
        auto bytes = header (h);
        appendFloats (bytes, { 1.0f, 2.0f });
        writeToLibrary ("V2Output.dat", bytes);
        EXPECT_EQ (reader.readTableSize ("V2"), 0);
        writeToLibrary ("SHAPEOutput.dat", squareOutputTable ("SHAPEOutput.dat", -1.0f, 1.0f, 2, { 1, 2, 3, 4 }));
        EXPECT_EQ (reader.readTableSize ("SHAPE"), 0) << "a square table is no curve";
        NL1TableReaderB square;
        // The size counts all entries, 2 * 2 = 4, not the points along one side.
        EXPECT_EQ (square.readTableSize ("SHAPE"), 4);
        auto shortFile = outputTable ("CUTOutput.dat", -1.0f, 1.0f, { 1.0f, 2.0f, 3.0f });
        // Dropping a single byte leaves the last float incomplete, and that is enough to refuse
        // the whole file.
        shortFile.pop_back();
        writeToLibrary ("CUTOutput.dat", shortFile);
        EXPECT_EQ (reader.readTableSize ("CUT"), 0);
    }

    // A name whose table has another size than the buffers already allocated
    // gets buffers of its own size (no load ever writes past a buffer).
    TEST (SelfLoadingTables, ANewSizeReallocatesTheBuffers)
    {
        using namespace DeviceTableWriter;
        // In both tables each entry equals its own position on the axis, so a correct reading
        // returns the input itself, and a mix-up of sizes or ranges shows as a wrong number.
        writeToLibrary ("SMALLOutput.dat", outputTable ("SMALLOutput.dat", 0.0f, 2.0f, { 0.0f, 1.0f, 2.0f }));
        std::vector<float> big (4097);
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = (float) i;
        writeToLibrary ("BIGOutput.dat", outputTable ("BIGOutput.dat", 0.0f, 4096.0f, big));

        NL1TableReader reader;
        prepare (reader, "SMALL");
        EXPECT_EQ (at (reader, 1.5), 1.5);
        prepare (reader, "BIG");
        EXPECT_EQ (reader.getGeometry().count, 4097);
        EXPECT_EQ (at (reader, 4000.25), 4000.25);
        EXPECT_EQ (at (reader, 5000.0), 4096.0);
        // Going back to the smaller table must bring its range back too: 5000 is now held to 2,
        // not to 4096.
        prepare (reader, "SMALL");
        EXPECT_EQ (at (reader, 5000.0), 2.0);
    }
}
