/*
 * Turns knob positions into the analog polynomials, in ascending powers of s, of the Lattora II
 * tone stacks and gain network. For a tone stack, the tapers give five resistances, and
 * CircuitTerms::evaluate combines them with a term table built at compile time. Both stacks share
 * one list of terms, and each class's constructor picks the column of constants that applies. The
 * gain network is small enough to be written out directly. No result depends on the sample rate,
 * since discretising is left to the filter bases.
 */
#include "Dsp/Amps/Lattora/LattoraIIStages.h"

#include <array>
#include <cmath>

namespace
{
    // Each bit position is the element's index in the array that getElements fills, so a mask
    // names the resistances to multiply: LA | HB stands for elements[lowA] * elements[highB]. The
    // masks follow the enum if its order changes.
    constexpr uint32_t LA = 1u << CRVToneStack::lowA;
    constexpr uint32_t LB = 1u << CRVToneStack::lowB;
    constexpr uint32_t HA = 1u << CRVToneStack::highA;
    constexpr uint32_t HB = 1u << CRVToneStack::highB;
    constexpr uint32_t M = 1u << CRVToneStack::middle;
    constexpr uint32_t constantTerm = CircuitTerms::constantTerm;

    // The clean/lead and lead-boost stacks are one network with other part
    // values, so their coefficients have the same terms: each term is written
    // once with its constant in either stack.
    struct SharedTerm
    {
        uint32_t elements;
        double cleanLead, leadBoost;
    };

