// The tube-table amps' parameter tables as the state and the panels read
// them: every row's key, panel label, default and the knob it drives, in
// stored order, one case per family. The tables are written from shared
// rows and row groups (AmpRows); a group that lost a label, a default or
// its place, or a knob numbered out of table order, shows here.

#include "Dsp/Amps/Brandole/BrandoleEngines.h"
#include "Dsp/Amps/Diodrum/DiodrumEngines.h"
#include "Dsp/Amps/Glaivor/GlaivorEngines.h"
#include "Dsp/Amps/Pistrel/PistrelEngines.h"
#include "Dsp/Amps/Tollwick/TollwickEngines.h"
#include "Dsp/Amps/Tressa/TressaEngines.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // One row as a family's table must hold it, matched to the real row at the same position. The
    // fields are compared with the row's spec: key with name, label, default, and knob with
    // target.
    struct Expected
    {
        const char* key;
        const char* label;
        float defaultValue;
        // Knobs count from 0 over the knob rows alone, so the number trails the row's position:
        // Brandole's Gain is row 2, after two engine rows, yet drives knob 0.
        int knob; // -1: an engine row, no knob
    };

    // Tables of different lengths are different std::array types (Brandole has 11 rows, Glaivor
    // 10), so the rows are held in a vector to let one parameter type serve every family.
    struct Family
    {
        const char* name;
        std::vector<ChannelAmpEngine::Row> rows;
        std::vector<Expected> expected;
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in Family's namespace;
    // without it a failing case would print the parameter as raw bytes.
    void PrintTo (const Family& f, std::ostream* os) { *os << f.name; }

    template <std::size_t N>
    std::vector<ChannelAmpEngine::Row> rowsOf (const std::array<ChannelAmpEngine::Row, N>& rows)
    {
        return { rows.begin(), rows.end() };
    }

    // Rows that several families share word for word. The comparison is case-sensitive, so
    // Glaivor, whose label is "power", spells out its own OnBypass row.
    const Expected onBypass { "OnBypass", "POWER", 1.0f, -1 };
    const Expected channel { "Channel", "CHANNEL", 0.0f, -1 };
    const Expected oversampling { "Oversampling", "OVERSAMPLING", 0.0f, -1 };

    const std::vector<Family>& families()
    {
        // Knob numbers are written by hand, not derived from the position, so that a shifted row
        // shows. Tollwick has no Channel row, so its knob 0 is already at row 1; its two volumes
        // share the label VOLUME and differ only by key and knob.
        static const std::vector<Family> table {
            { "Brandole", rowsOf (BrandoleLayout::rows), { onBypass, channel, { "Gain", "GAIN", 0.5f, 0 }, { "Low", "LOW", 0.5f, 1 }, { "Mid", "MID", 0.5f, 2 }, { "High", "HIGH", 0.5f, 3 }, { "Presence", "PRES", 0.5f, 4 }, { "Bias", "BIAS", 0.5f, 5 }, { "Sag", "SAG", 0.0f, 6 }, { "Master", "MASTER", 0.5f, 7 }, oversampling } },
            { "Glaivor", rowsOf (GlaivorLayout::rows), { { "OnBypass", "power", 1.0f, -1 }, channel, { "Gain", "gain", 0.5f, 0 }, { "Low", "low", 0.5f, 1 }, { "Mid", "mid", 0.5f, 2 }, { "High", "high", 0.5f, 3 }, { "Master", "master", 0.5f, 4 }, { "Bias", "bias", 0.5f, 5 }, { "Sag", "sag", 0.0f, 6 }, oversampling } },
            { "Diodrum", rowsOf (DiodrumLayout::rows), { onBypass, channel, { "Gain", "GAIN", 0.5f, 0 }, { "Low", "LOW", 0.5f, 1 }, { "Mid", "MID", 0.5f, 2 }, { "High", "HIGH", 0.5f, 3 }, { "Presence", "PRES", 0.5f, 4 }, { "Master", "MASTER", 0.5f, 5 }, { "Bias", "BIAS", 0.5f, 6 }, { "Sag", "SAG", 0.0f, 7 }, oversampling } },
            { "Tressa", rowsOf (TressaLayout::rows), { onBypass, channel, { "Gain", "GAIN", 0.5f, 0 }, { "Low", "LOW", 0.5f, 1 }, { "Mid", "MID", 0.5f, 2 }, { "High", "HIGH", 0.5f, 3 }, { "Presence", "PRES", 0.5f, 4 }, { "Resonance", "RESO", 0.5f, 5 }, { "Master", "MASTER", 0.5f, 6 }, { "Bias", "BIAS", 0.5f, 7 }, { "Sag", "SAG", 0.0f, 8 }, oversampling } },
            { "Pistrel", rowsOf (PistrelLayout::rows), { onBypass, channel, { "Low", "LOW", 0.5f, 0 }, { "Mid", "MID", 0.5f, 1 }, { "High", "HIGH", 0.5f, 2 }, { "Volume", "VOLUME", 0.5f, 3 }, { "BrightOn", "BRIGHT", 0.0f, 4 }, { "Bias", "BIAS", 0.5f, 5 }, { "Sag", "SAG", 0.0f, 6 }, oversampling } },
            { "Tollwick", rowsOf (TollwickLayout::rows), { onBypass, { "NormalVolume", "VOLUME", 0.5f, 0 }, { "BoostVolume", "VOLUME", 0.5f, 1 }, { "BoostLow", "LOW", 0.5f, 2 }, { "BoostHigh", "HIGH", 0.5f, 3 }, { "ToneCut", "CUT", 0.5f, 4 }, { "Master", "MASTER", 0.5f, 5 }, { "Bias", "BIAS", 0.5f, 6 }, { "Sag", "SAG", 0.0f, 7 }, oversampling } },
        };
        return table;
    }

    class TubeTableRows : public ::testing::TestWithParam<Family>
    {
    };

    // The name becomes part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    INSTANTIATE_TEST_SUITE_P (Every, TubeTableRows, ::testing::ValuesIn (families()),
                              [] (const auto& info) { return std::string (info.param.name); });

    TEST_P (TubeTableRows, KeysLabelsDefaultsAndKnobsInStoredOrder)
    {
        const auto& f = GetParam();
        // A fatal check, because the loop indexes both lists by the same i and would run past a
        // shorter expected list.
        ASSERT_EQ (f.rows.size(), f.expected.size());
        for (std::size_t i = 0; i < f.rows.size(); ++i)
        {
            const auto& spec = f.rows[i].spec;
            const auto& e = f.expected[i];
            // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
            EXPECT_STREQ (spec.name, e.key) << i;
            EXPECT_STREQ (spec.label, e.label) << e.key;
            // Exact comparison is fine here: 0, 0.5 and 1 have exact float values.
            EXPECT_EQ (spec.defaultValue, e.defaultValue) << e.key;
            EXPECT_EQ (spec.target, e.knob) << e.key;
        }
    }

    // The groups are the rows they stand for, in that order.
    TEST (TubeTableRowGroups, AGroupIsItsRowsInPanelOrder)
    {
        // Four arguments stand for seven rows: 1 gain, 3 tone, 2 bias and sag, 1 oversampling.
        // Each label passed in is different, so two swapped inside a group would show.
        constexpr auto grouped = AmpRows::table (AmpRows::gain(), AmpRows::toneStack ("l", "m", "h"),
                                                 AmpRows::biasAndSag ("b", "s"), AmpRows::oversampling());
        constexpr auto written = AmpRows::table ({ AmpRows::gain(), AmpRows::low ("l"), AmpRows::mid ("m"),
                                                   AmpRows::high ("h"), AmpRows::bias ("b"), AmpRows::sag ("s"),
                                                   AmpRows::oversampling() });
        // A group that gains or loses a row stops the build, and the loop below can index both
        // tables by one i.
        static_assert (grouped.size() == written.size());
        for (std::size_t i = 0; i < written.size(); ++i)
        {
            EXPECT_STREQ (grouped[i].spec.name, written[i].spec.name) << i;
            EXPECT_STREQ (grouped[i].spec.label, written[i].spec.label) << i;
            EXPECT_EQ (grouped[i].spec.kind, written[i].spec.kind) << i;
            EXPECT_EQ (grouped[i].spec.defaultValue, written[i].spec.defaultValue) << i;
            // Rows from a group must get the same knob numbers as rows listed singly.
            EXPECT_EQ (grouped[i].spec.target, written[i].spec.target) << i;
        }
    }
}
