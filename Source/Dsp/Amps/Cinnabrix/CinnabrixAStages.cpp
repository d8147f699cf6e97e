/*
 * Turns knob positions into the s-domain transfer functions of three networks, and holds the table
 * of a fourth, the lead gain stage. Row k of a table gives the coefficient of s^k, denominator
 * rows (a) first and numerator rows (b) second. A constructor hands its table and its elementsAt
 * to NamedPots; elementsAt maps positions to resistances, and a term is its constant times the
 * resistances named in its mask. Knob laws live in elementsAt and circuit constants in the tables,
 * so either can change alone as long as both keep to the stage's Element enum.
 */
#include "Dsp/Amps/Cinnabrix/CinnabrixAStages.h"

namespace
{
    // The mask of a term with no resistance as a factor: its constant enters the coefficient as it
    // stands.
    constexpr uint32_t constantTerm = CircuitTerms::constantTerm;

    // The networks' coefficients of s^k as sums of constant * element products.
    namespace MVCleanGainTerms
    {
        // A bit's number is the element's index in the enum, so these masks and the array slots
        // that elementsAt fills stay in step. A mask can hold a bit only once, so a coefficient
        // with a squared resistance can't be written in this form.
        constexpr uint32_t RG1 = 1u << MVCleanGainTS::gainTop;
        constexpr uint32_t RG2 = 1u << MVCleanGainTS::gainBottom;
        constexpr uint32_t RL = 1u << MVCleanGainTS::low;
        constexpr uint32_t RM = 1u << MVCleanGainTS::middle;
        constexpr uint32_t RH1 = 1u << MVCleanGainTS::highTop;
        constexpr uint32_t RH2 = 1u << MVCleanGainTS::highBottom;

