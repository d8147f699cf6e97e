// Golden renders: every module the catalogue builds plays a fixed generated
// signal (plucked guitar-like notes, a chord and a short sweep) at its
// default settings in mono and at one other setting in stereo (continuous
// knobs at 0.7, the next channel and oversampling step, toggles flipped).
// Each render's fingerprint (support/GoldenFingerprint.h) is compared with
// the one stored under tests/fixtures/golden/, so any change of sound fails
// here. A module joins by being built; one without stored fingerprints
// fails with the command that writes them:
//
//   FDEK_REWRITE_GOLDEN=1 build/tests/fdek_tests_modules --gtest_filter='*Golden*:*StoredStates*'
//
// Rewrite only for a change of sound that was meant and listened to, and say
// why in the commit.

#include "support/CatalogueModules.h"
#include "support/GoldenFingerprint.h"
#include "support/SanitizerBudget.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace FDEK_FILE_NAMESPACE
{
    using namespace CatalogueModules;

    constexpr float rate = 48000.0f;
    constexpr int blockSize = 128; // as a host plays it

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

    // Under a sanitizer each module plays one of its two renders, the
    // default and the other setting taking turns down the catalogue.
    std::vector<Param> params()
    {
        std::vector<Param> out;
        int index = 0;
        for (ModuleId id : built())
        {
            for (int r = 0; r < (int) std::size (renders); ++r)
                if (SanitizerBudget::plays (index, r))
                    out.push_back ({ id, renders[r] });
            ++index;
        }
        return out;
    }

    class GoldenRenders : public ::testing::TestWithParam<Param>
    {
    };

    TEST_P (GoldenRenders, SoundMatchesTheStoredFingerprint)
    {
        const auto [id, render] = GetParam();
        auto m = createModule (id);
        if (render.otherSetting)
            applyOtherSetting (*m);
        CatalogueModules::prepare (*m, rate, blockSize, render.channels);
        const auto out = CatalogueModules::render (*m, GoldenFingerprint::length, blockSize, rate,
                                                   [] (int i, int c) { return guitarSignal (i, rate, c); });
        for (const auto* channel : { &out.left, &out.right })
            for (float v : *channel)
                ASSERT_TRUE (std::isfinite (v)) << "the render is not finite";

        const juce::String what = moduleNameForId (id) + " (" + render.name + ")";
        const juce::String description = moduleNameForId (id) + ", " + render.name + " settings, "
                                         + (render.channels == 1 ? "mono" : "stereo") + ", "
                                         + juce::String ((int) rate) + " Hz, blocks of " + juce::String (blockSize);
        GoldenFingerprint::check (std::to_string (id) + "-" + slug (id) + "." + render.name, what, description,
                                  GoldenFingerprint::compute (out, render.channels));
    }

    INSTANTIATE_TEST_SUITE_P (Catalogue, GoldenRenders, ::testing::ValuesIn (params()),
                              [] (const ::testing::TestParamInfo<Param>& info) {
                                  return testName (info.param.id) + "_" + info.param.render.name;
                              });
}
