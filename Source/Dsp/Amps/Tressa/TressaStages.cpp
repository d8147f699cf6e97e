/*
 * Turns knob positions into the coefficients of analogue networks: gain pots, tone stacks with
 * their master pot, and the presence and resonance network. The functions read positions from an
 * array p and write a denominator and a numerator, lowest power of s first, so index 0 is the DC
 * term. Gain and presence functions hold the polynomials already expanded in the pot resistances.
 * Tone stacks instead fill an array of component values and let CircuitTerms::evaluate work out
 * both polynomials from a term table. Nothing is kept between calls, so the functions can run in
 * any order.
 */
#include "Dsp/Amps/Tressa/TressaStages.h"

#include "Dsp/Amps/Tressa/TressaToneStackTerms.h"

namespace TressaNetworks
{
    namespace
    {
        using StageTapers::divided;
        using StageTapers::scaled;

        // The gain pot's two parts from its taper.
        struct Pot
        {
            // Callers unpack this with structured bindings, which follow declaration order, so
            // swapping the fields would silently swap the two halves in every gain function.
            double RA, RB;
        };

        // The halves add up to ohms: 1000000 at a taper of 0.25 gives RA = 250000 and RB = 750000.
        // At either end one half is zero, so every AB product in the gain functions vanishes
        // there.
        Pot pot (double ohms, float taper) noexcept
        {
            const double t = (double) taper;
            return { ohms * t, ohms * (1.0 - t) };
        }

        // Shared by gain, bass, master and resonance curves, so a change here reshapes knobs on
        // several channels at once.
        float taper361 (float x) noexcept { return divided (361.0f, 360.0f, x); }
    }

    //==========================================================================
    void mark1Ch1Gain (const float* p, double* a, double* b)
    {
        const float t = taper361 (p[0]);
        // The knob passes through two tapers in turn; the second bends the result of the first, so
        // their order matters.
        const auto [RA, RB] = pot (1000000.0, divided (2.2313356f, 1.2313356f, t));
        const double AB = RA * RB;
        a[0] = 1.0;
        a[1] = 1.22e-7 * RA + 1.2218e-7 * RB + 0.0368369;
        a[2] = 2.196e-17 * AB + 3.3926218e-9 * RA + 3.399252442e-9 * RB + 0.000136165153;
        a[3] = 6.10671924e-19 * AB + 8.23650466e-13 * RA + 8.4816019354e-13 * RB + 3.00738477e-8;
        a[4] = 1.4825708388e-22 * AB + 5.1173694e-18 * RA + 1.0530661986e-17 * RB;
        // Equal to b[5], so the gain tends to 1 at very high frequencies while both pot halves are
        // non-zero. At either end of the pot AB is 0 and both terms drop out, lowering the order
        // from five to four.
        a[5] = 9.21126492e-28 * AB;
        b[0] = 0.0;
        // No DC passes. Each of the other numerator terms contains RA, so RA = 0 silences the
        // stage.
        b[1] = 2.2e-8 * RA;
        b[2] = 3.96e-18 * AB + 9.89318e-11 * RA;
        b[3] = 1.7807724e-20 * AB + 5.2526166e-14 * RA;
        b[4] = 9.45470988e-24 * AB + 5.1173694e-18 * RA;
        b[5] = 9.21126492e-28 * AB;
    }

    // The denominator is the numerator plus terms in RB and constants. With RB = 0 only 1 +
    // 0.071904 s + 4.598198e-5 s^2 separates the two.
    void mark1Ch2Gain (const float* p, double* a, double* b)
    {
        const auto [RA, RB] = pot (1000000.0, taper361 (p[0]));
        const double AB = RA * RB;
        a[0] = 1.0;
        a[1] = 2.2e-8 * RA + 2.218e-8 * RB + 0.071904;
        a[2] = 3.96e-18 * AB + 3.3088e-11 * RA + 4.603072e-11 * RB + 4.598198e-5;
        a[3] = 5.95584e-21 * AB + 1.069156e-14 * RA + 1.89683164e-14 * RB;
        a[4] = 1.9244808e-24 * AB;
        b[0] = 0.0;
        b[1] = 2.2e-8 * RA;
        b[2] = 3.96e-18 * AB + 3.3088e-11 * RA;
        b[3] = 5.95584e-21 * AB + 1.069156e-14 * RA;
        b[4] = 1.9244808e-24 * AB;
    }

