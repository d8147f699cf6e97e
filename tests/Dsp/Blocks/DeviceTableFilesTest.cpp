/*
 * Writes small table files byte by byte, reads them back through the table readers and checks both
 * the values returned and which files are refused. Three kinds are covered: one-dimensional curves
 * with a header and values in one file, two-component tables split into ".meta" and ".dat", and
 * PCA4 tables split the same way. A typical test builds good bytes with the writer helpers,
 * damages a field or the length, stores the result with writeToLibrary and calls a reader on it.
 * The fixture points the common data folder at a fresh directory through an environment variable,
 * so writeToLibrary and DeviceTables::tableFile meet in the same private place.
 */
#include "Dsp/Blocks/DeviceTableFiles.h"
#include "Platform/PlatformPaths.h"
#include "support/DeviceTableWriter.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numeric>
#include <unistd.h>

namespace FDEK_FILE_NAMESPACE
{
    using namespace DeviceTableWriter;

    // Element i is first + step * i, so neighbouring values differ and a read that is shifted or
    // out of order shows up in a comparison. ramp (5, -2.0f, 0.75f) gives -2, -1.25, -0.5, 0.25,
    // 1, which floats hold exactly, so tests may compare with ==.
    std::vector<float> ramp (int n, float first = 0.0f, float step = 1.0f)
    {
        std::vector<float> v ((size_t) n);
        for (int i = 0; i < n; ++i)
            v[(size_t) i] = first + step * (float) i;
        return v;
    }

    // Works on its own copy, so the caller's good bytes can be cut again. `by` must not exceed the
    // size: the subtraction is unsigned and would wrap to a huge length.
    Bytes truncated (Bytes bytes, size_t by)
    {
        bytes.resize (bytes.size() - by);
        return bytes;
    }

    // These tests write tables under the names of real ones ("BRD0T2Output.dat",
    // "BRD0T1.meta", ...). The program's sandbox holds the generated tables the
    // amp tests play, so each test here gets a common data folder of its own
    // and the program's folder is back in place after it.
    class DeviceTableFiles : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The old value has to be copied before setenv below replaces it. When the variable is
            // not set, getenv gives null and `saved` stays empty, which TearDown takes as the sign
            // to remove the variable.
            const char* variable = "FERROCANTO_COMMON_DATA_DIR";
            if (const char* value = std::getenv (variable))
                saved = value;
            // The process id together with a random 64-bit number keeps test processes that run at
            // the same time out of each other's folders.
            own = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("fdek-device-tables-" + juce::String ((int) getpid()) + "-"
                                     + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
            // A failure here leaves SetUp before the variable is changed. GoogleTest then skips
            // the test body but still calls TearDown, which must therefore cope with a folder that
            // was never made.
            ASSERT_TRUE (own.createDirectory());
            // The final 1 asks setenv to overwrite, without which a value already set for the
            // program would stay in force and the tests would write into its folder.
            setenv (variable, own.getFullPathName().toRawUTF8(), 1);
        }

        void TearDown() override
        {
            const char* variable = "FERROCANTO_COMMON_DATA_DIR";
            if (saved.isEmpty())
                unsetenv (variable);
            else
                setenv (variable, saved.toRawUTF8(), 1);
            own.deleteRecursively();
        }

