// The library's bytes do not depend on the run, the machine's thread count
// or the order rows are computed in: rows computed again here, one thread,
// equal the fixture's files (written by the tool on all cores).

#include "DataLibrary/LibraryFiles.h"
#include "DataLibrary/Tables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cstring>

namespace FDEK_FILE_NAMESPACE
{
    using namespace DataLibrary;

    TEST (DataLibraryBytes, TwoRunsGiveTheSameBytes)
    {
        // One row of every kind and device.
        for (const char* id : { "BRD0T2", "BRD0TI", "BRD0TP", "BRD0T1", "PST2T3", "PST01TI", "TWK00TPA", "BDRD1", "GRDT1",
                                "TTBR1", "BODD1", "LDSD1", "4x12 - Lead British/Ribbon", "DI Box/Condenser" })
        {
            SCOPED_TRACE (id);
            const auto* row = findRow (id);
            ASSERT_NE (row, nullptr);
            RowReport report;
            const auto files = generateRow (*row, report);
            ASSERT_EQ (files.size(), row->files().size());
            for (size_t i = 0; i < files.size(); ++i)
            {
                juce::MemoryBlock onDisk;
                ASSERT_TRUE (LibraryFiles::fileOf (*row, (int) i).loadFileAsData (onDisk));
                ASSERT_EQ (onDisk.getSize(), files[i].bytes.size());
                EXPECT_EQ (std::memcmp (onDisk.getData(), files[i].bytes.data(), files[i].bytes.size()), 0) << files[i].name;
            }
        }
    }
}