    void mark1Ch3Gain (const float* p, double* a, double* b)
    {
        const auto [RA, RB] = pot (1000000.0, taper361 (p[0]));
        const double AB = RA * RB;
        // Not normalised to 1: this runs from 3e12 at RA = 0 to 2e12 at RB = 0. Only the ratio of
        // b to a carries meaning, so a rescale must cover both arrays.
        a[0] = AB + 1000000.0 * RA + 2000000.0 * RB + 1e12;
        a[1] = 0.034374 * AB + 33374.0 * RA + 45748.0 * RB + 1.1374e10;
        a[2] = 5.6122e-5 * AB + 22.748 * RA + 34.122 * RB;
        a[3] = 2.2748e-8 * AB;
        b[0] = 0.0;
        b[1] = 0.022 * AB + 22000.0 * RA;
        b[2] = 4.4748e-5 * AB + 22.748 * RA;
        b[3] = 2.2748e-8 * AB;
    }

    void mark2Ch1Gain (const float* p, double* a, double* b)
    {
        const auto [RA, RB] = pot (1000000.0, taper361 (p[0]));
        const double AB = RA * RB;
        a[0] = AB + 940000.0 * RA + 940000.0 * RB;
        a[1] = 0.0066129 * AB + 103.823 * RA + 103.823 * RB;
        a[2] = 7.059964e-7 * AB;
        // This numerator has a DC term, unlike the other gain networks here. With RA = 1000000 and
        // RB = 0 the DC gain is 4.7e11 / 9.4e11 = 0.5, and since b[1] then equals a[1], it rises
        // to 1 at high frequencies.
        b[0] = 470000.0 * RA;
        b[1] = 0.003196 * AB + 103.823 * RA;
        b[2] = 7.059964e-7 * AB;
    }

    void mark2Ch2Gain (const float* p, double* a, double* b)
    {
        const auto [RA, RB] = pot (1000000.0, divided (32.0f, 31.0f, p[0]));
        const double AB = RA * RB;
        // There is no RB or AB term here, but RA + 940000 keeps the DC denominator above zero at
        // every pot setting.
        a[0] = RA + 940000.0;
        a[1] = 9e-9 * AB + 0.0022889 * RA + 0.00846 * RB + 103.823;
        a[2] = 1.60505e-11 * AB + 2.284106e-7 * RA + 9.34407e-7 * RB;
        a[3] = 1.55319208e-15 * AB;
        b[0] = 0.0;
        b[1] = 0.001034 * RA;
        b[2] = 7.0312e-12 * AB + 2.284106e-7 * RA;
        b[3] = 1.55319208e-15 * AB;
    }

    void mark2Ch3Gain (const float* p, double* a, double* b)
    {
        const auto [RA, RB] = pot (1000000.0, taper361 (p[0]));
        const double AB = RA * RB;
        a[0] = AB + 1000000.0 * RA + 2000000.0 * RB + 1e12;
        a[1] = 0.963 * AB + 962000.0 * RA + 1455000.0 * RB + 4.92e11;
        a[2] = 0.011302 * AB + 10340.0 * RA + 10832.0 * RB;
        a[3] = 1.034e-5 * AB;
        b[0] = 0.0;
        // With both b[0] and b[1] at zero, the response falls with the square of frequency towards
        // DC, steeper than in the other gain stages.
        b[1] = 0.0;
        b[2] = 0.01034 * AB + 10340.0 * RA;
        b[3] = 1.034e-5 * AB;
    }

    void mark3Ch1Gain (const float* p, double* a, double* b)
    {
        const auto [RA, RB] = pot (250000.0, divided (5.445f, 4.445f, p[0]));
        const double AB = RA * RB;
        a[0] = AB + 497000.0 * RA + 470000.0 * RB + 12690000000.0;
        a[1] = 0.0017989 * AB + 890.627 * RA + 845.483 * RB + 21217680.0;
        // The constant keeps this second order even at the pot's ends. With RA = 250000 and RB = 0
        // the high-frequency gain is 1804.2 / 12084.07, about 0.149, so this network attenuates
        // even when fully open.
        a[2] = 9.04233e-8 * AB + 0.0445257978 * RA + 0.042498951 * RB + 952.617996;
        b[0] = 0.0;
        b[1] = 59.643 * RA;
        b[2] = 0.007216803 * RA;
    }

