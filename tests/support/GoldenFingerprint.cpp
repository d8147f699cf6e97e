#include "support/GoldenFingerprint.h"
#include "support/TestSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace GoldenFingerprint
{
    namespace
    {
        constexpr double floorDb = -120.0;

        // The tolerance. A build with another compiler, optimiser or vector width
        // contracts multiply-adds and reorders sums differently; each sample then
        // differs by a few float ulps (relative 1e-7 .. 1e-5 after the gain
        // stages), and the circuits are dissipative, so the difference does not
        // grow over time. Measured: the input scaled by 1 + 3e-6 (about 50 ulps
        // on every sample) moves no figure of any render by more than 0.001 dB.
        // 0.05 dB (0.6 %) leaves a wide margin for that, and is still far below
        // any change meant or heard: every knob at 0.707 instead of 0.7 moves 160
        // to 190 figures of each amp render past it.
        // Below -80 dBFS the figures are made of rounding noise and filter tails,
        // where a float reordering can move them by a few dB; there only a gross
        // change (6 dB) counts.
        constexpr double toleranceDb = 0.05;
        constexpr double quietDb = -80.0;
        constexpr double quietToleranceDb = 6.0;

        double toDb (double v) { return std::max (floorDb, 20.0 * std::log10 (std::max (v, 1.0e-30))); }

        juce::String toText (const juce::String& description, int channels, const Rows& rows)
        {
            std::ostringstream s;
            s << "# " << description << "\n"
              << "# per " << rowLength << " samples" << (channels == 2 ? ", left then right" : "")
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

        Rows parse (const juce::String& text)
        {
            Rows rows;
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
    }

    Rows compute (const CatalogueModules::Stereo& render, int channels)
    {
        Rows rows;
        for (int r = 0; r < numRows; ++r)
        {
            std::vector<double> row;
            for (int c = 0; c < channels; ++c)
            {
                const auto& x = c == 0 ? render.left : render.right;
                double sum = 0.0, peak = 0.0, slope = 0.0;
                for (int i = r * rowLength; i < (r + 1) * rowLength && i < (int) x.size(); ++i)
                {
                    const double v = x[(size_t) i];
                    const double d = i > 0 ? v - (double) x[(size_t) i - 1] : v;
                    sum += v * v;
                    slope += d * d;
                    peak = std::max (peak, std::abs (v));
                }
                row.push_back (toDb (std::sqrt (sum / rowLength)));
                row.push_back (toDb (peak));
                row.push_back (toDb (std::sqrt (slope / rowLength)));
            }
            rows.push_back (row);
        }
        return rows;
    }

    juce::File file (const std::string& name)
    {
        return TestSources::fixtures().getChildFile ("golden").getChildFile (name + ".txt");
    }

    void check (const std::string& name, const juce::String& what, const juce::String& description, const Rows& rows)
    {
        const auto f = file (name);
        const int channels = rows.empty() ? 1 : (int) rows.front().size() / 3;
        if (TestSources::rewriteRequested ("FDEK_REWRITE_GOLDEN"))
        {
            f.getParentDirectory().createDirectory();
            ASSERT_TRUE (f.replaceWithText (toText (description, channels, rows), false, false, "\n")) << f.getFullPathName();
            return;
        }

        ASSERT_TRUE (f.existsAsFile())
            << "no stored fingerprint for " << what << ": " << f.getFullPathName() << "\nWrite it with\n"
            << "  FDEK_REWRITE_GOLDEN=1 build/tests/fdek_tests_modules --gtest_filter='*Golden*:*StoredStates*'\n"
            << "after listening (build/tools/fdek_render), and commit it.";

        const auto stored = parse (f.loadFileAsString());
        ASSERT_EQ (stored.size(), rows.size()) << f.getFullPathName();
        static const char* const columns[] = { "rms", "peak", "slope" };
        int failures = 0;
        for (size_t r = 0; r < rows.size(); ++r)
        {
            ASSERT_EQ (stored[r].size(), rows[r].size()) << f.getFullPathName() << " row " << r;
            for (size_t i = 0; i < rows[r].size(); ++i)
            {
                const double tolerance = std::max (stored[r][i], rows[r][i]) < quietDb ? quietToleranceDb : toleranceDb;
                if (std::abs (stored[r][i] - rows[r][i]) > tolerance && ++failures <= 8)
                    ADD_FAILURE() << what << " sounds different: row " << r << " (from " << r * rowLength << " samples), "
                                  << (channels == 2 ? (i < 3 ? "left " : "right ") : "") << columns[i % 3] << " now "
                                  << rows[r][i] << " dB, stored " << stored[r][i] << " dB";
            }
        }
        if (failures > 0)
            ADD_FAILURE() << failures << " figures of " << f.getFileName() << " differ. If the change is meant, rewrite "
                          << "with FDEK_REWRITE_GOLDEN=1 (see the README) and commit the new fingerprints.";
    }
} // namespace GoldenFingerprint
