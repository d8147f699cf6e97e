#include "DataLibrary/Cabinets.h"

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <mutex>

namespace DataLibrary
{
    namespace
    {
        constexpr double pi = 3.14159265358979323846;

        bool isDirect (const Row& row) { return row.cabinet == "DI Box"; }

        double db (double linear) { return 20.0 * std::log10 (linear); }

        // A bell in dB on a logarithmic frequency axis.
        double bell (double f, double centre, double gainDb, double q)
        {
            const double d = (f / centre - centre / f) * q;
            return gainDb / (1.0 + d * d);
        }

        double unnormalisedDb (const Row& row, int angleSet, double axis, double distance, double f)
        {
            const auto& s = row.speaker;
            const auto& m = row.mic;
            double g = 0.0;

            // Cone resonance: second-order high-pass at the resonance.
            const double w = f / s.resonance;
            g += db (w * w / std::sqrt ((1.0 - w * w) * (1.0 - w * w) + (w / s.resonanceQ) * (w / s.resonanceQ)));
            // Open back: the back wave cancels the bass below ~2x resonance.
            const double wo = f / (1.8 * s.resonance);
            g += s.openBack * db (wo / std::sqrt (1.0 + wo * wo));
            // Break-up: main peak, a smaller one above, a dip below.
            g += bell (f, s.breakUp, s.breakUpGain, 2.5);
            g += bell (f, 1.6 * s.breakUp, 0.5 * s.breakUpGain, 3.0);
            g += bell (f, 0.72 * s.breakUp, -0.35 * s.breakUpGain, 2.0);
            // The top of the cone's range.
            g -= 10.0 * std::log10 (1.0 + std::pow (f / s.cutoff, 8.0));
            // Beaming: off the cone's centre the treble narrows away.
            const double reach = s.cutoff * (2.0 - 1.5 * std::fmin (1.0, axis * s.beaming));
            g -= 10.0 * std::log10 (1.0 + std::pow (f / reach, 4.0));
            // Angle set 1: turned off the cone.
            if (angleSet == 1)
                g -= 10.0 * std::log10 (1.0 + std::pow (f / (1.1 * s.cutoff), 4.0));

            // Microphone: low cut, high cut, presence.
            g -= 10.0 * std::log10 (1.0 + std::pow (m.lowCut / f, 4.0));
            g -= 10.0 * std::log10 (1.0 + std::pow (f / m.highCut, 4.0));
            g += bell (f, m.presenceFrequency, m.presence, 1.2);
            // Proximity bass fading with distance, and a little air loss.
            const double near = m.proximity * (1.0 - 0.85 * distance);
            g += near / (1.0 + (f / 250.0) * (f / 250.0));
            g -= 1.5 * distance * f / (f + 8000.0);
            return g;
        }

        double normalisationDb (const Row& row)
        {
            // Mean power over 80 Hz .. 8 kHz on a logarithmic grid.
            double sum = 0.0;
            constexpr int n = 400;
            for (int i = 0; i < n; ++i)
            {
                const double f = 80.0 * std::pow (100.0, (i + 0.5) / n);
                sum += std::pow (10.0, unnormalisedDb (row, 0, 0.0, 0.0, f) / 10.0);
            }
            return -10.0 * std::log10 (sum / n);
        }

        // FFTW plans are made under a lock (the planner is not thread-safe)
        // and on aligned arrays, so every run picks the same plan and the
        // same arithmetic: the bytes do not depend on threads or runs.
        std::mutex plannerLock;
        constexpr int fftSize = 16384;
    }

    double responseAxis (int response) { return 0.5 * (response % 3); }
    double responseDistance (int response) { return response / 3; }

    double cabinetNormalisationDb (const Row& row) { return isDirect (row) ? 0.0 : normalisationDb (row); }

    double cabinetMagnitudeDb (const Row& row, int angleSet, double axis, double distance, double frequency,
                               double normalisation)
    {
        if (isDirect (row))
            return 0.0;
        return unnormalisedDb (row, angleSet, axis, distance, frequency) + normalisation;
    }

    std::vector<float> cabinetResponse (const Row& row, int angleSet, int response)
    {
        std::vector<float> out ((size_t) cabinetResponseLength, 0.0f);
        if (isDirect (row))
        {
            out[0] = 1.0f;
            return out;
        }
        const double axis = responseAxis (response), distance = responseDistance (response);
        const double offset = normalisationDb (row);

        constexpr int bins = fftSize / 2 + 1;
        auto* real = (double*) fftw_malloc (sizeof (double) * fftSize);
        auto* spectrum = (fftw_complex*) fftw_malloc (sizeof (fftw_complex) * bins);
        fftw_plan forward, inverse;
        {
            std::lock_guard<std::mutex> lock (plannerLock);
            forward = fftw_plan_dft_r2c_1d (fftSize, real, spectrum, FFTW_ESTIMATE);
            inverse = fftw_plan_dft_c2r_1d (fftSize, spectrum, real, FFTW_ESTIMATE);
        }

        // Log magnitude (floored at -140 dB), its real cepstrum, folded onto
        // positive quefrencies: the minimum-phase log spectrum.
        for (int k = 0; k < bins; ++k)
        {
            const double f = std::fmax (k, 0.25) * cabinetRate / fftSize;
            const double magnitudeDb = std::fmax (unnormalisedDb (row, angleSet, axis, distance, f) + offset, -140.0);
            spectrum[k][0] = magnitudeDb * std::log (10.0) / 20.0;
            spectrum[k][1] = 0.0;
        }
        fftw_execute (inverse);
        for (int n = 0; n < fftSize; ++n)
            real[n] /= fftSize;
        for (int n = 1; n < fftSize / 2; ++n)
        {
            real[n] *= 2.0;
            real[fftSize - n] = 0.0;
        }
        fftw_execute (forward);
        // exp of the folded log spectrum, delayed by the distance's fraction
        // of a sample.
        const double delay = maxDistanceDelay * distance;
        for (int k = 0; k < bins; ++k)
        {
            const std::complex<double> logSpectrum (spectrum[k][0], spectrum[k][1]);
            const double phase = -2.0 * pi * k * delay / fftSize;
            const auto value = std::exp (logSpectrum) * std::polar (1.0, phase);
            spectrum[k][0] = value.real();
            spectrum[k][1] = value.imag();
        }
        fftw_execute (inverse);
        for (int n = 0; n < cabinetResponseLength; ++n)
            out[(size_t) n] = (float) (real[n] / fftSize);

        {
            std::lock_guard<std::mutex> lock (plannerLock);
            fftw_destroy_plan (forward);
            fftw_destroy_plan (inverse);
        }
        fftw_free (real);
        fftw_free (spectrum);
        return out;
    }

    Bytes cabinetBytes (const Row& row)
    {
        std::vector<std::vector<float>> responses;
        for (int set = 0; set < 2; ++set)
            for (int r = 0; r < 6; ++r)
                responses.push_back (cabinetResponse (row, set, r));
        return cabinetFile ("Halvex cabinet " + row.cabinet + " / " + row.microphone, cabinetVersion, responses);
    }
}