    // First order, so only two coefficients are written to each array. Fully open, b[1] / a[1] =
    // 437.5 / 656.25, a high-frequency gain of two thirds.
    void mark3Ch2Gain (const float* p, double* a, double* b)
    {
        const auto [RA, RB] = pot (250000.0, divided (5.445f, 4.445f, p[0]));
        a[0] = RA + 1000000.0;
        a[1] = 1.75e-9 * RA * RB + 0.001925 * RA + 0.00175 * RB + 175.0;
        b[0] = 0.0;
        b[1] = 0.00175 * RA;
    }

    void mark3Ch3Gain (const float* p, double* a, double* b)
    {
        const auto [RA, RB] = pot (1000000.0, taper361 (p[0]));
        const double AB = RA * RB;
        a[0] = AB + 2000000.0 * RA + 1000000.0 * RB + 1000000000000.0;
        a[1] = 0.00247 * AB + 470.0 * RA + 1470.0 * RB;
        // Zero at both ends of the pot, where the network becomes first order; code using these
        // coefficients has to accept a zero leading term.
        a[2] = 4.7e-7 * AB;
        b[0] = 0.0;
        b[1] = 470.0 * RA;
        b[2] = 4.7e-7 * AB;
    }

    //==========================================================================
    namespace
    {
        using namespace TressaToneStackTerms;

        // A channel's parts: capacitors, slope resistor, pot sizes, the bass
        // pot's ground resistor (read only by the tables that have it) and the load.
        struct ToneStackParts
        {
            // These names match the element masks from TressaToneStackTerms. Inside
            // toneStackElements the bare C1 is a mask and parts.C1 the value in farads.
            double C1, C2, C3, RS, treblePot, bassPot, middlePot, RCG, RLD;
            float (*bassTaper) (float);
            float (*masterTaper) (float);
        };

        // Turns an element's one-bit mask into its array index by shifting until 1 is left: 8
        // gives 3. The mask must not be zero, or the loop has no valid end.
        int bit (uint32_t element) noexcept
        {
            int i = 0;
            while ((element >> i) != 1u)
                ++i;
            return i;
        }

        // Must write every entry that the term tables read, because toneStack passes in an
        // uninitialised array. A new element in a table needs a line here too.
        void toneStackElements (const ToneStackParts& parts, const float* p, double* e) noexcept
        {
            const double high = (double) p[highPosition];
            const double mid = (double) p[midPosition];
            const double bass = (double) parts.bassTaper (p[lowPosition]);
            const double m = (double) parts.masterTaper (p[masterPosition]);
            e[bit (C1)] = parts.C1;
            e[bit (C2)] = parts.C2;
            e[bit (C3)] = parts.C3;
            e[bit (RS)] = parts.RS;
            // Treble, middle and master pots are split into two halves that sum to the full track:
            // high = 0.25 on 250000 ohms gives RH1 = 187500 and RH2 = 62500. Positions must stay
            // within 0 to 1, or one half turns negative.
            e[bit (RH1)] = parts.treblePot * (1.0 - high);
            e[bit (RH2)] = parts.treblePot * high;
            // The bass pot works as a single variable resistor, so it has no second half.
            e[bit (RL)] = parts.bassPot * bass;
            e[bit (RCG)] = parts.RCG;
            e[bit (RM1)] = parts.middlePot * mid;
            e[bit (RM2)] = parts.middlePot * (1.0 - mid);
            e[bit (RV1)] = 1000000.0 * m;
            e[bit (RV2)] = 1000000.0 * (1.0 - m);
            e[bit (RLD)] = parts.RLD;
            e[bit (RWG)] = 1000000.0; // read by the table that has it
        }