        // The terms of row k are in ohm seconds^k. A common factor over all a and b rows would
        // cancel, but scaling one row alone changes the response. With Gain, Bass, Middle and
        // Treble at 0.5 this row is 1000000 + 31250 + 12500 + 124987.5, about 1.17e6.
        constexpr CircuitTerm a0[] = {
            { 1, RG1 }, { 1, RG2 }, { 1, RL }, { 1, RM }, { 1, RH1 }
        };
        // The products of two resistances have constants in farads, the single resistances a time
        // in seconds. The singles are those of a0, so together they add 0.03205 a0; RH2 counts
        // only in products.
        constexpr CircuitTerm a1[] = {
            { 3.7e-10, RG1 | RG2 }, { 1.015e-7, RG1 | RL }, { 1.485e-7, RG1 | RM }, { 1.5e-9, RG1 | RH1 }, { 1.25e-9, RG1 | RH2 }, { 1.0137e-7, RG2 | RL }, { 1.4837e-7, RG2 | RM }, { 1.37e-9, RG2 | RH1 }, { 1.25e-9, RG2 | RH2 }, { 4.7e-8, RL | RM }, { 1e-7, RL | RH1 }, { 1.25e-9, RL | RH2 }, { 1.47e-7, RM | RH1 }, { 1.25e-9, RM | RH2 }, { 1.25e-9, RH1 | RH2 }, { 0.03205, RG1 }, { 0.03205, RG2 }, { 0.03205, RL }, { 0.03205, RM }, { 0.03205, RH1 }
        };
        constexpr CircuitTerm a2[] = {
            { 3.74925e-17, RG1 | RG2 | RL }, { 5.48825e-17, RG1 | RG2 | RM }, { 4.925e-19, RG1 | RG2 | RH1 }, { 4.625e-19, RG1 | RG2 | RH2 }, { 4.7705e-15, RG1 | RL | RM }, { 1.5e-16, RG1 | RL | RH1 }, { 1.253125e-16, RG1 | RL | RH2 }, { 2.205e-16, RG1 | RM | RH1 }, { 1.840625e-16, RG1 | RM | RH2 }, { 3.125e-19, RG1 | RH1 | RH2 }, { 4.76439e-15, RG2 | RL | RM }, { 1.37e-16, RG2 | RL | RH1 }, { 1.2515e-16, RG2 | RL | RH2 }, { 2.0139e-16, RG2 | RM | RH1 }, { 1.839e-16, RG2 | RM | RH2 }, { 1.5e-19, RG2 | RH1 | RH2 }, { 4.7e-15, RL | RM | RH1 }, { 5.875e-17, RL | RM | RH2 }, { 1.25e-16, RL | RH1 | RH2 }, { 1.8375e-16, RM | RH1 | RH2 }, { 1.18585e-11, RG1 | RG2 }, { 1.743075e-9, RG1 | RL }, { 1.508075e-9, RG1 | RM }, { 3.8075e-11, RG1 | RH1 }, { 3.00625e-11, RG1 | RH2 }, { 1.7389085e-9, RG2 | RL }, { 1.5039085e-9, RG2 | RM }, { 3.39085e-11, RG2 | RH1 }, { 3.00625e-11, RG2 | RH2 }, { 1.175e-9, RL | RM }, { 1.705e-9, RL | RH1 }, { 3.00625e-11, RL | RH2 }, { 1.47e-9, RM | RH1 }, { 3.00625e-11, RM | RH2 }, { 3.00625e-11, RH1 | RH2 }, { 0.0002205, RG1 }, { 0.0002205, RG2 }, { 0.0002205, RL }, { 0.0002205, RM }, { 0.0002205, RH1 }
        };
        // From s^2 up, a term of row k holds at least k - 1 different resistances: two here, five
        // in a6. That is why pots at their ends remove the highest powers first.
        constexpr CircuitTerm a3[] = {
            { 1.7621475e-24, RG1 | RG2 | RL | RM }, { 4.925e-26, RG1 | RG2 | RL | RH1 }, { 4.62875e-26, RG1 | RG2 | RL | RH2 }, { 7.23975e-26, RG1 | RG2 | RM | RH1 }, { 6.8025e-26, RG1 | RG2 | RM | RH2 }, { 3.75e-29, RG1 | RG2 | RH1 | RH2 }, { 7.05e-24, RG1 | RL | RM | RH1 }, { 5.8896875e-24, RG1 | RL | RM | RH2 }, { 3.125e-26, RG1 | RL | RH1 | RH2 }, { 4.59375e-26, RG1 | RM | RH1 | RH2 }, { 6.439e-24, RG2 | RL | RM | RH1 }, { 5.88205e-24, RG2 | RL | RM | RH2 }, { 1.5e-26, RG2 | RL | RH1 | RH2 }, { 2.205e-26, RG2 | RM | RH1 | RH2 }, { 5.875e-24, RL | RM | RH1 | RH2 }, { 6.42934625e-19, RG1 | RG2 | RL }, { 5.55984625e-19, RG1 | RG2 | RM }, { 1.2084625e-20, RG1 | RG2 | RH1 }, { 1.1123125e-20, RG1 | RG2 | RH2 }, { 4.82925e-17, RG1 | RL | RM }, { 1.5575e-18, RG1 | RL | RH1 }, { 1.138765625e-18, RG1 | RL | RH2 }, { 7.35e-19, RG1 | RM | RH1 }, { 3.75015625e-19, RG1 | RM | RH2 }, { 7.515625e-21, RG1 | RH1 | RH2 }, { 4.813975e-17, RG2 | RL | RM }, { 1.33585e-18, RG2 | RL | RH1 }, { 1.1348575e-18, RG2 | RL | RH2 }, { 5.439e-19, RG2 | RM | RH1 }, { 3.711075e-19, RG2 | RM | RH2 }, { 3.6075e-21, RG2 | RH1 | RH2 }, { 4.7e-17, RL | RM | RH1 }, { 9.9875e-19, RL | RM | RH2 }, { 1.13125e-18, RL | RH1 | RH2 }, { 3.675e-19, RM | RH1 | RH2 }, { 8.1585e-14, RG1 | RG2 }, { 7.16025e-12, RG1 | RL }, { 1.1025e-13, RG1 | RM }, { 1.1025e-13, RG1 | RH1 }, { 5.5125e-14, RG1 | RH2 }, { 7.131585e-12, RG2 | RL }, { 8.1585e-14, RG2 | RM }, { 8.1585e-14, RG2 | RH1 }, { 5.5125e-14, RG2 | RH2 }, { 7.05e-12, RL | RM }, { 7.05e-12, RL | RH1 }, { 5.5125e-14, RL | RH2 }, { 5.5125e-14, RM | RH2 }, { 5.5125e-14, RH1 | RH2 }
        };
        constexpr CircuitTerm a4[] = {
            { 2.31475e-33, RG1 | RG2 | RL | RM | RH1 }, { 2.1755125e-33, RG1 | RG2 | RL | RM | RH2 }, { 3.75e-36, RG1 | RG2 | RL | RH1 | RH2 }, { 5.5125e-36, RG1 | RG2 | RM | RH1 | RH2 }, { 1.46875e-33, RG1 | RL | RM | RH1 | RH2 }, { 7.05e-34, RG2 | RL | RM | RH1 | RH2 }, { 1.77947875e-26, RG1 | RG2 | RL | RM }, { 4.697125e-28, RG1 | RG2 | RL | RH1 }, { 4.19464375e-28, RG1 | RG2 | RL | RH2 }, { 1.80075e-28, RG1 | RG2 | RM | RH1 }, { 1.36876875e-28, RG1 | RG2 | RM | RH2 }, { 9.01875e-31, RG1 | RG2 | RH1 | RH2 }, { 2.35e-26, RG1 | RL | RM | RH1 }, { 1.19996875e-26, RG1 | RL | RM | RH2 }, { 2.828125e-28, RG1 | RL | RH1 | RH2 }, { 9.1875e-29, RG1 | RM | RH1 | RH2 }, { 1.739e-26, RG2 | RL | RM | RH1 }, { 1.186985e-26, RG2 | RL | RM | RH2 }, { 1.3575e-28, RG2 | RL | RH1 | RH2 }, { 4.41e-29, RG2 | RM | RH1 | RH2 }, { 1.175e-26, RL | RM | RH1 | RH2 }, { 2.63551125e-21, RG1 | RG2 | RL }, { 2.701125e-23, RG1 | RG2 | RM }, { 2.701125e-23, RG1 | RG2 | RH1 }, { 2.039625e-23, RG1 | RG2 | RH2 }, { 3.525e-21, RG1 | RL | RM }, { 3.525e-21, RG1 | RL | RH1 }, { 1.77628125e-21, RG1 | RL | RH2 }, { 1.378125e-23, RG1 | RM | RH2 }, { 1.378125e-23, RG1 | RH1 | RH2 }, { 2.6085e-21, RG2 | RL | RM }, { 2.6085e-21, RG2 | RL | RH1 }, { 1.769115e-21, RG2 | RL | RH2 }, { 6.615e-24, RG2 | RM | RH2 }, { 6.615e-24, RG2 | RH1 | RH2 }, { 1.7625e-21, RL | RM | RH2 }, { 1.7625e-21, RL | RH1 | RH2 }
        };
        constexpr CircuitTerm a5[] = {
            { 1.7625e-43, RG1 | RG2 | RL | RM | RH1 | RH2 }, { 5.7575e-36, RG1 | RG2 | RL | RM | RH1 }, { 4.3774625e-36, RG1 | RG2 | RL | RM | RH2 }, { 3.39375e-38, RG1 | RG2 | RL | RH1 | RH2 }, { 1.1025e-38, RG1 | RG2 | RM | RH1 | RH2 }, { 2.9375e-36, RG1 | RL | RM | RH1 | RH2 }, { 1.41e-36, RG2 | RL | RM | RH1 | RH2 }, { 8.63625e-31, RG1 | RG2 | RL | RM }, { 8.63625e-31, RG1 | RG2 | RL | RH1 }, { 6.5377875e-31, RG1 | RG2 | RL | RH2 }, { 1.65375e-33, RG1 | RG2 | RM | RH2 }, { 1.65375e-33, RG1 | RG2 | RH1 | RH2 }, { 4.40625e-31, RG1 | RL | RM | RH2 }, { 4.40625e-31, RG1 | RL | RH1 | RH2 }, { 2.115e-31, RG2 | RL | RM | RH2 }, { 2.115e-31, RG2 | RL | RH1 | RH2 }
        };
        // Factors into RG1 RG2 RL RH2 (3.525e-46 RM RH1 + 5.2875e-41 (RM + RH1)). Gain at either
        // end or Bass at 0 makes it 0 and the network drops to a lower order, so nothing may
        // divide by this coefficient.
        constexpr CircuitTerm a6[] = {
            { 3.525e-46, RG1 | RG2 | RL | RM | RH1 | RH2 }, { 5.2875e-41, RG1 | RG2 | RL | RM | RH2 }, { 5.2875e-41, RG1 | RG2 | RL | RH1 | RH2 }
        };
        // Besides RG1, each numerator term from here to b5 holds RL, RM or RH1. Bass, Middle and
        // Treble all at 0 therefore silence the network just as Gain 0 does.
        constexpr CircuitTerm b1[] = {
            { 1.0125e-7, RG1 | RL }, { 1.4825e-7, RG1 | RM }, { 1.25e-9, RG1 | RH1 }
        };
        constexpr CircuitTerm b2[] = {
            { 1.215e-17, RG1 | RG2 | RL }, { 1.779e-17, RG1 | RG2 | RM }, { 1.5e-19, RG1 | RG2 | RH1 }, { 4.75875e-15, RG1 | RL | RM }, { 1.25e-16, RG1 | RL | RH1 }, { 1.25e-16, RG1 | RL | RH2 }, { 1.8375e-16, RG1 | RM | RH1 }, { 1.8375e-16, RG1 | RM | RH2 }, { 1.0300625e-9, RG1 | RL }, { 1.5000625e-9, RG1 | RM }, { 3.00625e-11, RG1 | RH1 }
        };
        constexpr CircuitTerm b3[] = {
            { 5.7105e-25, RG1 | RG2 | RL | RM }, { 1.5e-26, RG1 | RG2 | RL | RH1 }, { 1.5e-26, RG1 | RG2 | RL | RH2 }, { 2.205e-26, RG1 | RG2 | RM | RH1 }, { 2.205e-26, RG1 | RG2 | RM | RH2 }, { 5.875e-24, RG1 | RL | RM | RH1 }, { 5.875e-24, RG1 | RL | RM | RH2 }, { 1.236075e-19, RG1 | RG2 | RL }, { 1.800075e-19, RG1 | RG2 | RM }, { 3.6075e-21, RG1 | RG2 | RH1 }, { 4.799875e-17, RG1 | RL | RM }, { 1.13125e-18, RG1 | RL | RH1 }, { 2.5e-19, RG1 | RL | RH2 }, { 3.675e-19, RG1 | RM | RH1 }, { 3.675e-19, RG1 | RM | RH2 }, { 5.5125e-14, RG1 | RL }, { 5.5125e-14, RG1 | RM }, { 5.5125e-14, RG1 | RH1 }
        };
        constexpr CircuitTerm b4[] = {
            { 7.05e-34, RG1 | RG2 | RL | RM | RH1 }, { 7.05e-34, RG1 | RG2 | RL | RM | RH2 }, { 5.75985e-27, RG1 | RG2 | RL | RM }, { 1.3575e-28, RG1 | RG2 | RL | RH1 }, { 3e-29, RG1 | RG2 | RL | RH2 }, { 4.41e-29, RG1 | RG2 | RM | RH1 }, { 4.41e-29, RG1 | RG2 | RM | RH2 }, { 1.175e-26, RG1 | RL | RM | RH1 }, { 1.175e-26, RG1 | RL | RM | RH2 }, { 6.615e-24, RG1 | RG2 | RL }, { 6.615e-24, RG1 | RG2 | RM }, { 6.615e-24, RG1 | RG2 | RH1 }, { 1.7625e-21, RG1 | RL | RM }, { 1.7625e-21, RG1 | RL | RH1 }
        };
        // Each term holds RG1, RG2 and RL, so b5 goes to 0 wherever one of these takes a6 to 0,
        // and the numerator doesn't catch up with the denominator in degree.
        constexpr CircuitTerm b5[] = {
            { 1.41e-36, RG1 | RG2 | RL | RM | RH1 }, { 1.41e-36, RG1 | RG2 | RL | RM | RH2 }, { 2.115e-31, RG1 | RG2 | RL | RM }, { 2.115e-31, RG1 | RG2 | RL | RH1 }
        };

