/*
 * Turns the knob positions of the JC gain and tone networks into transfer function coefficients.
 * Each network has two halves here: a constexpr table that writes every coefficient of s^k as a
 * sum of constants times element values, and an elementsAt function that computes those element
 * values from the positions. The constructors hand both halves to the NamedPots base, so the two
 * meet only through the Element enum, whose values serve as array indices in elementsAt and as bit
 * numbers in the tables. Nothing in this code holds state between calls.
 */
#include "Dsp/Amps/Cinnabrix/CinnabrixCStages.h"

namespace
{
    // Mask for a term that contains no element, so its constant enters the sum as it stands.
    constexpr uint32_t constantTerm = CircuitTerms::constantTerm;

    // The networks' coefficients of s^k as sums of constant * element products.
    namespace JCGainTerms
    {
        // An element's mask bit is its index in the Element enum, so a term reaches the value that
        // elementsAt wrote at the same index.
        constexpr uint32_t RG = 1u << JCGain::gain;

        constexpr CircuitTerm a0[] = {
            { 1, constantTerm }
        };
        // The s coefficient sets the height of the boost, because at the centre frequency the 1
        // and the s^2 term cancel. At Gain 0.5, RG is 25000 and a1 = 0.25 + 0.0100047 = 0.2600047,
        // so the peak gain is 1 + 0.47 / 0.2600047, about 2.81.
        constexpr CircuitTerm a1[] = {
            { 1e-5, RG }, { 0.0100047, constantTerm }
        };
        // Sets the centre frequency, 1 / (2 pi sqrt(a2)). At Gain 0.5, a2 = 1.175e-6 + 4.7e-8 =
        // 1.222e-6, which puts the boost near 144 Hz.
        constexpr CircuitTerm a2[] = {
            { 4.7e-11, RG }, { 4.7e-8, constantTerm }
        };
        // The numerator is the denominator plus 0.47 s: only b1 has terms of
        // its own.
        constexpr CircuitTerm b1[] = {
            { 1e-5, RG }, { 0.4800047, constantTerm }
        };

        // The denominator row comes first and the numerator second, both in ascending powers of s.
        // Sharing a0 and a2 makes the gain exactly 1 at DC and at very high frequencies, so a
        // change to either must stay common to both rows.
        constexpr CircuitTermTable<2> table {
            { circuitTermRow (a0), circuitTermRow (a1), circuitTermRow (a2) },
            { circuitTermRow (a0), circuitTermRow (b1), circuitTermRow (a2) }
        };
    }

    namespace JCToneTerms
    {
        // One bit per element: RL | RM (1 | 2 = 3) stands for the product RL * RM. A mask can hold
        // an element only once, so no term can contain a square. Reordering the enum moves these
        // bits and the indices in elementsAt together.
        constexpr uint32_t RL = 1u << JCTSPresenceMaster::low;
        constexpr uint32_t RM = 1u << JCTSPresenceMaster::middle;
        constexpr uint32_t RH1 = 1u << JCTSPresenceMaster::highTop;
        constexpr uint32_t RH2 = 1u << JCTSPresenceMaster::highBottom;
        constexpr uint32_t RP = 1u << JCTSPresenceMaster::presence;
        constexpr uint32_t RV1 = 1u << JCTSPresenceMaster::masterTop;
        constexpr uint32_t RV2 = 1u << JCTSPresenceMaster::masterBottom;

