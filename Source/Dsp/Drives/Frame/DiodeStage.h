#pragma once

// Oversampled diode stages: the clipping block of every overdrive,
// distortion and fuzz pedal. The stage raises the rate by 1, 2, 4 or 8, runs
// a short chain per sub-sample around a measured diode characteristic read
// from the device-table library, and lowers the rate again, in place:
//
//   x -> L x, 0, .. (zero stuffing) -> interpolation -> chain -> decimation
//     -> the first sub-sample of each group
//
// Two table kinds: a PCA4 pair (a two-dimensional characteristic of the
// input and of the table's own previous output, so the clipper has memory;
// weights per working rate) or a one-dimensional curve "<id>Output.dat"
// read by 4-point Lagrange interpolation. The op-amp rail limit
// (OpampLimiter::softLimit, 4.4 V) sits in front of every table. The chains:
//
//   opampDrive   pre-clipping gain filter, limit, table; the stage adds its
//                input to the result (feedback diodes across the op-amp)
//   limitedGain  limit, gain filter, limit, table (PCA4): an op-amp that
//                clips at its rails in front of the gain stage, both at the
//                oversampled rate so their harmonics fold back no more than
//                the diodes' do
//   plain        limit, table (PCA4)
//   gained       a fixed gain, limit, table (PCA4)
//   curve        limit, table (1-D)
//   mixed        u = table (limit (22 s)); s = limit (0.68 s + u) (1-D)
//
// Each member is one row (table id, kind, pre-clipper, gain) at the end of
// this file. The chain is written once over lanes (mono, stereo).
//
// Tables are read once, in the constructor (message thread). A stage whose
// files are missing, short or refused reports isLoaded() false and must not
// be prepared or processed; its owner is silent and raises its missing-data
// flag. The tables are shared by every stage that reads the same files, held
// here and lent to the reader.

#include "Dsp/Blocks/DeviceTableFiles.h"
#include "Dsp/Blocks/DeviceTableSet.h"
#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OpampLimiter.h"
#include "Dsp/Blocks/OversamplingBase2.h"
#include "Dsp/Blocks/TableReaders.h"
#include "Dsp/Drives/Frame/PreClipperNetworks.h"
#include "Dsp/Base/DspBase.h"

#include <memory>
#include <string>
#include <vector>

enum class DiodeKind
{
    opampDrive,
    limitedGain,
    plain,
    gained,
    curve,
    mixed
};

// A device table of the library lent to its reader: a PCA4 pair
// "<id>.meta" + "<id>.dat" (Kind pca4) or a one-dimensional curve
// "<id>Output.dat" (Kind curve). The table is shared with every other stage
// that reads the same files (DeviceTableSet::fetch) and held here for as long
// as the reader may read it. A curve with fewer points than the reader's
// interpolation needs is broken.
template <class Reader, DeviceTableKind Kind, int minPoints>
class LentDeviceTable
{
public:
    static constexpr bool isPca4 = Kind == DeviceTableKind::pca4;
    static constexpr int minimumPoints = minPoints;

    bool load (const char* id)
    {
        loaded = false;
        table = DeviceTableSet::fetch ({ id, Kind });
        if (table == nullptr || (! isPca4 && table->count < minimumPoints))
        {
            table.reset();
            return false;
        }
        if constexpr (isPca4)
        {
            reader.setGeometry (table->xMin, table->xMax, table->nx, table->yMin, table->yMax, table->ny);
            reader.setTables (table->components1.get(), table->weights1.get(), table->bias1.get());
        }
        else
        {
            reader.setGeometry (table->min, table->max, table->count);
            reader.setTable (table->values.get());
        }
        loaded = true;
        return true;
    }

    bool isLoaded() const noexcept { return loaded; }

    Reader reader;

    static std::vector<std::string> fileNames (const char* id)
    {
        if constexpr (isPca4)
            return { std::string (id) + ".meta", std::string (id) + ".dat" };
        else
            return { std::string (id) + "Output.dat" };
    }

private:
    std::shared_ptr<const DeviceTable> table;
    bool loaded = false;
};

