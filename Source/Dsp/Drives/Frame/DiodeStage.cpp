/*
 * Instantiates every stage's block loops for other files to link to, and lists the table files
 * those stages load.
 */
#include "Dsp/Drives/Frame/DiodeStage.h"

// The stages' loops, compiled once (see DiodeStage.h).
#define FDEK_DIODE_STAGE_INSTANTIATE(Row) template class OversampledDiodeStage<DiodeStageRows::Row>;
FDEK_DIODE_STAGE_ROWS (FDEK_DIODE_STAGE_INSTANTIATE)

namespace DiodeStages
{
    template <class... Rows>
    static std::vector<std::string> namesOf()
    {
        // The fold runs left to right, so Blues gives BDRD1Output.dat first, then Boutique
        // BODD1.meta and BODD1.dat.
        std::vector<std::string> names;
        (
            [&names] {
                for (auto& n : Rows::Table::fileNames (Rows::tableId))
                    names.push_back (n);
            }(),
            ...);
        return names;
    }

    std::vector<std::string> tableFileNames()
    {
        using namespace DiodeStageRows;
        // Kept by hand apart from FDEK_DIODE_STAGE_ROWS: a row missing here still compiles, but
        // its files go unlisted.
        return namesOf<Blues, Boutique, Mad, Modern, ProOverdrive, Classic, Heavy, Lead, Metal, ProDistortion, BigFuzz,
                       TransFuzz, VintageFuzz, SustainerFuzz, ZeppFuzz>();
    }
}
