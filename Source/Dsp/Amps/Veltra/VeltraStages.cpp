/*
 * Turns knob positions and variants into resistances and capacitances, and these into the
 * numerator and denominator of each network's transfer function. In the networks with knobs,
 * getElements reads the stored positions and getAnalogCoefficients builds on its result, so both
 * see the same taper. The tone stack sums a table of products, while the other stages write their
 * polynomials out directly. Every numerator has a zero constant term, so none of these networks
 * passes DC. The caller supplies the arrays: four entries each for the tone stack, three for the
 * others.
 */
#include "Dsp/Amps/Veltra/VeltraStages.h"

#include "Dsp/Amps/Stages/CircuitTermTable.h"

#include <cmath>

namespace
{
    // VeltraGain's capacitors (farads) and the resistor that loads the wiper.
    constexpr double couplingC1 = 4.7e-10;
    constexpr double bridgeCA = 2.2e-10;
    constexpr double wiperCB = 1.51e-10;
    constexpr double load = 1000000.0;

    // The tone stack's terms in RL, RM, RT1, RT2.
    constexpr uint32_t RL = 1u << VeltraTonestack::bass;
    // Each resistor's bit is its index in the element array, so the enum order and these masks
    // must stay in step.
    constexpr uint32_t RM = 1u << VeltraTonestack::middle;
    constexpr uint32_t RT1 = 1u << VeltraTonestack::trebleLower;
    constexpr uint32_t RT2 = 1u << VeltraTonestack::trebleUpper;
    constexpr uint32_t constantTerm = CircuitTerms::constantTerm;

    // A term is a factor times the resistors in its mask: { 2.21034e-15, RL | RM } adds
    // 2.21034e-15 * RL * RM.
    constexpr CircuitTerm stackA0[] = { { 1, constantTerm } };
    constexpr CircuitTerm stackA1[] = { { 1.0047e-7, RL }, { 1.2247e-7, RM }, { 4.7e-10, RT1 }, { 4.7e-10, RT2 }, { 0.005734, constantTerm } };
    constexpr CircuitTerm stackA2[] = { { 2.21034e-15, RL | RM }, { 4.7e-17, RL | RT1 }, { 4.7e-17, RL | RT2 }, { 5.734e-17, RM | RT1 }, { 5.734e-17, RM | RT2 }, { 1.0609498e-10, RL }, { 2.69498e-12, RM }, { 2.69498e-12, RT1 }, { 2.69498e-12, RT2 } };
    constexpr CircuitTerm stackA3[] = { { 1.034e-24, RL | RM | RT1 }, { 1.034e-24, RL | RM | RT2 }, { 4.8598e-20, RL | RM }, { 4.8598e-20, RL | RT1 }, { 4.8598e-20, RL | RT2 } };
    constexpr CircuitTerm stackB1[] = { { 1.0047e-7, RL }, { 1.2247e-7, RM }, { 4.7e-10, RT1 } };
    constexpr CircuitTerm stackB2[] = { { 2.21034e-15, RL | RM }, { 4.7e-17, RL | RT1 }, { 4.7e-17, RL | RT2 }, { 5.734e-17, RM | RT1 }, { 5.734e-17, RM | RT2 }, { 2.69498e-12, RL }, { 2.69498e-12, RM }, { 2.69498e-12, RT1 } };
    constexpr CircuitTerm stackB3[] = { { 1.034e-24, RL | RM | RT1 }, { 1.034e-24, RL | RM | RT2 }, { 4.8598e-20, RL | RM }, { 4.8598e-20, RL | RT1 } };

    // Denominator row first, then numerator; the empty entry is the numerator's missing constant
    // term.
    const CircuitTermTable<3> stackTable {
        { circuitTermRow (stackA0), circuitTermRow (stackA1), circuitTermRow (stackA2), circuitTermRow (stackA3) },
        { CircuitTermRow {}, circuitTermRow (stackB1), circuitTermRow (stackB2), circuitTermRow (stackB3) },
    };
}