        // Stays well above zero for positions from 0 to 1, since RV1 + RV2 is 1.1 MΩ at any Master
        // setting: the sum runs from 1101000 up to at most 1611000. RH2 and RP are absent, so they
        // have no influence at DC.
        constexpr CircuitTerm a0[] = {
            { 1, RL }, { 1, RM }, { 1, RH1 }, { 1, RV1 }, { 1, RV2 }, { 1000, constantTerm }
        };
        // RL acts throughout this row as RL + 1000, as it does in a0. The RM constant, for
        // example, is 0.0129 + 1000 * 4.7e-8 = 0.012947, so changing a constant of a product with
        // RL also means changing the matching term without it.
        constexpr CircuitTerm a1[] = {
            { 4.7e-8, RL | RM }, { 8.2e-8, RL | RH1 }, { 1.5e-10, RL | RH2 }, { 4.7e-10, RL | RP }, { 8.215e-8, RL | RV1 }, { 8.262e-8, RL | RV2 }, { 1.29e-7, RM | RH1 }, { 1.5e-10, RM | RH2 }, { 4.7e-10, RM | RP }, { 1.2915e-7, RM | RV1 }, { 1.2962e-7, RM | RV2 }, { 1.5e-10, RH1 | RH2 }, { 4.7e-10, RH1 | RP }, { 1.5e-10, RH1 | RV1 }, { 6.2e-10, RH1 | RV2 }, { 1.5e-10, RH2 | RV1 }, { 1.5e-10, RH2 | RV2 }, { 4.7e-10, RP | RV1 }, { 4.7e-10, RP | RV2 }, { 4.7e-10, RV1 | RV2 }, { 0.0129, RL }, { 0.012947, RM }, { 0.012982, RH1 }, { 1.5e-7, RH2 }, { 4.7e-7, RP }, { 0.01298215, RV1 }, { 0.01298262, RV2 }, { 12.9, constantTerm }
        };
        // From here up the row has no pure constant: each term needs at least one element here,
        // two in a3 and three in a4. The RV2 term alone keeps a2 above zero, as RV2 never falls
        // below 100 kΩ.
        constexpr CircuitTerm a2[] = {
            { 3.854e-15, RL | RM | RH1 }, { 7.05e-18, RL | RM | RH2 }, { 2.209e-17, RL | RM | RP }, { 3.86105e-15, RL | RM | RV1 }, { 3.88314e-15, RL | RM | RV2 }, { 1.23e-17, RL | RH1 | RH2 }, { 3.854e-17, RL | RH1 | RP }, { 1.23e-17, RL | RH1 | RV1 }, { 5.084e-17, RL | RH1 | RV2 }, { 7.05e-20, RL | RH2 | RP }, { 1.23e-17, RL | RH2 | RV1 }, { 1.23705e-17, RL | RH2 | RV2 }, { 3.86105e-17, RL | RP | RV1 }, { 3.86105e-17, RL | RP | RV2 }, { 3.86105e-17, RL | RV1 | RV2 }, { 1.935e-17, RM | RH1 | RH2 }, { 6.063e-17, RM | RH1 | RP }, { 1.935e-17, RM | RH1 | RV1 }, { 7.998e-17, RM | RH1 | RV2 }, { 7.05e-20, RM | RH2 | RP }, { 1.935e-17, RM | RH2 | RV1 }, { 1.94205e-17, RM | RH2 | RV2 }, { 6.07005e-17, RM | RP | RV1 }, { 6.07005e-17, RM | RP | RV2 }, { 6.07005e-17, RM | RV1 | RV2 }, { 7.05e-20, RH1 | RH2 | RP }, { 7.05e-20, RH1 | RH2 | RV2 }, { 7.05e-20, RH1 | RP | RV1 }, { 7.05e-20, RH1 | RP | RV2 }, { 7.05e-20, RH1 | RV1 | RV2 }, { 7.05e-20, RH2 | RP | RV1 }, { 7.05e-20, RH2 | RP | RV2 }, { 7.05e-20, RH2 | RV1 | RV2 }, { 3.854e-10, RL | RM }, { 3.854e-10, RL | RH1 }, { 1.935e-12, RL | RH2 }, { 6.063e-12, RL | RP }, { 3.87335e-10, RL | RV1 }, { 3.93398e-10, RL | RV2 }, { 3.854e-12, RM | RH1 }, { 1.94205e-12, RM | RH2 }, { 6.08509e-12, RM | RP }, { 5.79605e-12, RM | RV1 }, { 1.188114e-11, RM | RV2 }, { 1.9473e-12, RH1 | RH2 }, { 6.10154e-12, RH1 | RP }, { 1.9473e-12, RH1 | RV1 }, { 8.04884e-12, RH1 | RV2 }, { 7.05e-17, RH2 | RP }, { 1.9473e-12, RH2 | RV1 }, { 1.9473705e-12, RH2 | RV2 }, { 6.1016105e-12, RP | RV1 }, { 6.1016105e-12, RP | RV2 }, { 6.1016105e-12, RV1 | RV2 }, { 3.854e-7, RM }, { 3.854e-7, RH1 }, { 1.935e-9, RH2 }, { 6.063e-9, RP }, { 3.87335e-7, RV1 }, { 3.93398e-7, RV2 }
        };
        constexpr CircuitTerm a3[] = {
            { 5.781e-25, RL | RM | RH1 | RH2 }, { 1.81138e-24, RL | RM | RH1 | RP }, { 5.781e-25, RL | RM | RH1 | RV1 }, { 2.38948e-24, RL | RM | RH1 | RV2 }, { 3.3135e-27, RL | RM | RH2 | RP }, { 5.781e-25, RL | RM | RH2 | RV1 }, { 5.814135e-25, RL | RM | RH2 | RV2 }, { 1.8146935e-24, RL | RM | RP | RV1 }, { 1.8146935e-24, RL | RM | RP | RV2 }, { 1.8146935e-24, RL | RM | RV1 | RV2 }, { 5.781e-27, RL | RH1 | RH2 | RP }, { 5.781e-27, RL | RH1 | RH2 | RV2 }, { 5.781e-27, RL | RH1 | RP | RV1 }, { 5.781e-27, RL | RH1 | RP | RV2 }, { 5.781e-27, RL | RH1 | RV1 | RV2 }, { 5.781e-27, RL | RH2 | RP | RV1 }, { 5.781e-27, RL | RH2 | RP | RV2 }, { 5.781e-27, RL | RH2 | RV1 | RV2 }, { 9.0945e-27, RM | RH1 | RH2 | RP }, { 9.0945e-27, RM | RH1 | RH2 | RV2 }, { 9.0945e-27, RM | RH1 | RP | RV1 }, { 9.0945e-27, RM | RH1 | RP | RV2 }, { 9.0945e-27, RM | RH1 | RV1 | RV2 }, { 9.0945e-27, RM | RH2 | RP | RV1 }, { 9.0945e-27, RM | RH2 | RP | RV2 }, { 9.0945e-27, RM | RH2 | RV1 | RV2 }, { 5.781e-20, RL | RM | RH2 }, { 1.81138e-19, RL | RM | RP }, { 5.781e-20, RL | RM | RV1 }, { 2.38948e-19, RL | RM | RV2 }, { 5.781e-20, RL | RH1 | RH2 }, { 1.81138e-19, RL | RH1 | RP }, { 5.781e-20, RL | RH1 | RV1 }, { 2.38948e-19, RL | RH1 | RV2 }, { 9.0945e-22, RL | RH2 | RP }, { 5.781e-20, RL | RH2 | RV1 }, { 5.871945e-20, RL | RH2 | RV2 }, { 1.8204745e-19, RL | RP | RV1 }, { 1.8204745e-19, RL | RP | RV2 }, { 1.8204745e-19, RL | RV1 | RV2 }, { 5.781e-22, RM | RH1 | RH2 }, { 1.81138e-21, RM | RH1 | RP }, { 5.781e-22, RM | RH1 | RV1 }, { 2.38948e-21, RM | RH1 | RV2 }, { 9.127635e-22, RM | RH2 | RP }, { 5.781e-22, RM | RH2 | RV1 }, { 1.4908635e-21, RM | RH2 | RV2 }, { 2.7241435e-21, RM | RP | RV1 }, { 2.7241435e-21, RM | RP | RV2 }, { 2.7241435e-21, RM | RV1 | RV2 }, { 9.15231e-22, RH1 | RH2 | RP }, { 9.15231e-22, RH1 | RH2 | RV2 }, { 9.15231e-22, RH1 | RP | RV1 }, { 9.15231e-22, RH1 | RP | RV2 }, { 9.15231e-22, RH1 | RV1 | RV2 }, { 9.15231e-22, RH2 | RP | RV1 }, { 9.15231e-22, RH2 | RP | RV2 }, { 9.15231e-22, RH2 | RV1 | RV2 }, { 5.781e-17, RM | RH2 }, { 1.81138e-16, RM | RP }, { 5.781e-17, RM | RV1 }, { 2.38948e-16, RM | RV2 }, { 5.781e-17, RH1 | RH2 }, { 1.81138e-16, RH1 | RP }, { 5.781e-17, RH1 | RV1 }, { 2.38948e-16, RH1 | RV2 }, { 9.0945e-19, RH2 | RP }, { 5.781e-17, RH2 | RV1 }, { 5.871945e-17, RH2 | RV2 }, { 1.8204745e-16, RP | RV1 }, { 1.8204745e-16, RP | RV2 }, { 1.8204745e-16, RV1 | RV2 }
        };
        // Each product with RL has a twin without it and with 1000 times the constant (2.71707e-34
        // and 2.71707e-31, 2.71707e-29 and 2.71707e-26), so the whole row is a multiple of RL +
        // 1000. It becomes zero when RM, RH1, RP and RV1 are all zero, and the denominator then
        // drops to third order.
        constexpr CircuitTerm a4[] = {
            { 2.71707e-34, RL | RM | RH1 | RH2 | RP }, { 2.71707e-34, RL | RM | RH1 | RH2 | RV2 }, { 2.71707e-34, RL | RM | RH1 | RP | RV1 }, { 2.71707e-34, RL | RM | RH1 | RP | RV2 }, { 2.71707e-34, RL | RM | RH1 | RV1 | RV2 }, { 2.71707e-34, RL | RM | RH2 | RP | RV1 }, { 2.71707e-34, RL | RM | RH2 | RP | RV2 }, { 2.71707e-34, RL | RM | RH2 | RV1 | RV2 }, { 2.71707e-29, RL | RM | RH2 | RP }, { 2.71707e-29, RL | RM | RH2 | RV2 }, { 2.71707e-29, RL | RM | RP | RV1 }, { 2.71707e-29, RL | RM | RP | RV2 }, { 2.71707e-29, RL | RM | RV1 | RV2 }, { 2.71707e-29, RL | RH1 | RH2 | RP }, { 2.71707e-29, RL | RH1 | RH2 | RV2 }, { 2.71707e-29, RL | RH1 | RP | RV1 }, { 2.71707e-29, RL | RH1 | RP | RV2 }, { 2.71707e-29, RL | RH1 | RV1 | RV2 }, { 2.71707e-29, RL | RH2 | RP | RV1 }, { 2.71707e-29, RL | RH2 | RP | RV2 }, { 2.71707e-29, RL | RH2 | RV1 | RV2 }, { 2.71707e-31, RM | RH1 | RH2 | RP }, { 2.71707e-31, RM | RH1 | RH2 | RV2 }, { 2.71707e-31, RM | RH1 | RP | RV1 }, { 2.71707e-31, RM | RH1 | RP | RV2 }, { 2.71707e-31, RM | RH1 | RV1 | RV2 }, { 2.71707e-31, RM | RH2 | RP | RV1 }, { 2.71707e-31, RM | RH2 | RP | RV2 }, { 2.71707e-31, RM | RH2 | RV1 | RV2 }, { 2.71707e-26, RM | RH2 | RP }, { 2.71707e-26, RM | RH2 | RV2 }, { 2.71707e-26, RM | RP | RV1 }, { 2.71707e-26, RM | RP | RV2 }, { 2.71707e-26, RM | RV1 | RV2 }, { 2.71707e-26, RH1 | RH2 | RP }, { 2.71707e-26, RH1 | RH2 | RV2 }, { 2.71707e-26, RH1 | RP | RV1 }, { 2.71707e-26, RH1 | RP | RV2 }, { 2.71707e-26, RH1 | RV1 | RV2 }, { 2.71707e-26, RH2 | RP | RV1 }, { 2.71707e-26, RH2 | RP | RV2 }, { 2.71707e-26, RH2 | RV1 | RV2 }
        };
        // Every numerator term carries RV1, the part of the master pot that Master turns up. A
        // term added without it would let signal through at Master 0.
        constexpr CircuitTerm b1[] = {
            { 8.215e-8, RL | RV1 }, { 1.2915e-7, RM | RV1 }, { 1.5e-10, RH1 | RV1 }, { 8.215e-5, RV1 }
        };
        constexpr CircuitTerm b2[] = {
            { 3.86105e-15, RL | RM | RV1 }, { 1.23e-17, RL | RH1 | RV1 }, { 1.23e-17, RL | RH2 | RV1 }, { 3.86105e-17, RL | RP | RV1 }, { 3.86105e-17, RL | RV1 | RV2 }, { 1.935e-17, RM | RH1 | RV1 }, { 1.935e-17, RM | RH2 | RV1 }, { 6.07005e-17, RM | RP | RV1 }, { 6.07005e-17, RM | RV1 | RV2 }, { 7.05e-20, RH1 | RP | RV1 }, { 7.05e-20, RH1 | RV1 | RV2 }, { 1.935e-12, RL | RV1 }, { 5.79605e-12, RM | RV1 }, { 1.9473e-12, RH1 | RV1 }, { 1.23e-14, RH2 | RV1 }, { 3.86105e-14, RP | RV1 }, { 3.86105e-14, RV1 | RV2 }, { 1.935e-9, RV1 }
        };
        constexpr CircuitTerm b3[] = {
            { 5.781e-25, RL | RM | RH1 | RV1 }, { 5.781e-25, RL | RM | RH2 | RV1 }, { 1.8146935e-24, RL | RM | RP | RV1 }, { 1.8146935e-24, RL | RM | RV1 | RV2 }, { 5.781e-27, RL | RH1 | RP | RV1 }, { 5.781e-27, RL | RH1 | RV1 | RV2 }, { 5.781e-27, RL | RH2 | RP | RV1 }, { 5.781e-27, RL | RH2 | RV1 | RV2 }, { 9.0945e-27, RM | RH1 | RP | RV1 }, { 9.0945e-27, RM | RH1 | RV1 | RV2 }, { 9.0945e-27, RM | RH2 | RP | RV1 }, { 9.0945e-27, RM | RH2 | RV1 | RV2 }, { 5.781e-20, RL | RM | RV1 }, { 5.781e-20, RL | RH1 | RV1 }, { 9.0945e-22, RL | RP | RV1 }, { 9.0945e-22, RL | RV1 | RV2 }, { 5.781e-22, RM | RH1 | RV1 }, { 5.781e-22, RM | RH2 | RV1 }, { 2.7241435e-21, RM | RP | RV1 }, { 2.7241435e-21, RM | RV1 | RV2 }, { 9.15231e-22, RH1 | RP | RV1 }, { 9.15231e-22, RH1 | RV1 | RV2 }, { 5.781e-24, RH2 | RP | RV1 }, { 5.781e-24, RH2 | RV1 | RV2 }, { 5.781e-17, RM | RV1 }, { 5.781e-17, RH1 | RV1 }, { 9.0945e-19, RP | RV1 }, { 9.0945e-19, RV1 | RV2 }
        };
        // Each of these terms also stands in a4 with the same constant, and no term is negative,
        // so b4 cannot exceed a4 and the network does not amplify at very high frequencies.
        constexpr CircuitTerm b4[] = {
            { 2.71707e-34, RL | RM | RH1 | RP | RV1 }, { 2.71707e-34, RL | RM | RH1 | RV1 | RV2 }, { 2.71707e-34, RL | RM | RH2 | RP | RV1 }, { 2.71707e-34, RL | RM | RH2 | RV1 | RV2 }, { 2.71707e-29, RL | RM | RP | RV1 }, { 2.71707e-29, RL | RM | RV1 | RV2 }, { 2.71707e-29, RL | RH1 | RP | RV1 }, { 2.71707e-29, RL | RH1 | RV1 | RV2 }, { 2.71707e-31, RM | RH1 | RP | RV1 }, { 2.71707e-31, RM | RH1 | RV1 | RV2 }, { 2.71707e-31, RM | RH2 | RP | RV1 }, { 2.71707e-31, RM | RH2 | RV1 | RV2 }, { 2.71707e-26, RM | RP | RV1 }, { 2.71707e-26, RM | RV1 | RV2 }, { 2.71707e-26, RH1 | RP | RV1 }, { 2.71707e-26, RH1 | RV1 | RV2 }
        };

