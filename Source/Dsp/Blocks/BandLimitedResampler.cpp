/*
 * Converts a block of doubles between two sample rates by summing the inputs around each output's
 * instant, weighted by a windowed sinc read from a table built during static initialization. The
 * output starts leadIn samples before the first input's instant, which keeps the kernel's leading
 * half. convertedLength adds that lead at both ends, and inputSpan works back from an output count
 * to the inputs it draws on. convert allocates nothing, so the caller sizes both buffers
 * beforehand.
 */
#include "Dsp/Blocks/BandLimitedResampler.h"

#include <algorithm>
#include <cmath>

namespace BandLimitedResampler
{
    namespace
    {
        constexpr double pi = 3.141592653589793;
        constexpr int zeroCrossings = 8; // each side of the kernel's centre
        constexpr int pointsPerCrossing = 1024;
        // The constructor leaves the last two points at 0, so at () can read table[k + 1] even for
        // its largest k, 8191.
        constexpr int tablePoints = zeroCrossings * pointsPerCrossing + 2;
        constexpr double beta = 6.0;

        // The zeroth-order modified Bessel function of the first kind (its series).
        double besselI0 (double x) noexcept
        {
            double sum = 1.0, term = 1.0;
            const double q = 0.25 * x * x;
            for (int k = 1; k < 64 && term > 1e-17 * sum; ++k)
            {
                term *= q / ((double) k * (double) k);
                sum += term;
            }
            return sum;
        }

        // The windowed sinc at u zero crossings from the centre, u = 0 .. zeroCrossings,
        // read by linear interpolation.
        struct Kernel
        {
            double table[tablePoints] {};

            Kernel() noexcept
            {
                const double norm = besselI0 (beta);
                for (int i = 0; i < zeroCrossings * pointsPerCrossing; ++i)
                {
                    const double u = (double) i / pointsPerCrossing, r = u / zeroCrossings;
                    const double window = besselI0 (beta * std::sqrt (1.0 - r * r)) / norm;
                    // The centre is set directly because the sinc formula would divide 0 by 0
                    // there.
                    table[i] = (i == 0 ? 1.0 : std::sin (pi * u) / (pi * u)) * window;
                }
            }

            double at (double u) const noexcept
            {
                const double p = u * pointsPerCrossing;
                const int k = (int) p;
                if (k >= zeroCrossings * pointsPerCrossing)
                    return 0.0;
                return table[k] + (p - (double) k) * (table[k + 1] - table[k]);
            }
        };

        const Kernel kernel;

        // NaN fails these comparisons, so it is refused like a zero or negative rate.
        bool usable (double inRate, double outRate) noexcept { return inRate > 0.0 && outRate > 0.0; }
    } // namespace

    int leadIn (double inRate, double outRate) noexcept
    {
        if (! usable (inRate, outRate) || inRate == outRate)
            return 0;
        // The kernel reaches zeroCrossings half-periods of the cut-off on each side.
        return (int) std::ceil (zeroCrossings * outRate / std::min (inRate, outRate) - 1e-9);
    }

    int convertedLength (int inLength, double inRate, double outRate) noexcept
    {
        if (inLength <= 0 || ! usable (inRate, outRate))
            return 0;
        if (inRate == outRate)
            return inLength;
        // 44100 samples from 44100 to 48000 Hz give 48000 + 2 * 9 = 48018.
        return (int) std::ceil ((double) inLength * outRate / inRate) + 2 * leadIn (inRate, outRate);
    }

    int inputSpan (int outLength, double inRate, double outRate) noexcept
    {
        if (outLength <= 0 || ! usable (inRate, outRate))
            return 0;
        if (inRate == outRate)
            return outLength;
        const double step = inRate / outRate;
        // The last output reads around (outLength - 1 - lead) * step; counting one step more
        // leaves a margin.
        return (int) std::ceil ((double) (outLength - leadIn (inRate, outRate)) * step + zeroCrossings * std::max (1.0, step)) + 1;
    }

    void convert (const double* in, int inLength, double inRate, double* out, int outLength, double outRate) noexcept
    {
        if (outLength <= 0)
            return;
        // Clearing comes before any input is read, so in and out must not overlap.
        std::fill (out, out + outLength, 0.0);
        if (inLength <= 0 || ! usable (inRate, outRate))
            return;
        if (inRate == outRate)
        {
            std::copy (in, in + std::min (inLength, outLength), out);
            return;
        }

        const double step = inRate / outRate;                         // input samples per output sample
        // Going down in rate widens the kernel to lower its cut-off: 96000 to 48000 Hz gives 0.5,
        // hence 16 inputs each side.
        const double crossingsPerSample = std::min (1.0, 1.0 / step); // kernel zero crossings per input sample
        const double halfWidth = zeroCrossings / crossingsPerSample;  // input samples each side
        // Equals min (1, step), so a steady input comes out scaled by about inRate / outRate and
        // the block's sum is roughly kept.
        const double scale = crossingsPerSample * step;
        const int lead = leadIn (inRate, outRate);

        for (int i = 0; i < outLength; ++i)
        {
            const double t = (double) (i - lead) * step; // the instant read, in input samples
            // Inputs outside the block count as zero; past its end the range is empty and the
            // output is 0.
            const int first = std::max (0, (int) std::ceil (t - halfWidth));
            const int last = std::min (inLength - 1, (int) std::floor (t + halfWidth));
            double sum = 0.0;
            for (int j = first; j <= last; ++j)
                sum += in[j] * kernel.at (std::fabs (t - (double) j) * crossingsPerSample);
            out[i] = scale * sum;
        }
    }
} // namespace BandLimitedResampler