using Pca4DiodeTable = LentDeviceTable<Diode2TableReaderPCA4, DeviceTableKind::pca4, 2>;

template <class Reader, int minPoints>
using DeviceCurve = LentDeviceTable<Reader, DeviceTableKind::curve, minPoints>;

// The diode curves: 4-point Lagrange lookup, so four points at least.
using CurveDiodeTable = DeviceCurve<Diode1TableReader, 4>;

struct NoPreClipper
{
};

template <class Row>
class OversampledDiodeStage final : public FxModuleBase
    , public OversamplingBase2
{
public:
    using Member = Row;
    using Table = typename Row::Table;
    using PreClipper = typename Row::PreClipper;
    static constexpr DiodeKind kind = Row::kind;
    static constexpr bool hasPreClipper = kind == DiodeKind::opampDrive || kind == DiodeKind::limitedGain;
    static constexpr bool addsInput = kind == DiodeKind::opampDrive;

    OversampledDiodeStage()
    {
        name = "FxModuleBase";
        tablesLoaded = table.load (Row::tableId);
        OversampledDiodeStage::clearState();
        OversampledDiodeStage::initialise();
    }

    bool isLoaded() const noexcept { return tablesLoaded; }

    // DspBase
    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        table.reader.setSampleRate (rate);
        if constexpr (hasPreClipper)
            preClipper.setSampleRate (rate);
        setBaseSampleRate (rate);
    }

    void clearState() override
    {
        table.reader.clearState();
        if constexpr (hasPreClipper)
            preClipper.clearState();
        OversamplingBase2::clearState();
    }

    void initialise() override
    {
        table.reader.initialise();
        if constexpr (hasPreClipper)
            preClipper.initialise();
        OversamplingBase2::initialise();
    }

    void reset() override
    {
        clearState();
        initialise();
    }

    void update() override
    {
        if constexpr (hasPreClipper)
            preClipper.update();
        table.reader.update();
    }

    // The pre-clipping filter's knobs (on the thread that holds the stage,
    // CircuitStage.h; designed at the start of its block).
    void setPreClipperKnob (int knob, float value) noexcept
    {
        if constexpr (hasPreClipper)
            preClipper.setKnob (knob, value);
    }

    // Applies the requested exponent: caps it by the base rate, gives the
    // members their rates, loads the filters and clears every state. Only
    // while the stage is out of the audio path.
    void prepareFilters() override
    {
        updateRate();
        if constexpr (hasPreClipper)
            preClipper.setSampleRate (getOversampledRate());
        table.reader.setOversampling (getRequestedExponent());
        OversamplingBase2::prepareFilters();
        clearState();
        update();
    }

    void updateOversampling() { prepareFilters(); }

    void prepareOversampling()
    {
        initialise();
        prepareFilters();
    }

    void processMono (float* samples, int numSamples) override;
    void processStereo (float* left, float* right, int numSamples) override;

    // The chain on one sub-sample of each lane, at the oversampled rate.
    template <int N>
    void chain (Lanes<N> s) noexcept
    {
        if constexpr (kind == DiodeKind::mixed)
        {
            double u[N];
            for (int i = 0; i < N; ++i)
                u[i] = 22.0 * s[i];
            auto lanesU = Lanes<N>::over (u);
            lanesU.map (&OpampLimiter::softLimit);
            lanesU.through (table.reader);
            for (int i = 0; i < N; ++i)
                s[i] = (double) 0.68f * s[i] + u[i];
            s.map (&OpampLimiter::softLimit);
        }
        else
        {
            if constexpr (kind == DiodeKind::limitedGain)
                s.map (&OpampLimiter::softLimit);
            if constexpr (hasPreClipper)
                s.through (preClipper);
            if constexpr (kind == DiodeKind::gained)
                s *= Row::gain;
            s.map (&OpampLimiter::softLimit);
            s.through (table.reader);
        }
    }

    const Table& getTable() const noexcept { return table; }
    Table& getTable() noexcept { return table; }
    const auto& getPreClipper() const noexcept { return preClipper; }

