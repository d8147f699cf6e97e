// The lifecycle walk over a chain's stage list reaches every stage once, in
// list order, through arrays (built-in and std::array) and nested sections,
// and skips the calls a stage does not have.

#include <gtest/gtest.h>

#include "Dsp/Blocks/StageList.h"
#include "support/FileNamespace.h"

#include <array>
#include <string>
#include <tuple>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // Shared log that the probes append to in call order. It outlives a single chain, so it has to
    // be emptied before each run that compares it.
    std::vector<std::string> calls;

    // Stays an aggregate with the name first, so that the chain can label its stages with plain
    // brace lists.
    struct Probe
    {
        std::string name;
        void clearState() { calls.push_back (name + ".clear"); }
        void initialise() { calls.push_back (name + ".init"); }
        void update() { calls.push_back (name + ".update"); }
        // The rate is cut to an int, so 96000.0f logs as "rate96000", the text the table row has
        // to carry.
        void setSampleRate (float rate) { calls.push_back (name + ".rate" + std::to_string ((int) rate)); }
        void startCoefficientRamp() { calls.push_back (name + ".ramp"); }
    };

    // A stage with state but nothing to design, rate or ramp.
    struct StateOnly
    {
        std::string name;
        void clearState() { calls.push_back (name + ".clear"); }
    };

    struct Section
    {
        Probe first { "s0" };
        std::array<Probe, 1> rest { { { "s1" } } };
        auto stages() noexcept { return std::tie (first, rest); }
    };

    struct Chain
    {
        Probe head { "h" };
        Probe pair[2] { { "c0" }, { "c1" } };
        std::array<Probe, 2> lanes { { { "a0" }, { "a1" } } };
        StateOnly delay { "d" };
        Section section;
        // std::tie holds references, so the walk acts on this chain's own members. The order of
        // the arguments is the list order under test.
        auto stages() noexcept { return std::tie (head, pair, lanes, delay, section); }
    };

    // The order is written by hand rather than taken from the walk. "d" goes in before the
    // section's names because the delay precedes the section: "clear" ends in a1.clear, d.clear,
    // s0.clear, s1.clear.
    std::vector<std::string> expected (const std::string& call, bool stateOnlyToo)
    {
        std::vector<std::string> names { "h", "c0", "c1", "a0", "a1" };
        if (stateOnlyToo)
            names.push_back ("d");
        names.insert (names.end(), { "s0", "s1" });
        for (auto& n : names)
            n += "." + call;
        return names;
    }

    TEST (StageList, EveryLifecycleCallReachesEveryStageInListOrder)
    {
        struct Row
        {
            // Doubles as the suffix the probes log and as the trace label.
            const char* call;
            bool stateOnlyToo;
            void (*run) (Chain&);
        };
        const Row rows[] = {
            { "clear", true, [] (Chain& c) { StageList::clearState (c.stages()); } },
            { "init", false, [] (Chain& c) { StageList::initialise (c.stages()); } },
            { "update", false, [] (Chain& c) { StageList::update (c.stages()); } },
            { "rate96000", false, [] (Chain& c) { StageList::setSampleRate (c.stages(), 96000.0f); } },
            { "ramp", false, [] (Chain& c) { StageList::startCoefficientRamps (c.stages()); } },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.call);
            Chain chain;
            calls.clear();
            row.run (chain);
            EXPECT_EQ (calls, expected (row.call, row.stateOnlyToo));
        }
    }

    TEST (StageList, ForEachVisitsArrayElementsAndSectionStages)
    {
        Chain chain;
        std::vector<std::string> names;
        // The lambda touches only the name, so the state-only stage is visited too.
        StageList::forEach (chain.stages(), [&names] (auto& stage) { names.push_back (stage.name); });
        EXPECT_EQ (names, (std::vector<std::string> { "h", "c0", "c1", "a0", "a1", "d", "s0", "s1" }));
    }
}
