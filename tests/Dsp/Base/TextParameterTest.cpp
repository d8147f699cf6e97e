/*
 * Checks a table of named texts through access by index, lookup by case-sensitive name, writes and
 * the return to the defaults.
 */
#include <gtest/gtest.h>

#include "Dsp/Base/TextParameterModel.h"

TEST (TextParameterTable, IndexAndNameAccess)
{
    static constexpr TextParameterTable::Entry entries[] = { { "IR1Path", "" }, { "FilePath", "Init.hfdkcntr" } };
    TextParameterTable t (entries, 2);

    EXPECT_EQ (t.getNumTexts(), 2);
    EXPECT_EQ (t.getText (1), "Init.hfdkcntr");
    EXPECT_EQ (t.findTextIndex ("FilePath"), 1);
    EXPECT_EQ (t.findTextIndex ("filepath"), -1);

    t.setText (0, "a.wav");
    EXPECT_EQ (t.getText (0), "a.wav");

    // One below and one past the two entries, then far out: reads give empty text, even after a
    // write.
    for (int bad : { -1, 2, 28 })
    {
        t.setText (bad, "x");
        EXPECT_EQ (t.getText (bad), "");
        EXPECT_EQ (t.getTextName (bad), "");
        EXPECT_EQ (t.getDefaultText (bad), "");
    }

    t.resetTextsToDefaults();
    EXPECT_EQ (t.getText (0), "");
}
