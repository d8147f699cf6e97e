#pragma once

// The analog prototypes of the Veltra networks, computed from their component
// values (nodal analysis) or, for the presence network, from its own closed
// form, for comparison with the stages' and chains' digital responses.
//
//   gain       470 pF from the input to the pot's top; RB (the pot above the
//              wiper) bridged by CA; RA (below the wiper), CB and 1 MΩ from
//              the wiper to ground; output at the wiper. 1 MΩ pot, linear in
//              variant 0, cubic in variants 1 and 2; CA = 220 pF and
//              CB = 151 pF in variants 0 and 1, none in variant 2.
//   post-gain  C from the input to 2.2 MΩ, loaded by 1 MΩ and 7.55 pF
//              (C = 470 pF in variant 1, 3.3 nF otherwise).
//   tone stack 470 pF from the input to the top of the 220 kΩ treble pot,
//              whose wiper is the output and whose bottom meets the top of
//              the 1 MΩ bass pot (squared law); 47 kΩ from the input to the
//              junction of 100 nF (to the bass pot's top) and 22 nF (to its
//              bottom); the 10 kΩ mid pot from the bass pot's bottom to ground.
//   post-master  s^2 / (s + 2 pi 80)^2.
// Tapers are taken in single precision, as the stages take them.

#include "Dsp/Amps/Frame/StageTestSupport.h"

#include <cmath>

namespace VeltraPrototype
{
    using StageTest::Complex;

    inline float gainTaper (int variant, float gain) { return variant == 1 || variant == 2 ? gain * gain * gain : gain; }

    inline Complex gainNetwork (int variant, float gain, Complex s)
    {
        const float g = gainTaper (variant, gain);
        const double ra = (double) (1000000.0f * g), rb = (double) (1000000.0f * (1.0f - g));
        enum
        {
            gnd = 0,
            in = 1,
            top,
            wiper
        };
        StageTest::Network net;
        net.capacitor (in, top, 470e-12);
        net.resistor (top, wiper, rb);
        if (variant != 2)
        {
            net.capacitor (top, wiper, 220e-12);
            net.capacitor (wiper, gnd, 151e-12);
        }
        net.resistor (wiper, gnd, ra);
        net.resistor (wiper, gnd, 1.0e6);
        return net.transfer (wiper, s);
    }

    inline Complex postGainNetwork (int variant, Complex s)
    {
        enum
        {
            gnd = 0,
            in = 1,
            a,
            out
        };
        StageTest::Network net;
        net.capacitor (in, a, variant == 1 ? 470e-12 : 3.3e-9);
        net.resistor (a, out, 2.2e6);
        net.resistor (out, gnd, 1.0e6);
        net.capacitor (out, gnd, 7.55e-12);
        return net.transfer (out, s);
    }

    inline Complex toneStack (float low, float mid, float high, Complex s)
    {
        const double rt1 = (double) (220000.0f * high), rt2 = (double) ((1.0f - high) * 220000.0f);
        const double rm = (double) (10000.0f * mid), rl = (double) (low * low * 1000000.0f);
        enum
        {
            gnd = 0,
            in = 1,
            top,
            out,
            bassTop,
            junction,
            bassBottom
        };
        StageTest::Network net;
        net.capacitor (in, top, 470e-12);
        net.resistor (top, out, rt2);
        net.resistor (out, bassTop, rt1);
        net.resistor (in, junction, 47000.0);
        net.capacitor (junction, bassTop, 100e-9);
        net.capacitor (junction, bassBottom, 22e-9);
        net.resistor (bassTop, bassBottom, rl);
        net.resistor (bassBottom, gnd, rm);
        return net.transfer (out, s);
    }

    inline Complex presenceNetwork (float presence, Complex s)
    {
        const long double p = (long double) std::sqrt (presence);
        const long double r1 = 25000.0L * p, r2 = 25000.0L * (1.0L - p);
        const long double a1 = 1e-7L * r1 + 1.1e-7L * r2 + 0.00115L;
        const long double a2 = 1e-15L * r1 * r2 + 6.8e-11L * r1 + 7.27e-11L * r2 + 3.196e-7L;
        const long double b1 = 1e-7L * r1 + 1e-7L * r2 + 0.00047L;
        const long double b2 = 1e-15L * r1 * r2 + 6.8e-11L * r1 + 4.7e-12L * r2 + 3.196e-7L;
        return (b1 * s + b2 * s * s) / (1.0L + a1 * s + a2 * s * s);
    }

    inline Complex postMaster (Complex s)
    {
        const long double w = 2.0L * StageTest::pi * 80.0L;
        return s * s / ((s + w) * (s + w));
    }
}
