/*
 * Computes the analog transfer functions behind the amps' tone controls as polynomials in s, den
 * and num, lowest power first. A stage's update() calls getAnalogCoefficients, which reads the
 * stored knob positions, turns them into element values where needed and evaluates one closed-form
 * law; the filter base then receives both arrays. The laws hold no state and write each entry up
 * to the filter's order, so an absent power is set to 0 explicitly. Only the ratio num / den
 * shapes the response, so the two share one scale and must be changed together. Contour, low/high
 * and mid level positions arrive unlimited and are meant to lie in 0..1.
 */
#include "Dsp/Amps/Hydrane/HydraneEqualiserStages.h"

#include <cmath>

//==============================================================================
// Valve: contour (C, 100 kΩ pot) and low/high (L 100 kΩ, H 1 MΩ pots).

void HydraneEqualiserLaws::contour1 (double C, double* den, double* num) noexcept
{
    const double C2 = C * C;

    // C enters den only as C - C^2, so den is the same at C and 1 - C and smallest at the two ends
    // of the travel. Past the ends it shrinks further: den[4] reaches 0 near C = 1.06.
    den[0] = -4.284e19 * C2 + 4.284e19 * C + 5.508e18;
    den[1] = -1.282627886e17 * C2 + 1.282627886e17 * C + 1.827530165e16;
    den[2] = -2.540241483e13 * C2 + 2.540241483e13 * C + 2.508644008e12;
    den[3] = -1236245414.0 * C2 + 1236245414.0 * C + 85885976.34;
    den[4] = -3695.752214 * C2 + 3695.752214 * C + 249.4632744;

    // The gain at DC is num[0] / den[0]: 1 at C = 0, and 1.383e19 / 5.508e18 = 2.51 at C = 1.
    num[0] = -8.908e19 * C2 + 9.74032e19 * C + 5.508e18;
    num[1] = -4.8553088e16 * C2 + 3.422998688e16 * C + 1.825769808e16;
    num[2] = -3.709612541e13 * C2 + 3.927470156e13 * C + 2.450292405e12;
    num[3] = -2783634811.0 * C2 + 3076542833.0 * C + 78054841.81;
    num[4] = 0.0;
}

void HydraneEqualiserLaws::lowHigh1 (double L, double H, double* den, double* num) noexcept
{
    const double L2 = L * L, H2 = H * H;

    den[0] = -1e12 * H2 + 8.7e11 * H + 3.86284e11;
    den[1] = 11500000.0 * L2 * H + 1.00085e11 * L * H2 - 1.001405e11 * L * H - 1.1873155e11 * H2
             - 14108200.0 * L2 + 1.186403072e11 * H - 2.26411698e10 * L + 2.699703623e10;
    den[2] = 1881000.0 * L2 * H2 + 330055.0 * L2 * H + 20115700.0 * L * H2 - 22326755.0 * L * H
             - 77756923.75 * H2 - 2640250.162 * L2 + 75022442.88 * H + 2490672.602 * L + 14645788.84;
    den[3] = 1827.375 * L2 * H2 + 350.2983 * L2 * H - 1827.375 * L * H2 - 350.2983 * L * H - 12639.67237 * H2
             - 2517.128372 * L2 + 10690.65477 * H + 2517.128372 * L + 2327.65826;
    // The L and H terms factor into L (1 - L) H (1 - H), H (1 - H) and L (1 - L), none negative
    // within 0..1. The constant is therefore the minimum, reached when both knobs sit at an end,
    // and the denominator keeps its fourth order.
    den[4] = 0.3267 * L2 * H2 - 0.3267 * L2 * H - 0.3267 * L * H2 + 0.3267 * L * H - 0.2923965 * H2
             - 0.00222156 * L2 + 0.2923965 * H + 0.00222156 * L + 0.0019882962;

    // With no constant term here and no s^4 term below, the stage blocks DC and also falls off at
    // the highest frequencies, whatever the knobs.
    num[0] = 0.0;
    num[1] = 1e11 * L * H2 - 1e11 * L * H + 1.5e10 * H2 - 1.5e10 * H - 2.268e10 * L - 3402000000.0;
    num[2] = -10000000.0 * L2 * H2 + 12200000.0 * L2 * H + 32000000.0 * L * H2 - 34200000.0 * L * H
             + 65185000.0 * H2 + 68000.0 * L2 - 67909700.0 * H - 217600.0 * L - 11333258.0;
    num[3] = -9900.0 * L2 * H2 + 12078.0 * L2 * H + 9900.0 * L * H2 - 12078.0 * L * H + 19750.5 * H2 + 67.32 * L2
             - 21699.81 * H - 67.32 * L - 134.3034;
    num[4] = 0.0;
}