    // Coefficients of s^k as sums of constant * element products.
    constexpr SharedTerm sharedA0[] = {
        { constantTerm, 1, 1 }
    };
    // Example for the clean/lead column with Low 0.5, High 0.25 and Mid 0.25: LA, LB, HA and HB
    // are 500000 and M is 12500, so a1 = 0.0356 + 0.025975 + 0.0011 + 0.000125 + 0.000615 +
    // 0.00497 = 0.068385.
    constexpr SharedTerm sharedA1[] = {
        { LA, 7.12e-8, 2.332e-8 }, { LB, 5.195e-8, 2.025e-8 }, { HA, 2.2e-9, 2.2e-9 }, { HB, 2.5e-10, 2.5e-10 }, { M, 4.92e-8, 1.22e-8 }, { constantTerm, 0.00497, 0.00127 }
    };
    constexpr SharedTerm sharedA2[] = {
        { LA | LB, 1.48984e-15, 3.7223e-16 }, { LA | HA, 1.518e-16, 4.6464e-17 }, { LA | HB, 1.78e-17, 5.83e-18 }, { LA | M, 1.0824e-15, 1.35664e-16 }, { LB | HA, 1.1429e-16, 4.455e-17 }, { LB | HB, 1.2925e-17, 5e-18 }, { LB | M, 3.4694e-16, 1.4705e-16 }, { HA | HB, 5.5e-19, 5.5e-19 }, { HA | M, 1.034e-16, 2.2e-17 }, { HB | M, 1.23e-17, 3.05e-18 }, { LA, 1.3248e-10, 1.91324e-11 }, { LB, 3.4929e-11, 1.5205e-11 }, { HA, 1.045e-11, 2.31e-12 }, { HB, 1.23e-12, 3.05e-13 }, { M, 2.314e-11, 5.01e-12 }, { constantTerm, 1.157e-6, 2.505e-7 }
    };
    constexpr SharedTerm sharedA3[] = {
        { LA | LB | HA, 3.02621e-24, 7.20896e-25 }, { LA | LB | HB, 3.6801e-25, 9.16e-26 }, { LA | LB | M, 7.63268e-24, 1.635196e-24 }, { LA | HA | HB, 3.795e-26, 1.1616e-26 }, { LA | HA | M, 2.2748e-24, 2.4464e-25 }, { LA | HB | M, 2.706e-25, 3.3916e-26 }, { LB | HA | HB, 2.8435e-26, 1.1e-26 }, { LB | HA | M, 5.1183e-25, 2.255e-25 }, { LB | HB | M, 8.366e-26, 3.6e-26 }, { HA | HB | M, 2.585e-26, 5.5e-27 }, { LA | LB, 8.77196e-19, 2.191796e-19 }, { LA | HA, 2.3507e-19, 2.67872e-20 }, { LA | HB, 3.223e-20, 4.4916e-21 }, { LA | M, 5.0908e-19, 5.57112e-20 }, { LB | HA, 5.17e-20, 2.365e-20 }, { LB | HB, 8.366e-21, 3.6e-21 }, { LB | M, 1.08758e-19, 5.01e-20 }, { HA | HB, 2.585e-21, 5.5e-22 }, { HA | M, 5.17e-21, 1.1e-21 }, { HB | M, 5.17e-21, 1.1e-21 }, { LA, 2.5454e-14, 2.78556e-15 }, { LB, 5.4379e-15, 2.505e-15 }, { HA, 2.585e-16, 5.5e-17 }, { HB, 2.585e-16, 5.5e-17 }
    };
    constexpr SharedTerm sharedA4[] = {
        { LA | LB | HA | HB, 7.47065e-34, 1.7732e-34 }, { LA | LB | HA | M, 1.126026e-32, 2.50756e-33 }, { LA | LB | HB | M, 1.84052e-33, 4.0032e-34 }, { LA | HA | HB | M, 5.687e-34, 6.116e-35 }, { LB | HA | HB | M, 1.21495e-34, 5.5e-35 }, { LA | LB | HA, 1.161699e-27, 2.73988e-28 }, { LA | LB | HB, 2.08351e-28, 5.1032e-29 }, { LA | LB | M, 2.392676e-27, 5.57112e-28 }, { LA | HA | HB, 5.687e-29, 6.116e-30 }, { LA | HA | M, 1.1374e-28, 1.2232e-29 }, { LA | HB | M, 1.1374e-28, 1.2232e-29 }, { LB | HA | HB, 1.21495e-29, 5.5e-30 }, { LB | HA | M, 2.4299e-29, 1.1e-29 }, { LB | HB | M, 2.4299e-29, 1.1e-29 }, { LA | LB, 1.196338e-22, 2.78556e-23 }, { LA | HA, 5.687e-24, 6.116e-25 }, { LA | HB, 5.687e-24, 6.116e-25 }, { LB | HA, 1.21495e-24, 5.5e-25 }, { LB | HB, 1.21495e-24, 5.5e-25 }
    };
    // Every term holds both LA and LB. With Low at 0 or 1 one of them is 0, so a5 vanishes and the
    // denominator drops to fourth order.
    constexpr SharedTerm sharedA5[] = {
        { LA | LB | HA | HB | M, 2.67289e-42, 6.116e-43 }, { LA | LB | HA | HB, 2.67289e-37, 6.116e-38 }, { LA | LB | HA | M, 5.34578e-37, 1.2232e-37 }, { LA | LB | HB | M, 5.34578e-37, 1.2232e-37 }, { LA | LB | HA, 2.67289e-32, 6.116e-33 }, { LA | LB | HB, 2.67289e-32, 6.116e-33 }
    };
    constexpr SharedTerm sharedB1[] = {
        { LA, 4.7e-8, 1e-8 }, { M, 4.7e-8, 1e-8 }
    };
    constexpr SharedTerm sharedB2[] = {
        { LA | LB, 2.3265e-16, 1.025e-16 }, { LA | HA, 1.034e-16, 2.2e-17 }, { LA | HB, 1.175e-17, 2.5e-18 }, { LA | M, 1.034e-15, 1.112e-16 }, { LB | M, 2.3265e-16, 1.025e-16 }, { HA | M, 1.034e-16, 2.2e-17 }, { HB | M, 1.175e-17, 2.5e-18 }, { LA, 2.35e-12, 5e-13 }, { LB, 1.175e-12, 2.5e-13 }, { M, 2.35e-12, 5e-13 }, { constantTerm, 1.175e-7, 2.5e-8 }
    };
    constexpr SharedTerm sharedB3[] = {
        { LA | LB | HA, 5.1183e-25, 2.255e-25 }, { LA | LB | HB, 5.5225e-26, 2.5e-26 }, { LA | LB | M, 5.1183e-24, 1.1398e-24 }, { LA | HA | HB, 2.585e-26, 5.5e-27 }, { LA | HA | M, 2.2748e-24, 2.4464e-25 }, { LA | HB | M, 2.585e-25, 2.78e-26 }, { LB | HA | M, 5.1183e-25, 2.255e-25 }, { LB | HB | M, 5.5225e-26, 2.5e-26 }, { HA | HB | M, 2.585e-26, 5.5e-27 }, { LA | LB, 3.6895e-20, 7.78e-21 }, { LA | HA, 5.17e-21, 1.1e-21 }, { LA | M, 5.17e-20, 5.56e-21 }, { LB | HA, 2.585e-21, 5.5e-22 }, { LB | M, 1.1045e-20, 5e-21 }, { HA | M, 5.17e-21, 1.1e-21 }, { LA, 2.585e-15, 2.78e-16 }, { LB, 5.5225e-16, 2.5e-16 }, { HA, 2.585e-16, 5.5e-17 }
    };
    // Each term needs LA, HA or M. With all three knobs at 0 those are 0, so b1, b4 and b5 vanish,
    // but b2 and b3 keep terms in LB alone: the stack still passes some signal.
    constexpr SharedTerm sharedB4[] = {
        { LA | LB | HA | HB, 1.21495e-34, 5.5e-35 }, { LA | LB | HA | M, 1.126026e-32, 2.50756e-33 }, { LA | LB | HB | M, 1.21495e-33, 2.78e-34 }, { LA | HA | HB | M, 5.687e-34, 6.116e-35 }, { LB | HA | HB | M, 1.21495e-34, 5.5e-35 }, { LA | LB | HA, 8.1169e-29, 1.7116e-29 }, { LA | LB | M, 2.4299e-28, 5.56e-29 }, { LA | HA | M, 1.1374e-28, 1.2232e-29 }, { LB | HA | M, 2.4299e-29, 1.1e-29 }, { LA | LB, 1.21495e-23, 2.78e-24 }, { LA | HA, 5.687e-24, 6.116e-25 }, { LB | HA, 1.21495e-24, 5.5e-25 }
    };
    // These terms carry the same constants as in a5. With High at 1, HB is 0 and b5 equals a5, so
    // away from the ends of Low the gain tends to 1 at high frequencies; with High at 0, HA is 0
    // and b5 vanishes.
    constexpr SharedTerm sharedB5[] = {
        { LA | LB | HA | HB | M, 2.67289e-42, 6.116e-43 }, { LA | LB | HA | M, 5.34578e-37, 1.2232e-37 }, { LA | LB | HA, 2.67289e-32, 6.116e-33 }
    };