//==============================================================================
void VeltraGain::getElements (double& ra, double& rb) const noexcept
{
    const float position = getGain();
    const int v = getVariant();
    // At position 0.5 the cubic law gives 0.125, so RA is 125 kΩ and RB 875 kΩ; the linear law
    // gives 500 kΩ each.
    const float taper = (v == 1 || v == 2) ? position * position * position : position;
    const float lower = 1000000.0f * taper;
    const float upper = 1000000.0f * (1.0f - taper);
    ra = (double) lower;
    rb = (double) upper;
}

void VeltraGain::getAnalogCoefficients (double* den, double* num) const noexcept
{
    double RA, RB;
    getElements (RA, RB);
    // Without CA and CB both s^2 coefficients become zero and the network is first order.
    const bool bridged = getVariant() != 2;
    const double C1 = couplingC1;
    const double CA = bridged ? bridgeCA : 0.0;
    const double CB = bridged ? wiperCB : 0.0;

    // At zero gain RA is 0 and the numerator vanishes, but this term stays at the load, so the
    // denominator never does.
    den[0] = RA + load;
    den[1] = C1 * (RA * RB + load * RA + load * RB) + CA * (RA * RB + load * RB) + load * CB * RA;
    den[2] = load * RA * RB * (C1 * CA + C1 * CB + CA * CB);
    num[0] = 0.0;
    num[1] = load * C1 * RA;
    num[2] = load * C1 * CA * RA * RB;
}

//==============================================================================
double VeltraPostGain::getCouplingCapacitor() const noexcept
{
    // The smaller capacitor moves the low corner from about 15 Hz to about 105 Hz.
    return getVariant() == 1 ? 4.7e-10 : 3.3e-9;
}

void VeltraPostGain::getAnalogCoefficients (double* den, double* num) const noexcept
{
    const double C = getCouplingCapacitor();
    den[0] = 1.0;
    // The last term is 1 MΩ times 7.55 pF; mid-band gain, num[1] / den[1], is about 0.31 for
    // either capacitor.
    den[1] = 2200000.0 * C + 1000000.0 * C + 7.55e-6;
    den[2] = 2200000.0 * 7.55e-12 * 1000000.0 * C;
    num[0] = 0.0;
    num[1] = 1000000.0 * C;
    num[2] = 0.0;
}

//==============================================================================
void VeltraTonestack::getElements (double* elements) const noexcept
{
    const float l = getLow(), m = getMid(), h = getHigh();
    const float rt1 = 220000.0f * h;
    const float rt2 = (1.0f - h) * 220000.0f;
    const float rm = 10000.0f * m;
    // The squared law puts 250 kΩ at half travel.
    const float rl = l * l * 1000000.0f;
    elements[bass] = (double) rl;
    elements[middle] = (double) rm;
    elements[trebleLower] = (double) rt1;
    elements[trebleUpper] = (double) rt2;
}

void VeltraTonestack::getAnalogCoefficients (double* den, double* num) const noexcept
{
    double elements[numElements];
    getElements (elements);
    CircuitTerms::evaluate (stackTable, elements, den, num);
}

//==============================================================================
void VeltraPresence::getElements (double& rp1, double& rp2) const noexcept
{
    // Position 0.25 already gives p = 0.5, 12.5 kΩ on each side; a negative position would yield
    // NaN.
    const float p = std::sqrt (getPresence());
    rp1 = 25000.0 * (double) p;
    rp2 = 25000.0 * (1.0 - (double) p);
}

void VeltraPresence::getAnalogCoefficients (double* den, double* num) const noexcept
{
    double RP1, RP2;
    getElements (RP1, RP2);
    den[0] = 1.0;
    den[1] = 1e-7 * RP1 + 1.1e-7 * RP2 + 0.00115;
    den[2] = 1e-15 * RP1 * RP2 + 6.8e-11 * RP1 + 7.27e-11 * RP2 + 3.196e-7;
    num[0] = 0.0;
    num[1] = 1e-7 * RP1 + 1e-7 * RP2 + 0.00047;
    // Differs from den[2] only in the RP2 factor, so treble gain climbs from about 0.20 at
    // position 0 to 1 at full, where RP2 is 0.
    num[2] = 1e-15 * RP1 * RP2 + 6.8e-11 * RP1 + 4.7e-12 * RP2 + 3.196e-7;
}

//==============================================================================
