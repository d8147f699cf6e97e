/*
 * Solves the resistor/diode network into a float table, turns the table into per-cell cubics, and
 * evaluates the limiter's knee and whole runs of samples. The first instance constructed pays for
 * both tables; later ones only pick up the pointers. A sample passes through the soft limit,
 * becomes a table position, and its cell's cubic gives the output. The packed run reproduces the
 * sample form's operations in order, so a change to the limiter, the position or the cubic has to
 * be made in both.
 */
#include "Dsp/Blocks/OpampLimiter.h"

#include "Dsp/Blocks/FloatRounding.h"
#include "Dsp/Blocks/StereoLanes.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr double R1 = 100000.0, R2 = 27000.0, diodeIs = 1e-12, diodeVt = 0.025;

    std::vector<float> solveTable()
    {
        std::vector<float> table ((size_t) OpampLimiter::tableSize);
        double vOut = -2.0, vDiode = -0.6; // each entry starts from the previous solution
        for (int i = 0; i < OpampLimiter::tableSize; ++i)
        {
            // Entry 0 is -4.5 V, entry 4096 is 0 V and entry 8192 is 4.5 V.
            const double vIn = OpampLimiter::tableMinimum + i * OpampLimiter::tableStep;
            table[(size_t) i] = (float) OpampLimiter::solveNetwork (vIn, vOut, vDiode);
        }
        return table;
    }

    const float* sharedTable()
    {
        static const std::vector<float> table = solveTable();
        return table.data();
    }

    // Cell i's cubic in u = p - i through the entries i - 1 .. i + 2 (at
    // u = -1, 0, 1, 2): the polynomial lagrange4 evaluates at t = u + 1.
    // Four doubles a cell, a cell to half a cache line.
    struct alignas (64) CubicCells
    {
        double c[4 * OpampLimiter::tableSize];
    };

    const double* sharedCells (const float* table)
    {
        // The table passed in matters on the first call only, since the static is built once. The
        // cells are never deleted, so the pointer stays valid until the process ends.
        static const CubicCells* const cells = [table] {
            auto* made = new CubicCells {};
            // Cell i reads entries i - 1 to i + 2, so 8190 is the last that fits. The cells
            // outside stay zero and are not reached, because positionOf holds positions within 1
            // .. 8190.
            for (int i = 1; i <= OpampLimiter::tableSize - 3; ++i)
            {
                const double y0 = table[i - 1], y1 = table[i], y2 = table[i + 1], y3 = table[i + 2];
                double* c = made->c + 4 * i;
                // Entries -1, 0, 1, 8 (u cubed at u = -1, 0, 1, 2) give coefficients 0, 0, 0, 1.
                c[0] = y1;
                c[1] = y2 - y0 / 3.0 - y1 / 2.0 - y3 / 6.0;
                c[2] = (y0 + y2) / 2.0 - y1;
                c[3] = (y3 - y0) / 6.0 + (y1 - y2) / 2.0;
            }
            return made;
        }();
        return cells->c;
    }
}

double OpampLimiter::solveNetwork (double vIn, double& vOut, double& vDiode) noexcept
{
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        // f1 and f2 are the currents leaving the output and diode nodes, both 0 at the solution.
        // The anti-parallel pair's two exponentials combine into 2 Is sinh (v / Vt).
        const double f1 = (vOut - vIn) / R1 + (vOut - vDiode) / R2;
        const double f2 = (vDiode - vOut) / R2 + 2.0 * diodeIs * std::sinh (vDiode / diodeVt);
        const double j11 = 1.0 / R1 + 1.0 / R2, j12 = -1.0 / R2;
        const double j21 = -1.0 / R2, j22 = 1.0 / R2 + 2.0 * diodeIs * std::cosh (vDiode / diodeVt) / diodeVt;
        // Positive for any finite diode voltage, as cosh is at least 1, so the divisions below are
        // defined.
        const double det = j11 * j22 - j12 * j21;
        const double dOut = (f1 * j22 - j12 * f2) / det;
        const double dDiode = (j11 * f2 - j21 * f1) / det;
        vOut -= dOut;
        vDiode -= dDiode;
        // Tested after the step is applied, so the returned voltage includes the last correction.
        if (std::fmax (std::fabs (dOut), std::fabs (dDiode)) <= 1e-8)
            break;
    }
    return vOut;
}

