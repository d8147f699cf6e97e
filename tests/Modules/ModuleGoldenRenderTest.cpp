// Golden renders: every module the catalogue builds plays a fixed generated
// signal (plucked guitar-like notes, a chord and a short sweep) at its
// default settings and at one other setting (continuous knobs at 0.7, the
// next channel and oversampling step, toggles flipped, in stereo). Each
// render is reduced to a short fingerprint, per block of 1024 samples and
// per channel: the RMS level, the peak and the RMS of the first difference
// (the "slope", which moves with the brightness of the sound when the level
// does not), all in dB. The fingerprints are stored under
// tests/fixtures/golden/, so any change of sound fails here.
//
// To write them on purpose (a new module, or a change of sound that was
// meant and listened to), run with FDEK_REWRITE_GOLDEN=1:
//
//   FDEK_REWRITE_GOLDEN=1 build/tests/fdek_tests_modules --gtest_filter='*GoldenRenders*'
//
// and commit the changed files with a word on why the sound changed.

#include "support/CatalogueModules.h"
#include "support/TestSources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace
{
    using namespace CatalogueModules;

    constexpr float rate = 48000.0f;
    constexpr int blockSize = 128;   // as a host plays it
    constexpr int printBlock = 1024; // one fingerprint row per 1024 samples
    constexpr int numRows = 32;      // about 0.68 s
    constexpr double floorDb = -120.0;

    // The tolerance. A build with another compiler, optimiser or vector width
    // contracts multiply-adds and reorders sums differently; each sample then
    // differs by a few float ulps (relative 1e-7 .. 1e-5 after the gain
    // stages), and the circuits are dissipative, so the difference does not
    // grow over time. Measured: the input scaled by 1 + 3e-6 (about 50 ulps
    // on every sample) moves no figure of any render by more than 0.001 dB. 0.05 dB
    // (0.6 %) leaves a wide margin for that, and is still far below any change
    // meant or heard: every knob at 0.707 instead of 0.7 moves 160 to 190
    // figures of each render past it.
    // Below -80 dBFS the figures are made of rounding noise and filter tails,
    // where a float reordering can move them by a few dB; there only a
    // gross change (6 dB) counts.
    constexpr double toleranceDb = 0.05;
    constexpr double quietDb = -80.0;
    constexpr double quietToleranceDb = 6.0;

    double toDb (double v) { return std::max (floorDb, 20.0 * std::log10 (std::max (v, 1.0e-30))); }

    struct Render
    {
        const char* name;
        int channels;
        bool otherSetting;
    };
    const Render renders[] = { { "default", 1, false }, { "other", 2, true } };

    struct Param
    {
        ModuleId id;
        Render render;
    };

    void PrintTo (const Param& p, std::ostream* os) { *os << moduleNameForId (p.id) << ", " << p.render.name; }

    // Rows of numbers: per row, per channel rms, peak, slope.
    using Fingerprint = std::vector<std::vector<double>>;

    Fingerprint fingerprint (const Stereo& out, int channels)
    {
        Fingerprint rows;
        for (int r = 0; r < numRows; ++r)
        {
            std::vector<double> row;
            for (int c = 0; c < channels; ++c)
            {
                const auto& x = c == 0 ? out.left : out.right;
                double sum = 0.0, peak = 0.0, slope = 0.0;
                for (int i = r * printBlock; i < (r + 1) * printBlock; ++i)
                {
                    const double v = x[(size_t) i];
                    const double d = i > 0 ? v - (double) x[(size_t) i - 1] : v;
                    sum += v * v;
                    slope += d * d;
                    peak = std::max (peak, std::abs (v));
                }
                row.push_back (toDb (std::sqrt (sum / printBlock)));
                row.push_back (toDb (peak));
                row.push_back (toDb (std::sqrt (slope / printBlock)));
            }
            rows.push_back (row);
        }
        return rows;
    }

    Fingerprint renderFingerprint (ModuleId id, const Render& render)
    {
        auto m = createModule (id);
        if (render.otherSetting)
            applyOtherSetting (*m);
        CatalogueModules::prepare (*m, rate, blockSize, render.channels);
        const auto out = CatalogueModules::render (*m, numRows * printBlock, blockSize, rate,
                                                   [] (int i, int c) { return guitarSignal (i, rate, c); });
        for (float v : out.left)
            if (! std::isfinite (v))
                return {};
        return fingerprint (out, render.channels);
    }

    juce::File goldenFile (ModuleId id, const Render& render)
    {
        return TestSources::fixtures().getChildFile ("golden").getChildFile (std::to_string (id) + "-" + slug (id) + "." + render.name + ".txt");
    }

    juce::String toText (ModuleId id, const Render& render, const Fingerprint& rows)
    {
        std::ostringstream s;
        s << "# " << moduleNameForId (id) << ", " << render.name << " settings, " << (render.channels == 1 ? "mono" : "stereo")
          << ", " << (int) rate << " Hz, blocks of " << blockSize << "\n"
          << "# per " << printBlock << " samples" << (render.channels == 2 ? ", left then right" : "")
          << ": rms peak slope (dB)\n";
        s.setf (std::ios::fixed);
        s.precision (3);
        for (const auto& row : rows)
        {
            for (size_t i = 0; i < row.size(); ++i)
                s << (i > 0 ? " " : "") << row[i];
            s << "\n";
        }
        return s.str();
    }

    Fingerprint parse (const juce::String& text)
    {
        Fingerprint rows;
        for (const auto& line : juce::StringArray::fromLines (text))
        {
            if (line.trim().isEmpty() || line.startsWith ("#"))
                continue;
            std::vector<double> row;
            for (const auto& token : juce::StringArray::fromTokens (line, " ", ""))
                if (token.isNotEmpty())
                    row.push_back (token.getDoubleValue());
            rows.push_back (row);
        }
        return rows;
    }

    class GoldenRenders : public ::testing::TestWithParam<Param>
    {
    };

    std::vector<Param> params()
    {
        std::vector<Param> out;
        for (ModuleId id : built())
            for (const auto& r : renders)
                out.push_back ({ id, r });
        return out;
    }
}