        // A row's place in its list is its power of s, so the empty rows must stay: without the
        // first, b1 would be read as the constant term. Empty b0 means no gain at DC, empty b6 a
        // response that falls off at the top.
        constexpr CircuitTermTable<6> table {
            { circuitTermRow (a0), circuitTermRow (a1), circuitTermRow (a2), circuitTermRow (a3),
              circuitTermRow (a4), circuitTermRow (a5), circuitTermRow (a6) },
            { CircuitTermRow {}, circuitTermRow (b1), circuitTermRow (b2), circuitTermRow (b3), circuitTermRow (b4),
              circuitTermRow (b5), CircuitTermRow {} }
        };
    }

    namespace MVLeadGainTerms
    {
        constexpr uint32_t RG1 = 1u << MVLeadGain::gainTop;
        constexpr uint32_t RG2 = 1u << MVLeadGain::gainBottom;

        // RG1 and RG2 have equal constants in each of the four a rows, so the denominator sees
        // only their sum, the whole pot, and the poles don't move with Gain. For 1 MΩ this row
        // stays at 1000000 + 177000 = 1177000.
        constexpr CircuitTerm a0[] = {
            { 1, RG1 }, { 1, RG2 }, { 177000, constantTerm }
        };
        constexpr CircuitTerm a1[] = {
            { 0.0204845, RG1 }, { 0.0204845, RG2 }, { 2836.524, constantTerm }
        };
        constexpr CircuitTerm a2[] = {
            { 1.9069137e-5, RG1 }, { 1.9069137e-5, RG2 }, { 2.4195207, constantTerm }
        };
        constexpr CircuitTerm a3[] = {
            { 1.9709685e-9, RG1 }, { 1.9709685e-9, RG2 }, { 0.00011390685, constantTerm }
        };
        // RG1 is the one resistance in b1 to b3 and enters each as a plain factor, so Gain scales
        // the whole response and leaves its shape alone.
        constexpr CircuitTerm b1[] = {
            { 0.0107025, RG1 }
        };
        constexpr CircuitTerm b2[] = {
            { 1.0686537e-5, RG1 }
        };
        // Sets the gain far up the spectrum, b3 / a3: with RG1 = 1 MΩ it is 0.0015762 / 0.0020849
        // = 0.756, with 500 kΩ half of that, 0.378.
        constexpr CircuitTerm b3[] = {
            { 1.5761685e-9, RG1 }
        };