// The cells are built from the table, so the member table must stay declared before cells.
OpampLimiter::OpampLimiter() : table (sharedTable()), cells (sharedCells (table))
{
}

double OpampLimiter::softLimitAbove (double x, double m) noexcept
{
    if (m >= 4.660716391) // also +-infinity: the output magnitude is 4.4
        return roundToFloat (std::copysign (4.4, x));
    // NaN fails the comparison above and arrives here.
    if (! (m == m))
        return 0.0; // NaN
    constexpr double T = 12.36905353;
    // The level in dB. The gain is -(L - T)^2 / 2 dB: at 4.660716391, 1 dB above T, it is -0.5 dB,
    // which gives 4.4.
    const double L = std::log (m) * 8.685889638065037;
    const double gain = std::exp ((T - L) * (L - T) / 2.0 * 0.11512925464970228);
    return roundToFloat (x * gain);
}

#if defined(__GNUC__) && defined(__x86_64__)
namespace
{
    typedef long long PairMask __attribute__ ((vector_size (16)));
    typedef int PairIndex __attribute__ ((vector_size (8)));

    // roundToFloat in both lanes, written out for the reason FloatRounding.h
    // gives.
    inline StereoLanes roundPairToFloat (StereoLanes x) noexcept
    {
        StereoLanes::Vector y;
        __asm__("cvtpd2ps %1, %0\n\t"
                "cvtps2pd %0, %0"
                : "=&x"(y)
                : "x"(x.v));
        return { y };
    }
}

// The linear range's positions lie inside positionOf's clamps, so the packed
// steps leave them out.
static_assert (OpampLimiter::unclampedPosition (-OpampLimiter::linearEnd) >= 1.0
                   && OpampLimiter::unclampedPosition (OpampLimiter::linearEnd) <= OpampLimiter::tableSize - 3,
               "the linear range within the table's interpolable cells");

void OpampLimiter::limitRunByCells (const double* in, double* out, int n, double offset) const noexcept
{
    const PairMask signless = { 0x7fffffffffffffffLL, 0x7fffffffffffffffLL };
    const StereoLanes::Vector end = { linearEnd, linearEnd };
    int k = 0;
    for (; k + 1 < n; k += 2)
    {
        const StereoLanes x = StereoLanes::of (in[k], in[k + 1]);
        // Clearing the sign bits gives |x|. A NaN lane compares false and so leaves the packed
        // path.
        const PairMask inside = (StereoLanes::Vector) ((PairMask) x.v & signless) <= end;
        if (! (inside[0] && inside[1]))
        {
            // The knee or NaN in the pair: the sample form for both.
            const double first = networkByCells (softLimit (x.left())) - offset;
            out[k + 1] = networkByCells (softLimit (x.right())) - offset;
            out[k] = first;
            continue;
        }
        const StereoLanes p = (roundPairToFloat (x) + StereoLanes::splat (4.5)) * StereoLanes::splat (910.22);
        // Truncation equals floor here, as positions in the linear range run from about 315 to
        // 7877.
        const PairIndex i = __builtin_convertvector(p.v, PairIndex);
        const StereoLanes u = { p.v - __builtin_convertvector(i, StereoLanes::Vector) };
        const double* a = cells + 4 * i[0];
        const double* b = cells + 4 * i[1];
        // The offset comes off last, after the constant term, as in the sample form; regrouping
        // the sums would change the rounding.
        const StereoLanes y = ((StereoLanes::of (a[3], b[3]) * u + StereoLanes::of (a[2], b[2])) * u
                               + StereoLanes::of (a[1], b[1]))
                                  * u
                              + StereoLanes::of (a[0], b[0]) - StereoLanes::splat (offset);
        out[k] = y.left();
        out[k + 1] = y.right();
    }
    if (k < n)
        out[k] = networkByCells (softLimit (in[k])) - offset;
}
#else
void OpampLimiter::limitRunByCells (const double* in, double* out, int n, double offset) const noexcept
{
    // Each input is read before its output is written, so the run may be processed in place.
    for (int k = 0; k < n; ++k)
        out[k] = networkByCells (softLimit (in[k])) - offset;
}
#endif
