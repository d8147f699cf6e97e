/*
 * Turns a pot position into the s-domain polynomials of the gain and master networks, writing
 * every term of each form so that the calling stage can keep just its own order's part.
 */
#include "Dsp/Amps/Glaivor/GlaivorStages.h"

namespace GlaivorNetworks
{
    void gain (const GlaivorGainNetwork& n, float position, double* den, double* num) noexcept
    {
        const double RS = n.rs, CA = n.ca, RL = n.rl, CX = n.cx, CB = n.cb;
        const double RG = n.pot * (double) n.taper (position);
        const double RGp = n.pot - RG;
        const double pot = RG + RGp;

        den[0] = RL + pot;
        den[1] = CA * (RS * (RL + pot) + RL * pot) + CB * RGp * (RL + RG) + CX * RL * pot;
        // Without RS and CX only the CA CB term is left here and den[3] is 0, so order 2 suffices.
        den[2] = CA * CB * RGp * (RS * (RL + RG) + RL * RG) + CA * CX * RS * RL * pot + CB * CX * RL * RG * RGp;
        den[3] = CA * CB * CX * RS * RL * RG * RGp;
        num[0] = 0.0;
        num[1] = CA * RL * RG;
        num[2] = CA * CB * RL * RG * RGp;
        num[3] = 0.0;
    }

    void master (const GlaivorMasterNetwork& n, float position, double* den, double* num) noexcept
    {
        const double CA = masterCoupling, CC = masterCoupling, RL = n.rl;
        const double RV = masterPot * (double) n.taper (position);
        const double RVp = masterPot - RV;

        den[0] = 1.0;
        den[1] = CA * (RV + RVp) + CC * (RV + RL);
        den[2] = CA * CC * (RV * (RVp + RL) + RVp * RL);
        num[0] = 0.0;
        num[1] = 0.0;
        // With RV = RV' = 500k and RL = 100k, num[2] / den[2] = 5e-4 / 3.5e-3, a high-frequency
        // gain of 1/7.
        num[2] = CA * CC * RV * RL;
    }
}
