// Cabinet files: their size, their magnitude against the cabinet model, the
// alignment of a set's six responses, their decay within what the impulse
// builder reads, the direction of each position change, and their response
// once the impulse builder has converted them to the other rates.

#include "DataLibrary/Cabinets.h"
#include "DataLibrary/LibraryFiles.h"
#include "Dsp/Cabinet/CabinetImpulseBuilder.h"
#include "support/FileNamespace.h"
#include "support/SanitizerBudget.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FDEK_FILE_NAMESPACE
{
    using namespace DataLibrary;

    // The twelve responses of a file as the program reads them: floats at
    // 152 + s * 196608 + r * 32768.
    std::vector<std::vector<float>> readResponses (const juce::File& file)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE (file.loadFileAsData (block));
        std::vector<std::vector<float>> responses (12, std::vector<float> (8192));
        if (block.getSize() != 393368)
            return responses;
        for (int k = 0; k < 12; ++k)
            std::memcpy (responses[(size_t) k].data(), (const char*) block.getData() + 152 + k * 32768, 32768);
        return responses;
    }

    // Magnitude in dB of a response at the bins of a 8192-point transform.
    std::vector<double> magnitudeDb (const std::vector<float>& h)
    {
        constexpr int n = 8192;
        std::vector<double> in (h.begin(), h.end());
        std::vector<fftw_complex> out (n / 2 + 1);
        auto plan = fftw_plan_dft_r2c_1d (n, in.data(), out.data(), FFTW_ESTIMATE);
        fftw_execute (plan);
        fftw_destroy_plan (plan);
        std::vector<double> db (n / 2 + 1);
        for (int k = 0; k <= n / 2; ++k)
            db[(size_t) k] = 10.0 * std::log10 (out[(size_t) k][0] * out[(size_t) k][0] + out[(size_t) k][1] * out[(size_t) k][1] + 1e-30);
        return db;
    }

    double bandEnergy (const std::vector<double>& db, double lo, double hi)
    {
        double sum = 0.0;
        for (size_t k = 0; k < db.size(); ++k)
        {
            const double f = k * 96000.0 / 8192.0;
            if (f >= lo && f < hi)
                sum += std::pow (10.0, db[k] / 10.0);
        }
        return 10.0 * std::log10 (sum);
    }

    // The minimum-phase response with the magnitude of h, through the real
    // cepstrum on a transform twice as long as h.
    std::vector<float> minimumPhaseOf (const std::vector<float>& h)
    {
        constexpr int n = 16384;
        std::vector<double> time (n, 0.0);
        std::copy (h.begin(), h.end(), time.begin());
        std::vector<fftw_complex> spectrum (n / 2 + 1);
        auto forward = fftw_plan_dft_r2c_1d (n, time.data(), spectrum.data(), FFTW_ESTIMATE);
        auto inverse = fftw_plan_dft_c2r_1d (n, spectrum.data(), time.data(), FFTW_ESTIMATE);
        fftw_execute (forward);
        for (auto& c : spectrum)
        {
            c[0] = 0.5 * std::log (c[0] * c[0] + c[1] * c[1] + 1e-24);
            c[1] = 0.0;
        }
        fftw_execute (inverse);
        for (int k = 0; k < n; ++k)
            time[(size_t) k] *= (k == 0 || k == n / 2 ? 1.0 : k < n / 2 ? 2.0
                                                                        : 0.0)
                                / n;
        fftw_execute (forward);
        for (auto& c : spectrum)
        {
            const double m = std::exp (c[0]);
            const double re = m * std::cos (c[1]), im = m * std::sin (c[1]);
            c[0] = re;
            c[1] = im;
        }
        fftw_execute (inverse);
        fftw_destroy_plan (forward);
        fftw_destroy_plan (inverse);
        std::vector<float> out (h.size());
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = (float) (time[k] / n);
        return out;
    }

    // The lag (in samples, -8..8) at which b best matches a.
    int lagAgainst (const std::vector<float>& a, const std::vector<float>& b)
    {
        int best = 0;
        double bestValue = -1e30;
        for (int lag = -8; lag <= 8; ++lag)
        {
            double sum = 0.0;
            for (int n = 0; n < 2048; ++n)
                if (n + lag >= 0)
                    sum += (double) a[(size_t) n] * b[(size_t) (n + lag)];
            if (sum > bestValue)
            {
                bestValue = sum;
                best = lag;
            }
        }
        return best;
    }

    TEST (CabinetFiles, MatchTheModelAlignAndDecay)
    {
        int cabinetIndex = -1;
        for (const auto& row : catalogue())
        {
            if (row.kind != Kind::cabinet)
                continue;
            ++cabinetIndex;
            SCOPED_TRACE (row.id);
            const auto file = LibraryFiles::fileOf (row);
            ASSERT_EQ (file.getSize(), (juce::int64) 393368);
            const auto responses = readResponses (file);
            const double normalisation = cabinetNormalisationDb (row);
            for (int set = 0; set < 2; ++set)
            {
                for (int r = 0; r < 6; ++r)
                {
                    if (! SanitizerBudget::plays (cabinetIndex, set * 6 + r))
                        continue;
                    const auto& h = responses[(size_t) (set * 6 + r)];
                    // Magnitude within 0.5 dB of the model wherever the model is
                    // above -40 dB (relative to its own peak), 20 Hz to 20 kHz.
                    const auto db = magnitudeDb (h);
                    double modelPeak = -1e9;
                    for (size_t k = 1; k < db.size(); ++k)
                        modelPeak = std::max (modelPeak, cabinetMagnitudeDb (row, set, responseAxis (r), responseDistance (r), k * 96000.0 / 8192, normalisation));
                    double worst = 0.0;
                    for (size_t k = 2; k < db.size(); ++k)
                    {
                        const double f = k * 96000.0 / 8192.0;
                        const double model = cabinetMagnitudeDb (row, set, responseAxis (r), responseDistance (r), f, normalisation);
                        if (f < 20.0 || f > 20000.0 || model < modelPeak - 40.0)
                            continue;
                        worst = std::max (worst, std::fabs (db[k] - model));
                    }
                    EXPECT_LE (worst, 0.5) << "set " << set << " response " << r;

                    // Down 60 dB within 4096 samples (96 kHz): all that the
                    // builder reads at 192 kHz.
                    float peak = 0.0f, tail = 0.0f;
                    for (size_t n = 0; n < h.size(); ++n)
                        (n < 4096 ? peak : tail) = std::max (n < 4096 ? peak : tail, std::fabs (h[n]));
                    EXPECT_LE (tail, 1e-3f * peak) << "set " << set << " response " << r;

                    // No response carries a delay of its own: each starts where
                    // the minimum-phase response of its own magnitude starts (a
                    // darker response rises later, which is no misalignment),
                    // within a sample.
                    EXPECT_LE (std::abs (lagAgainst (minimumPhaseOf (h), h)), 1) << "set " << set << " response " << r;
                }
            }
        }
    }

    // Axis 0 -> 1 darker, angle set 1 darker than set 0, distance 1 less bass.
    TEST (CabinetFiles, PositionsMoveTheToneTheRightWay)
    {
        for (const auto& row : catalogue())
        {
            if (row.kind != Kind::cabinet || row.cabinet == "DI Box")
                continue;
            SCOPED_TRACE (row.id);
            const auto responses = readResponses (LibraryFiles::fileOf (row));
            auto tilt = [&] (int k) {
                const auto db = magnitudeDb (responses[(size_t) k]);
                return bandEnergy (db, 3000.0, 10000.0) - bandEnergy (db, 200.0, 1000.0);
            };
            auto bass = [&] (int k) {
                const auto db = magnitudeDb (responses[(size_t) k]);
                return bandEnergy (db, 60.0, 250.0) - bandEnergy (db, 500.0, 2000.0);
            };
            EXPECT_GT (tilt (0), tilt (1));
            EXPECT_GT (tilt (1), tilt (2));
            EXPECT_GT (tilt (0), tilt (6));
            EXPECT_GT (bass (0), bass (3));
        }
    }

    TEST (CabinetFiles, DirectBoxIsFlat)
    {
        const auto* row = findRow ("DI Box/Dynamic 57");
        ASSERT_NE (row, nullptr);
        for (const auto& h : readResponses (LibraryFiles::fileOf (*row)))
        {
            const auto db = magnitudeDb (h);
            for (double v : db)
                EXPECT_NEAR (v, 0.0, 0.01);
        }
    }

    // Every file's first and last response, converted from 96 kHz to the other
    // common rates, keeps its 96 kHz magnitude within 0.5 dB from 30 Hz to
    // 16 kHz (each response evaluated at its own rate), wherever the response
    // is within 60 dB of its peak (further down, at -100 dB, what is left of
    // the folded band is of the same size as the response itself).
    TEST (CabinetFiles, EveryCabinetKeepsItsResponseAtEveryRate)
    {
        // |H (f)| in dB, the phasor turned by one sample at a time.
        auto levelDb = [] (const std::vector<double>& h, double rate, double f) {
            const double w = 2.0 * 3.141592653589793 * f / rate, c = std::cos (w), sn = std::sin (w);
            double re = 0.0, im = 0.0, pr = 1.0, pi = 0.0;
            for (double v : h)
            {
                re += v * pr;
                im -= v * pi;
                const double next = pr * c - pi * sn;
                pi = pr * sn + pi * c;
                pr = next;
            }
            return 10.0 * std::log10 (re * re + im * im + 1e-30);
        };
        for (const auto& row : catalogue())
        {
            if (row.kind != Kind::cabinet)
                continue;
            SCOPED_TRACE (row.id);
            const auto responses = readResponses (LibraryFiles::fileOf (row));
            for (int r : { 0, 11 })
            {
                const std::vector<double> at96 (responses[(size_t) r].begin(), responses[(size_t) r].end());
                std::vector<double> reference;
                for (double f = 30.0; f <= 16000.0; f *= 1.122)
                    reference.push_back (levelDb (at96, 96000.0, f));
                const double floor = *std::max_element (reference.begin(), reference.end()) - 60.0;
                for (float rate : { 44100.0f, 48000.0f, 88200.0f, 192000.0f })
                {
                    std::vector<double> converted ((size_t) CabinetImpulse::length);
                    CabinetImpulse::convertFrom96k (at96.data(), converted.data(), rate);
                    int k = 0;
                    for (double f = 30.0; f <= 16000.0; f *= 1.122, ++k)
                        if (reference[(size_t) k] > floor)
                            ASSERT_NEAR (levelDb (converted, rate, f), reference[(size_t) k], 0.5)
                                << "response " << r << " at " << rate << " Hz, " << f << " Hz";
                }
            }
        }
    }
}