//==============================================================================
// Fet: contour (C, 2 kΩ pot; a fixed denominator) and low/high (L 50 kΩ with
// 22 kΩ, H 50 kΩ with 5.6 kΩ on each side).

void HydraneEqualiserLaws::contour2 (double C, double* den, double* num) noexcept
{
    // No entry depends on C, so the poles stay put and the knob moves only the zeros. num[0] /
    // den[0] is -1: the stage inverts, with unity gain at DC.
    den[0] = -47000.0;
    den[1] = -1739.141;
    den[2] = -17.07582194;
    den[3] = -0.02193484014;
    den[4] = -1.496995827e-6;
    den[5] = -1.941880479e-11;
    den[6] = -6.046875711e-17;

    num[0] = 47000.0;
    num[1] = -940.0 * C + 1738.9201;
    num[2] = 4.701598 * C + 17.06764902;
    // The middle powers carry the scoop: from C = 0 to 1 num[3] falls from 0.02185 to 0.00658
    // against a fixed 0.02193 in den[3].
    num[3] = -0.0152728084 * C + 0.02185462219;
    num[4] = 5.5105203e-7 * C + 1.394279103e-6;
    num[5] = -3.867366051e-12 * C + 1.2865693e-11;
    num[6] = 0.0;
}

void HydraneEqualiserLaws::lowHigh2 (double L, double H, double* den, double* num) noexcept
{
    const double L2 = L * L, H2 = H * H;

    den[0] = 144400.0;
    den[1] = -11.0 * L * H - 5.5 * H2 - 5.5 * L2 + 13.42 * H - 30586.58 * L + 48030.69301;
    den[2] = 2.75 * L2 * H + 2.75 * L * H2 - 6.71 * L * H - 4.3076 * H2 - 3.09782 * L2 - 0.471856 * H
             + 4.1183648 * L + 30.58690659;
    den[3] = 0.00308 * L2 * H - 0.0044352 * L * H - 0.0022176 * H2 - 0.00342496 * L2 - 0.0021998592 * H
             + 0.0049319424 * L + 0.005188403405;

    num[0] = 0.0;
    // Near DC the gain is about s num[1] / den[0], and den[0] is constant, so Low at 1 passes
    // 34027.2 / 3427.2 = 9.9 times as much as Low at 0.
    num[1] = -30600.0 * L - 3427.2;
    num[2] = 2.75 * L2 * H + 2.75 * L * H2 - 6.71 * L * H + 0.308 * H2 + 0.308 * L2 - 5.087456 * H - 0.786016 * L
             - 25.24949862;
    // num[3] / den[3] is the gain at the highest frequencies. With L = 0 it is -0.149 at H = 0, -1
    // at H = 0.5 and -6.73 at H = 1, a cut and boost of equal size (16.6 dB) around the middle.
    // Changing a constant in only one of the two polynomials breaks this mirror.
    num[3] = 0.00308 * L2 * H - 0.0044352 * L * H + 0.0022176 * H2 + 0.00034496 * L2 - 0.0066350592 * H
             - 0.0004967424 * L - 0.0007709442048;
}

//==============================================================================
// Drive: contour (C, 50 kΩ with 10 kΩ on one side) and low/high (L with
// 3.3 kΩ, H with 5.6 kΩ on each side of a 50 kΩ pot).

void HydraneEqualiserLaws::contour3 (double C, double* den, double* num) noexcept
{
    const double C2 = C * C;

    // The C^2 and C factors stand in the ratio -1 to 0.8 in all four entries, so den is symmetric
    // about C = 0.4 rather than 0.5; C = 0 and C = 0.8 give the same poles.
    den[0] = -2500000000.0 * C2 + 2000000000.0 * C + 2304000000.0;
    den[1] = -135772750.0 * C2 + 108618200.0 * C + 108970310.4;
    den[2] = -576073.82 * C2 + 460859.056 * C + 416622.7512;
    den[3] = -86.80595 * C2 + 69.44476 * C + 59.07065472;

    num[0] = 0.0;
    num[1] = -73235250.0 * C2 + 83043510.0 * C + 19538112.0;
    num[2] = -141719.02 * C2 + 120785.9688 * C + 29825.95456;
    // At C = 0 the gain at the highest frequencies is 13.47 / 59.07 = 0.228, which
    // HydraneContour3's output factor of 9 brings to 2.05.
    num[3] = -53.77295 * C2 + 56.616098 * C + 13.4741376;
}

