/*
 * Supplies the term tables of three networks and the knob laws of two of them, the tone stack and
 * the presence stage; the gain stage's table is only exported, at the end. Row k of a table is the
 * coefficient of s^k, denominator (a) before numerator (b), each term a constant times the
 * resistances in its mask. NamedPots receives table and elementsAt together from a constructor,
 * and the resistances written by elementsAt are what the masks select. The offsets and limits in
 * the knob laws keep certain coefficients from vanishing, so laws and tables have to be changed
 * with each other in view.
 */
#include "Dsp/Amps/Cinnabrix/CinnabrixBStages.h"

namespace
{
    constexpr uint32_t constantTerm = CircuitTerms::constantTerm;

    // The networks' coefficients of s^k as sums of constant * element products.
    namespace BKVGGainTerms
    {
        constexpr uint32_t RG1 = 1u << BKVGGain::gainTop;
        constexpr uint32_t RG2 = 1u << BKVGGain::gainBottom;

        // Holds a fixed 151560 besides the pot, so the row can't reach 0 whatever the pot's two
        // parts are.
        constexpr CircuitTerm a0[] = {
            { 1, RG1 }, { 1, RG2 }, { 151560, constantTerm }
        };
        constexpr CircuitTerm a1[] = {
            { 2.2e-6, RG1 | RG2 }, { 0.0342, RG1 }, { 0.033232, RG2 }, { 4851.152, constantTerm }
        };
        constexpr CircuitTerm a2[] = {
            { 7.04e-8, RG1 | RG2 }, { 7.04e-5, RG1 }, { 3.9424e-5, RG2 }, { 0.039424, constantTerm }
        };
        // This is 0.022 times a0, term by term (0.022 * 151560 = 3334.32). Near DC the response is
        // therefore 0.022 s at every Gain setting, and the signal isn't cut off when RG1 is 0.
        constexpr CircuitTerm b1[] = {
            { 0.022, RG1 }, { 0.022, RG2 }, { 3334.32, constantTerm }
        };
        // Both terms hold RG1. When it is 0 this row vanishes while a2 doesn't, so the highs fall
        // off; raising RG1 brings them back.
        constexpr CircuitTerm b2[] = {
            { 4.84e-8, RG1 | RG2 }, { 0.0073084, RG1 }
        };

        constexpr CircuitTermTable<2> table {
            { circuitTermRow (a0), circuitTermRow (a1), circuitTermRow (a2) },
            { CircuitTermRow {}, circuitTermRow (b1), circuitTermRow (b2) }
        };
    }

    namespace BKVGToneTerms
    {
        // Bass moves both RL2 and RLM, and Middle both RLM and RM1, so no one knob owns RLM.
        constexpr uint32_t RL2 = 1u << BKVGTS::lowBottom;
        constexpr uint32_t RLM = 1u << BKVGTS::lowMiddle;
        constexpr uint32_t RM1 = 1u << BKVGTS::middle;
        constexpr uint32_t RH1 = 1u << BKVGTS::highTop;
        constexpr uint32_t RH2 = 1u << BKVGTS::highBottom;

