#include "Processor/Module/ModuleCatalogueInterface.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Module/ModuleFxNotAvailableModel.h"
#include "Modules/ModuleAmpBrandoleBuilders.h"
#include "Modules/ModuleAmpDiodrumBuilders.h"
#include "Modules/ModuleAmpPistrelBuilders.h"
#include "Modules/ModuleAmpGlaivorBuilders.h"
#include "Modules/ModuleAmpCinnabrixBuilders.h"
#include "Modules/ModuleAmpHydraneBuilders.h"
#include "Modules/ModuleAmpLattoraBuilders.h"
#include "Modules/ModuleAmpTollwickBuilders.h"
#include "Modules/ModuleAmpTressaBuilders.h"
#include "Modules/ModuleAmpVeltraBuilders.h"
#include "Modules/ModuleBassDriveBuilders.h"
#include "Modules/ModuleBoosterBuilders.h"
#include "Modules/ModuleCabinetBuilders.h"
#include "Modules/ModuleDriveBuilders.h"
#include "Modules/ModuleFuzzBuilders.h"
#include "Modules/ModuleFxDelayBuilders.h"
#include "Modules/ModuleFxDynamicsBuilders.h"
#include "Modules/ModuleFxEqualizerBuilders.h"
#include "Modules/ModuleFxFilterBuilders.h"
#include "Modules/ModuleFxIRQuadBuilders.h"
#include "Modules/ModuleFxModulationBuilders.h"
#include "Modules/ModuleFxPitchBuilders.h"
#include "Modules/ModuleFxReverbBuilders.h"
#include "Modules/ModuleFxSpoolixBuilders.h"
#include "Modules/ModuleFxUtilityBuilders.h"

#include <cstring>

// Each family's builders come from its light header (Modules/ModuleBuilder.h):
// no engine is read here. The container is the floor's own module.
namespace
{
    std::unique_ptr<ModuleModel> buildModuleContainerModel()
    {
        return std::make_unique<ModuleContainerModel>();
    }
} // namespace

