// ParameterRows::repeats: the check that holds one run of rows (a slot's) to
// another, which the engines with several slots assert at compile time.

#include "Dsp/Base/ParameterRow.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    struct Target
    { };
    using Row = ParameterRow<Target>;
    using K = ParameterKind;

    // A slot of two rows ("On", "Level") at 1, then runs that repeat it or
    // fail to in one way each.
    constexpr std::array rows {
        Row { { "Mix", K::continuous, 0, 0.5f } },
        Row { { "OnA", K::toggle, 0, 1.0f } },
        Row { { "LevelA", K::continuous, 0, 0.5f } },
        Row { { "OnB", K::toggle, 0, 0.0f } }, // its default differs
        Row { { "LevelB", K::continuous, 0, 0.25f } },
        Row { { "OnC", K::continuous, 0, 0.0f } }, // a kind differs
        Row { { "LevelC", K::continuous, 0, 0.5f } },
        Row { { "OnD", K::toggle, 0, 0.0f } },
        Row { { "LevelDD", K::continuous, 0, 0.5f } }, // a key longer
        Row { { "OnE", K::toggle, 0, 0.0f } },
        Row { { "LeveLE", K::continuous, 0, 0.5f } }, // a key differs elsewhere
        Row { { "OnF", K::toggle, 0, 0.0f } },        // the run goes past the end
    };

    TEST (ParameterRowsRepeats, HoldsARunToTheKindsAndKeysOfAnother)
    {
        struct Case
        {
            const char* what;
            int other;
            char to;
            bool repeats;
        };
        const Case cases[] = {
            { "the same keys but for the letter; defaults may differ", 3, 'B', true },
            { "a run repeats itself", 1, 'A', true },
            { "another letter than the one asked for", 3, 'C', false },
            { "a kind differs", 5, 'C', false },
            { "a key is longer", 7, 'D', false },
            { "a key differs elsewhere", 9, 'E', false },
            { "past the last row", 11, 'F', false },
            { "before the first row", -1, 'A', false },
        };
        for (const auto& c : cases)
            EXPECT_EQ (ParameterRows::repeats (rows, 1, c.other, 2, 'A', c.to), c.repeats) << c.what;

        static_assert (ParameterRows::repeats (rows, 1, 3, 2, 'A', 'B'), "usable where the engines assert it");
    }
}