        constexpr CircuitTermTable<3> table {
            { circuitTermRow (a0), circuitTermRow (a1), circuitTermRow (a2), circuitTermRow (a3) },
            { CircuitTermRow {}, circuitTermRow (b1), circuitTermRow (b2), circuitTermRow (b3) }
        };
    }

    namespace MVLeadToneTerms
    {
        // RLM joins two knobs in one element: Middle moves both RLM and RM, while Bass moves RLM
        // alone.
        constexpr uint32_t RLM = 1u << MVLeadTS::lowMiddle;
        constexpr uint32_t RM = 1u << MVLeadTS::middle;
        constexpr uint32_t RH1 = 1u << MVLeadTS::highTop;
        constexpr uint32_t RH2 = 1u << MVLeadTS::highBottom;

        // The whole table is scaled so that this row is 1. The denominator therefore can't vanish
        // at any knob setting.
        constexpr CircuitTerm a0[] = {
            { 1, constantTerm }
        };
        // With a0 = 1 the sum is a time: RLM = 137500 (Bass and Middle at 0.5) adds 2.05e-8 *
        // 137500 = 2.82 ms to the fixed 2.016 ms.
        constexpr CircuitTerm a1[] = {
            { 2.05e-8, RLM }, { 4.05e-8, RM }, { 5e-10, RH1 }, { 5e-10, RH2 }, { 0.002016, constantTerm }
        };
        constexpr CircuitTerm a2[] = {
            { 4.1e-16, RLM | RM }, { 1e-17, RLM | RH1 }, { 1e-17, RLM | RH2 }, { 2e-17, RM | RH1 }, { 2e-17, RM | RH2 }, { 2.2528e-11, RLM }, { 3.728e-12, RM }, { 1.008e-12, RH1 }, { 1.008e-12, RH2 }, { 1.2784e-7, constantTerm }
        };
        constexpr CircuitTerm a3[] = {
            { 2e-25, RLM | RM | RH1 }, { 2e-25, RLM | RM | RH2 }, { 9.4e-21, RLM | RM }, { 1.076e-20, RLM | RH1 }, { 1.076e-20, RLM | RH2 }, { 1.36e-21, RM | RH1 }, { 1.36e-21, RM | RH2 }, { 6.392e-17, RLM }, { 6.392e-17, RM }, { 6.392e-17, RH1 }, { 6.392e-17, RH2 }
        };
        constexpr CircuitTerm b1[] = {
            { 2.05e-8, RLM }, { 4.05e-8, RM }, { 5e-10, RH1 }
        };
        constexpr CircuitTerm b2[] = {
            { 4.1e-16, RLM | RM }, { 1e-17, RLM | RH1 }, { 1e-17, RLM | RH2 }, { 2e-17, RM | RH1 }, { 2e-17, RM | RH2 }, { 3.728e-12, RLM }, { 3.728e-12, RM }, { 1.008e-12, RH1 }
        };
        // Not a copy of a3: RLM RH2 has 1.36e-21 here against 1.076e-20 there, and RH2 has no term
        // of its own. At full Treble RH2 is 0, the two rows become equal and the gain at the very
        // top is 1.
        constexpr CircuitTerm b3[] = {
            { 2e-25, RLM | RM | RH1 }, { 2e-25, RLM | RM | RH2 }, { 9.4e-21, RLM | RM }, { 1.076e-20, RLM | RH1 }, { 1.36e-21, RLM | RH2 }, { 1.36e-21, RM | RH1 }, { 1.36e-21, RM | RH2 }, { 6.392e-17, RLM }, { 6.392e-17, RM }, { 6.392e-17, RH1 }
        };

