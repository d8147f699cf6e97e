// The ten drive modules: identity, parameter lists and defaults, and the
// MODULESTATE forms of their lists (switch, five-decimal numbers, the
// oversampling step), read back as the presets hold them.

#include "Modules/ModuleDriveModels.h"
#include "support/CatalogueModules.h"
#include "support/DriveTables.h"
#include "support/FoldedHarmonics.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    struct Drive
    {
        ModuleId id;
        const char* name;
        const char* driveKey;
    };
    const Drive drives[] = {
        { 300, "Blues Overdrive", "Overdrive" },
        { 301, "Boutique Overdrive", "Overdrive" },
        { 302, "Mad Overdrive", "Overdrive" },
        { 303, "Modern Overdrive", "Overdrive" },
        { 304, "Pro Overdrive", "Overdrive" },
        { 400, "Classic Distortion", "Distortion" },
        { 401, "Heavy Distortion", "Distortion" },
        { 402, "Lead Distortion", "Distortion" },
        { 403, "Metal Distortion", "Distortion" },
        { 404, "Pro Distortion", "Distortion" },
    };

    juce::String stateText (ModuleModel& m)
    {
        return m.createModuleStateXml()->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    void readState (ModuleModel& m, const juce::String& values, bool notify = false)
    {
        auto state = juce::parseXML ("<MODULESTATE>" + values + "</MODULESTATE>");
        ASSERT_NE (state, nullptr);
        m.readModuleStateXml (state->getFirstChildElement(), nullptr, notify);
    }

    TEST (DriveModules, IdentityParametersAndDefaults)
    {
        for (const auto& d : drives)
        {
            auto m = createModule (d.id);
            ASSERT_NE (m, nullptr) << d.id;
            EXPECT_EQ (juce::String (m->getName()), d.name);
            ASSERT_EQ (m->getNumParameters(), 7);
            const char* keys[] = { "OnBypass", "InputVolume", d.driveKey, "Tone", "Level", "DryWet", "Oversampling" };
            const float defaults[] = { 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f };
            for (int p = 0; p < 7; ++p)
            {
                EXPECT_EQ (juce::String (m->getParameterName (p)), keys[p]) << d.name;
                EXPECT_EQ (m->getDefaultValue (p), defaults[p]) << d.name << " " << keys[p];
                EXPECT_EQ (m->getParameter (p), defaults[p]) << d.name << " " << keys[p];
            }
            EXPECT_EQ (juce::String (m->getParameterName (7)), "");
            EXPECT_EQ (m->getDefaultValue (-1), 0.0f);
            EXPECT_EQ (m->getNumInputsUsed(), 1);
            m->setNumInputsUsed (2);
            EXPECT_EQ (m->getNumOutputsUsed(), 2);
            EXPECT_EQ (stateText (*m),
                       juce::String ("<MODULESTATE><Value property=\"OnBypass\" type=\"boolean\">true</Value>"
                                     "<Value property=\"InputVolume\" type=\"number\">0.50000</Value>"
                                     "<Value property=\"")
                           + d.driveKey
                           + "\" type=\"number\">0.50000</Value>"
                             "<Value property=\"Tone\" type=\"number\">0.50000</Value>"
                             "<Value property=\"Level\" type=\"number\">0.50000</Value>"
                             "<Value property=\"DryWet\" type=\"number\">1.00000</Value>"
                             "<Value property=\"Oversampling\" type=\"number\">0</Value></MODULESTATE>")
                << d.name;
        }
    }

    // Every drive of the catalogue (ids 300 to 799) couples its output the way
    // the pedals do: a steady sine leaves with no DC at any oversampling factor,
    // however asymmetric the clipping inside (the mean over the last half
    // second of two against the RMS; the pedals that warm up are warm by then).
    TEST (DriveModules, NoDcLeavesAnyDrive)
    {
        constexpr float rate = 48000.0f;
        for (ModuleId id : CatalogueModules::built())
        {
            if (id < 300 || id >= 800)
                continue;
            for (int exponent = 0; exponent < 4; ++exponent)
            {
                SCOPED_TRACE (testing::Message() << id << " at " << (1 << exponent) << "x");
                auto m = createModule (id);
                const int oversampling = CatalogueModules::findParameter (*m, "Oversampling");
                if (oversampling < 0 && exponent > 0)
                    continue;
                if (oversampling >= 0)
                    m->setParameter (oversampling, (float) exponent / 3.0f);
                CatalogueModules::prepare (*m, rate, 128, 1);
                const int length = (int) (2.0f * rate);
                const auto out = CatalogueModules::render (*m, length, 128, rate, [] (int i, int) { return 0.25f * std::sin (2.0f * 3.14159265f * 220.0f * (float) i / rate); })
                                     .left;
                double sum = 0.0, energy = 0.0;
                for (int i = length * 3 / 4; i < length; ++i)
                {
                    sum += out[(size_t) i];
                    energy += (double) out[(size_t) i] * out[(size_t) i];
                }
                const double n = length / 4, rms = std::sqrt (energy / n);
                ASSERT_GT (rms, 1e-6);
                EXPECT_LT (std::fabs (sum / n) / rms, 0.02) << "mean against RMS";
            }
        }
    }

    // Oversampling lowers every drive's aliasing: a -12 dBFS 3.1 kHz sine's
    // harmonics above Nyquist fold back to known frequencies (48 kHz - k 3.1
    // kHz and so on); the strongest of them, against the fundamental, is at
    // least 12 dB lower at 8x than at 1x (or out of sight, below -90 dB). A
    // stage that clips at the base rate, outside the oversampled section, keeps
    // its aliases at every factor.
    TEST (DriveModules, OversamplingLowersTheFoldedHarmonics)
    {
        for (ModuleId id : CatalogueModules::built())
        {
            if (id < 300 || id >= 800)
                continue;
            auto probe = createModule (id);
            if (CatalogueModules::findParameter (*probe, "Oversampling") < 0)
                continue;
            SCOPED_TRACE (id);
            const double at1 = FoldedHarmonics::strongestFoldDb (id, 0), at8 = FoldedHarmonics::strongestFoldDb (id, 3);
            EXPECT_TRUE (at8 < at1 - 12.0 || at8 < -90.0) << "strongest fold " << at1 << " dB at 1x, " << at8 << " dB at 8x";
        }
    }

    TEST (DriveModules, StoredFormsReadBack)
    {
        auto m = createModule (300);
        struct Step
        {
            float value;
            const char* written;
            float readBack;
        };
        for (const auto& s : { Step { 1.0f / 3.0f, "1", 1.0f / 3.0f }, Step { 0.5f, "2", 2.0f / 3.0f },
                               Step { 5.0f / 6.0f, "2", 2.0f / 3.0f }, Step { 1.0f / 6.0f, "0", 0.0f },
                               Step { 1.0f, "3", 1.0f } })
        {
            m->setParameter (6, s.value);
            auto state = m->createModuleStateXml();
            const auto* last = state->getChildElement (6);
            ASSERT_NE (last, nullptr);
            EXPECT_EQ (last->getAllSubText(), juce::String (s.written)) << s.value;
            auto fresh = createModule (300);
            fresh->readModuleStateXml (state->getFirstChildElement(), nullptr, false);
            EXPECT_FLOAT_EQ (fresh->getParameter (6), s.readBack) << s.value;
        }

        // Only the exact text "true" switches the pedal on.
        for (const char* text : { "false", "", "1", "True", "1.00000" })
        {
            auto p = createModule (401);
            readState (*p, juce::String ("<Value property=\"OnBypass\" type=\"boolean\">") + text + "</Value>");
            EXPECT_EQ (p->getParameter (0), 0.0f) << text;
        }

        // An overdrive's list read by a distortion: "Overdrive" names nothing there.
        auto overdrive = createModule (304);
        overdrive->setParameter (2, 0.9f);
        overdrive->setParameter (3, 0.2f);
        auto distortion = createModule (404);
        distortion->setParameter (2, 0.1f);
        distortion->readModuleStateXml (overdrive->createModuleStateXml()->getFirstChildElement(), nullptr, false);
        EXPECT_FLOAT_EQ (distortion->getParameter (2), 0.1f);
        EXPECT_FLOAT_EQ (distortion->getParameter (3), 0.2f);

        // Values are limited to their ranges as in every module: a hand-edited
        // 1.25 cannot drive the input gain past its end.
        auto edited = createModule (302);
        readState (*edited, "<Value property=\"InputVolume\" type=\"number\">1.25000</Value>"
                            "<Value property=\"Oversampling\" type=\"number\">7</Value>");
        EXPECT_EQ (edited->getParameter (1), 1.0f);
        EXPECT_EQ (edited->getParameter (6), 1.0f);

        // Attributes in the order type, property: the node is skipped.
        auto swapped = createModule (303);
        readState (*swapped, "<Value type=\"number\" property=\"Tone\">0.10000</Value>");
        EXPECT_EQ (swapped->getParameter (3), 0.5f);
    }

    TEST (DriveModules, MissingDataFlagFollowsTheTables)
    {
        auto loaded = createModule (401);
        auto* engine = dynamic_cast<DriveEngine*> (loaded.get());
        ASSERT_NE (engine, nullptr);
        EXPECT_FALSE (engine->hasMissingData());

        DeviceTables::tableFile ("HDSD1.dat").deleteFile();
        auto missing = createModule (401);
        DriveTables::install (DriveTables::Shape::saturating);
        EXPECT_TRUE (dynamic_cast<DriveEngine*> (missing.get())->hasMissingData());
    }
}

