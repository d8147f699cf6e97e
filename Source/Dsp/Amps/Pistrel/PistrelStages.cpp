/*
 * Turns the tone, volume and bright settings of an amp into the transfer polynomials of its
 * passive tone stack, den and num in ascending powers of s. Two models pass a component row to one
 * closed formula; the third builds its circuit element by element and has it solved on each call.
 * The functions keep no state and fill the caller's arrays, five entries each for the closed
 * formula and six for the solved one. Only the ratio num / den has meaning, as den[0] is not
 * scaled to 1.
 */
#include "Dsp/Amps/Pistrel/PistrelStages.h"

#include "Dsp/Amps/Stages/RcNetworkPolynomials.h"

namespace PistrelNetworks
{
    void toneStack (const ToneStackRow& row, const PistrelToneStackSetting& setting, double* den, double* num) noexcept
    {
        // Each CB term below also carries RVp, so with either at 0 den[4] and num[4] vanish
        // exactly and the same formula serves the stack without its bright capacitor.
        const double C1 = 250.0e-12, C2 = 100.0e-9, C3 = row.c3, CB = setting.bright ? 120.0e-12 : 0.0;
        const double R1 = 100000.0;
        const double RT = 250000.0 * (double) StageTapers::audioA (setting.high);
        const double RTp = 250000.0 - RT;
        const double RB = 250000.0 * (double) row.bassTaper (setting.low);
        const double RM = 10000.0 * (double) StageTapers::audio9 (setting.mid);
        const double RV = 1.0e6 * (double) StageTapers::audioA (setting.volume);
        const double RVp = 1.0e6 - RV;

        const double Vs = RV + RVp; // the whole volume pot
        // At DC the capacitors are open and one loop remains: lower treble part, bass, middle,
        // ground and the volume pot. RTp is outside it. The volume pot alone brings 1 MΩ, which
        // keeps den[0] above 0 while the pots stay within their tracks.
        const double all = RT + RB + RM + Vs;
        const double BM = RB + RM;

        den[0] = all;
        // den[k] sums products of k different capacitors. Nothing is divided, so a pot at 0 ohms
        // needs no special case. Terms with both C2 and C3 have the factor RB: a shorted bass pot
        // puts the two in parallel, where they count as one.
        den[1] = C1 * (RTp * all + Vs * (RT + BM)) + C2 * (R1 * all + BM * (RT + Vs)) + C3 * (R1 * all + RM * (RT + RB + Vs))
                 + CB * RVp * (RT + BM + RV);
        den[2] = C1 * C2 * (R1 * (RTp * all + Vs * (RT + BM)) + RT * BM * (RTp + Vs) + RTp * BM * Vs)
                 + C1 * C3 * (R1 * (RTp * all + Vs * (RT + BM)) + RM * (RTp * (RT + RB + Vs) + (RT + RB) * Vs))
                 + C1 * CB * RVp * (RTp * (RT + BM + RV) + RV * (RT + BM))
                 + C2 * C3 * RB * (R1 * (RT + RM + Vs) + RM * (RT + Vs))
                 + C2 * CB * RVp * (R1 * (RT + BM + RV) + (RT + RV) * BM)
                 + C3 * CB * RVp * (R1 * (RT + BM + RV) + RM * (RT + RB + RV));
        den[3] = C1 * C2 * C3 * RB * (R1 * (RTp * (RT + RM + Vs) + (RT + RM) * Vs) + RM * (RT * (RTp + Vs) + RTp * Vs))
                 + C1 * C2 * CB * RVp * (RTp * (R1 * (RT + BM + RV) + (RT + RV) * BM) + RV * (R1 * (RT + BM) + RT * BM))
                 + C1 * C3 * CB * RVp * (R1 * (RTp * (RT + BM + RV) + RV * (RT + BM)) + RM * (RTp * (RT + RB + RV) + RV * (RT + RB)))
                 + C2 * C3 * CB * RB * RVp * (R1 * (RT + RM + RV) + RM * (RT + RV));
        den[4] = C1 * C2 * C3 * CB * RB * RVp * (R1 * (RTp * (RT + RM + RV) + RV * (RT + RM)) + RM * (RT * (RTp + RV) + RTp * RV));

        num[0] = 0.0;
        // Every numerator term has the factor RV, so RV = 0 gives exact silence.
        num[1] = C1 * RV * (RT + BM) + C2 * RV * BM + C3 * RM * RV;
        num[2] = C1 * C2 * RV * (R1 * (RT + BM) + (RT + RTp) * BM) + C1 * C3 * RV * (RM * (R1 + RT + RTp + RB) + R1 * (RT + RB))
                 + C1 * CB * RV * RVp * (RT + BM) + C2 * C3 * RB * RM * RV + C2 * CB * RV * RVp * BM + C3 * CB * RM * RV * RVp;
        num[3] = C1 * C2 * C3 * RB * RV * (RM * (R1 + RT + RTp) + R1 * RT)
                 + C1 * C2 * CB * RV * RVp * (R1 * (RT + BM) + (RT + RTp) * BM)
                 + C1 * C3 * CB * RV * RVp * (RM * (R1 + RT + RTp + RB) + R1 * (RT + RB)) + C2 * C3 * CB * RB * RM * RV * RVp;
        num[4] = C1 * C2 * C3 * CB * RB * RV * RVp * (RM * (R1 + RT + RTp) + R1 * RT);
    }

