#include "Dsp/Drives/Frame/DiodeStage.h"

#include <new>

// The stages' loops, compiled once (see DiodeStage.h).
#define FDEK_DIODE_STAGE_INSTANTIATE(Row) template class OversampledDiodeStage<DiodeStageRows::Row>;
FDEK_DIODE_STAGE_ROWS (FDEK_DIODE_STAGE_INSTANTIATE)

bool Pca4DiodeTable::load (const char* id)
{
    loaded = false;
    const juce::String stem (id);
    float xMin = 0.0f, xMax = 0.0f, yMin = 0.0f, yMax = 0.0f;
    int nx = 0, ny = 0;
    // The reader refuses unusable geometry and anything too large to hold.
    if (! readPca4TableMeta (DeviceTables::tableFile (stem + ".meta"), xMin, xMax, nx, yMin, yMax, ny))
        return false;

    const size_t cells = (size_t) nx * (size_t) ny;
    components.reset (new (std::nothrow) float[4 * cells]);
    weights.reset (new (std::nothrow) float[4 * DeviceTables::rateColumns]);
    bias.reset (new (std::nothrow) float[DeviceTables::rateColumns]);
    if (components == nullptr || weights == nullptr || bias == nullptr)
        return false;

    if (! readPca4TableData (DeviceTables::tableFile (stem + ".dat"), components.get(), weights.get(), bias.get(),
                             (int) cells))
        return false;

    reader.setGeometry (xMin, xMax, nx, yMin, yMax, ny);
    reader.setTables (components.get(), weights.get(), bias.get());
    loaded = true;
    return true;
}

namespace DiodeStages
{
    template <class... Rows>
    static std::vector<std::string> namesOf()
    {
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
        return namesOf<Blues, Boutique, Mad, Modern, ProOverdrive, Classic, Heavy, Lead, Metal, ProDistortion, BigFuzz,
                       TransFuzz, VintageFuzz, SustainerFuzz, ZeppFuzz>();
    }
}