        constexpr CircuitTermTable<3> table {
            { circuitTermRow (a0), circuitTermRow (a1), circuitTermRow (a2), circuitTermRow (a3) },
            { CircuitTermRow {}, circuitTermRow (b1), circuitTermRow (b2), circuitTermRow (b3) }
        };
    }

    namespace MVMasterPresenceTerms
    {
        constexpr uint32_t RV1 = 1u << MVMasterPresence::masterTop;
        constexpr uint32_t RV2 = 1u << MVMasterPresence::masterBottom;
        constexpr uint32_t RP1 = 1u << MVMasterPresence::presenceTop;
        constexpr uint32_t RP2 = 1u << MVMasterPresence::presenceBottom;

        // RP1 + RP2 is the whole presence pot, so the row is RV1 + 150000 and stays well above 0
        // even with Master at 0.
        constexpr CircuitTerm a0[] = {
            { 1, RV1 }, { 1, RP1 }, { 1, RP2 }
        };
        constexpr CircuitTerm a1[] = {
            { 4.7e-8, RV1 | RV2 }, { 4.7e-8, RV1 | RP1 }, { 5.2e-8, RV1 | RP2 }, { 4.7e-8, RV2 | RP1 }, { 4.7e-8, RV2 | RP2 }, { 5e-9, RP1 | RP2 }, { 0.0047, RV1 }, { 0.0047, RP1 }, { 0.0047, RP2 }
        };
        // RP2 is in every term, so with Presence full up (RP2 = 0) this row is 0 and the network
        // becomes first order.
        constexpr CircuitTerm a2[] = {
            { 2.35e-16, RV1 | RV2 | RP2 }, { 2.35e-16, RV1 | RP1 | RP2 }, { 2.35e-16, RV2 | RP1 | RP2 }, { 2.35e-11, RV1 | RP2 }, { 2.35e-11, RP1 | RP2 }
        };
        // Equal constants again leave only the sum RP1 + RP2, so Presence doesn't touch this row.
        // At half Master it is 4.7e-8 * 125000 * 150000 = 881.25.
        constexpr CircuitTerm b1[] = {
            { 4.7e-8, RV1 | RP1 }, { 4.7e-8, RV1 | RP2 }
        };
        // The product RP1 RP2 is 0 at both ends of Presence and largest in the middle, 75000 *
        // 75000.
        constexpr CircuitTerm b2[] = {
            { 2.35e-16, RV1 | RP1 | RP2 }
        };