    // Binds the row, which leaves the signature PistrelToneStackStage takes as its template
    // argument.
    void ftToneStack (const PistrelToneStackSetting& setting, double* den, double* num) noexcept
    {
        toneStack (ftRow, setting, den, num);
    }

    void fsToneStack (const PistrelToneStackSetting& setting, double* den, double* num) noexcept
    {
        toneStack (fsRow, setting, den, num);
    }

    void fvToneStack (const PistrelToneStackSetting& setting, double* den, double* num) noexcept
    {
        enum Node
        {
            // Numbering starts at 1 because 0 is ground in the element calls below.
            IN = 1,
            A,
            B,
            C,
            D,
            E,
            O,
            W
        };
        // RA runs from the lower end E to the wiper O. At 20 kΩ the sections are 20, 30 and 200
        // kΩ, with O below the tap B; at 100 kΩ they are 50, 50 and 150 kΩ, with O above it.
        const double RA = 250000.0 * (double) StageTapers::audioA (setting.high);
        const double RB = 250000.0 * (double) StageTapers::audio81 (setting.low);
        const double RM = 10000.0 * (double) setting.mid;
        const double RV = 1.0e6 * (double) StageTapers::audioA (setting.volume);
        const double RVp = 1.0e6 - RV;
        const double CB = setting.bright ? 120.0e-12 : 0.0;

        // The figures agree with the circuit built below: seven nodes besides IN, eight resistors
        // (three from either branch) and five capacitors.
        RcNetworkPolynomials<7, 8, 5> network;
        // The treble track in three sections; at the tap (RA = 50 kΩ) both
        // cases are the same network with a section of 0 ohms.
        if (RA < 50000.0)
        {
            network.resistor (E, O, RA);
            network.resistor (O, B, 50000.0 - RA);
            network.resistor (B, A, 200000.0);
        }
        else
        {
            network.resistor (E, B, 50000.0);
            network.resistor (B, O, RA - 50000.0);
            network.resistor (O, A, 250000.0 - RA);
        }
        network.capacitor (IN, A, 330.0e-12);
        network.capacitor (E, 0, 6.8e-9);
        network.resistor (B, C, RB);
        network.resistor (C, 0, RM);
        network.resistor (IN, D, 100000.0);
        network.capacitor (D, B, 100.0e-9);
        network.capacitor (D, C, 47.0e-9);
        network.resistor (O, W, RVp);
        network.resistor (W, 0, RV);
        // Added even at 0 F, so the element count does not depend on the switch.
        network.capacitor (O, W, CB);

        // The poles lie between about 10 Hz and 100 kHz: a radius near their
        // middle keeps every term within the rounding's reach.
        network.transfer<5> (W, 3000.0, den, num);

        // Terms the circuit rules out are exact zeros, not rounding residue:
        // the stack blocks DC, a shorted volume pot passes nothing, and the
        // bright capacitor across a shorted upper part is no element.
        num[0] = 0.0;
        if (RV == 0.0)
            for (int i = 0; i <= 5; ++i)
                num[i] = 0.0;
        // Both leading terms must go together, leaving a fourth-order ratio.
        if (CB == 0.0 || RVp == 0.0)
            den[5] = num[5] = 0.0;
    }
}