    private:
        // Value of the variable before the test; empty stands for "not set".
        juce::String saved;
        // Folder of the running test, made in SetUp and deleted with its contents in TearDown.
        juce::File own;
    };

    // Nothing is written first: a table's path is worked out whether or not the file exists.
    TEST_F (DeviceTableFiles, LibraryFolderIsTheCommonDataLookUpTables)
    {
        const auto file = DeviceTables::tableFile ("BRD0T2Output.dat");
        EXPECT_EQ (file.getParentDirectory(), Platform::lookUpTableFolder());
        EXPECT_TRUE (file.isAChildOf (Platform::commonApplicationDataDirectory()));
        EXPECT_EQ (Platform::lookUpTableFolder().getFileName(), "LookUpTables");
    }

    // The header range -3 to 5 is deliberately not the range of the values, which run from -2 to
    // 1, so a reader that worked out min and max from the data would fail here.
    TEST_F (DeviceTableFiles, OneDimensionalRoundTrip)
    {
        const auto values = ramp (5, -2.0f, 0.75f);
        const auto file = writeToLibrary ("BRD0T2Output.dat", outputTable ("BRD0T2Output.dat", -3.0f, 5.0f, values));

        float min = 0, max = 0;
        int count = 0;
        // Fatal on failure, because `count` sizes the buffer for the second read.
        ASSERT_TRUE (readLookUpTableHeader (file, min, max, count));
        EXPECT_EQ (min, -3.0f);
        EXPECT_EQ (max, 5.0f);
        EXPECT_EQ (count, 5);

        // -99 does not occur in the ramp, so an element the reader left alone breaks the
        // comparison.
        std::vector<float> read ((size_t) count, -99.0f);
        ASSERT_TRUE (readLookUpTableValues (file, read.data(), count));
        EXPECT_EQ (read, values);
    }

    // The header check: each case is a tampered copy of a good "BRD0T2Output.dat".
    TEST_F (DeviceTableFiles, HeaderCheckCases)
    {
        struct Case
        {
            const char* what;
            // Changes the header fields before they are turned into bytes, so a case needs to
            // state just what differs from a good header.
            std::function<void (HeaderFields&)> tamper;
            bool accepted;
        };
        // The zero field is compared as a number: -0.0 equals 0.0 and passes, NaN equals nothing
        // and fails. In "span overflows" both ends are finite, but 3e38 - (-3e38) = 6e38 is beyond
        // the largest float (about 3.4e38), so the span would be infinite. The last case promises
        // 5 values where 4 follow.
        const Case cases[] = {
            { "good", [] (HeaderFields&) {}, true },
            { "another table's name", [] (HeaderFields& h) { h.name = "BRD1T2Output.dat"; }, false },
            { "own name in lower case", [] (HeaderFields& h) { h.name = "brd0t2output.dat"; }, false },
            { "name without its extension", [] (HeaderFields& h) { h.name = "BRD0T2Output"; }, false },
            { "name with a trailing blank", [] (HeaderFields& h) { h.name = "BRD0T2Output.dat "; }, false },
            { "zero is -0.0", [] (HeaderFields& h) { h.zero = -0.0f; }, true },
            { "zero is NaN", [] (HeaderFields& h) { h.zero = std::numeric_limits<float>::quiet_NaN(); }, false },
            { "zero is 1.0", [] (HeaderFields& h) { h.zero = 1.0f; }, false },
            { "version 2", [] (HeaderFields& h) { h.version = 2; }, false },
            { "version 0", [] (HeaderFields& h) { h.version = 0; }, false },
            { "points, columns and spares hold anything",
              [] (HeaderFields& h) { h.at136 = -7; h.at140 = 123456; h.at156 = std::nanf (""); h.at160 = 1e30f; }, true },
            // Unusable geometry fails like a bad header.
            { "count 1", [] (HeaderFields& h) { h.at144 = 1; }, false },
            { "count 0", [] (HeaderFields& h) { h.at144 = 0; }, false },
            { "count negative", [] (HeaderFields& h) { h.at144 = -4; }, false },
            { "min equal to max", [] (HeaderFields& h) { h.at148 = h.at152 = 1.0f; }, false },
            { "min above max", [] (HeaderFields& h) { h.at148 = 2.0f; h.at152 = -2.0f; }, false },
            { "NaN min", [] (HeaderFields& h) { h.at148 = std::nanf (""); }, false },
            { "infinite max", [] (HeaderFields& h) { h.at152 = std::numeric_limits<float>::infinity(); }, false },
            { "span overflows", [] (HeaderFields& h) { h.at148 = -3e38f; h.at152 = 3e38f; }, false },
            { "count more than the file holds", [] (HeaderFields& h) { h.at144 = 5; }, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            HeaderFields h;
            h.name = "BRD0T2Output.dat";
            // Both fields start at 4, but the one at 144 is the count that is checked: a case
            // above sets the one at 136 to -7 and is still accepted.
            h.at136 = h.at144 = 4;
            h.at148 = -1.0f;
            h.at152 = 1.0f;
            c.tamper (h);
            auto bytes = header (h);
            // Four floats, to agree with the count of 4 in the untampered header.
            appendFloats (bytes, { 1.0f, 2.0f, 3.0f, 4.0f });
            const auto file = writeToLibrary ("BRD0T2Output.dat", bytes);

            // Start values that the good header does not contain (-1, 1 and 4), so a write by a
            // refused read can be seen.
            float min = 42.0f, max = 43.0f;
            int count = 44;
            EXPECT_EQ (readLookUpTableHeader (file, min, max, count), c.accepted);
            float values[4] = { 9, 9, 9, 9 };
            // The values reader is given no result from the header reader, so it has to refuse a
            // bad header by itself.
            EXPECT_EQ (readLookUpTableValues (file, values, 4), c.accepted);
            if (! c.accepted)
            {
                // A failed read writes nothing.
                EXPECT_EQ (min, 42.0f);
                EXPECT_EQ (max, 43.0f);
                EXPECT_EQ (count, 44);
                EXPECT_EQ (values[0], 9.0f);
                EXPECT_EQ (values[3], 9.0f);
            }
        }
    }

    TEST_F (DeviceTableFiles, MissingFolderInPlaceAndTruncatedFilesFail)
    {
        // Left uninitialised because the calls that receive them are expected to fail and their
        // contents are never looked at.
        float min, max;
        int count;
        float values[8];
        EXPECT_FALSE (readLookUpTableHeader (DeviceTables::tableFile ("NOPEOutput.dat"), min, max, count));

        // A directory under a table's name exists on disk but cannot be read as a table, so a mere
        // existence test would not be enough.
        auto folder = DeviceTables::tableFile ("DIROutput.dat");
        folder.createDirectory();
        EXPECT_FALSE (readLookUpTableHeader (folder, min, max, count));
        EXPECT_FALSE (readLookUpTableValues (folder, values, 2));

        const auto good = outputTable ("CUTOutput.dat", 0.0f, 1.0f, ramp (8));
        // The cuts take off one whole float, a single byte (which leaves a broken float), the 8 *
        // 4 = 32 bytes of values so that none remain, and finally all but the first 100 bytes.
        for (size_t cut : { (size_t) 4, (size_t) 1, (size_t) 32, good.size() - 100 })
        {
            SCOPED_TRACE (cut);
            const auto file = writeToLibrary ("CUTOutput.dat", truncated (good, cut));
            EXPECT_FALSE (readLookUpTableHeader (file, min, max, count));
            EXPECT_FALSE (readLookUpTableValues (file, values, 8));
        }

        // More values than the header promises are never read.
        const auto file = writeToLibrary ("CUTOutput.dat", good);
        // Room for nine, so that a request for nine would stay inside the buffer even if it were
        // wrongly granted.
        std::vector<float> big (9, 0.0f);
        EXPECT_FALSE (readLookUpTableValues (file, big.data(), 9));
        // Asking for no values counts as a failure, not as an empty success.
        EXPECT_FALSE (readLookUpTableValues (file, big.data(), 0));
        EXPECT_TRUE (readLookUpTableValues (file, big.data(), 8));
    }

    // The six numbers all differ, so swapped axes or a range mixed up with a count cannot pass
    // unnoticed.
    TEST_F (DeviceTableFiles, PcaMetaGeometryComesFromItsOffsets)
    {
        auto bytes = pcaMeta ("BRD0T1.meta", -4.0f, 2.5f, 7, -1.5f, 3.0f, 5);
        // A curve header keeps its count at this offset. The huge number would spoil the result if
        // the meta reader took its geometry from there.
        putInt (bytes, 144, 0x7fffffff); // not read
        const auto file = writeToLibrary ("BRD0T1.meta", bytes);

        float xmin, xmax, ymin, ymax;
        int nx, ny;
        ASSERT_TRUE (readPcaTableMeta (file, xmin, xmax, nx, ymin, ymax, ny));
        EXPECT_EQ (xmin, -4.0f);
        EXPECT_EQ (xmax, 2.5f);
        EXPECT_EQ (nx, 7);
        EXPECT_EQ (ymin, -1.5f);
        EXPECT_EQ (ymax, 3.0f);
        EXPECT_EQ (ny, 5);
    }

    TEST_F (DeviceTableFiles, PcaMetaRefusesUnusableGeometry)
    {
        struct Case
        {
            const char* what;
            float xmin, xmax;
            int nx;
            float ymin, ymax;
            int ny;
        };
        // Each row breaks one thing in an otherwise usable grid. In "grid too large" each side is
        // an acceptable int, but 65536 * 65536 = 2^32 does not fit in 32 bits and would wrap to 0
        // cells, so the product needs a check of its own.
        const Case cases[] = {
            { "nx 1", 0, 1, 1, 0, 1, 4 },
            { "ny 0", 0, 1, 4, 0, 1, 0 },
            { "nx negative", 0, 1, -3, 0, 1, 4 },
            { "x range empty", 1, 1, 4, 0, 1, 4 },
            { "y range reversed", 0, 1, 4, 1, 0, 4 },
            { "x NaN", std::nanf (""), 1, 4, 0, 1, 4 },
            { "grid too large", 0, 1, 65536, 0, 1, 65536 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto file = writeToLibrary ("BAD.meta", pcaMeta ("BAD.meta", c.xmin, c.xmax, c.nx, c.ymin, c.ymax, c.ny));
            // 7 is not a size in any row, so n1 still being 7 afterwards shows that the refusal
            // wrote no count.
            float a = 7, b = 7, d = 7, e = 7;
            int n1 = 7, n2 = 7;
            EXPECT_FALSE (readPcaTableMeta (file, a, b, n1, d, e, n2));
            EXPECT_EQ (n1, 7);
        }
        // The 3 x 3 geometry is usable here, so the missing last byte is the sole reason for
        // refusal.
        const auto shortMeta = writeToLibrary ("SHORT.meta", truncated (pcaMeta ("SHORT.meta", 0, 1, 3, 0, 1, 3), 1));
        float a, b, d, e;
        int n1, n2;
        EXPECT_FALSE (readPcaTableMeta (shortMeta, a, b, n1, d, e, n2));
    }

    // With nx = 3 and ny = 2, component 1 of cell (2, 1) of output 2 is float 71
    // of the ".dat" file.
    TEST_F (DeviceTableFiles, PcaDataWorkedOffsetExample)
    {
        const int cells = 3 * 2;
        // Each output takes 8 biases, 16 weights and 2 * cells components, in that order. With 6
        // cells that is 24 + 12 = 36 floats per output and 72 in the file, numbered 0 to 71.
        const int floats = 2 * (24 + 2 * cells);
        Bytes bytes;
        appendFloats (bytes, ramp (floats)); // float k holds k
        const auto file = writeToLibrary ("BRD0T1.dat", bytes);

        std::vector<float> c1 (2 * cells), w1 (16), b1 (8), c2 (2 * cells), w2 (16), b2 (8);
        ASSERT_TRUE (readPcaTableData (file, c1.data(), w1.data(), b1.data(), c2.data(), w2.data(), b2.data(), cells));

        // The y index runs fastest within a component: 1 * 6 + 2 * 2 + 1 = 11. Output 2 starts at
        // float 36 and its components 24 later, so the file position is 36 + 24 + 11 = 71.
        const int component = 1, i = 2, j = 1, ny = 2;
        EXPECT_EQ (c2[(size_t) (component * cells + i * ny + j)], 71.0f);
        // And the parts in file order.
        EXPECT_EQ (b1[0], 0.0f);
        // Weights follow the 8 biases. The last weight of output 2, checked below, is at 36 + 8 +
        // 15 = 59.
        EXPECT_EQ (w1[0], 8.0f);
        EXPECT_EQ (c1[0], 24.0f);
        EXPECT_EQ (b2[0], 36.0f);
        EXPECT_EQ (w2[15], 59.0f);
        EXPECT_EQ (c2[11], 71.0f);
    }

    // The ".dat" holds bare floats with no header, so its length is what ties it to a grid. For 4
    // cells that is 2 * (24 + 8) = 64 floats, and one float less or more must be refused.
    TEST_F (DeviceTableFiles, PcaDataLengthMustMatchItsGrid)
    {
        const int cells = 4;
        const int floats = 2 * (24 + 2 * cells);
        std::vector<float> c1 (8, -1), w1 (16, -1), b1 (8, -1), c2 (8, -1), w2 (16, -1), b2 (8, -1);

        Bytes good;
        appendFloats (good, std::vector<float> ((size_t) floats, 0.25f));
        EXPECT_TRUE (readPcaTableData (writeToLibrary ("ANY.dat", good), c1.data(), w1.data(), b1.data(), c2.data(),
                                       w2.data(), b2.data(), cells));

        // The successful read above filled c2 with 0.25. It is set back to -1 so that the check
        // after the short file can tell whether anything was written.
        std::fill (c2.begin(), c2.end(), -1.0f);
        const auto shortFile = writeToLibrary ("SHORT.dat", truncated (good, 4));
        EXPECT_FALSE (readPcaTableData (shortFile, c1.data(), w1.data(), b1.data(), c2.data(), w2.data(), b2.data(), cells));
        EXPECT_EQ (c2[7], -1.0f) << "a refused size writes nothing";
        auto longer = good;
        appendFloats (longer, { 0.0f });
        EXPECT_FALSE (readPcaTableData (writeToLibrary ("LONG.dat", longer), c1.data(), w1.data(), b1.data(), c2.data(),
                                        w2.data(), b2.data(), cells))
            << "a \".dat\" that does not match its \".meta\" grid belongs to another table";
        EXPECT_FALSE (readPcaTableData (DeviceTables::tableFile ("GONE.dat"), c1.data(), w1.data(), b1.data(), c2.data(),
                                        w2.data(), b2.data(), cells));
        // The file itself is good for 4 cells; a cell count of zero is refused all the same.
        EXPECT_FALSE (readPcaTableData (writeToLibrary ("ANY.dat", good), c1.data(), w1.data(), b1.data(), c2.data(),
                                        w2.data(), b2.data(), 0));
    }

    // Damaged values in each kind of table: one value changed in a good table.
    // A value that is not finite, or that lets the table give more than the
    // largest output a device may have, refuses the table; its neighbours load.
    TEST_F (DeviceTableFiles, DamagedValuesAreRefused)
    {
        // The limit applies to the magnitude and includes the limit itself: -big is accepted
        // below, while big * 1.0001f is not.
        const float big = DeviceTables::maxOutput;
        struct Case
        {
            const char* what;
            // -1 leaves the table as written. Otherwise the number selects a place that each kind
            // of table maps to its own layout.
            int at; // which value (see each kind below)
            float value;
            bool accepted;
        };
        const Case values[] = {
            { "as written", -1, 0.0f, true },
            { "NaN", 0, std::nanf (""), false },
            { "infinity", 1, INFINITY, false },
            { "minus infinity", 2, -INFINITY, false },
            { "1e30", 3, 1e30f, false },
            { "largest float", 0, 3.4e38f, false },
            { "just over the largest output", 1, big * 1.0001f, false },
            { "the largest output", 1, -big, true },
            { "subnormal", 2, 1e-40f, true },
        };

        // A curve: value `at` of four.
        for (const auto& c : values)
        {
            SCOPED_TRACE (juce::String ("curve, ") + c.what);
            std::vector<float> v { 1.0f, 2.0f, 3.0f, 4.0f };
            // The -1 of the undamaged case must be caught before the cast, which would turn it
            // into an enormous index.
            if (c.at >= 0)
                v[(size_t) c.at] = c.value;
            const auto file = writeToLibrary ("DMGC1Output.dat", outputTable ("DMGC1Output.dat", -1.0f, 1.0f, v));
            float read[4] {};
            EXPECT_EQ (readLookUpTableValues (file, read, 4), c.accepted);
        }

        // A two-component table of 2 x 2 cells: the bias (at 0), a weight (at 1),
        // a component of output 1 (at 2) or of output 2 (at 3). Component values
        // are kept at 1 where the weight is changed, so the output bound is the
        // value itself.
        const int cells = 4;
        for (const auto& c : values)
        {
            SCOPED_TRACE (juce::String ("two-component, ") + c.what);
            std::vector<float> f ((size_t) (2 * (24 + 2 * cells)), 0.0f);
            // Floats per output: 24 + 8 = 32, so output 2 begins at index 32.
            const int per = 24 + 2 * cells;
            // Fills the components of both outputs with 1, leaving biases and weights at 0. A
            // changed weight then contributes exactly its own value to the output.
            for (int i = 24; i < per; ++i)
                f[(size_t) i] = f[(size_t) (per + i)] = 1.0f;
            // With 32 floats per output these are bias 3, weight 5 (index 13) and component 6
            // (index 30) of output 1, and component 1 (index 57) of output 2. The 1e30 case lands
            // on the last one and must be refused although the weights are zero and would cancel
            // it in the output.
            const int where[] = { 3, 8 + 5, 24 + 6, per + 24 + 1 };
            if (c.at >= 0)
                f[(size_t) where[c.at]] = c.value;
            Bytes bytes;
            appendFloats (bytes, f);
            std::vector<float> c1 (8), w1 (16), b1 (8), c2 (8), w2 (16), b2 (8);
            EXPECT_EQ (readPcaTableData (writeToLibrary ("DMGP2.dat", bytes), c1.data(), w1.data(), b1.data(), c2.data(),
                                         w2.data(), b2.data(), cells),
                       c.accepted);
        }

        // A PCA4 table: a bias (at 0, the case of a bias of 1e30), a weight (1),
        // components (2, 3).
        for (const auto& c : values)
        {
            SCOPED_TRACE (juce::String ("PCA4, ") + c.what);
            // One set of 8 biases, 32 weights and 4 * 4 = 16 components. As above, components of 1
            // let a weight count at its own size.
            std::vector<float> bias (8, 0.0f), weights (32, 0.0f), components (4 * (size_t) cells, 1.0f);
            if (c.at == 0)
                bias[5] = c.value;
            else if (c.at == 1)
                weights[17] = c.value;
            else if (c.at >= 2)
                components[(size_t) (c.at == 2 ? 0 : 15)] = c.value;
            writeToLibrary ("DMGP4.dat", pca4Data (bias, weights, components));
            std::vector<float> cr (4 * (size_t) cells), wr (32), br (8);
            EXPECT_EQ (readPca4TableData (DeviceTables::tableFile ("DMGP4.dat"), cr.data(), wr.data(), br.data(), cells),
                       c.accepted);
        }

        // Values each within the limit whose sum could exceed it.
        std::vector<float> bias (8, big * 0.5f), weights (32, 0.0f), components (4 * (size_t) cells, 1.0f);
        // Bias and weight are each below the limit, but with components of 1 the output can reach
        // 0.5 + 0.6 = 1.1 times the limit. Checking the numbers one at a time would miss this.
        weights[3] = big * 0.6f;
        writeToLibrary ("DMGP4.dat", pca4Data (bias, weights, components));
        std::vector<float> cr (4 * (size_t) cells), wr (32), br (8);
        EXPECT_FALSE (readPca4TableData (DeviceTables::tableFile ("DMGP4.dat"), cr.data(), wr.data(), br.data(), cells));
        // Now 0.5 + 0.4 = 0.9 times the limit, so the same table with a smaller weight has to
        // load.
        weights[3] = big * 0.4f;
        writeToLibrary ("DMGP4.dat", pca4Data (bias, weights, components));
        EXPECT_TRUE (readPca4TableData (DeviceTables::tableFile ("DMGP4.dat"), cr.data(), wr.data(), br.data(), cells));

        // A curve longer than its header says is refused too.
        auto longer = outputTable ("DMGC1Output.dat", -1.0f, 1.0f, { 1.0f, 2.0f, 3.0f, 4.0f });
        // A fifth float after a header that says four. The header reader already refuses it, so
        // the length must match exactly and not merely be sufficient.
        appendFloats (longer, { 5.0f });
        float min, max;
        int count;
        EXPECT_FALSE (readLookUpTableHeader (writeToLibrary ("DMGC1Output.dat", longer), min, max, count));
    }

    TEST_F (DeviceTableFiles, Pca4RoundTripAndChecks)
    {
        const int nx = 3, ny = 4, cells = nx * ny;
        // The three ramps cover 100 to 107, 200 to 231 and 300 to 347. They do not overlap, so a
        // block read from the wrong place cannot look right.
        const auto bias = ramp (8, 100.0f);
        const auto weights = ramp (32, 200.0f);
        const auto components = ramp (4 * cells, 300.0f);
        writeToLibrary ("BODD1.dat", pca4Data (bias, weights, components));

        struct Case
        {
            const char* what;
            Bytes meta;
            bool accepted;
        };
        auto good = pca4Meta ("BODD1.meta", -2.0f, 2.0f, nx, -1.0f, 1.0f, ny);
        auto reservedNoise = good;
        // Eight writes of four bytes, the last one at 161, so it spills into the first byte of the
        // float at 164.
        for (size_t i = 133; i < 164; i += 4)
            putInt (reservedNoise, i, (std::int32_t) 0xABABABAB); // bytes 133..163 (164 is rewritten below)
        // Repairs the zero field that the loop has just touched; otherwise the case would be
        // refused for that and say nothing about the reserved bytes.
        putFloat (reservedNoise, 164, 0.0f);
        auto negativeZero = good;
        putFloat (negativeZero, 164, -0.0f);
        auto nanZero = good;
        putFloat (nanZero, 164, std::nanf (""));
        // Five characters without a terminating NUL, so this must be handled as a fixed-size array
        // and not as a C string.
        const char blankKind[5] = { 'P', 'C', 'A', '4', ' ' };
        const char lowerKind[5] = { 'p', 'c', 'a', '4', '\0' };

        // Each meta is stored as "BODD1.meta", so the name inside it has to match the file name
        // exactly, including case.
        const Case cases[] = {
            { "good", good, true },
            { "reserved bytes hold anything", reservedNoise, true },
            { "zero is -0.0", negativeZero, true },
            { "zero is NaN", nanZero, false },
            { "kind with a blank instead of its NUL", pca4Meta ("BODD1.meta", -2, 2, nx, -1, 1, ny, blankKind), false },
            { "kind in lower case", pca4Meta ("BODD1.meta", -2, 2, nx, -1, 1, ny, lowerKind), false },
            { "name differs in case", pca4Meta ("bodd1.meta", -2, 2, nx, -1, 1, ny), false },
            { "another id's meta", pca4Meta ("MODD1.meta", -2, 2, nx, -1, 1, ny), false },
            { "nx 1", pca4Meta ("BODD1.meta", -2, 2, 1, -1, 1, ny), false },
            { "y range reversed", pca4Meta ("BODD1.meta", -2, 2, nx, 1, -1, ny), false },
            { "meta one byte short", truncated (good, 1), false },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto file = writeToLibrary ("BODD1.meta", c.meta);
            // 5 is neither the nx of 3 nor the ny of 4, so a refused read that still wrote a count
            // would show.
            float xMin = 5, xMax = 5, yMin = 5, yMax = 5;
            int gotNx = 5, gotNy = 5;
            EXPECT_EQ (readPca4TableMeta (file, xMin, xMax, gotNx, yMin, yMax, gotNy), c.accepted);
            if (c.accepted)
            {
                EXPECT_EQ (xMin, -2.0f);
                EXPECT_EQ (xMax, 2.0f);
                EXPECT_EQ (gotNx, nx);
                EXPECT_EQ (yMin, -1.0f);
                EXPECT_EQ (yMax, 1.0f);
                EXPECT_EQ (gotNy, ny);
            }
            else
            {
                EXPECT_EQ (gotNx, 5);
            }
        }

        std::vector<float> c (4 * cells), w (32), b (8);
        // The last case left a refused meta on disk, yet the data still loads: this reader goes by
        // the cell count it is given, 3 * 4 = 12, and not by the ".meta" beside it.
        ASSERT_TRUE (readPca4TableData (DeviceTables::tableFile ("BODD1.dat"), c.data(), w.data(), b.data(), cells));
        EXPECT_EQ (b, bias);
        EXPECT_EQ (w, weights);
        EXPECT_EQ (c, components);

        // One float short of the 8 + 32 + 48 = 88 that 12 cells need.
        const auto shortDat = writeToLibrary ("SHORT4.dat", truncated (pca4Data (bias, weights, components), 4));
        EXPECT_FALSE (readPca4TableData (shortDat, c.data(), w.data(), b.data(), cells));
    }
}
