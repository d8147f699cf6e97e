/*
 * Holds the table of module kinds and answers from it: lookup by id or by display name, the built
 * and amp tests, and the factory that turns an id into a module. Lookups by id go through
 * findById, which scans the table that entries() owns; the name lookup scans the same table
 * itself. createModule runs a row's builder and then gives the result that row's identity, while
 * createModuleByName resolves the name to an id first and joins the same path. When no builder can
 * serve a request, both hand back a placeholder module.
 */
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
    // Gives the container the builder function that FDEK_MODULE_CLASS expects. The macro joins
    // "build" to the class name and takes the address, so FDEK_MODULE_CLASS (ModuleContainerModel)
    // becomes "ModuleContainerModel", &buildModuleContainerModel, and the function's name has to
    // follow the class name exactly. It can stay local to this source because the table below is
    // here too.
    std::unique_ptr<ModuleModel> buildModuleContainerModel()
    {
        return std::make_unique<ModuleContainerModel>();
    }
} // namespace

// A row names its module class once: the class name and the builder the
// family's light header declares for it.
#define FDEK_MODULE_CLASS(ModuleClass) #ModuleClass, &build##ModuleClass

namespace ModuleCatalogue
{
    // Returns the one table, made on the first call and shared by every later one. As a static
    // inside the function it is initialised once, even if several threads make that first call
    // together, and it is ready for a caller that runs during another source's static
    // initialisation. The rows hold the addresses of builders, so making the table makes no
    // module. FDEK_MODULE_CLASS fills two fields of a row: for id 100 they are
    // "ModuleAmpLattoraIModel" and &buildModuleAmpLattoraIModel. A row without a builder has to
    // write both fields by hand, the second as nullptr.
    const std::vector<CatalogueEntry>& entries()
    {
        // Rows without a builder are kinds whose module class is not part of this
        // build yet; they load as placeholders that keep their data. Each row:
        // id, display name, class and builder; category, description, version,
        // replacement family, default cabinet. The row is the one place a
        // kind's id is written: the factory gives each module it builds the
        // identity of its row.
        static const std::vector<CatalogueEntry> table {
            { 100, "Lattora Amp I", FDEK_MODULE_CLASS (ModuleAmpLattoraIModel),
              "Amp", "Sharp and bitting, FMV type tonestack model.", "1.0.1", 1, "4x12 - Standard British" },
            { 101, "Lattora Amp II", FDEK_MODULE_CLASS (ModuleAmpLattoraIIModel),
              "Amp", "Full mid tone, baxandall type tonestack model.", "1.0.1", 1, "4x12 - Modern US" },
            { 102, "Lattora Amp III", FDEK_MODULE_CLASS (ModuleAmpLattoraIIIModel),
              "Amp", "Big tonal and heavy character.", "1.0.1", 1, "4x12 - Metal US" },
            { 103, "Cinnabrix Amp A", FDEK_MODULE_CLASS (ModuleAmpCinnabrixAModel),
              "Amp", "Tube amp, warm, thick overdrive, dynamic.", "1.0.1", 2, "2x12 - Black Tolex" },
            { 104, "Cinnabrix Amp B", FDEK_MODULE_CLASS (ModuleAmpCinnabrixBModel),
              "Amp", "Solid state, mellow, crunchy.", "1.0.1", 2, "1 x 8 - Cloth Grill" },
            { 105, "Cinnabrix Amp C", FDEK_MODULE_CLASS (ModuleAmpCinnabrixCModel),
              "Amp", "Clean, Sparkling, tight.", "1.0.1", 2, "1x12 - Red Tolex" },
            { 106, "Brandole Amp A", FDEK_MODULE_CLASS (ModuleAmpBrandoleAModel),
              "Amp", "Big, crunchy, and chimey.", "1.0.0", 3, "4x12 - Classic British" },
            { 107, "Brandole Amp B", FDEK_MODULE_CLASS (ModuleAmpBrandoleBModel),
              "Amp", "Bold, fat, but still clear.", "1.0.0", 3, "4x12 - Reissue British" },
            { 108, "Brandole Amp C", FDEK_MODULE_CLASS (ModuleAmpBrandoleCModel),
              "Amp", "Heavy and dirty with long sustain.", "1.0.0", 3, "4x12 - Lead British" },
            { 109, "Pistrel Amp A", FDEK_MODULE_CLASS (ModuleAmpPistrelAModel),
              "Amp", "Crystal clear, spanky, and bright clean tone.", "1.0.1", 4, "2x12 - Black Twin" },
            { 110, "Pistrel Amp B", FDEK_MODULE_CLASS (ModuleAmpPistrelBModel),
              "Amp", "Probably the most used amp for the blues.", "1.0.1", 4, "4x10 - Tweed Bass" },
            { 111, "Pistrel Amp C", FDEK_MODULE_CLASS (ModuleAmpPistrelCModel),
              "Amp", "Bell-like clean tones. Articulate, punchy, and slightly compressed.", "1.0.1", 4, "1x12 - Hot-Rodded" },
            { 112, "Glaivor Amp A", FDEK_MODULE_CLASS (ModuleAmpGlaivorAModel),
              "Amp", "Thick and clean. A powerful choice for playing with effect pedals.", "1.0.0", 5, "2x12 - Dual Rocker" },
            { 113, "Glaivor Amp B", FDEK_MODULE_CLASS (ModuleAmpGlaivorBModel),
              "Amp", "Meaty and crunchy. Delivers punchy, mid-forward distortion on channel 2.", "1.0.0", 5, "2x12 - Metal Rocker" },
            { 114, "Glaivor Amp C", FDEK_MODULE_CLASS (ModuleAmpGlaivorCModel),
              "Amp", "Modern high gain type sound. Pushing massive distortion with long sustain.", "1.0.0", 5, "4x12 - Heavy Duty" },
            { 115, "Tollwick Amp A", FDEK_MODULE_CLASS (ModuleAmpTollwickAModel),
              "Amp", "Breaks up and overdrives early. Raw and raucous.", "1.0.0", 6, "2x12 - AC Tone" },
            { 116, "Tollwick Amp B", FDEK_MODULE_CLASS (ModuleAmpTollwickBModel),
              "Amp", "Fat and slightly compressed. Sounds thick with overdrive or distortion.", "1.0.0", 6, "2x12 - Full Range" },
            { 117, "Tollwick Amp C", FDEK_MODULE_CLASS (ModuleAmpTollwickCModel),
              "Amp", "Cleaner sound with huge headroom, instantly recognizable for that loud jangly tone.", "1.0.0", 6, "2x12 - NT Tone" },
            { 118, "Diodrum Amp A", FDEK_MODULE_CLASS (ModuleAmpDiodrumAModel),
              "Amp", "Low gain. Clean and pristine sound. Covers a wide frequency spectrum.", "1.0.0", 7, "2x12 - Hybrid" },
            { 119, "Diodrum Amp B", FDEK_MODULE_CLASS (ModuleAmpDiodrumBModel),
              "Amp", "Vintage tone. Raw, expressive, and crunchy. Very musical saturation.", "1.0.0", 7, "4x12 - Closed Back" },
            { 120, "Diodrum Amp C", FDEK_MODULE_CLASS (ModuleAmpDiodrumCModel),
              "Amp", "Aggressive high gain sound. Dark, thick, tight, and responsive.", "1.0.0", 7, "4x12 - Half Back" },
            { 121, "Tressa Amp A", FDEK_MODULE_CLASS (ModuleAmpTressaAModel),
              "Amp", "Beautiful and rich clean channel. Tight Lead Channel with 80s flavor.", "1.0.0", 8, "4x12 - Heavy Fifty" },
            { 122, "Tressa Amp B", FDEK_MODULE_CLASS (ModuleAmpTressaBModel),
              "Amp", "Thick and full midrange with tight low end that delivers the famous brown sound.", "1.0.0", 8, "2x12 - Combo Fifty" },
            { 123, "Tressa Amp C", FDEK_MODULE_CLASS (ModuleAmpTressaCModel),
              "Amp", "Deep and aggressive with monstrous gain that will please all metalheads.", "1.0.0", 8, "2x12 - Oversized Fifty" },
            { 124, "Hydrane Bass Amp Valve", FDEK_MODULE_CLASS (ModuleAmpHydraneValveModel),
              "Amp", "Tube flavored. Warm, mellow, slightly compressed.", "1.0.0", 9, "8x10 - Classic USA (Bass)" },
            { 125, "Hydrane Bass Amp Fet", FDEK_MODULE_CLASS (ModuleAmpHydraneFetModel),
              "Amp", "Solid-state powered. Thick, punchy, dynamic.", "1.0.0", 9, "1x12 - German (Bass)" },
            { 126, "Hydrane Bass Amp Drive", FDEK_MODULE_CLASS (ModuleAmpHydraneDriveModel),
              "Amp", "Overdriven, from mild drive to gritty fuzz.", "1.0.0", 9, "4x10 - California (Bass)" },
            { 127, "Veltra Amp", FDEK_MODULE_CLASS (ModuleAmpVeltraModel),
              "Amp", "Halvex's first generation amp.", "1.0.0", 10, "4x12 - Vintage British" },
            { cabinetId, "Cabinet Modeler", FDEK_MODULE_CLASS (ModuleCabinetStandardModel),
              "Cabinet", "Various cabinet and mic models.", "1.0.0", 11, nullptr },
            { 300, "Blues Overdrive", FDEK_MODULE_CLASS (ModuleFxBluesOverdriveModel),
              "Overdrive", "Imitates overdriven British amps.", "1.0.0", 12, nullptr },
            { 301, "Boutique Overdrive", FDEK_MODULE_CLASS (ModuleFxBoutiqueOverdriveModel),
              "Overdrive", "A custom made overdrive, sounds fat and dynamic.", "1.0.0", 12, nullptr },
            { 302, "Mad Overdrive", FDEK_MODULE_CLASS (ModuleFxMadOverdriveModel),
              "Overdrive", "Hard, thick and retains the dynamic of your playing.", "1.0.0", 12, nullptr },
            { 303, "Modern Overdrive", FDEK_MODULE_CLASS (ModuleFxModernOverdriveModel),
              "Overdrive", "Overdrive model that can be pushed into dense distortion.", "1.0.0", 12, nullptr },
            { 304, "Pro Overdrive", FDEK_MODULE_CLASS (ModuleFxProOverdriveModel),
              "Overdrive", "Warm and tight, the classic screamer sound.", "1.0.0", 12, nullptr },
            { 400, "Classic Distortion", FDEK_MODULE_CLASS (ModuleFxClassicDistortionModel),
              "Distortion", "Singin leads and rockin' hard.", "1.0.0", 13, nullptr },
            { 401, "Heavy Distortion", FDEK_MODULE_CLASS (ModuleFxHeavyDistortionModel),
              "Distortion", "Penetrates from mild to heavy. ", "1.0.0", 13, nullptr },
            { 402, "Lead Distortion", FDEK_MODULE_CLASS (ModuleFxLeadDistortionModel),
              "Distortion", "Ringing mids for screaming leads.", "1.0.0", 13, nullptr },
            { 403, "Metal Distortion", FDEK_MODULE_CLASS (ModuleFxMetalDistortionModel),
              "Distortion", "Dark and thick, the solid metal gear.", "1.0.0", 13, nullptr },
            { 404, "Pro Distortion", FDEK_MODULE_CLASS (ModuleFxProDistortionModel),
              "Distortion", "Fat and sharp edge for your tone.", "1.0.0", 13, nullptr },
            { 405, "Bass Grindelo Distortion", FDEK_MODULE_CLASS (ModuleFxBassGrindeloDistortionModel),
              "Distortion", "Chunky, meaty, and heavy bass-distortion.", "1.0.0", 0, nullptr },
            { 500, "Big Fuzz", FDEK_MODULE_CLASS (ModuleFxBigFuzzModel),
              "Fuzz", "The gritty and wooly sustaining note.", "1.0.0", 14, nullptr },
            { 501, "Trans Fuzz", FDEK_MODULE_CLASS (ModuleFxTransFuzzModel),
              "Fuzz", "Blistering rhythm and singing leads.", "1.0.0", 14, nullptr },
            { 502, "Vintage Fuzz", FDEK_MODULE_CLASS (ModuleFxVintageFuzzModel),
              "Fuzz", "The familiar fuzzy transistor sound.", "1.0.0", 14, nullptr },
            { 503, "Sustainer Fuzz", FDEK_MODULE_CLASS (ModuleFxSustainerFuzzModel),
              "Fuzz", "Modern recreation of the sound from the 60's.", "1.0.0", 14, nullptr },
            { 504, "Zepp Fuzz", FDEK_MODULE_CLASS (ModuleFxZeppFuzzModel),
              "Fuzz", "The vintage british rock sound.", "1.0.0", 14, nullptr },
            { 600, "Bass Gritmore Preamp", FDEK_MODULE_CLASS (ModuleFxBassGritmorePreampModel),
              "Preamp", "Tube driven crunchy bass-booster.", "1.0.0", 0, nullptr },
            { 601, "Bass Thrumbel Preamp", FDEK_MODULE_CLASS (ModuleFxBassThrumbelPreampModel),
              "Preamp", "Extended range tonal shaping bass-preamp.", "1.0.0", 0, nullptr },
            { 700, "T-Treble Booster", FDEK_MODULE_CLASS (ModuleFxTollwickTrebleBoosterModel),
              "Booster", "Overdriven booster that focuses to increase the high frequency.", "1.0.0", 16, nullptr },
            { 800, "VCA Compressor", FDEK_MODULE_CLASS (ModuleFxVCACompressorModel),
              "Compressor", "Fast, modern, and sounds very clean.", "1.0.0", 17, nullptr },
            { 801, "Fet Compressor", FDEK_MODULE_CLASS (ModuleFxFetCompressorModel),
              "Compressor", "Aggressive behavior and adds distinct color to the resulting sound.", "1.0.0", 17, nullptr },
            { 802, "Opto Compressor", FDEK_MODULE_CLASS (ModuleFxOptoCompressorModel),
              "Compressor", "Slowest reaction, but gives more characteristics and tightness.", "1.0.0", 17, nullptr },
            { 900, "Silencer Noise Gate", FDEK_MODULE_CLASS (ModuleFxSilencerGateModel),
              "Gate", "Remove unwanted noises from your sound with this noise supressor.", "1.0.0", 0, nullptr },
            { 1000, "Guitar Graphic Equalizer", FDEK_MODULE_CLASS (ModuleFxGuitarGraphicEqualizerModel),
              "Equalizer", "Frequency range tuned for electric guitar.", "1.0.1", 18, nullptr },
            { 1001, "Bass Graphic Equalizer", FDEK_MODULE_CLASS (ModuleFxBassGraphicEqualizerModel),
              "Equalizer", "Frequency range tuned for bass instruments.", "1.0.1", 18, nullptr },
            { 1002, "Wide Graphic Equalizer", FDEK_MODULE_CLASS (ModuleFxWideGraphicEqualizerModel),
              "Equalizer", "All-purpose wide band frequency range.", "1.0.1", 18, nullptr },
            { 1100, "CB Wah", FDEK_MODULE_CLASS (ModuleFxCBWahFilterModel),
              "Filter", "The versatile cry baby voicing.", "1.0.0", 19, nullptr },
            { 1101, "AX Wah", FDEK_MODULE_CLASS (ModuleFxAXWahFilterModel),
              "Filter", "Boutique sound of axis wah.", "1.0.0", 19, nullptr },
            { 1102, "VG Wah", FDEK_MODULE_CLASS (ModuleFxVGWahFilterModel),
              "Filter", "Vintage 'grey wah' sound.", "1.0.0", 19, nullptr },
            { 1103, "Mu Filter", FDEK_MODULE_CLASS (ModuleFxMuFilterModel),
              "Filter", "Mutron variable filter with three modes: low pass, high pass, and band pass.", "1.0.0", 19, nullptr },
            { 1104, "HPLP Filter", FDEK_MODULE_CLASS (ModuleFxHPLPFilterModel),
              "Filter", "Highpass and lowpass Filter settings.", "1.0.0", 0, nullptr },
            { 1200, "Ensemble Chorus", FDEK_MODULE_CLASS (ModuleFxEnsembleChorusModel),
              "Chorus", "A true classic chorusing effect with great tone. soft, deep, and rich.", "1.0.0", 20, nullptr },
            { 1201, "Dimension Chorus", FDEK_MODULE_CLASS (ModuleFxDimensionChorusModel),
              "Chorus", "Add thickness, 3 dimensional depth and width.", "1.0.1", 20, nullptr },
            { 1202, "Tribunal Chorus", FDEK_MODULE_CLASS (ModuleFxTribunalChorusModel),
              "Chorus", "Big spectrum creates rich soundscapes with multiple modulations combined.", "1.0.0", 20, nullptr },
            { 1300, "Royal Flanger", FDEK_MODULE_CLASS (ModuleFxRoyalFlangerModel),
              "Flanger", "Dense, metallic, and robotic. The vintage flanging effect.", "1.0.0", 21, nullptr },
            { 1301, "Jet Flanger", FDEK_MODULE_CLASS (ModuleFxJetFlangerModel),
              "Flanger", "Warm and massive. Creates supersonic jet howl or cool spacey.", "1.0.0", 21, nullptr },
            { 1302, "Electro Flanger", FDEK_MODULE_CLASS (ModuleFxElectroFlangerModel),
              "Flanger", "Darker sound with swirly, chorusy, and trippy sound.", "1.0.0", 21, nullptr },
            { 1400, "Phase One Phaser", FDEK_MODULE_CLASS (ModuleFxPhaseOnePhaserModel),
              "Phaser", "Mild phasing effect, great for clean tone. Less dramatic sweep.", "1.0.0", 22, nullptr },
            { 1401, "Dual Phase Phaser", FDEK_MODULE_CLASS (ModuleFxDualPhasePhaserModel),
              "Phaser", "Warm and thick phasing sound that sounds great with distorted guitar tones.", "1.0.0", 22, nullptr },
            { 1402, "Multi Phase Phaser", FDEK_MODULE_CLASS (ModuleFxMultiPhasePhaserModel),
              "Phaser", "More intense effect. Offers more than a standard wobbling effect.", "1.0.0", 22, nullptr },
            { 1500, "Sine Tremolo", FDEK_MODULE_CLASS (ModuleFxSineTremoloModel),
              "Tremolo", "Sine wave tremolo oscillation.", "1.0.0", 23, nullptr },
            { 1501, "Square Tremolo", FDEK_MODULE_CLASS (ModuleFxSquareTremoloModel),
              "Tremolo", "Square wave tremolo oscillation.", "1.0.0", 23, nullptr },
            { 1502, "Triangle Tremolo", FDEK_MODULE_CLASS (ModuleFxTriangleTremoloModel),
              "Tremolo", "Triangle or sawtooth wave tremolo oscillation.", "1.0.0", 23, nullptr },
            { 1800, "Bendroo Pitch Shifter", FDEK_MODULE_CLASS (ModuleFxBendrooPitchShifterModel),
              "Pitch", "High precision, pitch shifter/bender effect.", "1.0.1", 0, nullptr },
            { 1801, "Chordamatic Harmonizer", FDEK_MODULE_CLASS (ModuleFxChordamaticHarmonizerModel),
              "Pitch", "Quad engine polyphonic pitch shifter/harmonizer.", "1.0.0", 0, nullptr },
            { 1900, "Digital Delay", FDEK_MODULE_CLASS (ModuleFxDigitalDelayModel),
              "Delay", "Clean and clear, with wide frequency range.", "1.0.0", 25, nullptr },
            { 1901, "Analog Delay", FDEK_MODULE_CLASS (ModuleFxAnalogDelayModel),
              "Delay", "Dark and mushy, inspired by the bucket brigade delay pedals.", "1.0.0", 25, nullptr },
            { 1902, "Tape Delay", FDEK_MODULE_CLASS (ModuleFxTapeDelayModel),
              "Delay", "Simulated the warm and lush sound of vintage tape units.", "1.0.1", 25, nullptr },
            { 1903, "Lo-Fi Delay", FDEK_MODULE_CLASS (ModuleFxLoFiDelayModel),
              "Delay", "Grainy and dirty, lower bitrate with reduced frequency range.", "1.0.1", 25, nullptr },
            { 1904, "Reverse Delay", FDEK_MODULE_CLASS (ModuleFxReverseDelayModel),
              "Delay", "Repeats the signal backwards for ethereal and ambient effect.", "1.0.0", 25, nullptr },
            { 2000, "Room Reverb", FDEK_MODULE_CLASS (ModuleFxRoomReverbModel),
              "Reverb", "Tight and fat roomy sound.", "1.0.0", 26, nullptr },
            { 2001, "Hall Reverb", FDEK_MODULE_CLASS (ModuleFxHallReverbModel),
              "Reverb", "Big and wide concert space.", "1.0.0", 26, nullptr },
            { 2002, "Plate Reverb", FDEK_MODULE_CLASS (ModuleFxPlateReverbModel),
              "Reverb", "Simulated vibrating metal plate.", "1.0.0", 26, nullptr },
            { 2003, "Spring Reverb", FDEK_MODULE_CLASS (ModuleFxSpringReverbModel),
              "Reverb", "Simulating mechanical springs commonly found on guitar amps.", "1.0.0", 26, nullptr },
            { 2004, "Shimmer Reverb", FDEK_MODULE_CLASS (ModuleFxShimmerReverbModel),
              "Reverb", "Haunting and atmospheric, created by pitch shifting the reverb tails.", "1.0.0", 26, nullptr },
            { 2005, "C-Spring Reverb", FDEK_MODULE_CLASS (ModuleFxCinnabrixSpringReverbModel),
              "Reverb", "Spring reverb emulation.", "1.0.0", 26, nullptr },
            { 2100, "Volume", FDEK_MODULE_CLASS (ModuleFxVolumeModel),
              "Other", "Volume with various setting. Volume pedal type.", "1.0.0", 0, nullptr },
            { 2101, "Stereo Panner", FDEK_MODULE_CLASS (ModuleFxStereoPannerModel),
              "Other", "Stereo panning utilities with volume.", "1.0.0", 0, nullptr },
            { 2102, "Kill Switch", FDEK_MODULE_CLASS (ModuleFxKillSwitchModel),
              "Other", "Mute incoming audio signal.", "1.0.0", 0, nullptr },
            { 2103, "Blank Panel", FDEK_MODULE_CLASS (ModuleFxBlankPanelModel),
              "Other", "Module interface spacer, no processing.", "1.0.0", 0, nullptr },
            { 2104, "Spoolix", FDEK_MODULE_CLASS (ModuleFxSpoolixModel),
              "Other", "Play and record audio file.", "1.0.0", 0, nullptr },
            { 2105, "IRQuad", FDEK_MODULE_CLASS (ModuleFxIRQuadModel),
              "Other", "Multi purpose quad IR loader with various routing configuration.", "1.0.0", 0, nullptr },
            { containerId, "Container", FDEK_MODULE_CLASS (ModuleContainerModel),
              "Container", "Create serial, parallel or crossover configurations.", "1.0.0", 0, nullptr },
            { notAvailableId, "Not Available", "ModuleFxNotAvailableModel", nullptr,
              "Not Available", "--", "1.0.0", 0, nullptr },
        };
        // The vector is const and static, so it does not grow or move. That is why the pointers
        // from findById and the references from rowOf can be kept for as long as the program runs.
        return table;
    }

