// Every channel amp's parameter table as hosts and presets see it: names in
// order, defaults, held by a new engine and handed to every core, the engine's
// own DSP name and the module's display name. One row per amp.

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Modules/ModuleAmpHydraneModels.h"
#include "Modules/ModuleAmpVeltraModel.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // An engine on its own (without a module class), to see the engine's name.
    template <class Engine>
    class Bare final : public Engine
    {
    public:
        void readModuleStateXml (const juce::XmlElement*, juce::ActionListener*, bool) override { }
    };

    template <class Engine>
    std::string bareName()
    {
        return Bare<Engine>().getName();
    }

    const std::vector<const char*> lattoraNames { "OnBypass", "Channel", "Gain", "Low", "Mid", "High", "Master", "Oversampling" };
    const std::vector<float> lattoraDefaults { 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f };
    const std::vector<const char*> sixKnobNames { "OnBypass", "Channel", "Gain", "Low", "Mid",
                                                  "High", "Presence", "Master", "Oversampling" };
    const std::vector<float> sixKnobDefaults { 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f };
    const std::vector<const char*> hydraneNames { "OnBypass", "Gain", "CompressorOn", "Compressor", "Contour",
                                                  "LowBoostOn", "Low", "MidLowFreq", "MidLow", "MidHighFreq",
                                                  "MidHigh", "HighBoostOn", "High", "OutputVolume", "Oversampling" };
    const std::vector<float> hydraneDefaults { 1.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f,
                                               0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f };

    struct TableRow
    {
        int id;
        const char* testName;
        const std::vector<const char*>& names;
        const std::vector<float>& defaults;
        int channels;
        std::function<std::string()> engineName; // the DSP name, before the module gives its display name
        const char* expectedEngineName;
        const char* displayName;
    };

    const TableRow rows[] = {
        // The Lattora engines share one DSP name; Cinnabrix C's has no blank.
        { 100, "LattoraI", lattoraNames, lattoraDefaults, 3, bareName<LattoraI>, "Lattora I", "Lattora Amp I" },
        { 101, "LattoraII", lattoraNames, lattoraDefaults, 3, bareName<LattoraII>, "Lattora I", "Lattora Amp II" },
        { 102, "LattoraIII", lattoraNames, lattoraDefaults, 3, bareName<LattoraIII>, "Lattora I", "Lattora Amp III" },
        { 103, "CinnabrixA", sixKnobNames, sixKnobDefaults, 2, bareName<CinnabrixA>, "Cinnabrix A", "Cinnabrix Amp A" },
        { 104, "CinnabrixB", sixKnobNames, sixKnobDefaults, 2, bareName<CinnabrixB>, "Cinnabrix B", "Cinnabrix Amp B" },
        { 105, "CinnabrixC", sixKnobNames, sixKnobDefaults, 2, bareName<CinnabrixC>, "CinnabrixC", "Cinnabrix Amp C" },
        { 124, "HydraneValve", hydraneNames, hydraneDefaults, 1, bareName<HydraneBassAmpValve>, "HydraneBassAmpValve", "Hydrane Bass Amp Valve" },
        { 125, "HydraneFet", hydraneNames, hydraneDefaults, 1, bareName<HydraneBassAmpFet>, "HydraneBassAmpFet", "Hydrane Bass Amp Fet" },
        { 126, "HydraneDrive", hydraneNames, hydraneDefaults, 1, bareName<HydraneBassAmpDrive>, "HydraneBassAmpDrive", "Hydrane Bass Amp Drive" },
        { 127, "Veltra", sixKnobNames, sixKnobDefaults, 3, bareName<Veltra>, "Veltra", "Veltra Amp" },
    };

    class AmpParameterTable : public ::testing::TestWithParam<TableRow>
    {
    };

    INSTANTIATE_TEST_SUITE_P (Every, AmpParameterTable, ::testing::ValuesIn (rows),
                              [] (const auto& info) { return std::string (info.param.testName); });

    TEST_P (AmpParameterTable, NamesAndDefaults)
    {
        const auto& r = GetParam();
        auto made = createModule (r.id);
        auto* m = dynamic_cast<ChannelAmpEngine*> (made.get());
        ASSERT_NE (m, nullptr);
        const int n = (int) r.names.size();
        ASSERT_EQ (r.defaults.size(), r.names.size());
        ASSERT_EQ (m->getNumParameters(), n);
        EXPECT_EQ (m->getNumChannels(), r.channels);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_STREQ (m->getParameterName (i), r.names[(size_t) i]) << i;
            EXPECT_EQ (m->getDefaultValue (i), r.defaults[(size_t) i]) << i;
            EXPECT_EQ (m->getParameter (i), r.defaults[(size_t) i]) << i << ": a new engine holds its defaults";
            EXPECT_EQ (m->getMacroIndex (i), 0) << i;
            // A knob's default is in every core, the ones not sounding too (a
            // tube-table channel keeps no copy: its stages take the store at
            // every restart, and the family tests check where each lands).
            if (const int knob = m->knobOf (i); knob >= 0 && dynamic_cast<TubeTableAmpEngine*> (m) == nullptr)
                for (int channel = 0; channel < r.channels; ++channel)
                    EXPECT_EQ (m->getCore (channel)->getKnob (knob), r.defaults[(size_t) i]) << i << ", channel " << channel;
        }
        EXPECT_STREQ (m->getParameterName (n), "");
        EXPECT_STREQ (m->getParameterName (-1), "");
        EXPECT_EQ (m->getDefaultValue (n), 0.0f);

        EXPECT_STREQ (m->getName(), r.displayName) << "the module replaces the engine's name with its display name";
        EXPECT_EQ (r.engineName(), r.expectedEngineName);
    }
}
