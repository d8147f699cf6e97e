/*
 * Maps one pot position to the polynomials den and num, in ascending powers of s, for the gain,
 * master and presence networks. The third-order gain networks share one formula and differ only in
 * a row of constants; the others write out their own. No function keeps state, and each fills
 * every coefficient up to its order, zeros included, so nothing from an earlier design survives in
 * the arrays.
 */
#include "Dsp/Amps/Stages/BrandoleStages.h"

namespace BrandoleNetworks
{
    namespace
    {
        //                                          taper                offset   p       q        r           u         v           w            d
        constexpr GainNetworkRow jtm45DriveRow { &StageTapers::audio81, 0.0, 2.2e-8, 2.244e-8, 0.000235, 9.68e-18, 5.17e-12, 5.2734e-12, 2.2748e-21 };
        constexpr GainNetworkRow m800Row { &StageTapers::audio16, 0.0, 2.2e-8, 2.3e-8, 0.0105609, 2.2e-17, 4.8598e-12, 1.54207e-11, 4.8598e-21 };
        // The only row with an offset: at taper 0, GA is still 22 kΩ and num[1] = 2.2e-8 * 22000 =
        // 4.84e-4, so the network is not silent there.
        constexpr GainNetworkRow m900DriveRow { &StageTapers::audio81, 22000.0, 2.2e-8, 2.42e-8, 0.00048884, 4.84e-17, 1.0648e-13, 1.181928e-12, 2.34256e-22 };
    }

    void gainNetwork (const GainNetworkRow& row, float position, double* den, double* num) noexcept
    {
        const auto t = (double) row.taper (position);
        const double GA = 1000000.0 * t + row.offset;
        const double GB = 1000000.0 - 1000000.0 * t;

        den[0] = 1.0;
        den[1] = row.p * GA + row.q * GB + row.r;
        den[2] = row.u * GA * GB + row.v * GA + row.w * GB;
        // The same term stands in num[3], so the gain tends to 1 at the highest frequencies while
        // GA and GB are both above 0. At a pot end where either is 0, the order drops.
        den[3] = row.d * GA * GB;
        num[0] = 0.0;
        num[1] = row.p * GA;
        num[2] = row.u * GA * GB + row.v * GA;
        num[3] = row.d * GA * GB;
    }

    void jtm45Drive (const float* p, double* den, double* num) noexcept { gainNetwork (jtm45DriveRow, p[0], den, num); }
    void m800Gain (const float* p, double* den, double* num) noexcept { gainNetwork (m800Row, p[0], den, num); }
    void m900Drive (const float* p, double* den, double* num) noexcept { gainNetwork (m900DriveRow, p[0], den, num); }

    void jtm45Clean (const float* p, double* den, double* num) noexcept
    {
        const float position = p[0];
        const double GA = 1000000.0 * (double) StageTapers::audio81 (position);
        const double GB = 1000000.0 - GA;
        den[0] = 1.0;
        // GA + GB is always 1 MΩ, so this stays at 0.022 s and the knob moves only the level: a
        // taper value of 0.25 gives 0.0055 / 0.022 = 0.25 well above the corner.
        den[1] = 2.2e-8 * GA + 2.2e-8 * GB;
        num[0] = 0.0;
        num[1] = 2.2e-8 * GA;
    }

    void m900Clean (const float* p, double* den, double* num) noexcept
    {
        const float position = p[0];
        const double RG = 220000.0 * (double) StageTapers::audio81 (position);
        den[0] = 1.0;
        // With the pot full up, RG = 220 kΩ gives 0.0022484 + 0.001 = 0.0032484, the same
        // coefficient as in m900PostFirstTubeDen.
        den[1] = 1.022e-8 * RG + 0.001;
        den[2] = 2.2e-13 * RG;
        num[0] = 0.0;
        num[1] = 1e-8 * RG;
        num[2] = 0.0;
    }

    void m900Master (const float* p, double* den, double* num) noexcept
    {
        const float position = p[0];
        // The constant term is not 1: the design divides by it.
        const double RV = 1000000.0 * (double) StageTapers::audio81 (position);
        den[0] = 3.3e10;
        den[1] = 0.33 * RV + 72600.0;
        den[2] = 7.26e-7 * RV;
        // Only the constant term is set, which makes this a low-pass that lets DC through, unlike
        // the gain networks.
        num[0] = 220000.0 * RV;
        num[1] = 0.0;
        num[2] = 0.0;
    }

    double presenceResistance (float position) noexcept
    {
        // The pot turns the other way round: full presence shorts it.
        return StageTapers::reversedPart (16.0f, 15.0f, position, 22000.0);
    }

    void presence (const float* p, double* den, double* num) noexcept
    {
        const float position = p[0];
        const double RP = presenceResistance (position);
        den[0] = 104700.0;
        // RP leaves the DC ratio at 4700 / 104700 and acts on the highs: at 22 kΩ they settle near
        // 10.34 / 277.34 = 0.037, at 0 ohms num[1] is 0 and they keep falling.
        den[1] = 0.01047 * RP + 47.0;
        num[0] = 4700.0;
        num[1] = 0.00047 * RP;
    }
}
