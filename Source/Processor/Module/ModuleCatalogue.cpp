/*
 * Maps a module kind's numeric id and its display name to each other and to a new ModuleModel, all
 * from one constant table. Lookups by id go through findById and lookups by name through
 * moduleIdForName; both scan the table from the top. createModuleByName turns the name into an id
 * and hands it to createModule, which calls the row's builder or falls back to a
 * ModuleFxNotAvailableModel, so both creators return an object even for a kind that is not listed.
 * The table is the only shared state and is not changed after it is built, so no call has to come
 * before another.
 */
#include "Processor/Module/ModuleCatalogue.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Module/ModuleFxNotAvailableModel.h"
#include "Modules/ModuleAmpCinnabrixModels.h"
#include "Modules/ModuleAmpHydraneModels.h"
#include "Modules/ModuleAmpLattoraModels.h"
#include "Modules/ModuleAmpVeltraModel.h"
#include "Modules/ModuleCabinetStandardModel.h"

namespace
{
// Gives every class one builder signature. The table stores plain function pointers returning
// unique_ptr<ModuleModel>, and a pointer to a function returning unique_ptr<ModuleClass> would not
// convert to that type. ModuleClass must derive from ModuleModel and be constructible without
// arguments.
template <typename ModuleClass>
std::unique_ptr<ModuleModel> make()
{
    return std::make_unique<ModuleClass>();
}
} // namespace