        constexpr CircuitTermTable<2> table {
            { circuitTermRow (a0), circuitTermRow (a1), circuitTermRow (a2) },
            { CircuitTermRow {}, circuitTermRow (b1), circuitTermRow (b2) }
        };
    }
}

//==============================================================================
MVCleanGainTS::MVCleanGainTS() noexcept : NamedPots (MVCleanGainTerms::table, &MVCleanGainTS::elementsAt) { }

void MVCleanGainTS::elementsAt (const float* p, double* e) noexcept
{
    const float bass = p[lowPosition];
    PotParts::split (1000000.0f, p[gainPosition], e[gainTop], e[gainBottom]);
    // The cube spreads the low end of the travel: half way up gives 0.125 * 250000 = 31250 Ω, not
    // 125000. At 0 the element is exactly 0, which the tables allow.
    e[low] = bass * bass * bass * 250000.0f;
    e[middle] = 25000.0f * p[midPosition];
    // At full Treble this leaves RH2 about 250000 * 0.0001 = 25 Ω. Every a6 term holds RH2, so at
    // 0 the network would lose its sixth order there.
    PotParts::split (250000.0f, p[highPosition] * 0.9999f, e[highTop], e[highBottom]);
}

MVLeadTS::MVLeadTS() noexcept : NamedPots (MVLeadToneTerms::table, &MVLeadTS::elementsAt) { }

