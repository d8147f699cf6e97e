/*
 * Fails when the module catalogue stops holding exactly 93 entries.
 */
#include <gtest/gtest.h>
#include "Processor/ModuleCatalogue.h"

TEST (Catalogue, HasNinetyThreeRows)
{
    EXPECT_EQ (ModuleCatalogue::entries().size(), 93u);
}