namespace ModuleCatalogue
{
// The table is a function-local static: it is built on the first call, which C++ makes
// thread-safe, and lives until the program ends, so callers may keep references and row pointers.
// The ids have gaps (127 is followed by 200), so an id is not an index into it. Display names
// serve as lookup keys: each must stay unique, because the first match wins, and renaming one
// makes moduleIdForName return -1 for the old name.
const std::vector<CatalogueEntry>& entries()
{
    // Rows without a builder are kinds whose module class is not part of this
    // build yet; they load as placeholders that keep their data.
    static const std::vector<CatalogueEntry> table {
        { 100, "Lattora Amp I", "ModuleAmpLattoraIModel", &make<ModuleAmpLattoraIModel> },
        { 101, "Lattora Amp II", "ModuleAmpLattoraIIModel", &make<ModuleAmpLattoraIIModel> },
        { 102, "Lattora Amp III", "ModuleAmpLattoraIIIModel", &make<ModuleAmpLattoraIIIModel> },
        { 103, "Cinnabrix Amp A", "ModuleAmpCinnabrixAModel", &make<ModuleAmpCinnabrixAModel> },
        { 104, "Cinnabrix Amp B", "ModuleAmpCinnabrixBModel", &make<ModuleAmpCinnabrixBModel> },
        { 105, "Cinnabrix Amp C", "ModuleAmpCinnabrixCModel", &make<ModuleAmpCinnabrixCModel> },
        { 106, "Brandole Amp A", "ModuleAmpBrandoleAModel", nullptr },
        { 107, "Brandole Amp B", "ModuleAmpBrandoleBModel", nullptr },
        { 108, "Brandole Amp C", "ModuleAmpBrandoleCModel", nullptr },
        { 109, "Pistrel Amp A", "ModuleAmpPistrelAModel", nullptr },
        { 110, "Pistrel Amp B", "ModuleAmpPistrelBModel", nullptr },
        { 111, "Pistrel Amp C", "ModuleAmpPistrelCModel", nullptr },
        { 112, "Glaivor Amp A", "ModuleAmpGlaivorAModel", nullptr },
        { 113, "Glaivor Amp B", "ModuleAmpGlaivorBModel", nullptr },
        { 114, "Glaivor Amp C", "ModuleAmpGlaivorCModel", nullptr },
        { 115, "Tollwick Amp A", "ModuleAmpTollwickAModel", nullptr },
        { 116, "Tollwick Amp B", "ModuleAmpTollwickBModel", nullptr },
        { 117, "Tollwick Amp C", "ModuleAmpTollwickCModel", nullptr },
        { 118, "Diodrum Amp A", "ModuleAmpDiodrumAModel", nullptr },
        { 119, "Diodrum Amp B", "ModuleAmpDiodrumBModel", nullptr },
        { 120, "Diodrum Amp C", "ModuleAmpDiodrumCModel", nullptr },
        { 121, "Tressa Amp A", "ModuleAmpTressaAModel", nullptr },
        { 122, "Tressa Amp B", "ModuleAmpTressaBModel", nullptr },
        { 123, "Tressa Amp C", "ModuleAmpTressaCModel", nullptr },
        { 124, "Hydrane Bass Amp Valve", "ModuleAmpHydraneValveModel", &make<ModuleAmpHydraneValveModel> },
        { 125, "Hydrane Bass Amp Fet", "ModuleAmpHydraneFetModel", &make<ModuleAmpHydraneFetModel> },
        { 126, "Hydrane Bass Amp Drive", "ModuleAmpHydraneDriveModel", &make<ModuleAmpHydraneDriveModel> },
        { 127, "Veltra Amp", "ModuleAmpVeltraModel", &make<ModuleAmpVeltraModel> },
        { 200, "Cabinet Modeler", "ModuleCabinetStandardModel", &make<ModuleCabinetStandardModel> },
        { 300, "Blues Overdrive", "ModuleFxBluesOverdriveModel", nullptr },
        { 301, "Boutique Overdrive", "ModuleFxBoutiqueOverdriveModel", nullptr },
        { 302, "Mad Overdrive", "ModuleFxMadOverdriveModel", nullptr },
        { 303, "Modern Overdrive", "ModuleFxModernOverdriveModel", nullptr },
        { 304, "Pro Overdrive", "ModuleFxProOverdriveModel", nullptr },
        { 400, "Classic Distortion", "ModuleFxClassicDistortionModel", nullptr },
        { 401, "Heavy Distortion", "ModuleFxHeavyDistortionModel", nullptr },
        { 402, "Lead Distortion", "ModuleFxLeadDistortionModel", nullptr },
        { 403, "Metal Distortion", "ModuleFxMetalDistortionModel", nullptr },
        { 404, "Pro Distortion", "ModuleFxProDistortionModel", nullptr },
        { 405, "Bass Grindelo Distortion", "ModuleFxBassGrindeloDistortionModel", nullptr },
        { 500, "Big Fuzz", "ModuleFxBigFuzzModel", nullptr },
        { 501, "Trans Fuzz", "ModuleFxTransFuzzModel", nullptr },
        { 502, "Vintage Fuzz", "ModuleFxVintageFuzzModel", nullptr },
        { 503, "Sustainer Fuzz", "ModuleFxSustainerFuzzModel", nullptr },
        { 504, "Zepp Fuzz", "ModuleFxZeppFuzzModel", nullptr },
        { 600, "Bass Gritmore Preamp", "ModuleFxBassGritmorePreampModel", nullptr },
        { 601, "Bass Thrumbel Preamp", "ModuleFxBassThrumbelPreampModel", nullptr },
        { 700, "T-Treble Booster", "ModuleFxTollwickTrebleBoosterModel", nullptr },
        { 800, "VCA Compressor", "ModuleFxVCACompressorModel", nullptr },
        { 801, "Fet Compressor", "ModuleFxFetCompressorModel", nullptr },
        { 802, "Opto Compressor", "ModuleFxOptoCompressorModel", nullptr },
        { 900, "Silencer Noise Gate", "ModuleFxSilencerGateModel", nullptr },
        { 1000, "Guitar Graphic Equalizer", "ModuleFxGuitarGraphicEqualizerModel", nullptr },
        { 1001, "Bass Graphic Equalizer", "ModuleFxBassGraphicEqualizerModel", nullptr },
        { 1002, "Wide Graphic Equalizer", "ModuleFxWideGraphicEqualizerModel", nullptr },
        { 1100, "CB Wah", "ModuleFxCBWahFilterModel", nullptr },
        { 1101, "AX Wah", "ModuleFxAXWahFilterModel", nullptr },
        { 1102, "VG Wah", "ModuleFxVGWahFilterModel", nullptr },
        { 1103, "Mu Filter", "ModuleFxMuFilterModel", nullptr },
        { 1104, "HPLP Filter", "ModuleFxHPLPFilterModel", nullptr },
        { 1200, "Ensemble Chorus", "ModuleFxEnsembleChorusModel", nullptr },
        { 1201, "Dimension Chorus", "ModuleFxDimensionChorusModel", nullptr },
        { 1202, "Tribunal Chorus", "ModuleFxTribunalChorusModel", nullptr },
        { 1300, "Royal Flanger", "ModuleFxRoyalFlangerModel", nullptr },
        { 1301, "Jet Flanger", "ModuleFxJetFlangerModel", nullptr },
        { 1302, "Electro Flanger", "ModuleFxElectroFlangerModel", nullptr },
        { 1400, "Phase One Phaser", "ModuleFxPhaseOnePhaserModel", nullptr },
        { 1401, "Dual Phase Phaser", "ModuleFxDualPhasePhaserModel", nullptr },
        { 1402, "Multi Phase Phaser", "ModuleFxMultiPhasePhaserModel", nullptr },
        { 1500, "Sine Tremolo", "ModuleFxSineTremoloModel", nullptr },
        { 1501, "Square Tremolo", "ModuleFxSquareTremoloModel", nullptr },
        { 1502, "Triangle Tremolo", "ModuleFxTriangleTremoloModel", nullptr },
        { 1800, "Bendroo Pitch Shifter", "ModuleFxBendrooPitchShifterModel", nullptr },
        { 1801, "Chordamatic Harmonizer", "ModuleFxChordamaticHarmonizerModel", nullptr },
        { 1900, "Digital Delay", "ModuleFxDigitalDelayModel", nullptr },
        { 1901, "Analog Delay", "ModuleFxAnalogDelayModel", nullptr },
        { 1902, "Tape Delay", "ModuleFxTapeDelayModel", nullptr },
        { 1903, "Lo-Fi Delay", "ModuleFxLoFiDelayModel", nullptr },
        { 1904, "Reverse Delay", "ModuleFxReverseDelayModel", nullptr },
        { 2000, "Room Reverb", "ModuleFxRoomReverbModel", nullptr },
        { 2001, "Hall Reverb", "ModuleFxHallReverbModel", nullptr },
        { 2002, "Plate Reverb", "ModuleFxPlateReverbModel", nullptr },
        { 2003, "Spring Reverb", "ModuleFxSpringReverbModel", nullptr },
        { 2004, "Shimmer Reverb", "ModuleFxShimmerReverbModel", nullptr },
        { 2005, "C-Spring Reverb", "ModuleFxCinnabrixSpringReverbModel", nullptr },
        { 2100, "Volume", "ModuleFxVolumeModel", nullptr },
        { 2101, "Stereo Panner", "ModuleFxStereoPannerModel", nullptr },
        { 2102, "Kill Switch", "ModuleFxKillSwitchModel", nullptr },
        { 2103, "Blank Panel", "ModuleFxBlankPanelModel", nullptr },
        { 2104, "Spoolix", "ModuleFxSpoolixModel", nullptr },
        { 2105, "IRQuad", "ModuleFxIRQuadModel", nullptr },
        { 2201, "Container", "ModuleContainerModel", &make<ModuleContainerModel> },
        { 9999, "Not Available", "ModuleFxNotAvailableModel", nullptr },
    };
    return table;
}

// Returns a pointer into the static table, which the caller must not delete, or nullptr for an id
// without a row, such as 1600.
const CatalogueEntry* findById (ModuleId id)
{
    // The loop variable has to be a reference: with a copy, the address returned would be that of
    // a local that is gone after the return.
    for (const auto& e : entries())
        if (e.id == id)
            return &e;
    return nullptr;
}

// False both for an id without a row and for a listed kind without a builder: 124 gives true, 106
// and 9999 give false.
bool isBuilt (ModuleId id)
{
    const auto* e = findById (id);
    return e != nullptr && e->create != nullptr;
}
} // namespace ModuleCatalogue