    // One stack's terms, with its own constants.
    template <size_t Size>
    using StackRow = std::array<CircuitTerm, Size>;

    // The member pointer selects the column at compile time, and Size is deduced from the list, so
    // a term added there needs no count changed here.
    template <double SharedTerm::*Constant, size_t Size>
    constexpr StackRow<Size> stackRow (const SharedTerm (&shared)[Size]) noexcept
    {
        StackRow<Size> row {};
        for (size_t t = 0; t < Size; ++t)
            row[t] = { shared[t].*Constant, shared[t].elements };
        return row;
    }

    template <double SharedTerm::*Constant>
    struct StackTerms
    {
        static constexpr auto a0 = stackRow<Constant> (sharedA0);
        static constexpr auto a1 = stackRow<Constant> (sharedA1);
        static constexpr auto a2 = stackRow<Constant> (sharedA2);
        static constexpr auto a3 = stackRow<Constant> (sharedA3);
        static constexpr auto a4 = stackRow<Constant> (sharedA4);
        static constexpr auto a5 = stackRow<Constant> (sharedA5);
        static constexpr auto b1 = stackRow<Constant> (sharedB1);
        static constexpr auto b2 = stackRow<Constant> (sharedB2);
        static constexpr auto b3 = stackRow<Constant> (sharedB3);
        static constexpr auto b4 = stackRow<Constant> (sharedB4);
        static constexpr auto b5 = stackRow<Constant> (sharedB5);