        constexpr CircuitTerm a0[] = {
            { 1, RL2 }, { 1, RH1 }, { 18000, constantTerm }
        };
        constexpr CircuitTerm a1[] = {
            { 2.67e-7, RL2 | RLM }, { 2.247e-7, RL2 | RM1 }, { 2.3e-7, RL2 | RH1 }, { 4.7e-9, RL2 | RH2 }, { 2.67e-7, RLM | RH1 }, { 2.247e-7, RM1 | RH1 }, { 4.7e-9, RH1 | RH2 }, { 0.22029551, RL2 }, { 0.004806, RLM }, { 0.0040446, RM1 }, { 0.00407551, RH1 }, { 8.46e-5, RH2 }, { 3962.07918, constantTerm }
        };
        constexpr CircuitTerm a2[] = {
            { 1.15949e-14, RL2 | RLM | RM1 }, { 1.301e-14, RL2 | RLM | RH1 }, { 1.2549e-15, RL2 | RLM | RH2 }, { 3.281e-15, RL2 | RM1 | RH1 }, { 1.05609e-15, RL2 | RM1 | RH2 }, { 1.081e-15, RL2 | RH1 | RH2 }, { 1.15949e-14, RLM | RM1 | RH1 }, { 1.2549e-15, RLM | RH1 | RH2 }, { 1.05609e-15, RM1 | RH1 | RH2 }, { 1.041890117e-8, RL2 | RLM }, { 1.100401097e-9, RL2 | RM1 }, { 6.61673e-11, RL2 | RH1 }, { 1.035316e-9, RL2 | RH2 }, { 2.087082e-10, RLM | RM1 }, { 2.1696117e-10, RLM | RH1 }, { 2.25882e-11, RLM | RH2 }, { 4.4567097e-11, RM1 | RH1 }, { 1.900962e-11, RM1 | RH2 }, { 1.9082e-11, RH1 | RH2 }, { 4.30345428e-5, RL2 }, { 0.00018667514106, RLM }, { 1.9079191746e-5, RM1 }, { 4.589706e-7, RH1 }, { 1.862046e-5, RH2 }, { 0.061447518, constantTerm }
        };
        constexpr CircuitTerm a3[] = {
            { 1.64547e-22, RL2 | RLM | RM1 | RH1 }, { 5.449603e-23, RL2 | RLM | RM1 | RH2 }, { 6.1147e-23, RL2 | RLM | RH1 | RH2 }, { 1.54207e-23, RL2 | RM1 | RH1 | RH2 }, { 5.449603e-23, RLM | RM1 | RH1 | RH2 }, { 5.2024408899e-17, RL2 | RLM | RM1 }, { 3.3639851e-18, RL2 | RLM | RH1 }, { 4.8949372e-17, RL2 | RLM | RH2 }, { 5.6510831e-19, RL2 | RM1 | RH1 }, { 5.1555052e-18, RL2 | RM1 | RH2 }, { 2.9422e-19, RL2 | RH1 | RH2 }, { 2.214090899e-18, RLM | RM1 | RH1 }, { 9.8092854e-19, RLM | RM1 | RH2 }, { 1.000254e-18, RLM | RH1 | RH2 }, { 1.930854e-19, RM1 | RH1 | RH2 }, { 2.0275389276e-12, RL2 | RLM }, { 2.0717776716e-13, RL2 | RM1 }, { 4.930926e-15, RL2 | RH1 }, { 1.862046e-13, RL2 | RH2 }, { 8.98871884182e-13, RLM | RM1 }, { 2.19128382e-14, RLM | RH1 }, { 8.7702282e-13, RLM | RH2 }, { 2.49838182e-15, RM1 | RH1 }, { 8.9377362e-14, RM1 | RH2 }, { 1.8612e-15, RH1 | RH2 }, { 6.1447518e-10, RL2 }, { 2.894175306e-9, RLM }, { 2.949452946e-10, RM1 }, { 6.14196e-12, RH1 }
        };
        constexpr CircuitTerm a4[] = {
            { 7.733709e-31, RL2 | RLM | RM1 | RH1 | RH2 }, { 2.775446397e-26, RL2 | RLM | RM1 | RH1 }, { 2.436694884e-25, RL2 | RLM | RM1 | RH2 }, { 1.486234e-26, RL2 | RLM | RH1 | RH2 }, { 2.416834e-27, RL2 | RM1 | RH1 | RH2 }, { 9.5609938e-27, RLM | RM1 | RH1 | RH2 }, { 9.76045751172e-21, RL2 | RLM | RM1 }, { 2.35165722e-22, RL2 | RLM | RH1 }, { 8.7702282e-21, RL2 | RLM | RH2 }, { 2.65875522e-23, RL2 | RM1 | RH1 }, { 8.9377362e-22, RL2 | RM1 | RH2 }, { 1.8612e-23, RL2 | RH1 | RH2 }, { 1.1902767954e-22, RLM | RM1 | RH1 }, { 4.209483654e-21, RLM | RM1 | RH2 }, { 8.74764e-23, RLM | RH1 | RH2 }, { 8.74764e-24, RM1 | RH1 | RH2 }, { 2.894175306e-17, RL2 | RLM }, { 2.949452946e-18, RL2 | RM1 }, { 6.14196e-20, RL2 | RH1 }, { 1.38912960582e-17, RLM | RM1 }, { 2.8867212e-19, RLM | RH1 }, { 2.8867212e-20, RM1 | RH1 }
        };
        constexpr CircuitTerm a5[] = {
            { 1.18450998e-34, RL2 | RLM | RM1 | RH1 | RH2 }, { 1.2656522934e-30, RL2 | RLM | RM1 | RH1 }, { 4.209483654e-29, RL2 | RLM | RM1 | RH2 }, { 8.74764e-31, RL2 | RLM | RH1 | RH2 }, { 8.74764e-32, RL2 | RM1 | RH1 | RH2 }, { 4.1113908e-31, RLM | RM1 | RH1 | RH2 }, { 1.38912960582e-25, RL2 | RLM | RM1 }, { 2.8867212e-27, RL2 | RLM | RH1 }, { 2.8867212e-28, RL2 | RM1 | RH1 }, { 1.356758964e-27, RLM | RM1 | RH1 }
        };
        // Factors into RL2 RLM RM1 RH1 (4.1113908e-39 RH2 + 1.356758964e-35). Bass full up (RL2 =
        // 0) or Treble at 0 (RH1 = 0) takes it to 0 and leaves a fifth-order network, both
        // together a fourth-order one.
        constexpr CircuitTerm a6[] = {
            { 4.1113908e-39, RL2 | RLM | RM1 | RH1 | RH2 }, { 1.356758964e-35, RL2 | RLM | RM1 | RH1 }
        };
        // All numerator constants are negative: the stage inverts. It also passes DC, with gain
        // -1000000 / (RL2 + RH1 + 18000); Bass and Treble at 0.5 give -1000000 / 65000 = -15.4.
        constexpr CircuitTerm b0[] = {
            { -1000000, constantTerm }
        };
        constexpr CircuitTerm b1[] = {
            { -0.0147, RL2 }, { -0.267, RLM }, { -0.2247, RM1 }, { -0.0047, RH1 }, { -0.0047, RH2 }, { -100.11, constantTerm }
        };
        constexpr CircuitTerm b2[] = {
            { -3.9249e-9, RL2 | RLM }, { -3.30309e-9, RL2 | RM1 }, { -1.081e-9, RL2 | RH1 }, { -4.7e-11, RL2 | RH2 }, { -1.15949e-8, RLM | RM1 }, { -1.2549e-9, RLM | RH1 }, { -1.2549e-9, RLM | RH2 }, { -1.05609e-9, RM1 | RH1 }, { -1.05609e-9, RM1 | RH2 }, { -1.0011e-6, RL2 }, { -2.672937e-5, RLM }, { -2.2494717e-5, RM1 }, { -1.8612e-5, RH1 }
        };
        constexpr CircuitTerm b3[] = {
            { -1.7044503e-16, RL2 | RLM | RM1 }, { -6.1147e-17, RL2 | RLM | RH1 }, { -1.2549e-17, RL2 | RLM | RH2 }, { -1.54207e-17, RL2 | RM1 | RH1 }, { -1.05609e-17, RL2 | RM1 | RH2 }, { -5.449603e-17, RLM | RM1 | RH1 }, { -5.449603e-17, RLM | RM1 | RH2 }, { -2.672937e-13, RL2 | RLM }, { -2.2494717e-13, RL2 | RM1 }, { -1.8612e-13, RL2 | RH1 }, { -1.160765439e-12, RLM | RM1 }, { -8.74764e-13, RLM | RH1 }, { -8.74764e-14, RM1 | RH1 }
        };
        constexpr CircuitTerm b4[] = {
            { -7.733709e-25, RL2 | RLM | RM1 | RH1 }, { -5.449603e-25, RL2 | RLM | RM1 | RH2 }, { -1.160765439e-20, RL2 | RLM | RM1 }, { -8.74764e-21, RL2 | RLM | RH1 }, { -8.74764e-22, RL2 | RM1 | RH1 }, { -4.1113908e-21, RLM | RM1 | RH1 }
        };
        // The same four resistances as in a6, so both rows vanish at the same settings and the
        // numerator stays a degree below the denominator.
        constexpr CircuitTerm b5[] = {
            { -4.1113908e-29, RL2 | RLM | RM1 | RH1 }
        };

