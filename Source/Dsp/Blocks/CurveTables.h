#pragma once

// Computed transfer curves of the channel-stage amps and the bass amp's pre-
// and power amps, each tabulated at 65,537 points and read back by linear
// interpolation, held flat at its end values outside the range.
//
// Most curves are the tube-like family with a parameter k:
//   dk(x) = (x - k) / (1 - exp(-(x - k)))   (dk(k) = 1, its limit)
//   ck    = k / (1 - exp(k))                (= -dk(0))
//   fk(x) = 1 - exp(-(ck + dk(x)))          (fk(0) = 0, -> 1 for large x)
//
//   FLLUT1  fk, k = -0.625          FCLUT2  fk, k = 2
//   FLLUT2  soft rectifier           HBPLUT1 fk, k = 0.62
//   FLLUT3  fk, k = 0.2              HBPLUT2 f3(x) - f3(-x), odd
//   FCLUT1  fk, k = 0.2              TanhLUT tanh(x)
//
// The grids are x = -256 + i/128 (TanhLUT: x = -32 + i/1024), i = 0..65536.
// Each curve is computed once per process, on first construction of any of
// its tables, and shared read-only by every instance (an amp channel core
// holds up to three); constructing an owner therefore costs nothing after the
// first, and the audio thread only reads.

class CurveTable
{
public:
    static constexpr int numEntries = 65537;
    static constexpr int lastIndex = 65536;

    virtual ~CurveTable() { table = nullptr; }

    CurveTable (const CurveTable&) = delete;
    CurveTable& operator= (const CurveTable&) = delete;

    // The curve at x by linear interpolation; the first entry below the range
    // (and for NaN), the last entry at and above its top.
    double lookup (double x) const noexcept
    {
        const double pos = (x + offset) * scale;
        if (! (pos >= 0.0))
            return table[0];
        if (pos >= (double) lastIndex)
            return table[lastIndex];
        const int i = (int) pos;
        const double t = pos - (double) i;
        return (1.0 - t) * table[i] + t * table[i + 1];
    }

    // Entry i (0..65536), for tests and owners that read the grid directly.
    double entry (int i) const noexcept { return table[i < 0 ? 0 : i > lastIndex ? lastIndex
                                                                                 : i]; }

protected:
    CurveTable (const double* sharedTable, double inputOffset, double inputScale) noexcept
        : table (sharedTable), offset (inputOffset), scale (inputScale) { }

private:
    const double* table;
    double offset, scale;
};

// The shared arrays, computed on first use (thread-safe).
namespace CurveTableData
{
    enum class Curve
    {
        fllut1,
        fllut2,
        fllut3,
        fclut2,
        hbplut1,
        hbplut2,
        tanh
    };
    const double* get (Curve curve);

    // The curves themselves, for tests and the table builder.
    double familyCurve (double k, double x) noexcept; // fk(x)
    double softRectifier (double x) noexcept;         // the FLLUT2 curve
}

#define FDEK_CURVE_TABLE(ClassName, CurveId, Offset, Scale)                                                \
    class ClassName : public CurveTable                                                                    \
    {                                                                                                      \
    public:                                                                                                \
        ClassName() : CurveTable (CurveTableData::get (CurveTableData::Curve::CurveId), Offset, Scale) { } \
    };

FDEK_CURVE_TABLE (FLLUT1, fllut1, 256.0, 128.0)
FDEK_CURVE_TABLE (FLLUT2, fllut2, 256.0, 128.0)
FDEK_CURVE_TABLE (FLLUT3, fllut3, 256.0, 128.0)
FDEK_CURVE_TABLE (FCLUT1, fllut3, 256.0, 128.0) // the same curve as FLLUT3 (k = 0.2)
FDEK_CURVE_TABLE (FCLUT2, fclut2, 256.0, 128.0)
FDEK_CURVE_TABLE (HBPLUT1, hbplut1, 256.0, 128.0)
FDEK_CURVE_TABLE (HBPLUT2, hbplut2, 256.0, 128.0)
FDEK_CURVE_TABLE (TanhLUT, tanh, 32.0, 1024.0)

#undef FDEK_CURVE_TABLE
