#include "Dsp/Amps/Lattora/LattoraIIStages.h"

#include <cmath>

namespace
{
    constexpr uint32_t LA = 1u << CRVToneStack::lowA;
    constexpr uint32_t LB = 1u << CRVToneStack::lowB;
    constexpr uint32_t HA = 1u << CRVToneStack::highA;
    constexpr uint32_t HB = 1u << CRVToneStack::highB;
    constexpr uint32_t M = 1u << CRVToneStack::middle;
    constexpr uint32_t constantTerm = CircuitTerms::constantTerm;

    // Clean and lead stack: coefficients of s^k as sums of constant * element products.
    constexpr CircuitTerm cleanLeadA0[] = {
        { 1, constantTerm }
    };
    constexpr CircuitTerm cleanLeadA1[] = {
        { 7.12e-8, LA }, { 5.195e-8, LB }, { 2.2e-9, HA }, { 2.5e-10, HB }, { 4.92e-8, M }, { 0.00497, constantTerm }
    };
    constexpr CircuitTerm cleanLeadA2[] = {
        { 1.48984e-15, LA | LB }, { 1.518e-16, LA | HA }, { 1.78e-17, LA | HB }, { 1.0824e-15, LA | M }, { 1.1429e-16, LB | HA }, { 1.2925e-17, LB | HB }, { 3.4694e-16, LB | M }, { 5.5e-19, HA | HB }, { 1.034e-16, HA | M }, { 1.23e-17, HB | M }, { 1.3248e-10, LA }, { 3.4929e-11, LB }, { 1.045e-11, HA }, { 1.23e-12, HB }, { 2.314e-11, M }, { 1.157e-6, constantTerm }
    };
    constexpr CircuitTerm cleanLeadA3[] = {
        { 3.02621e-24, LA | LB | HA }, { 3.6801e-25, LA | LB | HB }, { 7.63268e-24, LA | LB | M }, { 3.795e-26, LA | HA | HB }, { 2.2748e-24, LA | HA | M }, { 2.706e-25, LA | HB | M }, { 2.8435e-26, LB | HA | HB }, { 5.1183e-25, LB | HA | M }, { 8.366e-26, LB | HB | M }, { 2.585e-26, HA | HB | M }, { 8.77196e-19, LA | LB }, { 2.3507e-19, LA | HA }, { 3.223e-20, LA | HB }, { 5.0908e-19, LA | M }, { 5.17e-20, LB | HA }, { 8.366e-21, LB | HB }, { 1.08758e-19, LB | M }, { 2.585e-21, HA | HB }, { 5.17e-21, HA | M }, { 5.17e-21, HB | M }, { 2.5454e-14, LA }, { 5.4379e-15, LB }, { 2.585e-16, HA }, { 2.585e-16, HB }
    };
    constexpr CircuitTerm cleanLeadA4[] = {
        { 7.47065e-34, LA | LB | HA | HB }, { 1.126026e-32, LA | LB | HA | M }, { 1.84052e-33, LA | LB | HB | M }, { 5.687e-34, LA | HA | HB | M }, { 1.21495e-34, LB | HA | HB | M }, { 1.161699e-27, LA | LB | HA }, { 2.08351e-28, LA | LB | HB }, { 2.392676e-27, LA | LB | M }, { 5.687e-29, LA | HA | HB }, { 1.1374e-28, LA | HA | M }, { 1.1374e-28, LA | HB | M }, { 1.21495e-29, LB | HA | HB }, { 2.4299e-29, LB | HA | M }, { 2.4299e-29, LB | HB | M }, { 1.196338e-22, LA | LB }, { 5.687e-24, LA | HA }, { 5.687e-24, LA | HB }, { 1.21495e-24, LB | HA }, { 1.21495e-24, LB | HB }
    };
    constexpr CircuitTerm cleanLeadA5[] = {
        { 2.67289e-42, LA | LB | HA | HB | M }, { 2.67289e-37, LA | LB | HA | HB }, { 5.34578e-37, LA | LB | HA | M }, { 5.34578e-37, LA | LB | HB | M }, { 2.67289e-32, LA | LB | HA }, { 2.67289e-32, LA | LB | HB }
    };
    constexpr CircuitTerm cleanLeadB1[] = {
        { 4.7e-8, LA }, { 4.7e-8, M }
    };
    constexpr CircuitTerm cleanLeadB2[] = {
        { 2.3265e-16, LA | LB }, { 1.034e-16, LA | HA }, { 1.175e-17, LA | HB }, { 1.034e-15, LA | M }, { 2.3265e-16, LB | M }, { 1.034e-16, HA | M }, { 1.175e-17, HB | M }, { 2.35e-12, LA }, { 1.175e-12, LB }, { 2.35e-12, M }, { 1.175e-7, constantTerm }
    };
    constexpr CircuitTerm cleanLeadB3[] = {
        { 5.1183e-25, LA | LB | HA }, { 5.5225e-26, LA | LB | HB }, { 5.1183e-24, LA | LB | M }, { 2.585e-26, LA | HA | HB }, { 2.2748e-24, LA | HA | M }, { 2.585e-25, LA | HB | M }, { 5.1183e-25, LB | HA | M }, { 5.5225e-26, LB | HB | M }, { 2.585e-26, HA | HB | M }, { 3.6895e-20, LA | LB }, { 5.17e-21, LA | HA }, { 5.17e-20, LA | M }, { 2.585e-21, LB | HA }, { 1.1045e-20, LB | M }, { 5.17e-21, HA | M }, { 2.585e-15, LA }, { 5.5225e-16, LB }, { 2.585e-16, HA }
    };
    constexpr CircuitTerm cleanLeadB4[] = {
        { 1.21495e-34, LA | LB | HA | HB }, { 1.126026e-32, LA | LB | HA | M }, { 1.21495e-33, LA | LB | HB | M }, { 5.687e-34, LA | HA | HB | M }, { 1.21495e-34, LB | HA | HB | M }, { 8.1169e-29, LA | LB | HA }, { 2.4299e-28, LA | LB | M }, { 1.1374e-28, LA | HA | M }, { 2.4299e-29, LB | HA | M }, { 1.21495e-23, LA | LB }, { 5.687e-24, LA | HA }, { 1.21495e-24, LB | HA }
    };
    constexpr CircuitTerm cleanLeadB5[] = {
        { 2.67289e-42, LA | LB | HA | HB | M }, { 5.34578e-37, LA | LB | HA | M }, { 2.67289e-32, LA | LB | HA }
    };

