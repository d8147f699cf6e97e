// The Brandole amps of the engine suites read the generated device tables.

#include <gtest/gtest.h>

#include "support/LibraryTables.h"

FDEK_INSTALL_LIBRARY_TABLES (FDEK_BUILD_LOOKUP_TABLES)