namespace FDEK_FILE_NAMESPACE
{
    // A damaged diode table makes the pedal silent with its missing-data flag,
    // as a missing one does, never loud (a bias of 1e30 in Modern Overdrive's
    // table rendered at +592 dBFS) nor non-finite.
    TEST (DriveModules, ADamagedTableSilencesThePedal)
    {
        const auto file = DeviceTables::tableFile ("MDRD1.dat");
        juce::MemoryBlock good;
        ASSERT_TRUE (file.loadFileAsData (good));
        struct Case
        {
            const char* what;
            std::function<void (juce::MemoryBlock&)> damage;
        };
        const auto putFloat = [] (juce::MemoryBlock& b, size_t at, float v) { b.copyFrom (&v, at, 4); };
        const Case cases[] = {
            { "bias 1e30", [&] (juce::MemoryBlock& b) { putFloat (b, 4 * 2, 1e30f); } },
            { "weight NaN", [&] (juce::MemoryBlock& b) { putFloat (b, 4 * 9, std::nanf ("")); } },
            { "component -inf", [&] (juce::MemoryBlock& b) { putFloat (b, 4 * 500, -INFINITY); } },
            { "one value short", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 4); } },
            { "fuzzed", [] (juce::MemoryBlock& b) {
                 juce::Random random (7);
                 for (size_t i = 0; i < b.getSize(); i += 4)
                     b[i + 3] = (char) random.nextInt (256); // every exponent's high bits
             } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            auto damaged = good;
            c.damage (damaged);
            ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));
            auto m = CatalogueModules::makePrepared (303, 48000.0f, 128, 2);
            for (const char* name : { "OnBypass", "DryWet" }) // on and all wet: where it would sound
            {
                const int p = CatalogueModules::findParameter (*m, name);
                ASSERT_GE (p, 0) << name;
                m->setParameter (p, 1.0f);
                m->parameterChanged (p);
            }
            EXPECT_TRUE (dynamic_cast<DriveEngine*> (m.get())->hasMissingData());
            const auto out = CatalogueModules::render (*m, 9600, 128, 48000.0f, [] (int i, int ch) {
                return CatalogueModules::guitarSignal (i, 48000.0, ch);
            });
            for (const auto* channel : { &out.left, &out.right })
                for (float v : *channel)
                    ASSERT_EQ (v, 0.0f);
        }
        ASSERT_TRUE (file.replaceWithData (good.getData(), good.getSize()));
        EXPECT_FALSE (dynamic_cast<DriveEngine*> (createModule (303).get())->hasMissingData());
    }
}