private:
    template <int N>
    void run (float* left, float* right, int numSamples) noexcept
    {
        if constexpr (hasPreClipper)
            preClipper.beginBlock();

        if constexpr (addsInput)
        {
            // The input is added back after the clipper: keep a copy, in
            // pieces so the copy lives on the stack.
            constexpr int piece = 64;
            float dryL[piece], dryR[piece];
            for (int start = 0; start < numSamples; start += piece)
            {
                const int n = numSamples - start < piece ? numSamples - start : piece;
                float* l = left + start;
                float* r = N == 2 ? right + start : nullptr;
                for (int i = 0; i < n; ++i)
                {
                    dryL[i] = l[i];
                    if constexpr (N == 2)
                        dryR[i] = r[i];
                }
                runPiece<N> (l, r, n);
                for (int i = 0; i < n; ++i)
                {
                    l[i] += dryL[i];
                    if constexpr (N == 2)
                        r[i] += dryR[i];
                }
            }
        }
        else
        {
            runPiece<N> (left, right, numSamples);
        }
    }

    template <int N>
    void runPiece (float* left, float* right, int numSamples) noexcept
    {
        if constexpr (N == 1)
            processOversampledMono (left, numSamples, [this] (double& s) noexcept { chain (Lanes<1>::of (s)); });
        else
            processOversampledStereo (left, right, numSamples,
                                      [this] (double& l, double& r) noexcept { chain (Lanes<2>::of (l, r)); });
    }

    Table table;
    std::conditional_t<hasPreClipper, PreClipper, NoPreClipper> preClipper;
    bool tablesLoaded = false;
};

// The block loops are defined out of the class, so that they are not inline:
// the stages' loops are compiled once, in DiodeStage.cpp
// (FDEK_DIODE_STAGE_ROWS below), and every file that builds a stage declares
// them there and links to them, instead of compiling every stage's
// oversampled loops again.
template <class Row>
void OversampledDiodeStage<Row>::processMono (float* samples, int numSamples)
{
    run<1> (samples, nullptr, numSamples);
}

template <class Row>
void OversampledDiodeStage<Row>::processStereo (float* left, float* right, int numSamples)
{
    run<2> (left, right, numSamples);
}

//==============================================================================
// The members. Knob slots of the pre-clippers: 0 overdrive, 1 tone (Mad only).
namespace DiodeStageRows
{
    template <DiodeKind K, class T, class P = NoPreClipper>
    struct Row
    {
        static constexpr DiodeKind kind = K;
        using Table = T;
        using PreClipper = P;
        static constexpr double gain = 1.0;
    };