TEST_P (GoldenRenders, SoundMatchesTheStoredFingerprint)
{
    const auto [id, render] = GetParam();
    const auto rows = renderFingerprint (id, render);
    ASSERT_FALSE (rows.empty()) << "the render is not finite";

    const auto file = goldenFile (id, render);
    if (TestSources::rewriteRequested ("FDEK_REWRITE_GOLDEN"))
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (toText (id, render, rows), false, false, "\n")) << file.getFullPathName();
        return;
    }

    ASSERT_TRUE (file.existsAsFile())
        << "no stored fingerprint for " << moduleNameForId (id) << " (" << render.name << "): " << file.getFullPathName()
        << "\nWrite it with\n  FDEK_REWRITE_GOLDEN=1 build/tests/fdek_tests_modules --gtest_filter='*GoldenRenders*'\n"
        << "after listening to the module (build/tools/fdek_render), and commit it.";

    const auto stored = parse (file.loadFileAsString());
    ASSERT_EQ (stored.size(), rows.size()) << file.getFullPathName();
    static const char* const columns[] = { "rms", "peak", "slope" };
    int failures = 0;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        ASSERT_EQ (stored[r].size(), rows[r].size()) << file.getFullPathName() << " row " << r;
        for (size_t i = 0; i < rows[r].size(); ++i)
        {
            const double tolerance = std::max (stored[r][i], rows[r][i]) < quietDb ? quietToleranceDb : toleranceDb;
            if (std::abs (stored[r][i] - rows[r][i]) > tolerance && ++failures <= 8)
                ADD_FAILURE() << moduleNameForId (id) << " (" << render.name << ") sounds different: row " << r
                              << " (from " << r * printBlock << " samples), "
                              << (rows[r].size() > 3 ? (i < 3 ? "left " : "right ") : "") << columns[i % 3]
                              << " now " << rows[r][i] << " dB, stored " << stored[r][i] << " dB";
        }
    }
    if (failures > 0)
        ADD_FAILURE() << failures << " figures differ. If the change is meant, rewrite with FDEK_REWRITE_GOLDEN=1 "
                      << "(see the README) and commit the new fingerprints.";
}

INSTANTIATE_TEST_SUITE_P (Catalogue, GoldenRenders, ::testing::ValuesIn (params()),
                          [] (const ::testing::TestParamInfo<Param>& info) {
                              return testName (info.param.id) + "_" + info.param.render.name;
                          });
