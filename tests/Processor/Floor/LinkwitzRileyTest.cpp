// The crossover filter against the analog 4th-order Linkwitz-Riley prototype.
// The digital filter is measured from its impulse response (a DFT at single
// frequencies, in double); the reference is the analog response
// 1 / (1 + sqrt2 s + s^2)^2 (low) and s^4 / (1 + sqrt2 s + s^2)^2 (high) at
// s = j tan(pi f / fs) / tan(pi fc / fs): the bilinear transform warped to fc.

#include <gtest/gtest.h>

#include "Processor/Floor/LinkwitzRiley4th.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <complex>
#include <iostream>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using Complex = std::complex<double>;

    // Each call builds its own filter, so no state carries over between responses. update() comes
    // after the three setters and before the first sample. The response is cut at length samples,
    // so the filter must have rung out by then for the DFT to be exact.
    std::vector<float> impulseResponse (bool lowpass, float fc, float fs, int length)
    {
        LinkwitzRiley4th filter;
        filter.setSampleRate (fs);
        filter.setLowpass (lowpass);
        filter.setFrequency (fc);
        filter.update();
        std::vector<float> ir ((size_t) length, 0.0f);
        ir[0] = 1.0f;
        filter.processMono (ir.data(), length);
        return ir;
    }

    // A direct DFT sum at one frequency, so f need not fall on an FFT bin and the crossover itself
    // can be measured exactly. Each call walks the whole response.
    Complex measured (const std::vector<float>& ir, double f, double fs)
    {
        Complex sum = 0.0;
        const double w = -2.0 * M_PI * f / fs;
        for (size_t n = 0; n < ir.size(); ++n)
            sum += (double) ir[n] * std::polar (1.0, w * (double) n);
        return sum;
    }

    // At f = fc the tangents cancel and s = j, so the Butterworth term is 1 + j sqrt2 - 1 = j
    // sqrt2 and its square is -2. Low and high are then both -0.5: equal, in phase and 6.02 dB
    // down.
    Complex analog (bool lowpass, double f, double fc, double fs)
    {
        const Complex s (0.0, std::tan (M_PI * f / fs) / std::tan (M_PI * fc / fs));
        const Complex butterworth = 1.0 + std::sqrt (2.0) * s + s * s;
        return (lowpass ? 1.0 : s * s * s * s) / (butterworth * butterworth);
    }

    double dB (double magnitude) { return 20.0 * std::log10 (magnitude); }

    struct Figures
    {
        double worstBandError = 0.0; // dB, where the analog band is above -30 dB
        double worstSumError = 0.0;  // dB, |low + high| from 0 dB, 20 Hz .. 0.45 fs
    };

    Figures measure (float fs)
    {
        Figures figures;
        // The length doubles twice at 192 kHz, to 131072 samples or 0.68 s, so that the 80 Hz
        // filters still have time to ring out. 96 kHz stays on 32768 samples, 0.34 s.
        const int length = fs > 100000.0f ? 1 << 17 : 1 << 15;
        for (float fc : { 80.0f, 872.0f, 4040.0f, 8000.0f })
        {
            const auto low = impulseResponse (true, fc, fs, length);
            const auto high = impulseResponse (false, fc, fs, length);

            std::vector<double> frequencies;
            for (double ratio : { 0.25, 0.5, 0.8, 1.0, 1.25, 2.0, 4.0 })
                frequencies.push_back (fc * ratio);
            for (double f : { 20.0, 50.0, 200.0, 1000.0, 3000.0, 10000.0, 16000.0, 19000.0 })
                frequencies.push_back (f);

            for (double f : frequencies)
            {
                // Near fs / 2 the warping tangent runs to infinity. At 44.1 kHz the limit is 19845
                // Hz: 19000 Hz is still measured, 4 x 8000 Hz is skipped.
                if (f > 0.45 * fs)
                    continue;
                const Complex l = measured (low, f, fs), h = measured (high, f, fs);
                for (auto [digital, lowpass] : { std::pair<Complex, bool> { l, true }, { h, false } })
                {
                    const double reference = std::abs (analog (lowpass, f, fc, fs));
                    // Deep in the stop band a tiny absolute error is a large one in dB. An octave
                    // past the crossover the band is at about 1/17, -24.6 dB, and counts; two
                    // octaves past, at about -48 dB, it does not.
                    if (dB (reference) > -30.0)
                        figures.worstBandError = std::max (figures.worstBandError,
                                                           std::abs (dB (std::abs (digital)) - dB (reference)));
                }
                // The complex values are added before the magnitude is taken, so a phase error
                // between the bands shows here even where each band's level is right.
                figures.worstSumError = std::max (figures.worstSumError, std::abs (dB (std::abs (l + h))));
            }
        }
        return figures;
    }

    TEST (LinkwitzRiley4th, MatchesTheWarpedAnalogResponseAndSumsFlat)
    {
        for (float fs : { 44100.0f, 48000.0f })
        {
            const auto figures = measure (fs);
            std::cout << "[ figures  ] " << fs << " Hz: worst band error " << figures.worstBandError
                      << " dB, worst sum error " << figures.worstSumError << " dB\n";
            EXPECT_LT (figures.worstBandError, 0.05) << fs;
            EXPECT_LT (figures.worstSumError, 0.02) << fs;
        }
    }

    TEST (LinkwitzRiley4th, BandsAreInPhaseAndSixDecibelsDownAtTheCrossover)
    {
        for (float fc : { 80.0f, 872.0f, 8000.0f })
        {
            const float fs = 48000.0f;
            const Complex l = measured (impulseResponse (true, fc, fs, 1 << 15), fc, fs);
            const Complex h = measured (impulseResponse (false, fc, fs, 1 << 15), fc, fs);
            EXPECT_NEAR (dB (std::abs (l)), -6.0206, 0.02) << fc;
            EXPECT_NEAR (dB (std::abs (h)), -6.0206, 0.02) << fc;
            // Both phases lie near pi, where a difference of two arg() values could jump by 2 pi;
            // the argument of the quotient does not.
            EXPECT_NEAR (std::arg (l / h), 0.0, 0.01) << fc; // in phase: the sum is all-pass
            const Complex reference = analog (true, fc, fc, fs);
            // The distance between the complex values checks the phase against the prototype too,
            // not just the level.
            EXPECT_NEAR (std::abs (l - reference), 0.0, 0.005) << fc;
        }
    }

    TEST (LinkwitzRiley4th, HighSampleRateFigures)
    {
        // Coefficients in float lose precision when the crossover is low against
        // the rate; these figures are reported rather than bounded tightly.
        for (float fs : { 96000.0f, 192000.0f })
        {
            const auto figures = measure (fs);
            std::cout << "[ figures  ] " << fs << " Hz: worst band error " << figures.worstBandError
                      << " dB, worst sum error " << figures.worstSumError << " dB\n";
            // The rates need separate keys, because recording a key again replaces its earlier
            // value.
            RecordProperty (fs < 100000.0f ? "sumError96k" : "sumError192k", std::to_string (figures.worstSumError));
            EXPECT_LT (figures.worstSumError, 0.5);
        }
    }

    TEST (LinkwitzRiley4th, SilenceDecaysToExactZero)
    {
        LinkwitzRiley4th filter;
        filter.setSampleRate (44100.0f);
        filter.setLowpass (true);
        filter.setFrequency (80.0f);
        filter.update();
        std::vector<float> block (4096, 0.0f);
        block[0] = 1.0f;
        // The impulse is in the first block alone; processing is in place, so the block is zeroed
        // after each pass to feed silence. 200 blocks are about 18.6 s at 44.1 kHz.
        for (int b = 0; b < 200; ++b)
        {
            filter.processMono (block.data(), (int) block.size());
            // A tail may shrink to 1e-30 and must then be exactly zero, which keeps the output
            // clear of denormals (below about 1.2e-38).
            for (float v : block)
                ASSERT_TRUE (v == 0.0f || std::abs (v) >= 1.0e-30f);
            std::fill (block.begin(), block.end(), 0.0f);
        }
        filter.processMono (block.data(), 1);
        EXPECT_EQ (block[0], 0.0f);
    }
} // namespace
