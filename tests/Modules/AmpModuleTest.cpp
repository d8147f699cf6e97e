// The amp modules, every family through one suite: identity, the default
// MODULESTATE form, written steps, reading stored values (hand-edited ones
// and other families' states included), reading with and without
// notification, and a floor and a main preset of each family written, read
// and written again byte for byte. What sets a family or a model apart is a
// row of the tables below.

#include "Dsp/Amps/Frame/ChannelAmpEngine.h"
#include "Modules/ModuleAmpBrandoleModels.h"
#include "Modules/ModuleAmpDiodrumModels.h"
#include "Modules/ModuleAmpPistrelModels.h"
#include "Modules/ModuleAmpTollwickModels.h"
#include "Modules/ModuleAmpTressaModels.h"
#include "Modules/ModuleAmpGlaivorModels.h"
#include "Modules/ModuleAmpCinnabrixModels.h"
#include "Modules/ModuleAmpHydraneModels.h"
#include "Modules/ModuleAmpLattoraModels.h"
#include "Modules/ModuleAmpVeltraModel.h"
#include "Processor/Floor/FloorModel.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/CatalogueModules.h"
#include "support/CatalogueRows.h"
#include "support/FileNamespace.h"
#include "support/FoldedHarmonics.h"
#include "support/ModuleStates.h"
#include "support/PresetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // Puts amp models through state text, parameter values and audio, with the data in two tables:
    // an Amp row identifies one model, and a Family row holds the parameter layout, default state
    // and conversion cases its models share. The two are joined by the family name. Small helpers
    // turn XML into text and back and feed bare values to a model. AmpModules and AmpsWithChannels
    // run once per amp, AmpFamilies once per family. State checks compare whole texts or exact
    // floats; sound checks compare renders at different oversampling, or a floor with its reread
    // copy.
    juce::String toText (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    // The check is the non-fatal kind because gtest's fatal assertions need a function returning
    // void; on failure the offending text is in the log.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        auto e = juce::parseXML (text);
        EXPECT_NE (e, nullptr) << text;
        return e;
    }

    // Takes bare Value elements and wraps them in a MODULESTATE, since the model is handed the
    // first child and not the enclosing element. The parsed XML dies when this returns, so a model
    // must have taken what it needs by then.
    void readState (ModuleModel& m, const juce::String& valuesXml, bool notify = false)
    {
        auto state = parse ("<MODULESTATE>" + valuesXml + "</MODULESTATE>");
        m.readModuleStateXml (state->getFirstChildElement(), nullptr, notify);
    }

    // Gives access to what the ModuleModel interface is not used for here: the requested and
    // target channel, the oversampling exponent and the timer callback. The reference points into
    // the model passed in and lives no longer than it does.
    ChannelAmpEngine& engineOf (ModuleModel& m)
    {
        auto* engine = dynamic_cast<ChannelAmpEngine*> (&m);
        EXPECT_NE (engine, nullptr) << m.getName();
        return *engine;
    }

    // Each instantiation is an ordinary function, so a table row can carry a class check as a
    // plain function pointer. A class derived from Model passes as well.
    template <class Model>
    bool isA (ModuleModel* m)
    {
        return dynamic_cast<Model*> (m) != nullptr;
    }

    //==========================================================================
    // One row per amp model.
    struct Amp
    {
        // The key for createModule, and also the test's suffix: id 100 runs as "id100".
        ModuleId id;
        // Checked in both directions: the model and the catalogue must report this name for the
        // id, and creating a module by this name must give a model that reports it again.
        const char* name;
        const char* description;
        const char* version;
        bool (*isModelClass) (ModuleModel*);
        // Must match a Family name letter for letter; familyOf finds the row by comparing the
        // text.
        const char* family;
    };

    // Row order matters. idsOf keeps it, so it sets the order in which a family's models are added
    // to a floor, and the last row of a family is the model whose state the others read in
    // ReadsEachOthersStates. A new amp needs a row here and, if its family is new, one in the
    // families table too.
    const Amp amps[] = {
        { 100, "Lattora Amp I", "Sharp and bitting, FMV type tonestack model.", "1.0.1", &isA<ModuleAmpLattoraIModel>, "Lattora" },
        { 101, "Lattora Amp II", "Full mid tone, baxandall type tonestack model.", "1.0.1", &isA<ModuleAmpLattoraIIModel>, "Lattora" },
        { 102, "Lattora Amp III", "Big tonal and heavy character.", "1.0.1", &isA<ModuleAmpLattoraIIIModel>, "Lattora" },
        { 103, "Cinnabrix Amp A", "Tube amp, warm, thick overdrive, dynamic.", "1.0.1", &isA<ModuleAmpCinnabrixAModel>, "Cinnabrix" },
        { 104, "Cinnabrix Amp B", "Solid state, mellow, crunchy.", "1.0.1", &isA<ModuleAmpCinnabrixBModel>, "Cinnabrix" },
        { 105, "Cinnabrix Amp C", "Clean, Sparkling, tight.", "1.0.1", &isA<ModuleAmpCinnabrixCModel>, "Cinnabrix" },
        { 106, "Brandole Amp A", "Big, crunchy, and chimey.", "1.0.0", &isA<ModuleAmpBrandoleAModel>, "Brandole" },
        { 107, "Brandole Amp B", "Bold, fat, but still clear.", "1.0.0", &isA<ModuleAmpBrandoleBModel>, "Brandole" },
        { 108, "Brandole Amp C", "Heavy and dirty with long sustain.", "1.0.0", &isA<ModuleAmpBrandoleCModel>, "Brandole" },
        { 109, "Pistrel Amp A", "Crystal clear, spanky, and bright clean tone.", "1.0.1", &isA<ModuleAmpPistrelAModel>, "Pistrel" },
        { 110, "Pistrel Amp B", "Probably the most used amp for the blues.", "1.0.1", &isA<ModuleAmpPistrelBModel>, "Pistrel" },
        { 111, "Pistrel Amp C", "Bell-like clean tones. Articulate, punchy, and slightly compressed.", "1.0.1", &isA<ModuleAmpPistrelCModel>, "Pistrel" },
        { 112, "Glaivor Amp A", "Thick and clean. A powerful choice for playing with effect pedals.", "1.0.0", &isA<ModuleAmpGlaivorAModel>, "Glaivor" },
        { 113, "Glaivor Amp B", "Meaty and crunchy. Delivers punchy, mid-forward distortion on channel 2.", "1.0.0", &isA<ModuleAmpGlaivorBModel>, "Glaivor" },
        { 114, "Glaivor Amp C", "Modern high gain type sound. Pushing massive distortion with long sustain.", "1.0.0", &isA<ModuleAmpGlaivorCModel>, "Glaivor" },
        { 115, "Tollwick Amp A", "Breaks up and overdrives early. Raw and raucous.", "1.0.0", &isA<ModuleAmpTollwickAModel>, "Tollwick" },
        { 116, "Tollwick Amp B", "Fat and slightly compressed. Sounds thick with overdrive or distortion.", "1.0.0", &isA<ModuleAmpTollwickBModel>, "Tollwick" },
        { 117, "Tollwick Amp C", "Cleaner sound with huge headroom, instantly recognizable for that loud jangly tone.", "1.0.0", &isA<ModuleAmpTollwickCModel>, "Tollwick" },
        { 118, "Diodrum Amp A", "Low gain. Clean and pristine sound. Covers a wide frequency spectrum.", "1.0.0", &isA<ModuleAmpDiodrumAModel>, "Diodrum" },
        { 119, "Diodrum Amp B", "Vintage tone. Raw, expressive, and crunchy. Very musical saturation.", "1.0.0", &isA<ModuleAmpDiodrumBModel>, "Diodrum" },
        { 120, "Diodrum Amp C", "Aggressive high gain sound. Dark, thick, tight, and responsive.", "1.0.0", &isA<ModuleAmpDiodrumCModel>, "Diodrum" },
        { 121, "Tressa Amp A", "Beautiful and rich clean channel. Tight Lead Channel with 80s flavor.", "1.0.0", &isA<ModuleAmpTressaAModel>, "Tressa" },
        { 122, "Tressa Amp B", "Thick and full midrange with tight low end that delivers the famous brown sound.", "1.0.0", &isA<ModuleAmpTressaBModel>, "Tressa" },
        { 123, "Tressa Amp C", "Deep and aggressive with monstrous gain that will please all metalheads.", "1.0.0", &isA<ModuleAmpTressaCModel>, "Tressa" },
        { 124, "Hydrane Bass Amp Valve", "Tube flavored. Warm, mellow, slightly compressed.", "1.0.0", &isA<ModuleAmpHydraneValveModel>, "Hydrane" },
        { 125, "Hydrane Bass Amp Fet", "Solid-state powered. Thick, punchy, dynamic.", "1.0.0", &isA<ModuleAmpHydraneFetModel>, "Hydrane" },
        { 126, "Hydrane Bass Amp Drive", "Overdriven, from mild drive to gritty fuzz.", "1.0.0", &isA<ModuleAmpHydraneDriveModel>, "Hydrane" },
        { 127, "Veltra Amp", "Halvex's first generation amp.", "1.0.0", &isA<ModuleAmpVeltraModel>, "Veltra" },
    };

    //==========================================================================
    // One row per family.
    struct Written
    {
        // Serves both as the parameter index to set and as the position of the Value element to
        // look at, so a row works only where the two agree. Brandole writes "Master", parameter 9,
        // as element 7, which shifts "Bias" and "Sag"; its rows therefore keep to indices 0 to 6
        // and 10.
        int parameter;
        // The normalised value from 0 to 1, before it is rounded to a step or printed with five
        // decimals.
        float value;
        const char* text;
        int channel; // the channel requested afterwards, -1: not looked at
    };

    struct Read
    {
        // One or more bare Value elements; readState adds the enclosing MODULESTATE.
        const char* xml;
        int parameter;
        // Compared for exact equality. Step values are therefore given as the same float division,
        // 2.0f / 3.0f and not 0.66667f.
        float expected;
        // The channel is the engine's step number, not the normalised value. The exponent counts
        // doublings: 0 is 1x and 3 is 8x, so a stored "Oversampling" of 2 must give exponent 2 and
        // parameter value 2/3.
        int channel, exponent; // -1: not looked at
    };

    // A whole state of another family, and every value it leaves.
    struct Foreign
    {
        // Bare values again, without the MODULESTATE element, because the text goes through
        // readState.
        juce::String xml;
        // One entry per parameter of the reader, in index order. Parameters the foreign state does
        // not name are listed with their defaults, so a value that lands on the wrong parameter is
        // caught.
        std::vector<float> expected;
    };

    struct Family
    {
        const char* name;
        // Must equal the number of values in defaultState; the per-parameter loops of the identity
        // and round-trip tests run to this count.
        int numParameters;
        // The exact text a new model writes, element order included. Whether it holds a "Channel"
        // key also decides if the family's amps join AmpsWithChannels.
        juce::String defaultState;
        // The model that the written rows are run on. Apart from Veltra, which has a single model,
        // the reader is another member of the family, so two of its classes get covered.
        ModuleId writer;
        std::vector<Written> written;
        ModuleId reader;
        // Each row is read into a new model, so rows do not build on one another and an untouched
        // parameter shows its default.
        std::vector<Read> reads;
        // May be empty, in which case only the family's own models are tried on each other's
        // state.
        std::vector<Foreign> foreign;
    };

    // The values are picked for the bass amp that reads them: the knobs it shares, "Gain", "Low"
    // and "High", hold 0.1, 0.2 and 0.3, and the knobs it does not know hold 0.9. A 0.9 turning up
    // in the result would mean that a foreign key had been taken.
    const juce::String veltraState = ModuleStates::values ("OnBypass=false Channel=2 Gain=0.10000 Low=0.20000 Mid=0.90000 High=0.30000 Presence=0.90000 Master=0.90000 "
                                                           "Oversampling=2");

    // The same idea the other way round: knobs unknown to Veltra hold 0.9 and the switches unknown
    // to it are on, while Veltra's expected row has 0.5 for "Mid", "Presence" and "Master".
    const juce::String hydraneState = ModuleStates::values ("OnBypass=false Gain=0.10000 CompressorOn=true Compressor=0.90000 Contour=0.90000 LowBoostOn=true Low=0.20000 "
                                                            "MidLowFreq=0.90000 MidLow=0.90000 MidHighFreq=0.90000 MidHigh=0.90000 HighBoostOn=true High=0.30000 "
                                                            "OutputVolume=0.90000 Oversampling=2");

    // Cinnabrix and Veltra write the same nine values.
    const juce::String withPresenceDefaultState = ModuleStates::state ("OnBypass=true Channel=0 Gain=0.50000 Low=0.50000 Mid=0.50000 High=0.50000 Presence=0.50000 Master=0.50000 "
                                                                       "Oversampling=0");

    // A Brandole state with its values in index order: "Master" last but one.
    const juce::String brandoleIndexOrderState = ModuleStates::values ("OnBypass=false Channel=1 Gain=0.10000 Low=0.20000 Mid=0.30000 High=0.40000 Presence=0.60000 Bias=0.70000 "
                                                                       "Sag=0.80000 Master=0.90000 Oversampling=3");

    // Stored steps are divided by the highest step after limiting. With three channels "1" becomes
    // 1/2 and "7" becomes 2/2; with two channels "1" is already 1.0, which is how Veltra's
    // "Channel=2" reads as 1.0 in a Brandole amp. Text that is no number counts as 0. A switch is
    // on only for the exact text "true": "True", "TRUE", "1" and "on" all turn it off, even
    // "OnBypass", whose default is on.
    const Family families[] = {
        { "Lattora", 8,
          // Three channels and no Presence: "Master" follows "High".
          ModuleStates::state ("OnBypass=true Channel=0 Gain=0.50000 Low=0.50000 Mid=0.50000 High=0.50000 Master=0.50000 Oversampling=0"),
          100,
          { { 0, 0.5f, "false", -1 }, { 0, 0.51f, "true", -1 }, { 1, 0.25f, "0", -1 }, { 1, 0.5f, "1", -1 }, { 1, 0.75f, "2", -1 }, { 7, 0.5f, "2", -1 }, { 7, 1.0f / 3.0f, "1", -1 }, { 2, 0.123456f, "0.12346", -1 }, { 6, 1.0f, "1.00000", -1 }, { 6, 0.0f, "0.00000", -1 } },
          101,
          {
              { "<Value property=\"Channel\" type=\"number\">1</Value>", 1, 0.5f, 1, 0 }, { "<Value property=\"Channel\" type=\"number\">7</Value>", 1, 1.0f, 2, 0 }, { "<Value property=\"Channel\" type=\"number\">-4</Value>", 1, 0.0f, 0, 0 }, { "<Value property=\"Oversampling\" type=\"number\">2</Value>", 7, 2.0f / 3.0f, 0, 2 }, { "<Value property=\"Oversampling\" type=\"number\">3</Value>", 7, 1.0f, 0, 3 }, { "<Value property=\"Oversampling\" type=\"number\">12</Value>", 7, 1.0f, 0, 3 }, { "<Value property=\"Oversampling\" type=\"number\">junk</Value>", 7, 0.0f, 0, 0 }, { "<Value property=\"Gain\" type=\"number\">0.25000</Value>", 2, 0.25f, 0, 0 }, { "<Value property=\"Gain\" type=\"number\">9.5</Value>", 2, 1.0f, 0, 0 }, { "<Value property=\"Gain\" type=\"number\">-2</Value>", 2, 0.0f, 0, 0 }, { "<Value property=\"OnBypass\" type=\"boolean\">True</Value>", 0, 0.0f, 0, 0 }, { "<Value type=\"number\" property=\"Gain\">0.9</Value>", 2, 0.5f, 0, 0 }, // keyed by "type": passed over
              { "<Value property=\"Presence\" type=\"number\">0.9</Value>", 2, 0.5f, 0, 0 },                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       // not a Lattora key
              { "<Value property=\"Gain\">0.1</Value><Value property=\"Gain\">0.7</Value>", 2, 0.7f, 0, 0 },                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       // the last wins
          },
          {} },
        { "Cinnabrix", 9, withPresenceDefaultState,
          // Two channels: Channel round (v) with halves to even (0.5 is Clean).
          103,
          { { 0, 0.5f, "false", 0 }, { 0, 0.51f, "true", 0 }, { 1, 0.25f, "0", 0 }, { 1, 0.5f, "0", 0 }, { 1, 0.75f, "1", 1 }, { 1, 1.0f, "1", 1 }, { 8, 0.5f, "2", 0 }, { 8, 1.0f / 3.0f, "1", 0 }, { 6, 0.123456f, "0.12346", 0 }, { 7, 1.0f, "1.00000", 0 }, { 7, 0.0f, "0.00000", 0 } },
          104,
          {
              { "<Value property=\"Channel\" type=\"number\">1</Value>", 1, 1.0f, 1, 0 },
              { "<Value property=\"Channel\" type=\"number\">0</Value>", 1, 0.0f, 0, 0 },
              { "<Value property=\"Channel\" type=\"number\">0.9</Value>", 1, 0.0f, 0, 0 }, // a whole step
              { "<Value property=\"Channel\" type=\"number\">2</Value>", 1, 1.0f, 1, 0 },
              { "<Value property=\"Channel\" type=\"number\">-4</Value>", 1, 0.0f, 0, 0 },
              { "<Value property=\"Oversampling\" type=\"number\">1</Value>", 8, 1.0f / 3.0f, 0, 1 },
              { "<Value property=\"Oversampling\" type=\"number\">3</Value>", 8, 1.0f, 0, 3 },
              { "<Value property=\"Oversampling\" type=\"number\">12</Value>", 8, 1.0f, 0, 3 },
              { "<Value property=\"Oversampling\" type=\"number\">junk</Value>", 8, 0.0f, 0, 0 },
              { "<Value property=\"Presence\" type=\"number\">0.25000</Value>", 6, 0.25f, 0, 0 },
              { "<Value property=\"Master\" type=\"number\">9.5</Value>", 7, 1.0f, 0, 0 },
              { "<Value property=\"Gain\" type=\"number\">-2</Value>", 2, 0.0f, 0, 0 },
              { "<Value property=\"OnBypass\" type=\"boolean\">True</Value>", 0, 0.0f, 0, 0 },
              { "<Value type=\"number\" property=\"Presence\">0.9</Value>", 6, 0.5f, 0, 0 }, // keyed by "type"
              { "<Value property=\"presence\" type=\"number\">0.9</Value>", 6, 0.5f, 0, 0 }, // letter case counts
              { "<Value property=\"Presence\">0.1</Value><Value property=\"Presence\">0.7</Value>", 6, 0.7f, 0, 0 },
          },
          {} },
        { "Brandole", 11,
          // "Master" stands after "Presence", ahead of "Bias" and "Sag".
          ModuleStates::state ("OnBypass=true Channel=0 Gain=0.50000 Low=0.50000 Mid=0.50000 High=0.50000 Presence=0.50000 Master=0.50000 "
                               "Bias=0.50000 Sag=0.00000 Oversampling=0"),
          106,
          { { 0, 0.5f, "false", 0 }, { 0, 0.51f, "true", 0 }, { 1, 0.5f, "0", 0 }, { 1, 0.51f, "1", 1 }, { 1, 1.0f, "1", 1 }, { 10, 0.5f, "2", 0 }, { 10, 1.0f / 3.0f, "1", 0 }, { 6, 0.123456f, "0.12346", 0 }, { 2, 0.0f, "0.00000", 0 } },
          108,
          {
              { "<Value property=\"Channel\" type=\"number\">1</Value>", 1, 1.0f, 1, 0 }, { "<Value property=\"Channel\" type=\"number\">5</Value>", 1, 1.0f, 1, 0 }, { "<Value property=\"Oversampling\" type=\"number\">2</Value>", 10, 2.0f / 3.0f, 0, 2 }, { "<Value property=\"Oversampling\" type=\"number\">3</Value>", 10, 1.0f, 0, 3 }, { "<Value property=\"Oversampling\" type=\"number\">7</Value>", 10, 1.0f, 0, 3 }, { "<Value property=\"Master\" type=\"number\">0.25000</Value>", 9, 0.25f, 0, 0 }, { "<Value property=\"Sag\" type=\"number\">9.5</Value>", 8, 1.0f, 0, 0 }, { "<Value property=\"Bias\" type=\"number\">-2</Value>", 7, 0.0f, 0, 0 }, { "<Value property=\"OnBypass\" type=\"boolean\">TRUE</Value>", 0, 0.0f, 0, 0 }, { "<Value property=\"Volume\" type=\"number\">0.9</Value>", 5, 0.5f, 0, 0 }, // another line's key
          },
          // Its own state in index order reads the same as in written order;
          // a Veltra state gives the keys the two share.
          { { brandoleIndexOrderState, { 0.0f, 1.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f } }, { veltraState, { 0.0f, 1.0f, 0.1f, 0.2f, 0.9f, 0.3f, 0.9f, 0.5f, 0.0f, 0.9f, 2.0f / 3.0f } } } },
        { "Pistrel", 10,
          // Index order, "Volume" in place of "Gain", "BrightOn" a second switch.
          ModuleStates::state ("OnBypass=true Channel=0 Low=0.50000 Mid=0.50000 High=0.50000 Volume=0.50000 BrightOn=false Bias=0.50000 "
                               "Sag=0.00000 Oversampling=0"),
          109,
          { { 0, 0.5f, "false", 0 }, { 0, 0.51f, "true", 0 }, { 6, 0.5f, "false", 0 }, { 6, 0.51f, "true", 0 }, { 1, 0.5f, "0", 0 }, { 1, 0.51f, "1", 1 }, { 1, 0.7f, "1", 1 }, { 9, 0.5f, "2", 0 }, { 9, 1.0f / 3.0f, "1", 0 }, { 5, 0.123456f, "0.12346", 0 } },
          111,
          {
              { "<Value property=\"Channel\" type=\"number\">1</Value>", 1, 1.0f, 1, 0 }, { "<Value property=\"Oversampling\" type=\"number\">2</Value>", 9, 2.0f / 3.0f, 0, 2 }, { "<Value property=\"Oversampling\" type=\"number\">3</Value>", 9, 1.0f, 0, 3 }, { "<Value property=\"BrightOn\" type=\"boolean\">true</Value>", 6, 1.0f, 0, 0 }, { "<Value property=\"BrightOn\" type=\"boolean\">TRUE</Value>", 6, 0.0f, 0, 0 }, { "<Value property=\"BrightOn\" type=\"boolean\">1</Value>", 6, 0.0f, 0, 0 }, { "<Value property=\"BrightOn\" type=\"boolean\">on</Value>", 6, 0.0f, 0, 0 }, { "<Value property=\"OnBypass\" type=\"boolean\">TRUE</Value>", 0, 0.0f, 0, 0 }, { "<Value property=\"Gain\" type=\"number\">0.9</Value>", 5, 0.5f, 0, 0 }, // another line's key
          },
          {} },
        { "Glaivor", 10,
          // Index order; "Master" between "High" and "Bias".
          ModuleStates::state ("OnBypass=true Channel=0 Gain=0.50000 Low=0.50000 Mid=0.50000 High=0.50000 Master=0.50000 Bias=0.50000 "
                               "Sag=0.00000 Oversampling=0"),
          112,
          { { 0, 0.5f, "false", 0 }, { 0, 0.51f, "true", 0 }, { 1, 0.5f, "0", 0 }, { 1, 0.51f, "1", 1 }, { 1, 0.7f, "1", 1 }, { 9, 0.5f, "2", 0 }, { 9, 1.0f / 3.0f, "1", 0 }, { 6, 0.123456f, "0.12346", 0 } },
          114,
          {
              { "<Value property=\"Channel\" type=\"number\">1</Value>", 1, 1.0f, 1, 0 }, { "<Value property=\"Oversampling\" type=\"number\">2</Value>", 9, 2.0f / 3.0f, 0, 2 }, { "<Value property=\"Oversampling\" type=\"number\">3</Value>", 9, 1.0f, 0, 3 }, { "<Value property=\"Master\" type=\"number\">0.25000</Value>", 6, 0.25f, 0, 0 }, { "<Value property=\"OnBypass\" type=\"boolean\">TRUE</Value>", 0, 0.0f, 0, 0 }, { "<Value type=\"number\" property=\"Gain\">0.9</Value>", 2, 0.5f, 0, 0 }, // keyed by "type"
              { "<Value property=\"Gain\">0.1</Value><Value property=\"Gain\">0.7</Value>", 2, 0.7f, 0, 0 },
              { "<Value property=\"ToneCut\" type=\"number\">0.9</Value>", 6, 0.5f, 0, 0 }, // another line's key
          },
          {} },
        { "Tollwick", 10,
          // One channel: no "Channel"; index 1 is "NormalVolume".
          ModuleStates::state ("OnBypass=true NormalVolume=0.50000 BoostVolume=0.50000 BoostLow=0.50000 BoostHigh=0.50000 ToneCut=0.50000 "
                               "Master=0.50000 Bias=0.50000 Sag=0.00000 Oversampling=0"),
          115,
          { { 0, 0.5f, "false", -1 }, { 0, 0.51f, "true", -1 }, { 1, 0.5f, "0.50000", -1 }, { 1, 1.0f, "1.00000", -1 }, { 9, 0.5f, "2", -1 }, { 9, 1.0f / 3.0f, "1", -1 }, { 4, 0.123456f, "0.12346", -1 }, { 8, 0.0f, "0.00000", -1 } },
          116,
          {
              // A "Channel" names no parameter here: passed over, NormalVolume kept.
              { "<Value property=\"Channel\" type=\"number\">1</Value>", 1, 0.5f, 0, 0 },
              { "<Value property=\"NormalVolume\" type=\"number\">0.25000</Value>", 1, 0.25f, 0, 0 },
              { "<Value property=\"Oversampling\" type=\"number\">2</Value>", 9, 2.0f / 3.0f, 0, 2 },
              { "<Value property=\"Oversampling\" type=\"number\">3</Value>", 9, 1.0f, 0, 3 },
              { "<Value property=\"Oversampling\" type=\"number\">7</Value>", 9, 1.0f, 0, 3 },
              { "<Value property=\"BoostHigh\" type=\"number\">9.5</Value>", 4, 1.0f, 0, 0 },
              { "<Value property=\"ToneCut\" type=\"number\">-2</Value>", 5, 0.0f, 0, 0 },
              { "<Value property=\"Gain\" type=\"number\">0.9</Value>", 2, 0.5f, 0, 0 }, // another line's key
              { "<Value property=\"OnBypass\" type=\"boolean\">TRUE</Value>", 0, 0.0f, 0, 0 },
          },
          // A Brandole state gives the keys the two share: OnBypass, Master,
          // Bias, Sag and Oversampling; its "Channel" is passed over.
          { { brandoleIndexOrderState, { 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.9f, 0.7f, 0.8f, 1.0f } } } },
        { "Diodrum", 11,
          // Index order, "Presence" before "Master"; three channels.
          ModuleStates::state ("OnBypass=true Channel=0 Gain=0.50000 Low=0.50000 Mid=0.50000 High=0.50000 Presence=0.50000 Master=0.50000 "
                               "Bias=0.50000 Sag=0.00000 Oversampling=0"),
          118,
          { { 0, 0.5f, "false", 0 }, { 0, 0.51f, "true", 0 }, { 1, 0.25f, "0", 0 }, { 1, 0.5f, "1", 1 }, { 1, 0.75f, "2", 2 }, { 1, 1.0f, "2", 2 }, { 10, 0.5f, "2", 0 }, { 10, 1.0f / 3.0f, "1", 0 }, { 10, 1.0f, "3", 0 }, { 6, 0.123456f, "0.12346", 0 }, { 9, 0.0f, "0.00000", 0 } },
          120,
          {
              { "<Value property=\"Channel\" type=\"number\">2</Value>", 1, 1.0f, 2, 0 },
              { "<Value property=\"Channel\" type=\"number\">1</Value>", 1, 0.5f, 1, 0 },
              { "<Value property=\"Oversampling\" type=\"number\">3</Value>", 10, 1.0f, 0, 3 },
              { "<Value property=\"Oversampling\" type=\"number\">1</Value>", 10, 1.0f / 3.0f, 0, 1 },
              { "<Value property=\"Presence\" type=\"number\">0.25000</Value>", 6, 0.25f, 0, 0 },
              { "<Value property=\"Master\" type=\"number\">0.25000</Value>", 7, 0.25f, 0, 0 },
              { "<Value property=\"Resonance\" type=\"number\">0.9</Value>", 7, 0.5f, 0, 0 }, // another line's key
              { "<Value property=\"OnBypass\" type=\"boolean\">TRUE</Value>", 0, 0.0f, 0, 0 },
          },
          // A state of the line with "Resonance" sets every other parameter.
          { { ModuleStates::values ("OnBypass=false Channel=1 Gain=0.10000 Low=0.20000 Mid=0.30000 High=0.40000 Presence=0.60000 Resonance=0.65000 "
                                    "Master=0.70000 Bias=0.80000 Sag=0.90000 Oversampling=3"),
              { 0.0f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f } } } },
        { "Tressa", 12,
          // Index order, "Resonance" between "Presence" and "Master".
          ModuleStates::state ("OnBypass=true Channel=0 Gain=0.50000 Low=0.50000 Mid=0.50000 High=0.50000 Presence=0.50000 Resonance=0.50000 "
                               "Master=0.50000 Bias=0.50000 Sag=0.00000 Oversampling=0"),
          121,
          { { 0, 0.5f, "false", 0 }, { 0, 0.51f, "true", 0 }, { 1, 0.25f, "0", 0 }, { 1, 0.5f, "1", 1 }, { 1, 0.75f, "2", 2 }, { 11, 0.5f, "2", 0 }, { 11, 1.0f / 3.0f, "1", 0 }, { 7, 0.123456f, "0.12346", 0 } },
          123,
          {
              { "<Value property=\"Channel\" type=\"number\">2</Value>", 1, 1.0f, 2, 0 },
              { "<Value property=\"Channel\" type=\"number\">1</Value>", 1, 0.5f, 1, 0 },
              { "<Value property=\"Oversampling\" type=\"number\">3</Value>", 11, 1.0f, 0, 3 },
              { "<Value property=\"Resonance\" type=\"number\">0.25000</Value>", 7, 0.25f, 0, 0 },
              { "<Value property=\"Master\" type=\"number\">0.25000</Value>", 8, 0.25f, 0, 0 },
          },
          // A state of the line without "Resonance" leaves it as it was.
          { { ModuleStates::values ("OnBypass=false Channel=1 Gain=0.10000 Low=0.20000 Mid=0.30000 High=0.40000 Presence=0.60000 Master=0.70000 "
                                    "Bias=0.80000 Sag=0.90000 Oversampling=3"),
              { 0.0f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.5f, 0.7f, 0.8f, 0.9f, 1.0f } } } },
        { "Hydrane", 15, ModuleStates::state ("OnBypass=true Gain=0.50000 CompressorOn=false Compressor=0.50000 Contour=0.50000 LowBoostOn=false Low=0.50000 "
                                              "MidLowFreq=0.50000 MidLow=0.50000 MidHighFreq=0.50000 MidHigh=0.50000 HighBoostOn=false High=0.50000 "
                                              "OutputVolume=0.50000 Oversampling=0"),
          // Switches write "true" only above 0.5.
          125,
          { { 2, 0.5f, "false", -1 }, { 2, 0.51f, "true", -1 }, { 5, 0.5f, "false", -1 }, { 5, 1.0f, "true", -1 }, { 11, 0.5f, "false", -1 }, { 11, 0.9f, "true", -1 }, { 0, 0.5f, "false", -1 }, { 14, 0.5f, "2", -1 }, { 14, 1.0f / 3.0f, "1", -1 }, { 13, 0.123456f, "0.12346", -1 }, { 7, 1.0f, "1.00000", -1 } },
          124,
          {
              { "<Value property=\"Oversampling\" type=\"number\">9</Value>", 14, 1.0f, -1, 3 },
              { "<Value property=\"Low\" type=\"number\">4</Value>", 6, 1.0f, -1, 0 },
              { "<Value property=\"High\" type=\"number\">-1</Value>", 12, 0.0f, -1, 0 },
              { "<Value property=\"CompressorOn\" type=\"boolean\">True</Value>", 2, 0.0f, -1, 0 },
          },
          // A Veltra state gives "OnBypass", "Gain", "Low", "High" and
          // "Oversampling"; its other keys are passed over.
          { { veltraState, { 0.0f, 0.1f, 0.0f, 0.5f, 0.5f, 0.0f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.3f, 0.5f, 2.0f / 3.0f } } } },
        { "Veltra", 9, withPresenceDefaultState, 127, { { 0, 0.5f, "false", -1 }, { 0, 0.51f, "true", -1 }, { 1, 0.25f, "0", -1 }, { 1, 0.5f, "1", -1 }, { 1, 0.75f, "2", -1 }, { 8, 0.5f, "2", -1 }, { 8, 1.0f / 3.0f, "1", -1 }, { 6, 0.123456f, "0.12346", -1 }, { 7, 1.0f, "1.00000", -1 }, { 2, 0.0f, "0.00000", -1 } }, 127, {
                                                                                                                                                                                                                                                                                                                                       { "<Value property=\"Channel\" type=\"number\">2</Value>", 1, 1.0f, 2, 0 },
                                                                                                                                                                                                                                                                                                                                       { "<Value property=\"Channel\" type=\"number\">1</Value>", 1, 0.5f, 1, 0 },
                                                                                                                                                                                                                                                                                                                                       { "<Value property=\"Channel\" type=\"number\">5</Value>", 1, 1.0f, 2, 0 },
                                                                                                                                                                                                                                                                                                                                       { "<Value property=\"Channel\" type=\"number\">-1</Value>", 1, 0.0f, 0, 0 },
                                                                                                                                                                                                                                                                                                                                       { "<Value property=\"Oversampling\" type=\"number\">3</Value>", 8, 1.0f, 0, 3 },
                                                                                                                                                                                                                                                                                                                                       { "<Value property=\"Oversampling\" type=\"number\">1</Value>", 8, 1.0f / 3.0f, 0, 1 },
                                                                                                                                                                                                                                                                                                                                       { "<Value property=\"Oversampling\" type=\"number\">9</Value>", 8, 1.0f, 0, 3 },
                                                                                                                                                                                                                                                                                                                                       { "<Value property=\"Presence\" type=\"number\">0.25000</Value>", 6, 0.25f, 0, 0 },
                                                                                                                                                                                                                                                                                                                                       { "<Value property=\"Presence\" type=\"number\">4</Value>", 6, 1.0f, 0, 0 },
                                                                                                                                                                                                                                                                                                                                       { "<Value property=\"Master\" type=\"number\">-0.5</Value>", 7, 0.0f, 0, 0 },
                                                                                                                                                                                                                                                                                                                                       { "<Value type=\"number\" property=\"Presence\">0.9</Value>", 6, 0.5f, 0, 0 }, // keyed by "type"
                                                                                                                                                                                                                                                                                                                                       { "<Value property=\"CompressorOn\" type=\"boolean\">true</Value>", 0, 1.0f, 0, 0 },
                                                                                                                                                                                                                                                                                                                                   },
          // A bass amp's state: "OnBypass", "Gain", "Low", "High" and
          // "Oversampling" are read, its other ten keys passed over.
          { { hydraneState, { 0.0f, 0.0f, 0.1f, 0.2f, 0.5f, 0.3f, 0.5f, 0.5f, 2.0f / 3.0f } } } },
    };

    // Returns a reference into the static table, so callers may hold on to it.
    const Family& familyOf (const Amp& amp)
    {
        // The comparison goes through juce::String because both names are plain char pointers, and
        // == on those would compare addresses.
        for (const auto& f : families)
            if (juce::String (f.name) == amp.family)
                return f;
        // Records the failure without stopping, and the first row is returned so that the caller
        // still has a valid reference.
        ADD_FAILURE() << "no family row for " << amp.family;
        return families[0];
    }

    // Collects the ids in table order. ReadsEachOthersStates takes the last one without checking,
    // so each family needs at least one amp row.
    std::vector<ModuleId> idsOf (const Family& family)
    {
        std::vector<ModuleId> ids;
        for (const auto& a : amps)
            if (juce::String (a.family) == family.name)
                ids.push_back (a.id);
        return ids;
    }

    // Every parameter, a macro and a live switch of the n-th module of a
    // floor away from its default, with values exact in five decimals.
    void setAwayFromDefaults (ModuleModel& m, int n)
    {
        // The loop covers the parameters in index order, and n shifts the pattern so that
        // neighbouring modules on a floor differ. If two modules were swapped in a round trip, the
        // texts would no longer match.
        for (int p = 0; p < m.getNumParameters(); ++p)
        {
            const auto* spec = m.getParameterSpec (p);
            // Leaves this helper only, not the test that called it; the failure still counts.
            ASSERT_NE (spec, nullptr);
            // Sixteenths need at most four decimals (1/16 = 0.0625), so the five-decimal text
            // gives back exactly the same float.
            float value = (float) ((p + 3 * n) % 16) / 16.0f;
            // Switches and steps are rounded when written, so a sixteenth would not survive the
            // trip; they get values that lie on a step. A switch alternates between 0 and 1 with p
            // + n. A choice cycles with n: for three channels, where steps is 2, n = 0 gives 1/2,
            // n = 1 gives 1 and n = 2 wraps to 0.
            if (spec->kind == ParameterKind::toggle)
                value = (float) ((p + n) % 2);
            else if (spec->kind == ParameterKind::choice)
                value = (float) ((n + 1) % (spec->steps + 1)) / (float) spec->steps;
            m.setParameter (p, value);
        }
        // The macro goes on the last parameter but one, with a number that differs per module: 9
        // for n = 0, 10 for n = 1. New models have macro index 0 throughout, so a lost assignment
        // shows in the text.
        m.setMacroIndex (m.getNumParameters() - 2, 9 + n);
        m.setLiveSwitch (n, true);
    }

    // Kept apart from AmpsWithChannels although both take Amp rows, because a suite is
    // instantiated with its own list: this one gets the whole table, the other a filtered one.
    class AmpModules : public CatalogueRows::BuiltRowTest<Amp>
    {
    };

    class AmpFamilies : public ::testing::TestWithParam<Family>
    {
        // A family joins the checks once its amps are in the catalogue.
        void SetUp() override
        {
            // Skipping in SetUp keeps the test body from running. These two ids stand for the
            // whole family, while the round-trip tests go on to create all of its models.
            if (! ModuleCatalogue::isBuilt (GetParam().writer) || ! ModuleCatalogue::isBuilt (GetParam().reader))
                GTEST_SKIP() << "not in the catalogue yet";
        }
    };

    // The amps whose state has a "Channel" (the bass amps have one channel).
    class AmpsWithChannels : public CatalogueRows::BuiltRowTest<Amp>
    {
    };

    // Builds the list from the families' default states, so there is no second list of ids to
    // maintain.
    std::vector<Amp> ampsWithChannels()
    {
        std::vector<Amp> out;
        // The search includes the quotation marks, so it matches the property name itself and not
        // a longer name containing the word. Tollwick and Hydrane have no such property, which
        // leaves 22 of the 28 amps.
        for (const auto& a : amps)
            if (juce::String (familyOf (a).defaultState).contains ("\"Channel\""))
                out.push_back (a);
        return out;
    }

    // gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Amp.
    // Without it, failures would print the struct as raw bytes.
    void PrintTo (const Amp& a, std::ostream* os) { *os << a.name; }
    void PrintTo (const Family& f, std::ostream* os) { *os << f.name; }

    // Every amp the catalogue builds has its row here, so none goes untested.
    TEST (AmpModuleTable, CoversEveryBuiltAmp)
    {
        for (ModuleId id : CatalogueModules::built())
        {
            // The module is created just to ask for its category and is gone at the end of the
            // condition. Modules of other categories are passed over.
            if (createModule (id)->getCategory() != "Amp")
                continue;
            bool found = false;
            for (const auto& a : amps)
                found = found || a.id == id;
            EXPECT_TRUE (found) << moduleNameForId (id) << " has no row in AmpModuleTest.cpp";
        }
    }

    TEST_P (AmpModules, IdentityAndDefaultState)
    {
        const auto& a = GetParam();
        const auto& family = familyOf (a);
        auto m = createModule (a.id);
        ASSERT_NE (m, nullptr);
        // Catches a catalogue entry that builds a sibling class with the right name; the text
        // checks below could not tell the difference.
        EXPECT_TRUE (a.isModelClass (m.get()));
        EXPECT_STREQ (m->getName(), a.name);
        EXPECT_EQ (moduleNameForId (a.id), juce::String (a.name));
        EXPECT_EQ (m->getDescriptiveName(), juce::String (a.description));
        EXPECT_EQ (m->getFormat(), "Effect");
        EXPECT_EQ (m->getCategory(), "Amp");
        EXPECT_EQ (m->getVersion(), a.version);
        EXPECT_EQ (m->getAvailableInputs(), 2);
        EXPECT_EQ (m->getAvailableOutputs(), 2);
        EXPECT_STREQ (createModuleByName (a.name)->getName(), a.name);
        // Fatal on a mismatch, since the loop below uses the family's count as an index range.
        ASSERT_EQ (m->getNumParameters(), family.numParameters);
        for (int p = 0; p < family.numParameters; ++p)
            EXPECT_EQ (m->getMacroIndex (p), 0);
        // Compared before anything is set on the model, so this is the state of a newly made one.
        // The order of the elements is part of the check.
        EXPECT_EQ (toText (*m->createModuleStateXml()), family.defaultState);
        // One input must give one output and two must give two. The same model takes both counts
        // in turn, so the second also shows that the count can change after it was first set.
        for (int count : { 1, 2 })
        {
            m->setNumInputsUsed (count);
            EXPECT_EQ (m->getNumOutputsUsed(), count) << "hands on as many channels as it gets";
        }
    }

    // Each test signal at the default 1x follows the same signal at 8x: in
    // every 20 ms window (5 ms apart) where the 8x render is within 40 dB of its
    // loudest, the 1x render is within 6 dB of it. Oversampling changes how much folds
    // back, not how loud a note is; a stage or loop that latches or goes
    // unstable at the base rate drops a note out for tens of milliseconds, and a
    // network whose image is hot near half the rate, ahead of a stage that
    // blocks on peaks, does so after a hard pick's attack.
    TEST_P (AmpModules, OneTimesFollowsTheEnvelopeOfEightTimes)
    {
        struct Signal
        {
            const char* name;
            // Takes the sample index, the sample rate and the channel and returns one sample, so
            // both renders can generate the identical input.
            float (*value) (int, double, int);
        };
        const Signal signals[] = { { "guitar", &CatalogueModules::guitarSignal }, { "picked", &CatalogueModules::pickedSignal } };
        const float rate = 48000.0f;
        // At 48 kHz a window is 960 samples and a hop 240, so neighbouring windows overlap by
        // three quarters and a short dropout cannot hide across a window edge.
        const int length = (int) (0.65f * rate), window = (int) (0.02f * rate), hop = window / 4;
        for (const auto& signal : signals)
        {
            SCOPED_TRACE (signal.name);
            // Builds a new amp for each call, so no filter or bias state is carried from the 1x
            // render into the 8x one. The argument is the normalised parameter: 0.0 is step 0 (1x)
            // and 1.0 is step 3 (8x).
            auto envelope = [&] (float oversampling) {
                auto m = createModule (GetParam().id);
                m->setParameter (CatalogueModules::findParameter (*m, "OnBypass"), 1.0f);
                m->setParameter (CatalogueModules::findParameter (*m, "Oversampling"), oversampling);
                // Comes after the parameters are set, so the amp is prepared with the oversampling
                // under test and does not switch to it during the render.
                CatalogueModules::prepare (*m, rate, 128, 1);
                const auto out = CatalogueModules::render (*m, length, 128, rate,
                                                           [&] (int i, int) { return signal.value (i, rate, 0); });
                std::vector<double> db;
                // Only whole windows are measured; a remainder at the end that is shorter than a
                // window is dropped.
                for (int start = 0; start + window <= length; start += hop)
                {
                    double sum = 0.0;
                    for (int i = start; i < start + window; ++i)
                        sum += (double) out.left[(size_t) i] * out.left[(size_t) i];
                    // The tiny addend turns digital silence into -300 dB instead of the logarithm
                    // of zero, so the comparisons below work with finite numbers.
                    db.push_back (10.0 * std::log10 (sum / window + 1e-30));
                }
                return db;
            };
            const auto low = envelope (0.0f), high = envelope (1.0f);
            const double loudest = *std::max_element (high.begin(), high.end());
            // Starts at 0, so only windows where 1x is quieter than 8x can move it; being louder
            // is not held against the amp. If no window is quieter, the report reads 0 dB at 0 ms.
            double worst = 0.0;
            size_t worstAt = 0;
            // Window 0, which begins with the first sample, is left out. The level condition looks
            // at the 8x render alone: if the 1x render has fallen silent the window still counts,
            // and that is the very case to catch. With 8x at -10 dB and 1x at -17 dB the
            // difference is -7 dB, which fails the limit below.
            for (size_t w = 1; w < high.size(); ++w)
                if (high[w] > loudest - 40.0 && low[w] - high[w] < worst)
                {
                    worst = low[w] - high[w];
                    worstAt = w;
                }
            // The start of the worst window in milliseconds: window 12 begins at sample 2880,
            // which is 60 ms.
            const double at = (double) worstAt * hop / rate * 1000.0;
            // Printed on success too, so a run's log shows how much margin is left before the
            // limit.
            std::cout << "[ figures  ] " << GetParam().name << ", " << signal.name << ": 1x against 8x at worst " << worst
                      << " dB at " << at << " ms\n";
            EXPECT_GT (worst, -6.0) << "at " << at << " ms";
        }
    }

    // Oversampling takes an amp's aliasing away: the strongest folded harmonic
    // of a -12 dBFS 3.1 kHz sine (FoldedHarmonics) is at 8x at least 12 dB under
    // 1x and below -60 dBc. At 1x it is the circuit's own: Glaivor A's second
    // triode, hit six times past its grid window, sends a square wave through
    // the unloaded tone stack to the phase inverter at +-64 V; the inverter's
    // grid charges its coupling capacitor and it conducts only on the peaks, one
    // pulse per cycle whose harmonics 8 to 11 fold back at -5 to -12 dBc.
    TEST_P (AmpModules, OversamplingLowersTheFoldedHarmonics)
    {
        // The second argument is the oversampling exponent, 0 for 1x and 3 for 8x, and not the
        // normalised value that the envelope test passes.
        const double at1 = FoldedHarmonics::strongestFoldDb (GetParam().id, 0);
        const double at8 = FoldedHarmonics::strongestFoldDb (GetParam().id, 3);
        std::cout << "[ figures  ] " << GetParam().name << ": strongest fold " << at1 << " dBc at 1x, " << at8
                  << " dBc at 8x\n";
        // Two limits, because either can be the stricter one. An amp folding at -5 dBc at 1x would
        // pass this line with -20 dBc, and the -60 dBc limit stops it; one already at -55 dBc at
        // 1x has to get below -67 dBc here.
        EXPECT_LT (at8, at1 - 12.0);
        EXPECT_LT (at8, -60.0);
    }

    // notify false (a preset): values set, nothing started until prepare.
    // notify true (undo/redo): each value takes effect with the next block.
    TEST_P (AmpsWithChannels, ReadingWithAndWithoutNotification)
    {
        const auto& a = GetParam();
        // A separate model is used to look up the parameter, so the ones under test are untouched
        // until they have been prepared.
        auto probe = createModule (a.id);
        const int channel = CatalogueModules::findParameter (*probe, "Channel");
        ASSERT_GE (channel, 0);
        // The highest step is the last channel, 1 or 2 depending on the family. It is never 0, so
        // a change of channel can be told from none.
        const int last = probe->getParameterSpec (channel)->steps;
        for (bool notify : { false, true })
        {
            auto m = createModule (a.id);
            m->setSampleRate (48000.0f);
            m->setBlockSize (64, true);
            // Must come before the read: the point is what reading does to an amp that is already
            // prepared on channel 0.
            m->prepare();
            m->setNumInputsUsed (2);
            // The stored text is the step number, not the normalised value, so the last of three
            // channels is written as "2".
            readState (*m, "<Value property=\"Channel\" type=\"number\">" + juce::String (last) + "</Value>", notify);
            std::vector<float> l (64, 0.0f), r (l);
            // The buffers hold silence and the output is not looked at; the block is there to let
            // the engine act on a value it was notified of.
            m->process (l.data(), r.data(), 64);
            // A channel whose chains settle first is made ready by the timer.
            engineOf (*m).timerCallback();
            // The second block comes after the direct timer call, so a channel made ready there
            // can now be taken up. Without it, amps that defer the switch could still show the old
            // target.
            m->process (l.data(), r.data(), 64);
            // Without notification the target stays at 0 although the parameter has been set,
            // because no prepare follows in this test.
            EXPECT_EQ (engineOf (*m).getChannelTarget(), notify ? last : 0) << notify;
        }
    }

    // The written step is the step that sounds (round half to even of v x N).
    TEST_P (AmpFamilies, WrittenStepsAreTheStepsThatSound)
    {
        // Rounding with halves to even decides the rows. With three channels 0.25 x 2 = 0.5 goes
        // down to 0 and 0.75 x 2 = 1.5 goes up to 2; for oversampling 0.5 x 3 = 1.5 gives 2.
        // Rounding halves upward would write 1 for the first of these.
        const auto& family = GetParam();
        auto m = createModule (family.writer);
        const int channelParameter = CatalogueModules::findParameter (*m, "Channel");
        for (const auto& c : family.written)
        {
            // One model serves all rows of the family, so a channel set by an earlier row would
            // still be in force. It goes back to 0 before any row that checks the channel, which
            // is why rows about other parameters expect channel 0.
            if (c.channel >= 0)
                m->setParameter (channelParameter, 0.0f);
            // Comes after the reset, since the row may be setting the channel itself.
            m->setParameter (c.parameter, c.value);
            const auto state = m->createModuleStateXml();
            EXPECT_EQ (state->getChildElement (c.parameter)->getAllSubText(), juce::String (c.text))
                << c.parameter << " " << c.value;
            // Ties the text to the engine: the channel it was asked for must be the step just
            // written, not one rounded by another rule. Rows with -1 check the text alone.
            if (c.channel >= 0)
                EXPECT_EQ (engineOf (*m).getChannelRequested(), c.channel) << c.parameter << " " << c.value;
        }
    }

    // Reading: steps divided by N; values outside their range (a hand-edited
    // preset) limited, so no channel or oversampling set outside the tables is
    // ever selected; unknown keys and elements keyed by another first attribute
    // passed over; the last of two elements wins; nothing to read leaves the
    // defaults.
    TEST_P (AmpFamilies, ReadsAndLimitsStoredValues)
    {
        const auto& family = GetParam();
        for (const auto& c : family.reads)
        {
            // A new model per row, so what is not named in the row's XML is at its default, as the
            // rows with unknown keys rely on.
            auto m = createModule (family.reader);
            readState (*m, c.xml);
            EXPECT_EQ (m->getParameter (c.parameter), c.expected) << c.xml;
            if (c.channel >= 0)
                EXPECT_EQ (engineOf (*m).getChannelRequested(), c.channel) << c.xml;
            if (c.exponent >= 0)
                EXPECT_EQ (engineOf (*m).getOversamplingExponent(), c.exponent) << c.xml;
        }

        // The null state is read with notification on, and the model must still write exactly the
        // default text afterwards.
        auto m = createModule (family.reader);
        m->readModuleStateXml (nullptr, nullptr, true); // nothing to read
        EXPECT_EQ (toText (*m->createModuleStateXml()), family.defaultState);
    }

    // The models of a family read each other's states in full; another
    // family's state gives the keys the two share and nothing else.
    TEST_P (AmpFamilies, ReadsEachOthersStates)
    {
        const auto& family = GetParam();
        const auto ids = idsOf (family);
        // The last model of the family in table order is the one that writes; it is also among the
        // readers below.
        auto source = createModule (ids.back());
        // The last parameter is "Oversampling" in all families and gets its top step. The others
        // cycle through 0.125, 0.375, 0.625 and 0.875, which are exact in five decimals and differ
        // from the defaults of 0, 0.5 and 1.
        for (int p = 0; p < source->getNumParameters(); ++p)
            source->setParameter (p, p == source->getNumParameters() - 1 ? 1.0f : (float) (p % 4) / 4.0f + 0.125f);
        // The texts are compared, not the parameters, because steps are rounded on writing: a
        // three-channel "Channel" of 0.375 is written as step 1 and reads back as 0.5, yet both
        // models write the same text.
        const auto written = toText (*source->createModuleStateXml());
        for (ModuleId id : ids)
        {
            auto m = createModule (id);
            auto state = parse (written);
            // The text already has its MODULESTATE element, so it bypasses readState, which would
            // wrap it a second time.
            m->readModuleStateXml (state->getFirstChildElement(), nullptr, false);
            EXPECT_EQ (toText (*m->createModuleStateXml()), written) << id;
        }

        for (const auto& f : family.foreign)
        {
            auto m = createModule (family.reader);
            readState (*m, f.xml);
            // Fatal on a mismatch, as the loop indexes the expected values by parameter number.
            ASSERT_EQ ((int) f.expected.size(), m->getNumParameters());
            for (int i = 0; i < m->getNumParameters(); ++i)
                EXPECT_EQ (m->getParameter (i), f.expected[(size_t) i]) << i;
        }
    }

    // A floor of the family's models with every parameter, macro and live switch
    // away from its default, written, read into a new floor and written again:
    // the same bytes. The second floor's amps sound as the first's.
    TEST_P (AmpFamilies, FloorOfAmpsRoundTripsByteForByte)
    {
        const auto& family = GetParam();
        FloorModel a;
        a.setSampleRate (48000.0f);
        a.setBlockSize (128, true);
        // Counts the modules added. It gives each one its own pattern of values, and afterwards
        // serves as the number the second floor must hold.
        int n = 0;
        for (ModuleId id : idsOf (family))
        {
            auto* m = a.addModule (0, id, nullptr);
            ASSERT_NE (m, nullptr);
            setAwayFromDefaults (*m, n++);
        }
        a.setNumInputs (2);
        a.arrangeChannels();
        // Taken after the inputs are set and the channels arranged, but before anything is
        // prepared or played.
        const auto first = toText (*a.createFloorXml (0));
        // Two equally incomplete documents would match each other, so the first text is checked
        // for each model's name here and for the parameter names just below.
        for (ModuleId id : idsOf (family))
            EXPECT_TRUE (first.contains (moduleNameForId (id))) << id;
        for (int p = 0; p < family.numParameters; ++p)
            EXPECT_TRUE (first.contains ("\"" + juce::String (a.getModule (0)->getParameterName (p)) + "\""));

        FloorModel b;
        b.setSampleRate (48000.0f);
        b.setBlockSize (128, true);
        // Reads into a floor that has been given its sample rate and block size but no modules;
        // the XML alone has to bring them.
        b.readFloorXml (*parse (first), nullptr);
        ASSERT_EQ (b.getNumModules(), n);
        // Compared before the second floor gets its inputs and channel arrangement, so the match
        // rests on what was read and not on later setup.
        EXPECT_EQ (toText (*b.createFloorXml (0)), first);

        // The same parameters give the same sound.
        a.prepare();
        // Follows the same order as the first floor, inputs, channel arrangement, prepare, so that
        // both start the sound check from the same condition.
        b.setNumInputs (2);
        b.arrangeChannels();
        b.prepare();
        std::vector<float> la (512), ra (512);
        // A sine of 0.05 radians per sample, about 382 Hz at 48 kHz, with a peak of 0.2 and the
        // same on both sides.
        for (size_t i = 0; i < la.size(); ++i)
            la[i] = ra[i] = 0.2f * (float) std::sin (0.05 * (double) i);
        // Copied before the first call because process works in place and overwrites its input.
        std::vector<float> lb (la), rb (ra);
        a.process (la.data(), ra.data(), 512);
        b.process (lb.data(), rb.data(), 512);
        // Exact equality with no tolerance: two floors with equal parameters and equal input must
        // run the same arithmetic, so any difference points to a value that did not survive the
        // trip.
        EXPECT_EQ (la, lb);
        EXPECT_EQ (ra, rb);
    }

    // The main preset: a patch with each of the family's models (settings away
    // from the defaults) written to a file, loaded into a new processor and
    // written again: the same bytes; the host's state blob carries the same patch.
    TEST_P (AmpFamilies, PresetWithEachAmpRoundTripsByteForByte)
    {
        const auto& family = GetParam();
        using Processor = FerrocantoOneV2PluginAudioProcessor;
        // createPluginFilter returns a plain pointer that the caller owns, so it goes straight
        // into a unique_ptr. The static cast gives access to the floor model and the patch
        // functions.
        auto source = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
        int n = 0;
        for (ModuleId id : idsOf (family))
        {
            // Adds the module together with the processor's floor controller, where the floor test
            // passes null, so the models are exercised as part of a complete plug-in.
            auto* m = source->floorModel->addModule (0, id, source->floorController.get());
            ASSERT_NE (m, nullptr);
            // Starts the pattern at 1 instead of 0, so the first model gets other values than in
            // the floor test; its macro index, for instance, is 10 and not 9.
            setAwayFromDefaults (*m, n + 1);
            ++n;
        }

        const auto written = PresetFiles::writtenText (*source);
        // As in the floor test, this rules out a match between two texts that both lack a model or
        // its parameters.
        for (ModuleId id : idsOf (family))
            EXPECT_TRUE (written.contains (moduleNameForId (id))) << id;
        for (int p = 0; p < family.numParameters; ++p)
            EXPECT_TRUE (written.contains ("\"" + juce::String (source->floorModel->getModule (0)->getParameterName (p)) + "\""));

        auto loaded = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
        // The parsed document is a temporary that lives until the end of this statement, which
        // covers the whole load.
        loaded->loadPatchXml (juce::parseXML (written).get(), true);
        // Stops here if modules are absent, since the text comparison below would then just print
        // two long documents.
        ASSERT_EQ (loaded->floorModel->getNumModules(), n);
        EXPECT_EQ (PresetFiles::writtenText (*loaded), written);

        // The second route, independent of the preset file: the state goes through the host's
        // binary blob into a third processor that has loaded nothing before.
        juce::MemoryBlock state;
        source->getStateInformation (state);
        auto restored = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
        restored->setStateInformation (state.getData(), (int) state.getSize());
        // Both patches are made by the same call with the same argument, so the comparison
        // concerns what the blob carried and not the preset file's own layout.
        EXPECT_EQ (toText (*restored->createPatchXml (true)), toText (*source->createPatchXml (true)));
    }

    // The suffix is built from the id because gtest allows only letters, digits and underscores in
    // test names, and the amp names contain spaces.
    INSTANTIATE_TEST_SUITE_P (Amps, AmpModules, ::testing::ValuesIn (amps),
                              [] (const ::testing::TestParamInfo<Amp>& info) { return "id" + std::to_string (info.param.id); });
    // ValuesIn copies the rows into its own storage, so passing the temporary vector is fine.
    INSTANTIATE_TEST_SUITE_P (Amps, AmpsWithChannels, ::testing::ValuesIn (ampsWithChannels()),
                              [] (const ::testing::TestParamInfo<Amp>& info) { return "id" + std::to_string (info.param.id); });
    // Family names go into the test names unchanged, so a new family's name has to be a single
    // word of letters or digits, and unique in the table.
    INSTANTIATE_TEST_SUITE_P (Amps, AmpFamilies, ::testing::ValuesIn (families),
                              [] (const ::testing::TestParamInfo<Family>& info) { return std::string (info.param.name); });
}