void HydraneEqualiserLaws::lowHigh3 (double L, double H, double* den, double* num) noexcept
{
    const double L2 = L * L, H2 = H * H;

    den[0] = 129000.0;
    den[1] = -5.0 * L * H - 2.5 * H2 - 2.5 * L2 + 5.0 * H - 10093.0 * L + 12095.76573;
    den[2] = 0.4125 * L2 * H + 0.4125 * L * H2 - 0.825 * L * H - 0.4925755 * H2 - 0.467207 * L2 - 0.11970815 * H
             + 0.4158326 * L + 3.761474872;
    // L appears here and in num[3] only as L - L^2, which is 0 at both ends of the knob, so full
    // cut and full boost of Low leave the same gain at the highest frequencies.
    den[3] = 0.00021714 * L2 * H - 0.00021714 * L * H - 0.00012290124 * H2 - 0.00024145968 * L2
             - 0.0001371951319 * H + 0.00024145968 * L + 0.0003045337776;

    num[0] = 0.0;
    num[1] = -10098.0 * L - 1797.444;
    num[2] = 0.4125 * L2 * H + 0.4125 * L * H2 - 0.825 * L * H + 0.073425 * H2 + 0.0462 * L2 - 0.68570865 * H
             - 0.0975744 * L - 3.086342767;
    // With L = 0, moving H from 0 to 1 swaps the sizes of num[3] and den[3] (4.44e-5 and
    // 3.045e-4), so the gain there goes from 1 / 6.85 to 6.85, inverted.
    num[3] = 0.00021714 * L2 * H - 0.00021714 * L * H + 0.00012290124 * H2 + 2.431968e-5 * L2
             - 0.0003829976119 * H - 2.431968e-5 * L - 4.443740569e-5;
}

//==============================================================================
// The mid bands.

namespace HydraneMidTaper
{
    // Entry i + 1 belongs to knob position i / 9. The curve is steep at the start: the first ninth
    // already reaches 0.565, taking the mid-low resistance from 244 kΩ to 119.7 kΩ. The outer
    // entries only shape the slope at the ends.
    const Table midLow = { -1.5f, 0.0f, 0.565f, 0.75f, 0.841f, 0.896f, 0.931f,
                           0.957f, 0.977f, 0.991f, 1.0f, 1.0f, 1.0f, 1.0f };
    const Table midHigh = { -1.5f, 0.0f, 0.554f, 0.74f, 0.833f, 0.889f, 0.926f,
                            0.952f, 0.972f, 0.988f, 1.0f, 1.0f, 1.0f, 1.0f };

    // Runs a Catmull-Rom cubic through four neighbouring points, in single precision, with p1 the
    // point nearest the knob. t therefore spans -0.5 to 0.5, and for negative t the segment from
    // p1 to p2 is extended backwards. At t = 0 the result is exactly the table value p1.
    float evaluate (const Table& table, double position) noexcept
    {
        // Outside 0..1 the index would leave the table: the knob is limited.
        if (! (position > 0.0))
            position = 0.0;
        if (position > 1.0)
            position = 1.0;

        const float x = (float) (position * 9.0);
        // Position 0.5 in midLow: x = 4.5 ties to i = 4, t = 0.5, the points are 0.841, 0.896,
        // 0.931 and 0.957, and the result is about 0.915. Rounding down instead would pick other
        // points for the upper half of each step.
        const int i = (int) std::nearbyint (x); // to nearest, ties to even: 0..9
        const float t = x - (float) i;
        // i is at most 9, so the highest entry read is 12; the limit on position above is what
        // guarantees this.
        const float p0 = table[i], p1 = table[i + 1], p2 = table[i + 2], p3 = table[i + 3];
        const float c1 = (p2 - p0) * 0.5f;
        const float c3 = (p3 - p0) * 0.5f + (p1 - p2) * 1.5f;
        const float c2 = ((p0 - p1) + c1) - c3;
        return ((c2 + c3 * t) * t + c1) * t + p1;
    }
}