    // Finds a row by scanning the table from the start. The result points into the table, so the
    // caller does not own it and must not delete it. An id with no row gives null, and each caller
    // here has its own answer to that: isBuilt and isAmp say false, rowOf falls back to another
    // row, createModule makes a placeholder and moduleNameForId returns an empty string.
    const CatalogueEntry* findById (ModuleId id)
    {
        // The loop variable has to be a reference: with a copy, the address returned would be that
        // of a local that is gone after the return. The first match wins, so if two rows had the
        // same id the later one could not be reached by it.
        for (const auto& e : entries())
            if (e.id == id)
                return &e;
        return nullptr;
    }

    // Tells whether createModule would run a real builder for this id. Id 100 gives true because
    // its row holds buildModuleAmpLattoraIModel. notAvailableId gives false although it has a row,
    // because its builder is null, and an id with no row gives false as well.
    bool isBuilt (ModuleId id)
    {
        const auto* e = findById (id);
        // The null test has to stand first: && stops there for an unknown id, and the row is not
        // read.
        return e != nullptr && e->create != nullptr;
    }

    // Decides by the row's category text, not by a range of ids. Id 100 has the category "Amp" and
    // gives true; id 300 has "Overdrive" and gives false, as does an id with no row. A new amp
    // therefore needs no change here, but its category must be spelled "Amp" to the letter.
    bool isAmp (ModuleId id)
    {
        const auto* e = findById (id);
        // strcmp compares the characters. Comparing the two pointers with == would ask whether
        // both literals share one address, which the language does not promise.
        return e != nullptr && std::strcmp (e->category, "Amp") == 0;
    }

