// The Brandole amps of the engine suites read the generated device tables.

#include <gtest/gtest.h>

#include "support/LibraryTables.h"
#include "support/FileNamespace.h"

namespace FDEK_FILE_NAMESPACE
{
    FDEK_INSTALL_LIBRARY_TABLES (FDEK_BUILD_LOOKUP_TABLES)
}