    struct Blues : Row<DiodeKind::mixed, CurveDiodeTable>
    {
        static constexpr const char* tableId = "BDRD1";
    };
    struct Boutique : Row<DiodeKind::opampDrive, Pca4DiodeTable, CJPreClipperFilter>
    {
        static constexpr const char* tableId = "BODD1";
    };
    struct Mad : Row<DiodeKind::opampDrive, Pca4DiodeTable, LittleGreenPreClipperFilter>
    {
        static constexpr const char* tableId = "MODD1";
    };
    struct Modern : Row<DiodeKind::plain, Pca4DiodeTable>
    {
        static constexpr const char* tableId = "MDRD1";
    };
    struct ProOverdrive : Row<DiodeKind::opampDrive, Pca4DiodeTable, TS9PreClipperFilter>
    {
        static constexpr const char* tableId = "PDRD1";
    };
    struct Classic : Row<DiodeKind::curve, CurveDiodeTable>
    {
        static constexpr const char* tableId = "CDSD1";
    };
    struct Heavy : Row<DiodeKind::limitedGain, Pca4DiodeTable, DS1PreClipperFilter>
    {
        static constexpr const char* tableId = "HDSD1";
    };
    struct Lead : Row<DiodeKind::plain, Pca4DiodeTable>
    {
        static constexpr const char* tableId = "LDSD1";
    };
    struct Metal : Row<DiodeKind::curve, CurveDiodeTable>
    {
        static constexpr const char* tableId = "MDSD1";
    };
    struct ProDistortion : Row<DiodeKind::curve, CurveDiodeTable>
    {
        static constexpr const char* tableId = "PDSD1";
    };
    struct BigFuzz : Row<DiodeKind::gained, Pca4DiodeTable>
    {
        static constexpr const char* tableId = "BFZD1";
        static constexpr double gain = 1000.0 / 33.0;
    };
    struct TransFuzz : Row<DiodeKind::gained, Pca4DiodeTable>
    {
        static constexpr const char* tableId = "TFZD1";
        static constexpr double gain = 30.303;
    };
    struct VintageFuzz : Row<DiodeKind::plain, Pca4DiodeTable>
    {
        static constexpr const char* tableId = "VFZD1";
    };
    struct SustainerFuzz : Row<DiodeKind::plain, Pca4DiodeTable>
    {
        static constexpr const char* tableId = "SFZD1";
    };
    struct ZeppFuzz : Row<DiodeKind::curve, CurveDiodeTable>
    {
        static constexpr const char* tableId = "ZFZD1";
    };
}

using BluesBreakerDiodeStage = OversampledDiodeStage<DiodeStageRows::Blues>;
using CJDriveStageOS = OversampledDiodeStage<DiodeStageRows::Boutique>;
using LittleGreenDriveStageOS = OversampledDiodeStage<DiodeStageRows::Mad>;
using OCDDiodeStageOS = OversampledDiodeStage<DiodeStageRows::Modern>;
using TS9DriveStageOS = OversampledDiodeStage<DiodeStageRows::ProOverdrive>;
using Distortion3DiodeStageOS = OversampledDiodeStage<DiodeStageRows::Classic>;
using DS1DiodeStageOS = OversampledDiodeStage<DiodeStageRows::Heavy>;
using SuperLeadDiodeStageOS = OversampledDiodeStage<DiodeStageRows::Lead>;
using CrunchBoxDiodeStageOS = OversampledDiodeStage<DiodeStageRows::Metal>;
using RatDiodeStageOS = OversampledDiodeStage<DiodeStageRows::ProDistortion>;
using BigMuffDiodeStageOS = OversampledDiodeStage<DiodeStageRows::BigFuzz>;
using BigMuff227ClippingStage = OversampledDiodeStage<DiodeStageRows::TransFuzz>;
using IFZ5FirstDiode = OversampledDiodeStage<DiodeStageRows::VintageFuzz>;
using PFDiodeStage = OversampledDiodeStage<DiodeStageRows::SustainerFuzz>;
using ToneBenderDiodeStage = OversampledDiodeStage<DiodeStageRows::ZeppFuzz>;

// Every member, for the build-once declarations: compiled in DiodeStage.cpp.
#define FDEK_DIODE_STAGE_ROWS(X) \
    X (Blues)                    \
    X (Boutique)                 \
    X (Mad)                      \
    X (Modern)                   \
    X (ProOverdrive)             \
    X (Classic)                  \
    X (Heavy)                    \
    X (Lead)                     \
    X (Metal)                    \
    X (ProDistortion)            \
    X (BigFuzz)                  \
    X (TransFuzz)                \
    X (VintageFuzz)              \
    X (SustainerFuzz)            \
    X (ZeppFuzz)
#define FDEK_DIODE_STAGE_EXTERN(Row) extern template class OversampledDiodeStage<DiodeStageRows::Row>;
FDEK_DIODE_STAGE_ROWS (FDEK_DIODE_STAGE_EXTERN)

namespace DiodeStages
{
    // Every table file the fifteen stages read, in member order.
    std::vector<std::string> tableFileNames();
}