namespace ModuleCatalogue
{
    const std::vector<CatalogueEntry>& entries()
    {
        // Rows without a builder are kinds whose module class is not part of this
        // build yet; they load as placeholders that keep their data. Each row:
        // id, display name, class, builder; category, description, version,
        // replacement family, default cabinet.
        static const std::vector<CatalogueEntry> table {
            { 100, "Lattora Amp I", "ModuleAmpLattoraIModel", &buildModuleAmpLattoraIModel,
              "Amp", "Sharp and bitting, FMV type tonestack model.", "1.0.1", 1, "4x12 - Standard British" },
            { 101, "Lattora Amp II", "ModuleAmpLattoraIIModel", &buildModuleAmpLattoraIIModel,
              "Amp", "Full mid tone, baxandall type tonestack model.", "1.0.1", 1, "4x12 - Modern US" },
            { 102, "Lattora Amp III", "ModuleAmpLattoraIIIModel", &buildModuleAmpLattoraIIIModel,
              "Amp", "Big tonal and heavy character.", "1.0.1", 1, "4x12 - Metal US" },
            { 103, "Cinnabrix Amp A", "ModuleAmpCinnabrixAModel", &buildModuleAmpCinnabrixAModel,
              "Amp", "Tube amp, warm, thick overdrive, dynamic.", "1.0.1", 2, "2x12 - Black Tolex" },
            { 104, "Cinnabrix Amp B", "ModuleAmpCinnabrixBModel", &buildModuleAmpCinnabrixBModel,
              "Amp", "Solid state, mellow, crunchy.", "1.0.1", 2, "1 x 8 - Cloth Grill" },
            { 105, "Cinnabrix Amp C", "ModuleAmpCinnabrixCModel", &buildModuleAmpCinnabrixCModel,
              "Amp", "Clean, Sparkling, tight.", "1.0.1", 2, "1x12 - Red Tolex" },
            { 106, "Brandole Amp A", "ModuleAmpBrandoleAModel", &buildModuleAmpBrandoleAModel,
              "Amp", "Big, crunchy, and chimey.", "1.0.0", 3, "4x12 - Classic British" },
            { 107, "Brandole Amp B", "ModuleAmpBrandoleBModel", &buildModuleAmpBrandoleBModel,
              "Amp", "Bold, fat, but still clear.", "1.0.0", 3, "4x12 - Reissue British" },
            { 108, "Brandole Amp C", "ModuleAmpBrandoleCModel", &buildModuleAmpBrandoleCModel,
              "Amp", "Heavy and dirty with long sustain.", "1.0.0", 3, "4x12 - Lead British" },
            { 109, "Pistrel Amp A", "ModuleAmpPistrelAModel", &buildModuleAmpPistrelAModel,
              "Amp", "Crystal clear, spanky, and bright clean tone.", "1.0.1", 4, "2x12 - Black Twin" },
            { 110, "Pistrel Amp B", "ModuleAmpPistrelBModel", &buildModuleAmpPistrelBModel,
              "Amp", "Probably the most used amp for the blues.", "1.0.1", 4, "4x10 - Tweed Bass" },
            { 111, "Pistrel Amp C", "ModuleAmpPistrelCModel", &buildModuleAmpPistrelCModel,
              "Amp", "Bell-like clean tones. Articulate, punchy, and slightly compressed.", "1.0.1", 4, "1x12 - Hot-Rodded" },
            { 112, "Glaivor Amp A", "ModuleAmpGlaivorAModel", &buildModuleAmpGlaivorAModel,
              "Amp", "Thick and clean. A powerful choice for playing with effect pedals.", "1.0.0", 5, "2x12 - Dual Rocker" },
            { 113, "Glaivor Amp B", "ModuleAmpGlaivorBModel", &buildModuleAmpGlaivorBModel,
              "Amp", "Meaty and crunchy. Delivers punchy, mid-forward distortion on channel 2.", "1.0.0", 5, "2x12 - Metal Rocker" },
            { 114, "Glaivor Amp C", "ModuleAmpGlaivorCModel", &buildModuleAmpGlaivorCModel,
              "Amp", "Modern high gain type sound. Pushing massive distortion with long sustain.", "1.0.0", 5, "4x12 - Heavy Duty" },
            { 115, "Tollwick Amp A", "ModuleAmpTollwickAModel", &buildModuleAmpTollwickAModel,
              "Amp", "Breaks up and overdrives early. Raw and raucous.", "1.0.0", 6, "2x12 - AC Tone" },
            { 116, "Tollwick Amp B", "ModuleAmpTollwickBModel", &buildModuleAmpTollwickBModel,
              "Amp", "Fat and slightly compressed. Sounds thick with overdrive or distortion.", "1.0.0", 6, "2x12 - Full Range" },
            { 117, "Tollwick Amp C", "ModuleAmpTollwickCModel", &buildModuleAmpTollwickCModel,
              "Amp", "Cleaner sound with huge headroom, instantly recognizable for that loud jangly tone.", "1.0.0", 6, "2x12 - NT Tone" },
            { 118, "Diodrum Amp A", "ModuleAmpDiodrumAModel", &buildModuleAmpDiodrumAModel,
              "Amp", "Low gain. Clean and pristine sound. Covers a wide frequency spectrum.", "1.0.0", 7, "2x12 - Hybrid" },
            { 119, "Diodrum Amp B", "ModuleAmpDiodrumBModel", &buildModuleAmpDiodrumBModel,
              "Amp", "Vintage tone. Raw, expressive, and crunchy. Very musical saturation.", "1.0.0", 7, "4x12 - Closed Back" },
            { 120, "Diodrum Amp C", "ModuleAmpDiodrumCModel", &buildModuleAmpDiodrumCModel,
              "Amp", "Aggressive high gain sound. Dark, thick, tight, and responsive.", "1.0.0", 7, "4x12 - Half Back" },
            { 121, "Tressa Amp A", "ModuleAmpTressaAModel", &buildModuleAmpTressaAModel,
              "Amp", "Beautiful and rich clean channel. Tight Lead Channel with 80s flavor.", "1.0.0", 8, "4x12 - Heavy Fifty" },
            { 122, "Tressa Amp B", "ModuleAmpTressaBModel", &buildModuleAmpTressaBModel,
              "Amp", "Thick and full midrange with tight low end that delivers the famous brown sound.", "1.0.0", 8, "2x12 - Combo Fifty" },
            { 123, "Tressa Amp C", "ModuleAmpTressaCModel", &buildModuleAmpTressaCModel,
              "Amp", "Deep and aggressive with monstrous gain that will please all metalheads.", "1.0.0", 8, "2x12 - Oversized Fifty" },
            { 124, "Hydrane Bass Amp Valve", "ModuleAmpHydraneValveModel", &buildModuleAmpHydraneValveModel,
              "Amp", "Tube flavored. Warm, mellow, slightly compressed.", "1.0.0", 9, "8x10 - Classic USA (Bass)" },
            { 125, "Hydrane Bass Amp Fet", "ModuleAmpHydraneFetModel", &buildModuleAmpHydraneFetModel,
              "Amp", "Solid-state powered. Thick, punchy, dynamic.", "1.0.0", 9, "1x12 - German (Bass)" },
            { 126, "Hydrane Bass Amp Drive", "ModuleAmpHydraneDriveModel", &buildModuleAmpHydraneDriveModel,
              "Amp", "Overdriven, from mild drive to gritty fuzz.", "1.0.0", 9, "4x10 - California (Bass)" },
            { 127, "Veltra Amp", "ModuleAmpVeltraModel", &buildModuleAmpVeltraModel,
              "Amp", "Halvex's first generation amp.", "1.0.0", 10, "4x12 - Vintage British" },
            { 200, "Cabinet Modeler", "ModuleCabinetStandardModel", &buildModuleCabinetStandardModel,
              "Cabinet", "Various cabinet and mic models.", "1.0.0", 11, nullptr },
            { 300, "Blues Overdrive", "ModuleFxBluesOverdriveModel", &buildModuleFxBluesOverdriveModel,
              "Overdrive", "Imitates overdriven British amps.", "1.0.0", 12, nullptr },
            { 301, "Boutique Overdrive", "ModuleFxBoutiqueOverdriveModel", &buildModuleFxBoutiqueOverdriveModel,
              "Overdrive", "A custom made overdrive, sounds fat and dynamic.", "1.0.0", 12, nullptr },
            { 302, "Mad Overdrive", "ModuleFxMadOverdriveModel", &buildModuleFxMadOverdriveModel,
              "Overdrive", "Hard, thick and retains the dynamic of your playing.", "1.0.0", 12, nullptr },
            { 303, "Modern Overdrive", "ModuleFxModernOverdriveModel", &buildModuleFxModernOverdriveModel,
              "Overdrive", "Overdrive model that can be pushed into dense distortion.", "1.0.0", 12, nullptr },
            { 304, "Pro Overdrive", "ModuleFxProOverdriveModel", &buildModuleFxProOverdriveModel,
              "Overdrive", "Warm and tight, the classic screamer sound.", "1.0.0", 12, nullptr },
            { 400, "Classic Distortion", "ModuleFxClassicDistortionModel", &buildModuleFxClassicDistortionModel,
              "Distortion", "Singin leads and rockin' hard.", "1.0.0", 13, nullptr },
            { 401, "Heavy Distortion", "ModuleFxHeavyDistortionModel", &buildModuleFxHeavyDistortionModel,
              "Distortion", "Penetrates from mild to heavy. ", "1.0.0", 13, nullptr },
            { 402, "Lead Distortion", "ModuleFxLeadDistortionModel", &buildModuleFxLeadDistortionModel,
              "Distortion", "Ringing mids for screaming leads.", "1.0.0", 13, nullptr },
            { 403, "Metal Distortion", "ModuleFxMetalDistortionModel", &buildModuleFxMetalDistortionModel,
              "Distortion", "Dark and thick, the solid metal gear.", "1.0.0", 13, nullptr },
            { 404, "Pro Distortion", "ModuleFxProDistortionModel", &buildModuleFxProDistortionModel,
              "Distortion", "Fat and sharp edge for your tone.", "1.0.0", 13, nullptr },
            { 405, "Bass Grindelo Distortion", "ModuleFxBassGrindeloDistortionModel", &buildModuleFxBassGrindeloDistortionModel,
              "Distortion", "Chunky, meaty, and heavy bass-distortion.", "1.0.0", 0, nullptr },
            { 500, "Big Fuzz", "ModuleFxBigFuzzModel", &buildModuleFxBigFuzzModel,
              "Fuzz", "The gritty and wooly sustaining note.", "1.0.0", 14, nullptr },
            { 501, "Trans Fuzz", "ModuleFxTransFuzzModel", &buildModuleFxTransFuzzModel,
              "Fuzz", "Blistering rhythm and singing leads.", "1.0.0", 14, nullptr },
            { 502, "Vintage Fuzz", "ModuleFxVintageFuzzModel", &buildModuleFxVintageFuzzModel,
              "Fuzz", "The familiar fuzzy transistor sound.", "1.0.0", 14, nullptr },
            { 503, "Sustainer Fuzz", "ModuleFxSustainerFuzzModel", &buildModuleFxSustainerFuzzModel,
              "Fuzz", "Modern recreation of the sound from the 60's.", "1.0.0", 14, nullptr },
            { 504, "Zepp Fuzz", "ModuleFxZeppFuzzModel", &buildModuleFxZeppFuzzModel,
              "Fuzz", "The vintage british rock sound.", "1.0.0", 14, nullptr },
            { 600, "Bass Gritmore Preamp", "ModuleFxBassGritmorePreampModel", &buildModuleFxBassGritmorePreampModel,
              "Preamp", "Tube driven crunchy bass-booster.", "1.0.0", 0, nullptr },
            { 601, "Bass Thrumbel Preamp", "ModuleFxBassThrumbelPreampModel", &buildModuleFxBassThrumbelPreampModel,
              "Preamp", "Extended range tonal shaping bass-preamp.", "1.0.0", 0, nullptr },
            { 700, "T-Treble Booster", "ModuleFxTollwickTrebleBoosterModel", &buildModuleFxTollwickTrebleBoosterModel,
              "Booster", "Overdriven booster that focuses to increase the high frequency.", "1.0.0", 16, nullptr },
            { 800, "VCA Compressor", "ModuleFxVCACompressorModel", &buildModuleFxVCACompressorModel,
              "Compressor", "Fast, modern, and sounds very clean.", "1.0.0", 17, nullptr },
            { 801, "Fet Compressor", "ModuleFxFetCompressorModel", &buildModuleFxFetCompressorModel,
              "Compressor", "Aggressive behavior and adds distinct color to the resulting sound.", "1.0.0", 17, nullptr },
            { 802, "Opto Compressor", "ModuleFxOptoCompressorModel", &buildModuleFxOptoCompressorModel,
              "Compressor", "Slowest reaction, but gives more characteristics and tightness.", "1.0.0", 17, nullptr },
            { 900, "Silencer Noise Gate", "ModuleFxSilencerGateModel", &buildModuleFxSilencerGateModel,
              "Gate", "Remove unwanted noises from your sound with this noise supressor.", "1.0.0", 0, nullptr },
            { 1000, "Guitar Graphic Equalizer", "ModuleFxGuitarGraphicEqualizerModel", &buildModuleFxGuitarGraphicEqualizerModel,
              "Equalizer", "Frequency range tuned for electric guitar.", "1.0.1", 18, nullptr },
            { 1001, "Bass Graphic Equalizer", "ModuleFxBassGraphicEqualizerModel", &buildModuleFxBassGraphicEqualizerModel,
              "Equalizer", "Frequency range tuned for bass instruments.", "1.0.1", 18, nullptr },
            { 1002, "Wide Graphic Equalizer", "ModuleFxWideGraphicEqualizerModel", &buildModuleFxWideGraphicEqualizerModel,
              "Equalizer", "All-purpose wide band frequency range.", "1.0.1", 18, nullptr },
            { 1100, "CB Wah", "ModuleFxCBWahFilterModel", &buildModuleFxCBWahFilterModel,
              "Filter", "The versatile cry baby voicing.", "1.0.0", 19, nullptr },
            { 1101, "AX Wah", "ModuleFxAXWahFilterModel", &buildModuleFxAXWahFilterModel,
              "Filter", "Boutique sound of axis wah.", "1.0.0", 19, nullptr },
            { 1102, "VG Wah", "ModuleFxVGWahFilterModel", &buildModuleFxVGWahFilterModel,
              "Filter", "Vintage 'grey wah' sound.", "1.0.0", 19, nullptr },
            { 1103, "Mu Filter", "ModuleFxMuFilterModel", &buildModuleFxMuFilterModel,
              "Filter", "Mutron variable filter with three modes: low pass, high pass, and band pass.", "1.0.0", 19, nullptr },
            { 1104, "HPLP Filter", "ModuleFxHPLPFilterModel", &buildModuleFxHPLPFilterModel,
              "Filter", "Highpass and lowpass Filter settings.", "1.0.0", 0, nullptr },
            { 1200, "Ensemble Chorus", "ModuleFxEnsembleChorusModel", &buildModuleFxEnsembleChorusModel,
              "Chorus", "A true classic chorusing effect with great tone. soft, deep, and rich.", "1.0.0", 20, nullptr },
            { 1201, "Dimension Chorus", "ModuleFxDimensionChorusModel", &buildModuleFxDimensionChorusModel,
              "Chorus", "Add thickness, 3 dimensional depth and width.", "1.0.1", 20, nullptr },
            { 1202, "Tribunal Chorus", "ModuleFxTribunalChorusModel", &buildModuleFxTribunalChorusModel,
              "Chorus", "Big spectrum creates rich soundscapes with multiple modulations combined.", "1.0.0", 20, nullptr },
            { 1300, "Royal Flanger", "ModuleFxRoyalFlangerModel", &buildModuleFxRoyalFlangerModel,
              "Flanger", "Dense, metallic, and robotic. The vintage flanging effect.", "1.0.0", 21, nullptr },
            { 1301, "Jet Flanger", "ModuleFxJetFlangerModel", &buildModuleFxJetFlangerModel,
              "Flanger", "Warm and massive. Creates supersonic jet howl or cool spacey.", "1.0.0", 21, nullptr },
            { 1302, "Electro Flanger", "ModuleFxElectroFlangerModel", &buildModuleFxElectroFlangerModel,
              "Flanger", "Darker sound with swirly, chorusy, and trippy sound.", "1.0.0", 21, nullptr },
            { 1400, "Phase One Phaser", "ModuleFxPhaseOnePhaserModel", &buildModuleFxPhaseOnePhaserModel,
              "Phaser", "Mild phasing effect, great for clean tone. Less dramatic sweep.", "1.0.0", 22, nullptr },
            { 1401, "Dual Phase Phaser", "ModuleFxDualPhasePhaserModel", &buildModuleFxDualPhasePhaserModel,
              "Phaser", "Warm and thick phasing sound that sounds great with distorted guitar tones.", "1.0.0", 22, nullptr },
            { 1402, "Multi Phase Phaser", "ModuleFxMultiPhasePhaserModel", &buildModuleFxMultiPhasePhaserModel,
              "Phaser", "More intense effect. Offers more than a standard wobbling effect.", "1.0.0", 22, nullptr },
            { 1500, "Sine Tremolo", "ModuleFxSineTremoloModel", &buildModuleFxSineTremoloModel,
              "Tremolo", "Sine wave tremolo oscillation.", "1.0.0", 23, nullptr },
            { 1501, "Square Tremolo", "ModuleFxSquareTremoloModel", &buildModuleFxSquareTremoloModel,
              "Tremolo", "Square wave tremolo oscillation.", "1.0.0", 23, nullptr },
            { 1502, "Triangle Tremolo", "ModuleFxTriangleTremoloModel", &buildModuleFxTriangleTremoloModel,
              "Tremolo", "Triangle or sawtooth wave tremolo oscillation.", "1.0.0", 23, nullptr },
            { 1800, "Bendroo Pitch Shifter", "ModuleFxBendrooPitchShifterModel", &buildModuleFxBendrooPitchShifterModel,
              "Pitch", "High precision, pitch shifter/bender effect.", "1.0.1", 0, nullptr },
            { 1801, "Chordamatic Harmonizer", "ModuleFxChordamaticHarmonizerModel", &buildModuleFxChordamaticHarmonizerModel,
              "Pitch", "Quad engine polyphonic pitch shifter/harmonizer.", "1.0.0", 0, nullptr },
            { 1900, "Digital Delay", "ModuleFxDigitalDelayModel", &buildModuleFxDigitalDelayModel,
              "Delay", "Clean and clear, with wide frequency range.", "1.0.0", 25, nullptr },
            { 1901, "Analog Delay", "ModuleFxAnalogDelayModel", &buildModuleFxAnalogDelayModel,
              "Delay", "Dark and mushy, inspired by the bucket brigade delay pedals.", "1.0.0", 25, nullptr },
            { 1902, "Tape Delay", "ModuleFxTapeDelayModel", &buildModuleFxTapeDelayModel,
              "Delay", "Simulated the warm and lush sound of vintage tape units.", "1.0.1", 25, nullptr },
            { 1903, "Lo-Fi Delay", "ModuleFxLoFiDelayModel", &buildModuleFxLoFiDelayModel,
              "Delay", "Grainy and dirty, lower bitrate with reduced frequency range.", "1.0.1", 25, nullptr },
            { 1904, "Reverse Delay", "ModuleFxReverseDelayModel", &buildModuleFxReverseDelayModel,
              "Delay", "Repeats the signal backwards for ethereal and ambient effect.", "1.0.0", 25, nullptr },
            { 2000, "Room Reverb", "ModuleFxRoomReverbModel", &buildModuleFxRoomReverbModel,
              "Reverb", "Tight and fat roomy sound.", "1.0.0", 26, nullptr },
            { 2001, "Hall Reverb", "ModuleFxHallReverbModel", &buildModuleFxHallReverbModel,
              "Reverb", "Big and wide concert space.", "1.0.0", 26, nullptr },
            { 2002, "Plate Reverb", "ModuleFxPlateReverbModel", &buildModuleFxPlateReverbModel,
              "Reverb", "Simulated vibrating metal plate.", "1.0.0", 26, nullptr },
            { 2003, "Spring Reverb", "ModuleFxSpringReverbModel", &buildModuleFxSpringReverbModel,
              "Reverb", "Simulating mechanical springs commonly found on guitar amps.", "1.0.0", 26, nullptr },
            { 2004, "Shimmer Reverb", "ModuleFxShimmerReverbModel", &buildModuleFxShimmerReverbModel,
              "Reverb", "Haunting and atmospheric, created by pitch shifting the reverb tails.", "1.0.0", 26, nullptr },
            { 2005, "C-Spring Reverb", "ModuleFxCinnabrixSpringReverbModel", &buildModuleFxCinnabrixSpringReverbModel,
              "Reverb", "Spring reverb emulation.", "1.0.0", 26, nullptr },
            { 2100, "Volume", "ModuleFxVolumeModel", &buildModuleFxVolumeModel,
              "Other", "Volume with various setting. Volume pedal type.", "1.0.0", 0, nullptr },
            { 2101, "Stereo Panner", "ModuleFxStereoPannerModel", &buildModuleFxStereoPannerModel,
              "Other", "Stereo panning utilities with volume.", "1.0.0", 0, nullptr },
            { 2102, "Kill Switch", "ModuleFxKillSwitchModel", &buildModuleFxKillSwitchModel,
              "Other", "Mute incoming audio signal.", "1.0.0", 0, nullptr },
            { 2103, "Blank Panel", "ModuleFxBlankPanelModel", &buildModuleFxBlankPanelModel,
              "Other", "Module interface spacer, no processing.", "1.0.0", 0, nullptr },
            { 2104, "Spoolix", "ModuleFxSpoolixModel", &buildModuleFxSpoolixModel,
              "Other", "Play and record audio file.", "1.0.0", 0, nullptr },
            { 2105, "IRQuad", "ModuleFxIRQuadModel", &buildModuleFxIRQuadModel,
              "Other", "Multi purpose quad IR loader with various routing configuration.", "1.0.0", 0, nullptr },
            { 2201, "Container", "ModuleContainerModel", &buildModuleContainerModel,
              "Container", "Create serial, parallel or crossover configurations.", "1.0.0", 0, nullptr },
            { 9999, "Not Available", "ModuleFxNotAvailableModel", nullptr,
              "Not Available", "--", "1.0.0", 0, nullptr },
        };
        return table;
    }