namespace HydraneMidBand
{
    void coefficients (double M, double RF, double* den, double* num) noexcept
    {
        const double M2 = M * M, RF2 = RF * RF;

        den[0] = 54000.0;
        den[1] = -M2 - 1.2 * M + 0.0007938 * RF + 1036.233088;
        den[2] = -4.7e-9 * M2 * RF - 2.068564e-5 * M * RF - 0.103401034 * M2 + 2.538e-12 * RF2 + 0.1033987592 * M
                 + 2.555062639e-5 * RF + 0.0010714308;
        den[3] = -4.859848598e-10 * M2 * RF + 4.752826082e-10 * M * RF - 1.069156e-7 * M2 + 4.859955514e-14 * RF2
                 + 1.069156e-7 * M + 2.641884476e-11 * RF;
        // With M in 0..1 and RF above 0 this stays positive, so the fourth order is kept.
        den[4] = -5.0250332e-16 * M2 * RF + 5.0250332e-16 * M * RF + 5.0250332e-20 * RF2;

        num[0] = 0.0;
        num[1] = -1034.0;
        // The level control shows in the s^2 pair. For RF = 100 kΩ num[2] / den[2] is -0.19 at M =
        // 0, -0.98 at 0.5 and -4.98 at 1 (cut, nearly flat, boost), while num[1] / den[1] stays
        // near -0.93.
        num[2] = -2.068e-5 * M * RF + 0.1034 * M2 - 0.1034 * M - 4.8598e-6 * RF;
        num[3] = 4.8598e-10 * M2 * RF - 4.9667156e-10 * M * RF - 4.8598e-14 * RF2 + 1.069156e-11 * RF;
        num[4] = 0.0;
    }
}

double HydraneMidLow::getFrequencyResistance() const noexcept
{
    const float y = HydraneMidTaper::evaluate (HydraneMidTaper::midLow, getKnobPosition (1));
    // The resistance falls as the knob rises: 244 kΩ at 0, about 42.6 kΩ at 0.5 and 24 kΩ at 1.
    return 24000.0 + 220000.0 * (1.0 - (double) y);
}

double HydraneMidHigh::getFrequencyResistance() const noexcept
{
    const float y = HydraneMidTaper::evaluate (HydraneMidTaper::midHigh, getKnobPosition (1));
    // RF depends on the sample rate as well as the knob, so coefficients designed before a rate
    // change across 68100 Hz no longer match.
    const double r0 = sampleRate < 68100.0f ? 4400.0 : 4500.0;
    return r0 + 42000.0 * (1.0 - (double) y);
}

//==============================================================================
// The switched boosts.

void HydraneLowHighBoost3::getElements (double& RLB, double& RHB) const noexcept
{
    // The comparison is strict: exactly 0.5 counts as off and leaves the series resistor in,
    // giving 396.8 kΩ here and 1.022 MΩ below.
    RLB = getKnobPosition (0) > 0.5 ? 6800.0 : 6800.0 + 390000.0;
    RHB = getKnobPosition (1) > 0.5 ? 22000.0 : 22000.0 + 1000000.0;
}

void HydraneLowHighBoost3::getAnalogCoefficients (double* den, double* num) const noexcept
{
    double RLB, RHB;
    getElements (RLB, RHB);

    // den[0] and num[0] hold no element value, so the gain at DC is -1.34 in every switch setting.
    den[0] = 3.418122e14;
    den[1] = 751986.84 * RHB + 160651734.0 * RLB + 9.875144432e10;
    den[2] = 0.3534338148 * RLB * RHB + 255.236696 * RHB + 848695.029 * RLB - 104331352.8;
    // RLB factors out of den[3], and the rest is positive only for RHB above about 13 kΩ; the 22
    // kΩ that remains with the boost on keeps it so.
    den[3] = 0.001884981318 * RLB * RHB - 24.5178679 * RLB;

    num[0] = -4.592652e14;
    num[1] = -1010383.44 * RHB - 215854644.0 * RLB - 3.751506957e12;
    num[2] = -0.4748802168 * RLB * RHB - 8214.617136 * RHB - 885737.803 * RLB - 106294323.2;
    // RLB cancels in num[3] / den[3], so only the high switch sets the gain at the highest
    // frequencies: -1.05 when off, -3.98 when on, a lift of 11.6 dB.
    num[3] = -0.001930435027 * RLB * RHB - 24.97916594 * RLB;
}