    // Lead-boost stack: the same terms with other constants.
    constexpr CircuitTerm leadBoostA0[] = {
        { 1, constantTerm }
    };
    constexpr CircuitTerm leadBoostA1[] = {
        { 2.332e-8, LA }, { 2.025e-8, LB }, { 2.2e-9, HA }, { 2.5e-10, HB }, { 1.22e-8, M }, { 0.00127, constantTerm }
    };
    constexpr CircuitTerm leadBoostA2[] = {
        { 3.7223e-16, LA | LB }, { 4.6464e-17, LA | HA }, { 5.83e-18, LA | HB }, { 1.35664e-16, LA | M }, { 4.455e-17, LB | HA }, { 5e-18, LB | HB }, { 1.4705e-16, LB | M }, { 5.5e-19, HA | HB }, { 2.2e-17, HA | M }, { 3.05e-18, HB | M }, { 1.91324e-11, LA }, { 1.5205e-11, LB }, { 2.31e-12, HA }, { 3.05e-13, HB }, { 5.01e-12, M }, { 2.505e-7, constantTerm }
    };
    constexpr CircuitTerm leadBoostA3[] = {
        { 7.20896e-25, LA | LB | HA }, { 9.16e-26, LA | LB | HB }, { 1.635196e-24, LA | LB | M }, { 1.1616e-26, LA | HA | HB }, { 2.4464e-25, LA | HA | M }, { 3.3916e-26, LA | HB | M }, { 1.1e-26, LB | HA | HB }, { 2.255e-25, LB | HA | M }, { 3.6e-26, LB | HB | M }, { 5.5e-27, HA | HB | M }, { 2.191796e-19, LA | LB }, { 2.67872e-20, LA | HA }, { 4.4916e-21, LA | HB }, { 5.57112e-20, LA | M }, { 2.365e-20, LB | HA }, { 3.6e-21, LB | HB }, { 5.01e-20, LB | M }, { 5.5e-22, HA | HB }, { 1.1e-21, HA | M }, { 1.1e-21, HB | M }, { 2.78556e-15, LA }, { 2.505e-15, LB }, { 5.5e-17, HA }, { 5.5e-17, HB }
    };
    constexpr CircuitTerm leadBoostA4[] = {
        { 1.7732e-34, LA | LB | HA | HB }, { 2.50756e-33, LA | LB | HA | M }, { 4.0032e-34, LA | LB | HB | M }, { 6.116e-35, LA | HA | HB | M }, { 5.5e-35, LB | HA | HB | M }, { 2.73988e-28, LA | LB | HA }, { 5.1032e-29, LA | LB | HB }, { 5.57112e-28, LA | LB | M }, { 6.116e-30, LA | HA | HB }, { 1.2232e-29, LA | HA | M }, { 1.2232e-29, LA | HB | M }, { 5.5e-30, LB | HA | HB }, { 1.1e-29, LB | HA | M }, { 1.1e-29, LB | HB | M }, { 2.78556e-23, LA | LB }, { 6.116e-25, LA | HA }, { 6.116e-25, LA | HB }, { 5.5e-25, LB | HA }, { 5.5e-25, LB | HB }
    };
    constexpr CircuitTerm leadBoostA5[] = {
        { 6.116e-43, LA | LB | HA | HB | M }, { 6.116e-38, LA | LB | HA | HB }, { 1.2232e-37, LA | LB | HA | M }, { 1.2232e-37, LA | LB | HB | M }, { 6.116e-33, LA | LB | HA }, { 6.116e-33, LA | LB | HB }
    };
    constexpr CircuitTerm leadBoostB1[] = {
        { 1e-8, LA }, { 1e-8, M }
    };
    constexpr CircuitTerm leadBoostB2[] = {
        { 1.025e-16, LA | LB }, { 2.2e-17, LA | HA }, { 2.5e-18, LA | HB }, { 1.112e-16, LA | M }, { 1.025e-16, LB | M }, { 2.2e-17, HA | M }, { 2.5e-18, HB | M }, { 5e-13, LA }, { 2.5e-13, LB }, { 5e-13, M }, { 2.5e-8, constantTerm }
    };
    constexpr CircuitTerm leadBoostB3[] = {
        { 2.255e-25, LA | LB | HA }, { 2.5e-26, LA | LB | HB }, { 1.1398e-24, LA | LB | M }, { 5.5e-27, LA | HA | HB }, { 2.4464e-25, LA | HA | M }, { 2.78e-26, LA | HB | M }, { 2.255e-25, LB | HA | M }, { 2.5e-26, LB | HB | M }, { 5.5e-27, HA | HB | M }, { 7.78e-21, LA | LB }, { 1.1e-21, LA | HA }, { 5.56e-21, LA | M }, { 5.5e-22, LB | HA }, { 5e-21, LB | M }, { 1.1e-21, HA | M }, { 2.78e-16, LA }, { 2.5e-16, LB }, { 5.5e-17, HA }
    };
    constexpr CircuitTerm leadBoostB4[] = {
        { 5.5e-35, LA | LB | HA | HB }, { 2.50756e-33, LA | LB | HA | M }, { 2.78e-34, LA | LB | HB | M }, { 6.116e-35, LA | HA | HB | M }, { 5.5e-35, LB | HA | HB | M }, { 1.7116e-29, LA | LB | HA }, { 5.56e-29, LA | LB | M }, { 1.2232e-29, LA | HA | M }, { 1.1e-29, LB | HA | M }, { 2.78e-24, LA | LB }, { 6.116e-25, LA | HA }, { 5.5e-25, LB | HA }
    };
    constexpr CircuitTerm leadBoostB5[] = {
        { 6.116e-43, LA | LB | HA | HB | M }, { 1.2232e-37, LA | LB | HA | M }, { 6.116e-33, LA | LB | HA }
    };
}