        float bass361 (float x) noexcept { return taper361 (x); }
        float bass32 (float x) noexcept { return divided (32.0f, 31.0f, x); }

        // In each scaled pair the first constant less one, times the second, is 1: 8 * 0.125 here
        // and 80 * 0.0125 below. The nesting order differs between channels and is part of each
        // curve.
        float mark1Master (float x) noexcept { return taper361 (scaled (9.0f, 0.125f, x)); }
        float mark2Ch1Master (float x) noexcept { return taper361 (divided (32.0f, 31.0f, x)); }
        float mark2Ch2Master (float x) noexcept { return scaled (81.0f, 0.0125f, taper361 (x)); }
        float mark2Ch3Master (float x) noexcept { return taper361 (divided (16.0f, 15.0f, x)); }
        float mark3Ch1Master (float x) noexcept { return scaled (81.0f, 0.0125f, divided (5.445f, 4.445f, x)); }
        float mark3Ch2Master (float x) noexcept { return taper361 (divided (2.2313356f, 1.2313356f, x)); }
        float mark3Ch3Master (float x) noexcept { return scaled (81.0f, 0.0125f, scaled (9.0f, 0.125f, x)); }

        //                                        C1        C2       C3       RS        treble    bass       middle   RCG      RLD
        constexpr ToneStackParts mark1Parts { 5.7e-10, 2.2e-8, 2.2e-8, 47000.0, 250000.0, 1000000.0, 50000.0, 47000.0, 2200000.0, &bass361, &mark1Master };
        // RCG is 0.0 in the parts used with the plain toneStack table. Moving such a channel to a
        // table that reads RCG needs a real resistance here.
        constexpr ToneStackParts mark2Ch1Parts { 5.7e-10, 2.2e-8, 2.2e-8, 33000.0, 250000.0, 1000000.0, 25000.0, 0.0, 2200000.0, &bass361, &mark2Ch1Master };
        constexpr ToneStackParts mark2Ch2Parts { 5.7e-10, 2.2e-8, 2.2e-8, 33000.0, 250000.0, 1000000.0, 25000.0, 0.0, 2200000.0, &bass361, &mark2Ch2Master };
        constexpr ToneStackParts mark2Ch3Parts { 4.7e-10, 2.2e-8, 2.2e-8, 47000.0, 250000.0, 1000000.0, 50000.0, 47000.0, 2200000.0, &bass361, &mark2Ch3Master };
        constexpr ToneStackParts mark3Ch1Parts { 2.5e-10, 1e-7, 2.2e-8, 100000.0, 250000.0, 250000.0, 25000.0, 0.0, 10000000.0, &bass32, &mark3Ch1Master };
        constexpr ToneStackParts mark3Ch2Parts { 4.7e-10, 1e-7, 2.2e-8, 47000.0, 250000.0, 250000.0, 25000.0, 0.0, 10000000.0, &bass32, &mark3Ch2Master };
        constexpr ToneStackParts mark3Ch3Parts { 4.7e-10, 2.2e-8, 2.2e-8, 47000.0, 250000.0, 1000000.0, 25000.0, 0.0, 10000000.0, &bass361, &mark3Ch3Master };

        // The denominator comes before the numerator, matching the a, b order of the gain
        // functions.
        void toneStack (const ToneStackParts& parts, const CircuitTermTable<3>& table, const float* p, double* den,
                        double* num) noexcept
        {
            double e[numElements];
            toneStackElements (parts, p, e);
            CircuitTerms::evaluate (table, e, den, num);
        }
    }

    // These give the component values alone, without evaluating a table. Each must use the same
    // parts as its ToneStack counterpart below, or the two would describe different circuits.
    void mark1ToneStackElements (const float* p, double* e) { toneStackElements (mark1Parts, p, e); }
    void mark2Ch1ToneStackElements (const float* p, double* e) { toneStackElements (mark2Ch1Parts, p, e); }
    void mark2Ch2ToneStackElements (const float* p, double* e) { toneStackElements (mark2Ch2Parts, p, e); }
    void mark2Ch3ToneStackElements (const float* p, double* e) { toneStackElements (mark2Ch3Parts, p, e); }
    void mark3Ch1ToneStackElements (const float* p, double* e) { toneStackElements (mark3Ch1Parts, p, e); }
    void mark3Ch2ToneStackElements (const float* p, double* e) { toneStackElements (mark3Ch2Parts, p, e); }
    void mark3Ch3ToneStackElements (const float* p, double* e) { toneStackElements (mark3Ch3Parts, p, e); }

