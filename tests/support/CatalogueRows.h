#pragma once

// A suite parameterised by table rows of catalogue modules (a row names its
// module by `id`): a row joins the checks once its module is in the
// catalogue, and is skipped, not failed, before.

#include "Processor/Module/ModuleCatalogueInterface.h"

#include <gtest/gtest.h>

namespace CatalogueRows
{
    template <class Row>
    class BuiltRowTest : public ::testing::TestWithParam<Row>
    {
    protected:
        void SetUp() override
        {
            if (! ModuleCatalogue::isBuilt (this->GetParam().id))
                GTEST_SKIP() << "not in the catalogue yet";
        }
    };
}
