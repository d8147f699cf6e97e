// The effect module family: identity of every effect and utility row, the
// stored encodings (B, N, S<n>), state lists in their own order, reading by
// first attribute, the channel policies, the Blank Panel, and each built
// effect module's FILTER and a main preset (on the floor and on a container
// line) written, read and written again byte for byte.

#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Modules/EffectModuleModel.h"
#include "Modules/ModuleFxUtilityModels.h"
#include "Processor/Floor/FloorModel.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/CatalogueModules.h"
#include "support/FileNamespace.h"
#include "support/ModuleStates.h"
#include "support/PresetFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    juce::String toText (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text) { return juce::parseXML (text); }

    std::vector<ModuleId> builtEffects()
    {
        std::vector<ModuleId> ids;
        for (ModuleId id : CatalogueModules::built())
            if (id >= 300 && id <= 2103)
                ids.push_back (id);
        return ids;
    }

    struct Identity
    {
        ModuleId id;
        const char* displayName;
        const char* className;
        const char* category;
        const char* version;
        int numParameters;
        const char* description;
    };

    // The 60 effect and utility modules as the product names them.
    const Identity identities[] = {
        { 300, "Blues Overdrive", "ModuleFxBluesOverdriveModel", "Overdrive", "1.0.0", 7, "Imitates overdriven British amps." },
        { 301, "Boutique Overdrive", "ModuleFxBoutiqueOverdriveModel", "Overdrive", "1.0.0", 7, "A custom made overdrive, sounds fat and dynamic." },
        { 302, "Mad Overdrive", "ModuleFxMadOverdriveModel", "Overdrive", "1.0.0", 7, "Hard, thick and retains the dynamic of your playing." },
        { 303, "Modern Overdrive", "ModuleFxModernOverdriveModel", "Overdrive", "1.0.0", 7, "Overdrive model that can be pushed into dense distortion." },
        { 304, "Pro Overdrive", "ModuleFxProOverdriveModel", "Overdrive", "1.0.0", 7, "Warm and tight, the classic screamer sound." },
        { 400, "Classic Distortion", "ModuleFxClassicDistortionModel", "Distortion", "1.0.0", 7, "Singin leads and rockin' hard." },
        { 401, "Heavy Distortion", "ModuleFxHeavyDistortionModel", "Distortion", "1.0.0", 7, "Penetrates from mild to heavy. " },
        { 402, "Lead Distortion", "ModuleFxLeadDistortionModel", "Distortion", "1.0.0", 7, "Ringing mids for screaming leads." },
        { 403, "Metal Distortion", "ModuleFxMetalDistortionModel", "Distortion", "1.0.0", 7, "Dark and thick, the solid metal gear." },
        { 404, "Pro Distortion", "ModuleFxProDistortionModel", "Distortion", "1.0.0", 7, "Fat and sharp edge for your tone." },
        { 405, "Bass Grindelo Distortion", "ModuleFxBassGrindeloDistortionModel", "Distortion", "1.0.0", 9, "Chunky, meaty, and heavy bass-distortion." },
        { 500, "Big Fuzz", "ModuleFxBigFuzzModel", "Fuzz", "1.0.0", 7, "The gritty and wooly sustaining note." },
        { 501, "Trans Fuzz", "ModuleFxTransFuzzModel", "Fuzz", "1.0.0", 7, "Blistering rhythm and singing leads." },
        { 502, "Vintage Fuzz", "ModuleFxVintageFuzzModel", "Fuzz", "1.0.0", 7, "The familiar fuzzy transistor sound." },
        { 503, "Sustainer Fuzz", "ModuleFxSustainerFuzzModel", "Fuzz", "1.0.0", 7, "Modern recreation of the sound from the 60's." },
        { 504, "Zepp Fuzz", "ModuleFxZeppFuzzModel", "Fuzz", "1.0.0", 7, "The vintage british rock sound." },
        { 600, "Bass Gritmore Preamp", "ModuleFxBassGritmorePreampModel", "Preamp", "1.0.0", 9, "Tube driven crunchy bass-booster." },
        { 601, "Bass Thrumbel Preamp", "ModuleFxBassThrumbelPreampModel", "Preamp", "1.0.0", 9, "Extended range tonal shaping bass-preamp." },
        { 700, "T-Treble Booster", "ModuleFxTollwickTrebleBoosterModel", "Booster", "1.0.0", 4, "Overdriven booster that focuses to increase the high frequency." },
        { 800, "VCA Compressor", "ModuleFxVCACompressorModel", "Compressor", "1.0.0", 5, "Fast, modern, and sounds very clean." },
        { 801, "Fet Compressor", "ModuleFxFetCompressorModel", "Compressor", "1.0.0", 5, "Aggressive behavior and adds distinct color to the resulting sound." },
        { 802, "Opto Compressor", "ModuleFxOptoCompressorModel", "Compressor", "1.0.0", 5, "Slowest reaction, but gives more characteristics and tightness." },
        { 900, "Silencer Noise Gate", "ModuleFxSilencerGateModel", "Gate", "1.0.0", 5, "Remove unwanted noises from your sound with this noise supressor." },
        { 1000, "Guitar Graphic Equalizer", "ModuleFxGuitarGraphicEqualizerModel", "Equalizer", "1.0.1", 9, "Frequency range tuned for electric guitar." },
        { 1001, "Bass Graphic Equalizer", "ModuleFxBassGraphicEqualizerModel", "Equalizer", "1.0.1", 9, "Frequency range tuned for bass instruments." },
        { 1002, "Wide Graphic Equalizer", "ModuleFxWideGraphicEqualizerModel", "Equalizer", "1.0.1", 9, "All-purpose wide band frequency range." },
        { 1100, "CB Wah", "ModuleFxCBWahFilterModel", "Filter", "1.0.0", 10, "The versatile cry baby voicing." },
        { 1101, "AX Wah", "ModuleFxAXWahFilterModel", "Filter", "1.0.0", 10, "Boutique sound of axis wah." },
        { 1102, "VG Wah", "ModuleFxVGWahFilterModel", "Filter", "1.0.0", 10, "Vintage 'grey wah' sound." },
        { 1103, "Mu Filter", "ModuleFxMuFilterModel", "Filter", "1.0.0", 11, "Mutron variable filter with three modes: low pass, high pass, and band pass." },
        { 1104, "HPLP Filter", "ModuleFxHPLPFilterModel", "Filter", "1.0.0", 5, "Highpass and lowpass Filter settings." },
        { 1200, "Ensemble Chorus", "ModuleFxEnsembleChorusModel", "Chorus", "1.0.0", 8, "A true classic chorusing effect with great tone. soft, deep, and rich." },
        { 1201, "Dimension Chorus", "ModuleFxDimensionChorusModel", "Chorus", "1.0.1", 8, "Add thickness, 3 dimensional depth and width." },
        { 1202, "Tribunal Chorus", "ModuleFxTribunalChorusModel", "Chorus", "1.0.0", 8, "Big spectrum creates rich soundscapes with multiple modulations combined." },
        { 1300, "Royal Flanger", "ModuleFxRoyalFlangerModel", "Flanger", "1.0.0", 10, "Dense, metallic, and robotic. The vintage flanging effect." },
        { 1301, "Jet Flanger", "ModuleFxJetFlangerModel", "Flanger", "1.0.0", 10, "Warm and massive. Creates supersonic jet howl or cool spacey." },
        { 1302, "Electro Flanger", "ModuleFxElectroFlangerModel", "Flanger", "1.0.0", 10, "Darker sound with swirly, chorusy, and trippy sound." },
        { 1400, "Phase One Phaser", "ModuleFxPhaseOnePhaserModel", "Phaser", "1.0.0", 9, "Mild phasing effect, great for clean tone. Less dramatic sweep." },
        { 1401, "Dual Phase Phaser", "ModuleFxDualPhasePhaserModel", "Phaser", "1.0.0", 9, "Warm and thick phasing sound that sounds great with distorted guitar tones." },
        { 1402, "Multi Phase Phaser", "ModuleFxMultiPhasePhaserModel", "Phaser", "1.0.0", 9, "More intense effect. Offers more than a standard wobbling effect." },
        { 1500, "Sine Tremolo", "ModuleFxSineTremoloModel", "Tremolo", "1.0.0", 8, "Sine wave tremolo oscillation." },
        { 1501, "Square Tremolo", "ModuleFxSquareTremoloModel", "Tremolo", "1.0.0", 8, "Square wave tremolo oscillation." },
        { 1502, "Triangle Tremolo", "ModuleFxTriangleTremoloModel", "Tremolo", "1.0.0", 8, "Triangle or sawtooth wave tremolo oscillation." },
        { 1800, "Bendroo Pitch Shifter", "ModuleFxBendrooPitchShifterModel", "Pitch", "1.0.1", 7, "High precision, pitch shifter/bender effect." },
        { 1801, "Chordamatic Harmonizer", "ModuleFxChordamaticHarmonizerModel", "Pitch", "1.0.0", 29, "Quad engine polyphonic pitch shifter/harmonizer." },
        { 1900, "Digital Delay", "ModuleFxDigitalDelayModel", "Delay", "1.0.0", 13, "Clean and clear, with wide frequency range." },
        { 1901, "Analog Delay", "ModuleFxAnalogDelayModel", "Delay", "1.0.0", 13, "Dark and mushy, inspired by the bucket brigade delay pedals." },
        { 1902, "Tape Delay", "ModuleFxTapeDelayModel", "Delay", "1.0.1", 13, "Simulated the warm and lush sound of vintage tape units." },
        { 1903, "Lo-Fi Delay", "ModuleFxLoFiDelayModel", "Delay", "1.0.1", 13, "Grainy and dirty, lower bitrate with reduced frequency range." },
        { 1904, "Reverse Delay", "ModuleFxReverseDelayModel", "Delay", "1.0.0", 13, "Repeats the signal backwards for ethereal and ambient effect." },
        { 2000, "Room Reverb", "ModuleFxRoomReverbModel", "Reverb", "1.0.0", 6, "Tight and fat roomy sound." },
        { 2001, "Hall Reverb", "ModuleFxHallReverbModel", "Reverb", "1.0.0", 6, "Big and wide concert space." },
        { 2002, "Plate Reverb", "ModuleFxPlateReverbModel", "Reverb", "1.0.0", 6, "Simulated vibrating metal plate." },
        { 2003, "Spring Reverb", "ModuleFxSpringReverbModel", "Reverb", "1.0.0", 6, "Simulating mechanical springs commonly found on guitar amps." },
        { 2004, "Shimmer Reverb", "ModuleFxShimmerReverbModel", "Reverb", "1.0.0", 6, "Haunting and atmospheric, created by pitch shifting the reverb tails." },
        { 2005, "C-Spring Reverb", "ModuleFxCinnabrixSpringReverbModel", "Reverb", "1.0.0", 4, "Spring reverb emulation." },
        { 2100, "Volume", "ModuleFxVolumeModel", "Other", "1.0.0", 5, "Volume with various setting. Volume pedal type." },
        { 2101, "Stereo Panner", "ModuleFxStereoPannerModel", "Other", "1.0.0", 6, "Stereo panning utilities with volume." },
        { 2102, "Kill Switch", "ModuleFxKillSwitchModel", "Other", "1.0.0", 1, "Mute incoming audio signal." },
        { 2103, "Blank Panel", "ModuleFxBlankPanelModel", "Other", "1.0.0", 0, "Module interface spacer, no processing." },
    };

    TEST (EffectModuleFamily, IdentityOfEveryRow)
    {
        ASSERT_EQ (std::size (identities), 60u);
        for (const auto& expected : identities)
        {
            SCOPED_TRACE (expected.id);
            const auto* row = ModuleCatalogue::findById (expected.id);
            ASSERT_NE (row, nullptr);
            EXPECT_STREQ (row->displayName, expected.displayName);
            EXPECT_STREQ (row->className, expected.className);
            EXPECT_STREQ (row->category, expected.category);
            EXPECT_STREQ (row->version, expected.version);
            EXPECT_STREQ (row->description, expected.description);

            if (! ModuleCatalogue::isBuilt (expected.id))
                continue;
            auto m = createModule (expected.id);
            EXPECT_STREQ (m->getName(), expected.displayName);
            EXPECT_EQ (m->getDescriptiveName(), juce::String::fromUTF8 (expected.description));
            EXPECT_EQ (m->getFormat(), "Effect");
            EXPECT_EQ (m->getCategory(), expected.category);
            EXPECT_EQ (m->getVersion(), expected.version);
            EXPECT_EQ (m->getAvailableInputs(), 2);
            EXPECT_EQ (m->getAvailableOutputs(), 2);
            EXPECT_EQ (m->getNumParameters(), expected.numParameters);
            EXPECT_EQ (m->getNumInputsUsed(), 1);
            EXPECT_EQ (m->getNumOutputsUsed(), expected.id == 1801 || expected.id == 2101 ? 2 : 1);
            for (int p = 0; p < expected.numParameters; ++p)
                EXPECT_EQ (m->getMacroIndex (p), 0) << p;
            if (expected.numParameters == 0)
                EXPECT_EQ (m->getMacroIndex (0), -1);
            // MODULEDESC carries the display name, and a module reads its own.
            const auto desc = m->createModuleDescXml();
            EXPECT_EQ (desc->getStringAttribute ("name"), expected.displayName);
            EXPECT_EQ (moduleIdForName (expected.displayName), expected.id);
        }
    }

    //==============================================================================
    const ParameterSpec switchSpec { "S", ParameterKind::toggle, 0, 1.0f };
    const ParameterSpec knobSpec { "K", ParameterKind::continuous, 0, 0.25f };
    const ParameterSpec stepSpec3 { "C", ParameterKind::choice, 3, 0.0f };
    const ParameterSpec stepSpec16 { "D", ParameterKind::choice, 16, 0.0f };

    TEST (EffectModuleFamily, WrittenEncodings)
    {
        struct Case
        {
            const ParameterSpec* spec;
            float value;
            const char* text;
        };
        const Case cases[] = {
            { &switchSpec, 0.5f, "false" },
            { &switchSpec, std::nextafter (0.5f, 1.0f), "true" },
            { &switchSpec, 1.0f, "true" },
            { &knobSpec, 0.5f, "0.50000" },
            { &knobSpec, 1.0f, "1.00000" },
            { &knobSpec, 0.0f, "0.00000" },
            { &knobSpec, 0.1f, "0.10000" },
            { &knobSpec, 2.0f / 3.0f, "0.66667" },
            { &stepSpec3, 0.5f, "2" },        // 1.5 to the even 2
            { &stepSpec3, 5.0f / 6.0f, "2" }, // 2.5 to the even 2
            { &stepSpec3, 1.0f / 6.0f, "0" }, // the float product is exactly 0.5
            { &stepSpec3, 1.0f, "3" },
            { &stepSpec16, 0.625f, "10" },
            { &stepSpec16, 0.53125f, "8" }, // 8.5 to the even 8
        };
        for (const auto& c : cases)
            EXPECT_EQ (ModuleModel::formatParameterValue (*c.spec, c.value), c.text) << c.spec->name << " " << c.value;
    }

    // Values read back: only "true" is on; numbers as getFloatValue reads them,
    // steps divided by their count; everything limited to 0..1.
    TEST (EffectModuleFamily, ReadEncodings)
    {
        struct Case
        {
            const ParameterSpec* spec;
            const char* text;
            float value;
        };
        const Case cases[] = {
            { &switchSpec, "true", 1.0f }, { &switchSpec, "True", 0.0f }, { &switchSpec, "1", 0.0f }, { &switchSpec, "1.00000", 0.0f }, { &switchSpec, " true", 0.0f }, { &switchSpec, "", 0.0f }, { &knobSpec, "0.66667", 0.66667f }, { &knobSpec, "  0.25xyz", 0.25f }, { &knobSpec, "abc", 0.0f }, { &knobSpec, "1.5", 1.0f }, { &knobSpec, "-2", 0.0f }, { &stepSpec3, "2", 2.0f / 3.0f }, { &stepSpec3, "3", 1.0f }, { &stepSpec3, "1.5", 0.5f }, { &stepSpec3, "0", 0.0f }, { &stepSpec3, "7", 1.0f }, { &stepSpec3, "-1", 0.0f }, { &stepSpec16, "10", 0.625f }, { &stepSpec16, "20", 1.0f }, // a stored step past the end: the last
        };
        for (const auto& c : cases)
            EXPECT_EQ (EffectModuleState::parse (*c.spec, c.text), c.value) << c.spec->name << " '" << c.text << "'";
    }

    //==============================================================================
    // A module of the family over an engine with one parameter of each kind
    // and a state list out of index order.
    class ProbeEngine : public EffectEngine
    {
    public:
        enum Parameter
        {
            onBypass,
            stereoOn,
            knob,
            choice,
            numProbeParameters
        };
        static constexpr ParameterSpec parameters[numProbeParameters] = {
            { "OnBypass", ParameterKind::toggle, 0, 1.0f },
            { "StereoOn", ParameterKind::toggle, 0, 0.0f },
            { "Knob", ParameterKind::continuous, 0, 0.25f },
            { "Choice", ParameterKind::choice, 3, 0.0f },
        };
        ProbeEngine()
            : EffectEngine ("ProbeEngine", { parameters, numProbeParameters, onBypass, -1 },
                            Frame { Dispatch::stereoOption, stereoOn, { -1, -1 } })
        {
            initialiseEngine();
        }

        std::vector<int> changed;
        void parameterChanged (int index) override
        {
            changed.push_back (index);
            EffectEngine::parameterChanged (index);
        }

    protected:
        void processBody (float*, float*, int) override { }
    };

    constexpr int probeOrder[] = { ProbeEngine::onBypass, ProbeEngine::choice, ProbeEngine::knob, ProbeEngine::stereoOn };

    template <EffectChannels channels>
    struct ProbeModule : EffectModuleModel<ProbeEngine, channels>
    {
        ProbeModule() : EffectModuleModel<ProbeEngine, channels> ({ probeOrder, 4 }) { }
    };
    using Probe = ProbeModule<EffectChannels::widen>;

    TEST (EffectModuleFamily, StateInListOrderAndReadByFirstAttribute)
    {
        Probe m;
        m.setParameter (ProbeEngine::knob, 2.0f / 3.0f);
        m.setParameter (ProbeEngine::choice, 0.5f);
        EXPECT_EQ (toText (*m.createModuleStateXml()),
                   ModuleStates::state ("OnBypass=true Choice=2 Knob=0.66667 StereoOn=false"));

        struct Case
        {
            const char* values;
            float knob;
            float choice;
            float onBypass;
            std::vector<int> notified;
        };
        const Case cases[] = {
            // Any order; steps read as numbers.
            { "<Value property=\"Choice\" type=\"number\">1.5</Value><Value property=\"Knob\" type=\"number\">0.1</Value>",
              0.1f,
              0.5f,
              1.0f,
              { ProbeEngine::choice, ProbeEngine::knob } },
            // Attributes swapped: the first holds "number", which names nothing.
            { "<Value type=\"number\" property=\"Knob\">0.9</Value>", 0.5f, 1.0f / 3.0f, 1.0f, {} },
            // Tag and type are not looked at; the later of two nodes wins; unknown names skipped.
            { "<X name=\"Knob\">0.2</X><Value property=\"Knob\">0.3</Value><Value property=\"Gain\">1</Value>", 0.3f, 1.0f / 3.0f, 1.0f, { ProbeEngine::knob, ProbeEngine::knob } },
            // A switch is on only for "true".
            { "<Value property=\"OnBypass\" type=\"boolean\">True</Value>", 0.5f, 1.0f / 3.0f, 0.0f, { ProbeEngine::onBypass } },
            // No nodes: nothing changes.
            { "", 0.5f, 1.0f / 3.0f, 1.0f, {} },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.values);
            for (bool notify : { false, true })
            {
                Probe r;
                r.setParameter (ProbeEngine::knob, 0.5f);
                r.setParameter (ProbeEngine::choice, 1.0f / 3.0f);
                r.changed.clear();
                auto state = parse (juce::String ("<MODULESTATE>") + c.values + "</MODULESTATE>");
                r.readModuleStateXml (state->getFirstChildElement(), nullptr, notify);
                EXPECT_FLOAT_EQ (r.getParameter (ProbeEngine::knob), c.knob);
                EXPECT_FLOAT_EQ (r.getParameter (ProbeEngine::choice), c.choice);
                EXPECT_EQ (r.getParameter (ProbeEngine::onBypass), c.onBypass);
                EXPECT_EQ (r.changed, notify ? c.notified : std::vector<int> {});
            }
        }
    }

    // A FILTER element without MODULESTATE leaves every value as it was.
    TEST (EffectModuleFamily, FilterWithoutStateKeepsValues)
    {
        Probe a;
        a.setParameter (ProbeEngine::knob, 0.8f);
        auto filter = a.createFilterXml();
        filter->removeChildElement (filter->getChildByName ("MODULESTATE"), true);
        Probe b;
        b.setParameter (ProbeEngine::knob, 0.4f);
        b.readFilterXml (*filter, nullptr);
        EXPECT_EQ (b.getParameter (ProbeEngine::knob), 0.4f);
    }

    TEST (EffectModuleFamily, ChannelPolicies)
    {
        struct Case
        {
            int policy;
            bool stereoOn;
            int inputs;
            int outputs;
        };
        const Case cases[] = {
            { 0, false, 1, 1 },
            { 0, true, 1, 1 },
            { 0, false, 2, 2 },
            { 1, false, 1, 2 },
            { 1, false, 2, 2 },
            { 2, false, 1, 1 },
            { 2, true, 1, 2 },
            { 2, false, 2, 2 },
            { 2, true, 2, 2 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.policy * 100 + c.inputs * 10 + (int) c.stereoOn);
            std::unique_ptr<ModuleModel> m;
            if (c.policy == 0)
                m = std::make_unique<ProbeModule<EffectChannels::followInput>>();
            else if (c.policy == 1)
                m = std::make_unique<ProbeModule<EffectChannels::alwaysTwo>>();
            else
                m = std::make_unique<ProbeModule<EffectChannels::widen>>();
            m->setNumInputsUsed (c.inputs);
            m->setParameter (ProbeEngine::stereoOn, c.stereoOn ? 1.0f : 0.0f);
            EXPECT_EQ (m->getNumOutputsUsed(), c.outputs);
            m->setNumOutputsUsed (1);
            if (c.policy == 1)
                EXPECT_EQ (m->getNumOutputsUsed(), 2);
        }

        // The built modules by their policy.
        struct Built
        {
            ModuleId id;
            int outputsForOne;
        };
        const Built built[] = { { 800, 1 }, { 801, 1 }, { 802, 1 }, { 1103, 1 }, { 1100, 1 }, { 1101, 1 }, { 1102, 1 }, { 900, 1 }, { 1104, 1 }, { 1000, 1 }, { 1001, 1 }, { 1002, 1 }, { 2100, 1 }, { 2101, 2 }, { 2102, 1 }, { 2103, 1 }, { 2000, 1 }, { 2001, 1 }, { 2002, 1 }, { 2003, 1 }, { 2004, 1 }, { 2005, 1 }, { 1200, 1 }, { 1201, 1 }, { 1202, 1 }, { 1300, 1 }, { 1301, 1 }, { 1302, 1 }, { 1400, 1 }, { 1401, 1 }, { 1402, 1 }, { 1500, 1 }, { 1501, 1 }, { 1502, 1 }, { 1800, 1 }, { 1801, 2 }, { 1900, 1 }, { 1901, 1 }, { 1902, 1 }, { 1903, 1 }, { 1904, 1 } };
        for (const auto& b : built)
        {
            if (! ModuleCatalogue::isBuilt (b.id))
                continue;
            auto m = createModule (b.id);
            m->setNumInputsUsed (1);
            EXPECT_EQ (m->getNumOutputsUsed(), b.outputsForOne) << b.id;
            m->setNumInputsUsed (2);
            EXPECT_EQ (m->getNumOutputsUsed(), 2) << b.id;
        }
    }

    // Each built module's stored list at its defaults: properties in order, types
    // and texts.
    TEST (EffectModuleFamily, StateListsAtDefaults)
    {
        const juce::String reverbList = ModuleStates::state ("OnBypass=true StereoOn=false Reverb=0.50000 Tone=0.50000 DryLevel=0.50000 WetLevel=0.50000");
        auto eq = [] (std::initializer_list<const char*> bands) {
            juce::String items = "OnBypass=true";
            for (auto* b : bands)
                items << " " << b << "=0.50000";
            return ModuleStates::state (items + " Level=0.50000");
        };
        const juce::String fuzz = ModuleStates::state ("OnBypass=true InputVolume=0.50000 Fuzz=0.50000 Tone=0.50000 Level=0.50000 DryWet=1.00000 Oversampling=0");
        struct Case
        {
            ModuleId id;
            juce::String state;
        };
        const Case cases[] = {
            { 405, ModuleStates::state ("OnBypass=true InputVolume=0.50000 Gain=0.50000 Low=0.50000 Mid=0.50000 High=0.50000 Volume=0.50000 "
                                        "DryWet=1.00000 Oversampling=0") },
            { 600, ModuleStates::state ("OnBypass=true InputVolume=0.50000 Gain=0.50000 Low=0.50000 Mid=0.50000 High=0.50000 Volume=0.50000 "
                                        "DryWet=1.00000 Oversampling=0") },
            { 601, ModuleStates::state ("OnBypass=true InputVolume=0.50000 Gain=0.50000 Low=0.50000 High=0.50000 Presence=0.50000 Volume=0.50000 "
                                        "DryWet=1.00000 Oversampling=0") },
            { 700, ModuleStates::state ("OnBypass=true HPFreq=0.50000 Level=0.50000 Oversampling=0") },
            { 500, fuzz },
            { 501, fuzz },
            { 502, fuzz },
            { 503, fuzz },
            { 504, fuzz },
            { 1000, eq ({ "FreqLevel100", "FreqLevel200", "FreqLevel400", "FreqLevel800", "FreqLevel1.6k", "FreqLevel3.2k", "FreqLevel6.4k" }) },
            { 1001, eq ({ "FreqLevel62", "FreqLevel125", "FreqLevel250", "FreqLevel500", "FreqLevel1k", "FreqLevel2k", "FreqLevel4k" }) },
            { 1002, eq ({ "FreqLevel50", "FreqLevel120", "FreqLevel400", "FreqLevel500", "FreqLevel800", "FreqLevel4.5k", "FreqLevel10k" }) },
            { 2100, ModuleStates::state ("OnBypass=true PotType=0 MaxOutputType=0 Level=1.00000 PhaseOn=false") },
            { 2101, ModuleStates::state ("OnBypass=true Source=3 Level=0.80888 Width=1.00000 Panning=0.50000 PhaseOn=false") },
            { 2000, reverbList },
            { 2001, reverbList },
            { 2002, reverbList },
            { 2003, reverbList },
            { 2004, reverbList },
            { 2005, ModuleStates::state ("OnBypass=true StereoOn=false WetLevel=0.50000 DryLevel=0.50000") },
            { 800, ModuleStates::state ("OnBypass=true LinkOn=false Release=0.20000 Compressor=0.20000 Level=0.50000") },
            { 801, ModuleStates::state ("OnBypass=true LinkOn=false Release=0.20000 Compressor=0.20000 Level=0.50000") },
            { 802, ModuleStates::state ("OnBypass=true LinkOn=false Release=0.20000 Compressor=0.20000 Level=0.50000") },
            { 900, ModuleStates::state ("OnBypass=true LinkOn=false Threshold=0.00000 Attack=0.13400 Decay=0.36700") },
            { 1100, ModuleStates::state ("OnBypass=true PedalPos=0.00000 Range=0.50000 Q=0.50000 Level=0.50000 EnvAmount=0.00000 EnvAttack=0.20000 "
                                         "EnvRelease=0.50000 SweepDownOn=false LinkOn=false") },
            { 1103, ModuleStates::state ("OnBypass=true kFilterType=0 PedalPos=0.00000 Range=0.50000 Q=0.50000 Level=0.50000 EnvAmount=0.00000 "
                                         "EnvAttack=0.20000 EnvRelease=0.50000 SweepDownOn=false LinkOn=false") },
            { 1104, ModuleStates::state ("OnBypass=true HPOrderType=0 LPOrderType=0 HPFreq=0.00000 LPFreq=1.00000") },
            { 2102, "<MODULESTATE><Value property=\"OnBypass\" type=\"boolean\">false</Value></MODULESTATE>" },
            { 2103, "<MODULESTATE/>" },
        };
        for (const auto& c : cases)
        {
            if (! ModuleCatalogue::isBuilt (c.id))
                continue;
            EXPECT_EQ (toText (*createModule (c.id)->createModuleStateXml()), c.state) << c.id;
        }

        // Steps of the utility modules written and read back.
        struct Step
        {
            ModuleId id;
            const char* property;
            float value;
            const char* text;
            float readBack;
        };
        const Step steps[] = {
            { 2100, "PotType", 1.0f, "3", 1.0f },
            { 2100, "MaxOutputType", 0.5f, "1", 0.5f },
            { 2100, "MaxOutputType", 0.75f, "2", 1.0f },
            { 2101, "Source", 1.0f, "3", 1.0f },
            { 2101, "Source", 0.5f, "2", 2.0f / 3.0f },
            { 1103, "kFilterType", 0.25f, "0", 0.0f },
            { 1103, "kFilterType", 0.75f, "2", 1.0f },
            { 1104, "HPOrderType", 1.0f / 6.0f, "0", 0.0f },
            { 1104, "LPOrderType", 0.5f, "2", 2.0f / 3.0f },
            { 501, "Oversampling", 0.75f, "2", 2.0f / 3.0f },
            { 504, "Oversampling", 1.0f / 6.0f, "0", 0.0f },
            { 502, "Oversampling", 1.0f, "3", 1.0f },
            { 500, "Fuzz", 1.0f / 3.0f, "0.33333", 0.33333f },
            { 405, "Oversampling", 0.75f, "2", 2.0f / 3.0f },
            { 600, "Oversampling", 0.75f, "2", 2.0f / 3.0f },
            { 601, "Presence", 1.0f / 3.0f, "0.33333", 0.33333f },
            { 700, "Oversampling", 1.0f / 3.0f, "1", 1.0f / 3.0f },
        };
        for (const auto& st : steps)
        {
            if (! ModuleCatalogue::isBuilt (st.id))
                continue;
            auto m = createModule (st.id);
            const int index = CatalogueModules::findParameter (*m, st.property);
            ASSERT_GE (index, 0) << st.property;
            m->setParameter (index, st.value);
            const auto state = m->createModuleStateXml();
            const auto* node = state->getChildByAttribute ("property", st.property);
            ASSERT_NE (node, nullptr);
            EXPECT_EQ (node->getAllSubText(), st.text) << st.property;
            auto r = createModule (st.id);
            r->readModuleStateXml (state->getFirstChildElement(), nullptr, false);
            EXPECT_FLOAT_EQ (r->getParameter (index), st.readBack) << st.property;
        }
    }

    //==============================================================================
    TEST (EffectModuleFamily, BlankPanel)
    {
        auto m = createModule (2103);
        EXPECT_EQ (m->getNumParameters(), 0);
        EXPECT_EQ (m->getMacroIndex (0), -1);
        EXPECT_STREQ (m->getParameterName (0), "");
        EXPECT_EQ (m->getDefaultValue (3), 0.0f);
        EXPECT_EQ (toText (*m->createModuleStateXml()), "<MODULESTATE/>");
        EXPECT_EQ (toText (*m->createMacroParameterIndexXml()), "<MODULEMACROPARAMETERINDEX/>");
        auto state = parse ("<MODULESTATE><Value property=\"\">1</Value></MODULESTATE>");
        m->readModuleStateXml (state->getFirstChildElement(), nullptr, true);

        CatalogueModules::prepare (*m, 48000.0f, 64, 1);
        float l[3] = { 0.5f, -0.25f, 1.0f }, r[3] = { 9.0f, 9.0f, 9.0f };
        m->process (l, r, 3);
        EXPECT_EQ (l[1], -0.25f);
        EXPECT_EQ (r[0], 0.5f);
        EXPECT_EQ (r[2], 1.0f);
    }

    //==============================================================================
    // Every parameter away from its default, differently per module.
    void setAwayFromDefaults (ModuleModel& m, int seed)
    {
        for (int p = 0; p < m.getNumParameters(); ++p)
        {
            const float v = std::fmod (0.37f * (float) (p + 1) + 0.11f * (float) seed, 1.0f);
            m.setParameter (p, v);
        }
        m.setMacroIndex (m.getNumParameters() - 1, 2);
        m.setLiveSwitch (seed % 8, true);
    }

    // Each effect module's FILTER and a main preset holding every effect module
    // on the floor and on a container line: written, read into a new processor,
    // written again, the same bytes.
    TEST (EffectModuleFamily, PresetWithEachModuleRoundTripsByteForByte)
    {
        using Processor = FerrocantoOneV2PluginAudioProcessor;
        const auto ids = builtEffects();
        ASSERT_FALSE (ids.empty());

        for (ModuleId id : ids)
        {
            SCOPED_TRACE (id);
            auto a = createModule (id);
            setAwayFromDefaults (*a, id);
            const auto first = toText (*a->createFilterXml());
            auto b = createModule (id);
            b->readFilterXml (*parse (first), nullptr);
            EXPECT_EQ (toText (*b->createFilterXml()), first);
        }

        auto source = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
        auto* controller = source->floorController.get();
        int seed = 0;
        for (ModuleId id : ids)
            setAwayFromDefaults (*source->floorModel->addModule (0, id, controller), ++seed);
        ASSERT_NE (source->floorModel->addModule (0, ModuleCatalogue::containerId, controller), nullptr);
        for (ModuleId id : ids)
            setAwayFromDefaults (*source->floorModel->addModule (1, id, controller), ++seed);

        const auto written = PresetFiles::writtenText (*source);
        for (ModuleId id : ids)
            EXPECT_EQ (written.indexOf (moduleNameForId (id)) != written.lastIndexOf (moduleNameForId (id)), true) << id;

        auto loaded = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
        loaded->loadPatchXml (juce::parseXML (written).get(), true);
        EXPECT_EQ (PresetFiles::writtenText (*loaded), written);
    }
} // namespace