        // Denominator first, then numerator. The empty row stands for b0 = 0: the network has a
        // zero at s = 0 and blocks DC at any knob setting.
        constexpr CircuitTermTable<4> table {
            { circuitTermRow (a0), circuitTermRow (a1), circuitTermRow (a2), circuitTermRow (a3),
              circuitTermRow (a4) },
            { CircuitTermRow {}, circuitTermRow (b1), circuitTermRow (b2), circuitTermRow (b3), circuitTermRow (b4) }
        };
    }
}

//==============================================================================
JCGain::JCGain() noexcept : NamedPots (JCGainTerms::table, &JCGain::elementsAt) { }

// Gain 1 gives 0 Ω and Gain 0 the full 50 kΩ. The float constants keep the arithmetic in single
// precision; a double literal would change the last digits of the result.
void JCGain::elementsAt (const float* p, double* e) noexcept
{
    e[gain] = 50000.0f * (1.0f - p[gainPosition]);
}

// The table and the mapping belong together: every element whose bit occurs in the table must be
// written by elementsAt.
JCTSPresenceMaster::JCTSPresenceMaster() noexcept
    : NamedPots (JCToneTerms::table, &JCTSPresenceMaster::elementsAt)
{
}

// Fills all seven elements from the five positions; High and Master each set two.
void JCTSPresenceMaster::elementsAt (const float* p, double* e) noexcept
{
    const float masterKnob = p[masterPosition];
    e[low] = 250000.0f * p[lowPosition];
    e[middle] = 10000.0f * p[midPosition];
    // RH1 and RH2 are not interchangeable: a0 contains only RH1, so swapping the last two
    // arguments would change the response.
    PotParts::split (250000.0f, p[highPosition], e[highTop], e[highBottom]);
    // Runs against the knob: Presence 1 leaves 0 Ω and Presence 0 the full 1 MΩ.
    e[presence] = 1000000.0f * (1.0f - p[presencePosition]);
    e[masterTop] = 1000000.0f * masterKnob;
    // The fixed 100 kΩ keeps this part above zero at Master 1. At Master 0.25, RV1 is 250 kΩ and
    // RV2 is 750 kΩ + 100 kΩ = 850 kΩ.
    e[masterBottom] = (1.0f - masterKnob) * 1000000.0f + 100000.0f;
}