        // Denominator rows come first, then numerator rows. The empty row stands for the missing
        // b0: the numerator has no constant term, so the stack blocks DC.
        static constexpr CircuitTermTable<5> table {
            { circuitTermRow (a0), circuitTermRow (a1), circuitTermRow (a2),
              circuitTermRow (a3), circuitTermRow (a4), circuitTermRow (a5) },
            { CircuitTermRow {}, circuitTermRow (b1), circuitTermRow (b2), circuitTermRow (b3),
              circuitTermRow (b4), circuitTermRow (b5) }
        };
    };
}

//==============================================================================
CRVToneStack::CRVToneStack (const CircuitTermTable<5>& networkTable) noexcept
    : LowMidHighControls (0.5), table (networkTable)
{
    // Runs once the bases and the table reference are set, so the network can already be evaluated
    // at the default positions.
    reset();
}

// Both branches give 0.5 at the middle, so the taper has no jump there. Position 0.75 gives u =
// 0.5 and 0.5 + 0.5 * 0.7071 = 0.854.
double CRVToneStack::lowTaper (float position) noexcept
{
    if (position > 0.5f)
    {
        const float half = position - 0.5f;
        const float u = half + half;
        return 0.5 + 0.5 * std::sqrt ((double) u);
    }
    const float u = position + position;
    return (double) u * (double) u * 0.5;
}

void CRVToneStack::getElements (double* elements) const noexcept
{
    // Positions must lie in 0..1, as nothing clamps them here: a negative High or Mid has no real
    // square root, and a Low or High above 1 makes LB or HB negative.
    const double e = lowTaper (getLow());
    const auto h = (double) std::sqrt (getHigh());
    const auto m = (double) std::sqrt (getMid());
    // The two halves of a pot add up to its full 1 MΩ at any setting. High 0.25 gives h = 0.5, so
    // HA and HB are 500 kΩ each.
    elements[lowA] = 1000000.0 * e;
    elements[lowB] = 1000000.0 * (1.0 - e);
    elements[highA] = 1000000.0 * h;
    elements[highB] = 1000000.0 * (1.0 - h);
    elements[middle] = 25000.0 * m;
}

void CRVToneStack::getAnalogCoefficients (double* den, double* num) const noexcept
{
    double elements[numElements];
    getElements (elements);
    CircuitTerms::evaluate (table, elements, den, num);
}

// The stack keeps only a reference to its table, which works because the tables are static
// constexpr members and outlive every stage.
CRVCleanLeadTS::CRVCleanLeadTS() noexcept : CRVToneStack (StackTerms<&SharedTerm::cleanLead>::table) { }
CRVLeadBoostTS::CRVLeadBoostTS() noexcept : CRVToneStack (StackTerms<&SharedTerm::leadBoost>::table) { }

//==============================================================================
void LattoraLaws::crvGain (float position, double* den, double* num) noexcept
{
    // Squared law: position 0.5 gives g = 0.25, so GA = 125000 and GB = 375000.
    const float squared = position * position;
    const auto g = (double) squared;
    const double GA = 500000.0 * g;
    const double GB = 500000.0 * (1.0 - g);

    den[0] = 1.0;
    den[1] = 2.78e-9 * GA + 2.2e-9 * GB + 0.23124;
    den[2] = 1.276e-18 * GA * GB + 6.200992e-10 * GA + 4.8598e-10 * GB;
    // GA * GB is 0 at both ends of the pot, so the cubic term, and with it the high-frequency
    // roll-off, exists only between them.
    den[3] = 2.818684e-19 * GA * GB;
    num[0] = 0.0;
    num[1] = 0.0;
    // The sole numerator term scales with GA, so position 0 gives an all-zero numerator and exact
    // silence, while the denominator stays valid through den[0] = 1.
    num[2] = 4.8598e-10 * GA;
    num[3] = 0.0;
}