    const CatalogueEntry* findById (ModuleId id)
    {
        for (const auto& e : entries())
            if (e.id == id)
                return &e;
        return nullptr;
    }

    bool isBuilt (ModuleId id)
    {
        const auto* e = findById (id);
        return e != nullptr && e->create != nullptr;
    }

    bool isAmp (ModuleId id)
    {
        const auto* e = findById (id);
        return e != nullptr && std::strcmp (e->category, "Amp") == 0;
    }

    const CatalogueEntry& rowOf (ModuleId id)
    {
        const auto* e = findById (id);
        jassert (e != nullptr);
        return e != nullptr ? *e : *findById (notAvailableId);
    }
} // namespace ModuleCatalogue

std::unique_ptr<ModuleModel> createModule (ModuleId id)
{
    if (const auto* e = ModuleCatalogue::findById (id))
    {
        if (e->create != nullptr)
            return e->create();
        if (id != ModuleCatalogue::notAvailableId)
            return std::make_unique<ModuleFxNotAvailableModel> (juce::String::fromUTF8 (e->displayName));
    }
    return std::make_unique<ModuleFxNotAvailableModel> (juce::String (id));
}

std::unique_ptr<ModuleModel> createModuleByName (const juce::String& name)
{
    const auto id = moduleIdForName (name);
    if (id < 0)
        return std::make_unique<ModuleFxNotAvailableModel> (name);
    return createModule (id);
}

ModuleId moduleIdForName (const juce::String& name)
{
    if (name.isEmpty())
        return -1;
    for (const auto& e : ModuleCatalogue::entries())
        if (name == juce::String::fromUTF8 (e.displayName))
            return e.id;
    return -1;
}

juce::String moduleNameForId (ModuleId id)
{
    if (const auto* e = ModuleCatalogue::findById (id))
        return juce::String::fromUTF8 (e->displayName);
    return {};
}

// A module's identity is its catalogue row: it is set here, beside the table,
// so the module base does not include the catalogue.
void ModuleModel::setIdentity (const CatalogueEntry& row)
{
    name = row.displayName;
    descriptiveName = juce::String::fromUTF8 (row.description);
    category = juce::String::fromUTF8 (row.category);
    version = juce::String::fromUTF8 (row.version);
}