void MVLeadTS::elementsAt (const float* p, double* e) noexcept
{
    const float low = p[lowPosition], mid = p[midPosition];
    // With both knobs at 0.5 this is 125000 + 12500 = 137500 Ω. The middle pot's two parts add up
    // to 25000, so RLM and RM are never 0 together and the numerator keeps a signal path even with
    // all three knobs down.
    e[lowMiddle] = low * low * low * 1000000.0f + (1.0f - mid) * 25000.0f;
    e[middle] = 25000.0f * mid;
    PotParts::split (250000.0f, p[highPosition], e[highTop], e[highBottom]);
}

MVMasterPresence::MVMasterPresence() noexcept
    : NamedPots (MVMasterPresenceTerms::table, &MVMasterPresence::elementsAt)
{
}

void MVMasterPresence::elementsAt (const float* p, double* e) noexcept
{
    PotParts::split (250000.0f, p[masterPosition], e[masterTop], e[masterBottom]);
    PotParts::split (150000.0f, p[presencePosition], e[presenceTop], e[presenceBottom]);
}

// The gain stage's class is declared in another header, and the table above has internal linkage;
// this definition is the name by which other source files reach it.
const CircuitTermTable<3> CinnabrixTerms::mvLeadGain = MVLeadGainTerms::table;