const CircuitTermTable<5> crvCleanLeadTable {
    { circuitTermRow (cleanLeadA0), circuitTermRow (cleanLeadA1), circuitTermRow (cleanLeadA2),
      circuitTermRow (cleanLeadA3), circuitTermRow (cleanLeadA4), circuitTermRow (cleanLeadA5) },
    { CircuitTermRow {}, circuitTermRow (cleanLeadB1), circuitTermRow (cleanLeadB2), circuitTermRow (cleanLeadB3),
      circuitTermRow (cleanLeadB4), circuitTermRow (cleanLeadB5) }
};

const CircuitTermTable<5> crvLeadBoostTable {
    { circuitTermRow (leadBoostA0), circuitTermRow (leadBoostA1), circuitTermRow (leadBoostA2),
      circuitTermRow (leadBoostA3), circuitTermRow (leadBoostA4), circuitTermRow (leadBoostA5) },
    { CircuitTermRow {}, circuitTermRow (leadBoostB1), circuitTermRow (leadBoostB2), circuitTermRow (leadBoostB3),
      circuitTermRow (leadBoostB4), circuitTermRow (leadBoostB5) }
};

//==============================================================================
CRVToneStack::CRVToneStack (const CircuitTermTable<5>& networkTable) noexcept
    : LowMidHighControls (0.5), table (networkTable)
{
    reset();
}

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
    const double e = lowTaper (getLow());
    const auto h = (double) std::sqrt (getHigh());
    const auto m = (double) std::sqrt (getMid());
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

CRVCleanLeadTS::CRVCleanLeadTS() noexcept : CRVToneStack (crvCleanLeadTable) { }
CRVLeadBoostTS::CRVLeadBoostTS() noexcept : CRVToneStack (crvLeadBoostTable) { }

//==============================================================================
void CRVGain::getAnalogCoefficients (double* den, double* num) const noexcept
{
    const float position = getGain();
    const float squared = position * position;
    const auto g = (double) squared;
    const double GA = 500000.0 * g;
    const double GB = 500000.0 * (1.0 - g);

    den[0] = 1.0;
    den[1] = 2.78e-9 * GA + 2.2e-9 * GB + 0.23124;
    den[2] = 1.276e-18 * GA * GB + 6.200992e-10 * GA + 4.8598e-10 * GB;
    den[3] = 2.818684e-19 * GA * GB;
    num[0] = 0.0;
    num[1] = 0.0;
    num[2] = 4.8598e-10 * GA;
    num[3] = 0.0;
}
