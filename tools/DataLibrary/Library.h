#pragma once

// Writing the whole data library: every row of the catalogue, computed on
// worker threads (each row's bytes depend on the row alone, so the result is
// the same whatever the number of threads) into "Halvex/Libraries.partial"
// beside the final folder, which replaces "Halvex/Libraries" only when
// complete. A stamp file records the generator version.

#include "DataLibrary/Tables.h"

#include <string>
#include <vector>

namespace DataLibrary
{
    constexpr const char* stampFileName = "LibraryVersion.txt";
    constexpr const char* libraryVersion = "Ferrocanto data library 1";

    struct LibraryReport
    {
        int files = 0;
        std::vector<std::pair<const Row*, RowReport>> rows;
    };

    // Writes <commonData>/Halvex/Libraries. Returns false on a write error.
    bool writeLibrary (const std::string& commonData, int threads, LibraryReport& report, std::string& error);

    // Whether <commonData>/Halvex/Libraries holds a complete library of this version.
    bool libraryIsCurrent (const std::string& commonData);
}