// The result is never null, and the caller owns it. Id 200 runs its builder, 106 gives a
// placeholder keeping "Brandole Amp A", and an unlisted 1600 gives one keeping the text "1600".
std::unique_ptr<ModuleModel> createModule (ModuleId id)
{
    if (const auto* e = ModuleCatalogue::findById (id))
    {
        if (e->create != nullptr)
            return e->create();
        // The placeholder's own id is left out here and falls through to the last return, so it
        // keeps "9999" and not "Not Available". The latter is a listed name, and createFilterXml
        // would then write a FILTER for it even though no element had been read.
        if (id != ModuleCatalogue::notAvailableId)
            return std::make_unique<ModuleFxNotAvailableModel> (juce::String::fromUTF8 (e->displayName));
    }
    // Reached by ids without a row and by 9999. The number as text matches no display name, so
    // such a placeholder writes no FILTER until it has read one.
    return std::make_unique<ModuleFxNotAvailableModel> (juce::String (id));
}

std::unique_ptr<ModuleModel> createModuleByName (const juce::String& name)
{
    const auto id = moduleIdForName (name);
    // The unknown name is kept as given, because readFilterXml compares it with the name in
    // MODULEDESC and takes over the input counts that follow only when the two are equal. Going
    // through createModule (-1) would keep "-1" instead.
    if (id < 0)
        return std::make_unique<ModuleFxNotAvailableModel> (name);
    return createModule (id);
}

// The match is exact, including case and blanks: "Volume" gives 2100, "volume" gives -1. Ids in
// the table are positive, so callers can test for a negative result.
ModuleId moduleIdForName (const juce::String& name)
{
    if (name.isEmpty())
        return -1;
    // A temporary juce::String is made for each row visited, decoded as UTF-8 because
    // juce::String's plain char constructor expects ASCII.
    for (const auto& e : ModuleCatalogue::entries())
        if (name == juce::String::fromUTF8 (e.displayName))
            return e.id;
    return -1;
}

// The inverse of moduleIdForName for listed ids: 2201 gives "Container", which leads back to 2201.
// An unlisted id gives an empty string, which moduleIdForName turns into -1.
juce::String moduleNameForId (ModuleId id)
{
    if (const auto* e = ModuleCatalogue::findById (id))
        return juce::String::fromUTF8 (e->displayName);
    return {};
}