        // Position in the list is the power of s. Both lists need seven rows, so the numerator,
        // which ends at s^5, is filled up with an empty one.
        constexpr CircuitTermTable<6> table {
            { circuitTermRow (a0), circuitTermRow (a1), circuitTermRow (a2), circuitTermRow (a3),
              circuitTermRow (a4), circuitTermRow (a5), circuitTermRow (a6) },
            { circuitTermRow (b0), circuitTermRow (b1), circuitTermRow (b2), circuitTermRow (b3),
              circuitTermRow (b4), circuitTermRow (b5), CircuitTermRow {} }
        };
    }

    namespace BKVGPresenceTerms
    {
        constexpr uint32_t RP1 = 1u << BKVGPresence::presenceTop;
        constexpr uint32_t RP2 = 1u << BKVGPresence::presenceBottom;

        constexpr CircuitTerm a0[] = {
            { 1, RP1 }, { 1, RP2 }
        };
        // The only s term of the denominator. It is 0 when RP1 is 0, but then b1 is 0 too and the
        // stage is a flat gain of 105000 / 5000 = 21.
        constexpr CircuitTerm a1[] = {
            { 2.2e-8, RP1 | RP2 }
        };
        constexpr CircuitTerm b0[] = {
            { 1, RP1 }, { 1, RP2 }, { 100000, constantTerm }
        };
        // Far up the spectrum b1 / a1 = 1 + 100000 / RP2: 21 with RP2 = 5000 and 201 with RP2 =
        // 500, while the gain at DC stays 21.
        constexpr CircuitTerm b1[] = {
            { 2.2e-8, RP1 | RP2 }, { 0.0022, RP1 }
        };