    // Gives a row for any id, so callers can use the reference without a null test: the drive
    // module frame and the cabinet module pass it straight to setIdentity. An id with no row gets
    // the "Not Available" row, and a module built with such an id would show that name and
    // category.
    const CatalogueEntry& rowOf (ModuleId id)
    {
        const auto* e = findById (id);
        // The assertion reports an unknown id in debug builds. By default it does nothing in a
        // release build, so the fallback on the next line is still needed.
        jassert (e != nullptr);
        // The fallback is dereferenced without a test of its own, so the table must keep its
        // notAvailableId row. Without that row, an unknown id would dereference null here.
        return e != nullptr ? *e : *findById (notAvailableId);
    }
} // namespace ModuleCatalogue

// Makes the module for an id and passes its ownership to the caller. There are three outcomes. Id
// 500 has a builder, so the result is a ModuleFxBigFuzzModel with the identity "Big Fuzz". A row
// with a null builder gives a placeholder made with the row's display name. An id with no row
// gives a placeholder made with the id as text. A caller who must tell a real module from a
// placeholder beforehand can ask isBuilt.
std::unique_ptr<ModuleModel> createModule (ModuleId id)
{
    if (const auto* e = ModuleCatalogue::findById (id))
    {
        // Calling a null function pointer is undefined, so a row without a builder has to be
        // sorted out before the call.
        if (e->create != nullptr)
        {
            auto module = e->create();
            // The builder uses the default constructor and does not know which row it was called
            // from, so the identity is set here, once the module exists. An amp module has none
            // from its own constructor in the code of AmpModule. A module that did set one there
            // has it replaced by this row's.
            module->setIdentity (*e);
            return module;
        }
        // The notAvailableId row has no builder either, but it is kept out of this branch. Its
        // display name describes the placeholder itself and not a module that was asked for, so it
        // goes on to the last return.
        if (id != ModuleCatalogue::notAvailableId)
            return std::make_unique<ModuleFxNotAvailableModel> (juce::String::fromUTF8 (e->displayName));
    }
    // Reached for an id with no row and for notAvailableId. The placeholder is given the id's
    // digits, so an unknown id 999 would be passed on as "999" and the number asked for is not
    // lost.
    return std::make_unique<ModuleFxNotAvailableModel> (juce::String (id));
}