    // The term table must suit the circuit as well as the parts: this one and mark2Ch3ToneStack
    // use loaded variants, the others the plain toneStack table.
    void mark1ToneStack (const float* p, double* den, double* num) { toneStack (mark1Parts, TressaToneStackTerms::toneStackWithBassLoad, p, den, num); }
    void mark2Ch1ToneStack (const float* p, double* den, double* num) { toneStack (mark2Ch1Parts, TressaToneStackTerms::toneStack, p, den, num); }
    void mark2Ch2ToneStack (const float* p, double* den, double* num) { toneStack (mark2Ch2Parts, TressaToneStackTerms::toneStack, p, den, num); }
    void mark2Ch3ToneStack (const float* p, double* den, double* num) { toneStack (mark2Ch3Parts, TressaToneStackTerms::toneStackWithWiperLoad, p, den, num); }
    void mark3Ch1ToneStack (const float* p, double* den, double* num) { toneStack (mark3Ch1Parts, TressaToneStackTerms::toneStack, p, den, num); }
    void mark3Ch2ToneStack (const float* p, double* den, double* num) { toneStack (mark3Ch2Parts, TressaToneStackTerms::toneStack, p, den, num); }
    void mark3Ch3ToneStack (const float* p, double* den, double* num) { toneStack (mark3Ch3Parts, TressaToneStackTerms::toneStack, p, den, num); }

    //==========================================================================
    double presenceResistance (float presence) noexcept
    {
        const float remaining = 1.0f - presence;
        // The two subtractions from 1 cancel, so apart from float rounding the result is 10000
        // times the scaled taper of 1 - presence. The taper thus runs from the far end of the
        // knob.
        const float P = 1.0f - scaled (81.0f, 0.0125f, remaining);
        return 10000.0 * (1.0 - (double) P);
    }

    // Here p[0] is presence and p[1] resonance, positions local to this network and not the amp's
    // parameter numbers.
    void mark12PresenceResonance (const float* p, double* a, double* b)
    {
        const double RP = presenceResistance (p[0]);
        const double RR = 1000000.0 * (double) taper361 (p[1]);
        a[0] = 1.0;
        a[1] = 1.33e-7 * RP + 2.21398e-5 * RR + 0.93352716;
        a[2] = 2.9269044e-12 * RP * RR + 1.2346924128e-7 * RP + 1.5703225968e-8 * RR + 0.00036485440992;
        // Both third-order terms contain RR, so at RR = 0 the network drops to second order.
        a[3] = 8.39590840704e-16 * RP * RR + 2.481009987456e-12 * RR;
        b[0] = 0.0;
        b[1] = 0.07034016;
        b[2] = 9.35524128e-9 * RP + 4.78313088e-10 * RR;
        b[3] = 6.3615640704e-17 * RP * RR;
    }

    void mark3PresenceResonance (const float* p, double* a, double* b)
    {
        const double RP = presenceResistance (p[0]);
        const double RR = 1000000.0 * (double) scaled (81.0f, 0.0125f, p[1]);
        // This network keeps a common factor instead of a leading 1. With RP and RR at zero, b[1]
        // / a[1] is 10340 / 136472.392, about 0.076, close to the 0.075 of
        // mark12PresenceResonance, although the raw coefficients look far apart.
        a[0] = 14700.0;
        a[1] = 0.0019992 * RP + 3.23409996 * RR + 136472.392;
        a[2] = 4.3983759456e-7 * RP * RR + 0.018559376 * RP + 0.0023342522656 * RR + 54.84336;
        a[3] = 1.262037568e-10 * RP * RR + 3.72934848e-7 * RR;
        b[0] = 0.0;
        b[1] = 10340.0;
        b[2] = 0.00140624 * RP + 7.0312e-5 * RR;
        b[3] = 9.562432e-12 * RP * RR;
    }
}