        constexpr CircuitTermTable<1> table {
            { circuitTermRow (a0), circuitTermRow (a1) },
            { circuitTermRow (b0), circuitTermRow (b1) }
        };
    }
}

//==============================================================================

BKVGTS::BKVGTS() noexcept : NamedPots (BKVGToneTerms::table, &BKVGTS::elementsAt) { }

void BKVGTS::elementsAt (const float* p, double* e) noexcept
{
    const float bass = p[lowPosition], mid = p[midPosition];
    // Falls as Bass rises, and RLM gains what RL2 loses: at 0.5 each gets 23500 Ω of the 47000.
    e[lowBottom] = 47000.0f * (1.0f - bass);
    // The 200 Ω here and in the next element keep RLM and RM1 above 0 at the ends of Middle, so
    // neither can take a6 away. Bass and Middle at 0.5 give 23400 + 200 + 23500 = 47100 Ω.
    e[lowMiddle] = (1.0f - mid) * 46800.0f + 200.0f + bass * 47000.0f;
    e[middle] = mid * 46800.0f + 200.0f;
    PotParts::split (47000.0f, p[highPosition], e[highTop], e[highBottom]);
}

BKVGPresence::BKVGPresence() noexcept : NamedPots (BKVGPresenceTerms::table, &BKVGPresence::elementsAt) { }

void BKVGPresence::elementsAt (const float* p, double* e) noexcept
{
    // The factor 0.9 keeps RP2 at 500 Ω or more. With RP2 = 0 the denominator would lose its s
    // term while b1 kept 0.0022 * 5000 = 11, a gain that rises with frequency without limit.
    PotParts::split (5000.0f, p[presencePosition] * 0.9f, e[presenceTop], e[presenceBottom]);
}

// Makes the table reachable from other source files, which can't name what is in the unnamed
// namespace.
const CircuitTermTable<2> CinnabrixTerms::bkvgGain = BKVGGainTerms::table;
