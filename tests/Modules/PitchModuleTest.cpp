// The pitch modules: the pitch shifter's reading of states stored by its
// version "1.0.0" (LinkOn forced on) and by every other writer (unchanged),
// undo never migrating, the defaults each module writes, and the
// harmonizer's two outputs.

#include "Modules/ModuleFxPitchModels.h"
#include "support/FileNamespace.h"
#include "support/ModuleTestKit.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    // Gives null when the text is not well-formed XML, so the version cases check the result
    // before they dereference it.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text) { return juce::parseXML (text); }

    juce::String toText (const juce::XmlElement& e)
    {
        // One line without the XML header, so the result can be compared with, or searched for,
        // plain string literals.
        return e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    // A module reads a FILTER under its own MODULEDESC only: built by the
    // catalogue, so it knows its name and version.
    std::unique_ptr<ModuleFxBendrooPitchShifterModel> makeShifter()
    {
        return ModuleTestKit::built<ModuleFxBendrooPitchShifterModel> (1800);
    }

    // A stored pitch shifter with LinkOn off, under a given MODULEDESC.
    juce::String storedShifter (const juce::String& desc)
    {
        // An empty desc gives a FILTER with no MODULEDESC at all. Both stored values differ from
        // the module's defaults (PitchStart 25, LinkOn true), so a test can tell a value that was
        // read from one left alone.
        return "<FILTER>" + desc
               + "<MODULESTATE><Value property=\"OnBypass\" type=\"boolean\">true</Value>"
                 "<Value property=\"PitchStart\" type=\"number\">13</Value>"
                 "<Value property=\"LinkOn\" type=\"boolean\">false</Value></MODULESTATE></FILTER>";
    }

    TEST (PitchModules, ShifterStatesOfVersion100ReadWithLinkOn)
    {
        struct Case
        {
            const char* name;
            juce::String desc;
            // The expected LinkOn after reading. The stored text says false in every case, so true
            // means the stored value was overridden.
            bool linkOn;
        };
        // The match is on the exact version text: the older "0.9" and a missing version keep the
        // stored false, just as "1.0.1" does.
        const Case cases[] = {
            { "1.0.0", "<MODULEDESC name=\"Bendroo Pitch Shifter\" version=\"1.0.0\"/>", true },
            { "1.0.1", "<MODULEDESC name=\"Bendroo Pitch Shifter\" version=\"1.0.1\"/>", false },
            { "no version", "<MODULEDESC name=\"Bendroo Pitch Shifter\"/>", false },
            { "no MODULEDESC", "", false },
            { "another version", "<MODULEDESC name=\"Bendroo Pitch Shifter\" version=\"0.9\"/>", false },
        };
        for (const auto& c : cases)
        {
            // A new module for each case, so nothing read in one case can carry over into the
            // next.
            const auto mModule = makeShifter();
            ASSERT_NE (mModule, nullptr);
            auto& m = *mModule;
            const auto filter = parse (storedShifter (c.desc));
            ASSERT_NE (filter, nullptr);
            m.readFilterXml (*filter, nullptr);
            EXPECT_EQ (m.getParameter (TimeVaryingPitchShifter::linkOn) > 0.5f, c.linkOn) << c.name;
            // PitchStart is stored as a step from 0 to 49 and held as a fraction, so 13 becomes
            // 13/49. Since LinkOn is on by default, a true above could also come from a state that
            // was skipped; this line rules that out.
            EXPECT_FLOAT_EQ (m.getParameter (TimeVaryingPitchShifter::pitchStart), 13.0f / 49.0f) << c.name;
        }

        // Another module's MODULEDESC ends the reading: no state, no migration.
        const auto otherModule = makeShifter();
        ASSERT_NE (otherModule, nullptr);
        auto& other = *otherModule;
        // Turned off first because the default is on: if the version alone forced LinkOn, it would
        // now show as 1.
        other.setParameter (TimeVaryingPitchShifter::linkOn, 0.0f);
        // The version is the one that migrates, so the foreign name is the only reason left to
        // refuse the state.
        other.readFilterXml (*parse (storedShifter ("<MODULEDESC name=\"Digital Delay\" version=\"1.0.0\"/>")), nullptr);
        EXPECT_EQ (other.getParameter (TimeVaryingPitchShifter::linkOn), 0.0f);
        // Still the default 25/49 and not the stored 13/49. LinkOn could not show this, being
        // false both in the module and in the text.
        EXPECT_FLOAT_EQ (other.getParameter (TimeVaryingPitchShifter::pitchStart), 25.0f / 49.0f);

        // Undo and redo hand MODULESTATE to the module directly: never migrated.
        const auto undoneModule = makeShifter();
        ASSERT_NE (undoneModule, nullptr);
        auto& undone = *undoneModule;
        const auto state = parse (storedShifter ("<MODULEDESC name=\"Bendroo Pitch Shifter\" version=\"1.0.0\"/>"));
        // Only the first Value element is handed over, with its siblings behind it; the MODULEDESC
        // with its "1.0.0" stays outside the call. The elements belong to state, which must
        // outlive the read.
        undone.readModuleStateXml (state->getChildByName ("MODULESTATE")->getFirstChildElement(), nullptr, true);
        // The default is on, so 0 shows that the stored false was taken as it stands.
        EXPECT_EQ (undone.getParameter (TimeVaryingPitchShifter::linkOn), 0.0f);
    }

    TEST (PitchModules, DefaultStatesAndOutputs)
    {
        const auto shifterModule = makeShifter();
        ASSERT_NE (shifterModule, nullptr);
        auto& shifter = *shifterModule;
        // An exact comparison, so it fixes the order of the values as well as their format:
        // pitches as whole steps, levels with five decimals, switches as words.
        EXPECT_EQ (toText (*shifter.createModuleStateXml()),
                   "<MODULESTATE><Value property=\"OnBypass\" type=\"boolean\">true</Value>"
                   "<Value property=\"PedalPosition\" type=\"number\">0.00000</Value>"
                   "<Value property=\"PitchStart\" type=\"number\">25</Value>"
                   "<Value property=\"PitchEnd\" type=\"number\">25</Value>"
                   "<Value property=\"DryLevel\" type=\"number\">0.00000</Value>"
                   "<Value property=\"WetLevel\" type=\"number\">0.50000</Value>"
                   "<Value property=\"LinkOn\" type=\"boolean\">true</Value></MODULESTATE>");
        // A state saved under this version is not migrated, so a LinkOn the user turned off stays
        // off when it is loaded again.
        EXPECT_EQ (juce::String (shifter.getVersion()), "1.0.1");

        const auto harmonizerModule = ModuleTestKit::built<ModuleFxChordamaticHarmonizerModel> (1801);
        ASSERT_NE (harmonizerModule, nullptr);
        auto& harmonizer = *harmonizerModule;
        const auto text = toText (*harmonizer.createModuleStateXml());
        // Each fragment is searched for on its own, so neither the order nor the remaining
        // parameters are checked here.
        for (const char* expected : { "<Value property=\"Pitch1SemiTone\" type=\"number\">0</Value>",
                                      "<Value property=\"Pitch2SemiTone\" type=\"number\">12</Value>",
                                      "<Value property=\"Pitch3SemiTone\" type=\"number\">36</Value>",
                                      "<Value property=\"Pitch4SemiTone\" type=\"number\">48</Value>",
                                      "<Value property=\"DetuneCent\" type=\"number\">0.50000</Value>",
                                      "<Value property=\"Level\" type=\"number\">0.80888</Value>" })
            EXPECT_TRUE (text.contains (expected)) << expected << "\n"
                                                   << text;
        EXPECT_EQ (harmonizer.getNumParameters(), 29);

        // "Pitch3SemiTone" "30" reads as 30/48, not rounded again.
        harmonizer.readModuleStateXml (parse ("<Value property=\"Pitch3SemiTone\" type=\"number\">30</Value>").get(),
                                       nullptr, false);
        // The default step 36 would give 0.75, so 0.625 can only come from the value just read.
        EXPECT_FLOAT_EQ (harmonizer.getParameter (Chordamatic::pitch3SemiTone), 30.0f / 48.0f);

        for (int inputs : { 1, 2 })
        {
            harmonizer.setNumInputsUsed (inputs);
            // Asks for a single output after the inputs are set; the harmonizer must still report
            // two, whichever input count is used.
            harmonizer.setNumOutputsUsed (1);
            EXPECT_EQ (harmonizer.getNumOutputsUsed(), 2);
            shifter.setNumInputsUsed (inputs);
            // The shifter, in contrast, follows its input: one channel in gives one out, two give
            // two.
            EXPECT_EQ (shifter.getNumOutputsUsed(), inputs);
        }
    }
} // namespace