// Makes a module from its display name in two steps, name to id and id to module. "Big Fuzz"
// becomes 500 and then a ModuleFxBigFuzzModel. "big fuzz" matches no row, so the result is a
// placeholder made with the text "big fuzz", just as the caller wrote it.
std::unique_ptr<ModuleModel> createModuleByName (const juce::String& name)
{
    const auto id = moduleIdForName (name);
    // Any negative id counts as not found, so a row with a negative id could not be created by
    // name. Without this branch createModule would receive -1 and label the placeholder with that
    // number in place of the name.
    if (id < 0)
        return std::make_unique<ModuleFxNotAvailableModel> (name);
    // The id came from a row, so createModule finds it again. The result can still be a
    // placeholder if that row has no builder.
    return createModule (id);
}

// Returns the id of the first row whose display name equals the text exactly, or -1. "Kill Switch"
// gives 2102, while "kill switch", or the same name with a space after it, gives -1. Display names
// are therefore keys as well as labels: two rows must not share one, and after a row is renamed
// its old name no longer leads to it.
ModuleId moduleIdForName (const juce::String& name)
{
    // An empty name is answered before the scan, so it could not match a row even if one had an
    // empty display name.
    if (name.isEmpty())
        return -1;
    // Decoding the name as UTF-8 lets a name with non-ASCII characters compare correctly. It also
    // builds a temporary string for each row visited, so this lookup does not belong in audio
    // processing code.
    for (const auto& e : ModuleCatalogue::entries())
        if (name == juce::String::fromUTF8 (e.displayName))
            return e.id;
    return -1;
}

// The reverse of moduleIdForName: 2102 gives "Kill Switch". An id with no row gives an empty
// string, which moduleIdForName turns into -1, so an unknown id stays unknown when it is taken to
// a name and back.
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
    // Every field is simply overwritten, so a second call replaces the whole identity and the last
    // call wins. Only the display name, description, category and version are taken over; the id,
    // replacement family and default cabinet are not copied here and have to be looked up in the
    // row.
    name = row.displayName;
    // The description, category and version are decoded as UTF-8, so non-ASCII text in a row
    // survives. The display name above is assigned just as the row holds it.
    descriptiveName = juce::String::fromUTF8 (row.description);
    category = juce::String::fromUTF8 (row.category);
    version = juce::String::fromUTF8 (row.version);
}
