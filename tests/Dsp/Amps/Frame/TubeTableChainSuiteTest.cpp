// The suites every tube-table chain runs, one row a chain (each family's
// rows stand in its own ChainTest.cpp): on tables whose devices are linear
// (TubeTableTestTables.h) the chain is the recipe its family writes out,
// sub-sample by sub-sample on the reference road; on its lanes' tables two
// chains of one class run apart, the stereo road on equal lanes is the mono
// road, a silent lane stays silent beside a loud one, and zeros after signal
// carry the tails (and a feedback memory) on.

#include <gtest/gtest.h>

#include "Dsp/Amps/Frame/ReferenceRoad.h"
#include "Dsp/Amps/Frame/TubeTableChainSupport.h"

TEST_P (TubeTableChainRecipe, OnLinearTablesIsItsRecipe)
{
    const auto& row = std::get<0> (GetParam());
    const int exponent = std::get<1> (GetParam());
    const auto tables = TubeTableTest::Tables::make (false);

    auto chain = row.chain();
    chain->prepare (exponent, tables);
    TubeTableTest::ReferenceRoad road;
    const float rate = road.prepare (exponent);
    auto recipe = row.recipe (rate, exponent);

    auto block = row.signal (3000, row.level);
    std::vector<double> expected;
    for (float x : block)
        expected.push_back ((double) ((float) road.run (x, recipe) * row.makeUp));
    // Blocks of uneven length: the ramps restart at every block.
    for (int start = 0; start < (int) block.size(); start += row.blockLength)
        chain->mono (block.data() + start, std::min (row.blockLength, (int) block.size() - start));

    TubeTableTest::expectClose (block, expected, row.relative, row.floor, TubeTableTest::rowName (row, exponent));
}

TEST_P (TubeTableChainLanes, RunApartStereoIsMonoAndZerosCarryTheTails)
{
    const auto& row = GetParam();
    const auto tables = TubeTableTest::Tables::make (row.curvedLanes);
    const auto signal = [&] (int n, float level) { return row.signal (n, level * row.laneLevel); };

    TubeTableTest::expectApartAndStereoIsMono (row.chain, tables, signal);
    for (int exponent : { 0, 3 })
    {
        const auto where = TubeTableTest::rowName (row, exponent);

        auto m = row.chain(), s = row.chain(), q = row.chain();
        for (auto* p : { m.get(), s.get(), q.get() })
            p->prepare (exponent, tables);
        auto mono = signal (600, 1.0f);
        TubeTableTest::expectStereoIsMono (*m, *s, mono, where);

        // Zeros after signal: the tails go on, the feedback memory moves.
        std::vector<float> zeros (256, 0.0f);
        const double feedbackBefore = m->feedback();
        TubeTableTest::expectStereoIsMono (*m, *s, zeros, "zeros at " + where);
        EXPECT_GT (TubeTableTest::energy (zeros), 0.0) << where;
        if (feedbackBefore != 0.0)
            EXPECT_NE (m->feedback(), feedbackBefore) << where;

        // A lane fed silence beside a loud one gives what a chain fed only
        // silence gives: nothing, where silence is silent.
        auto alone = row.chain();
        alone->prepare (exponent, tables);
        std::vector<float> quiet (600, 0.0f), silent (600, 0.0f);
        alone->mono (quiet.data(), 600);
        auto loud = signal (600, 1.0f);
        q->stereo (loud.data(), silent.data(), 600);
        for (size_t i = 0; i < silent.size(); ++i)
        {
            ASSERT_EQ (silent[i], quiet[i]) << where << ", sample " << i;
            if (row.silenceIsSilent)
                ASSERT_EQ (silent[i], 0.0f) << where << ", sample " << i;
        }
    }
}
