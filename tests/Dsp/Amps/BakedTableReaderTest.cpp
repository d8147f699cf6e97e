// The reader with combined planes gives exactly the samples of the plain
// two-component reader, at every rate column it can pick, mono and stereo.

#include <gtest/gtest.h>

#include "Dsp/Amps/BakedTableReaders.h"

#include <cmath>
#include <vector>

// Both readers get the same geometry, tables and rate, then run side by side on equal inputs.
// Comparison is exact, so combining the planes may not change even the last bit.
TEST (BakedTube2TableReader, SameSamplesAsThePlainReaderAtEveryRateColumn)
{
    // Components, weights and biases that differ per column, so that a
    // reader on the wrong column gives other samples.
    const int nx = 33, ny = 17, cells = nx * ny;
    std::vector<float> planes ((size_t) (2 * cells)), statePlanes ((size_t) (2 * cells)), weights (16), stateWeights (16),
        bias (8), stateBias (8);
    for (int i = 0; i < 2 * cells; ++i)
    {
        planes[(size_t) i] = (float) std::sin (0.37 * i);
        statePlanes[(size_t) i] = (float) (0.3 * std::cos (0.11 * i));
    }
    for (int k = 0; k < 16; ++k)
    {
        weights[(size_t) k] = 0.5f + 0.07f * (float) k;
        stateWeights[(size_t) k] = 0.9f - 0.03f * (float) k;
    }
    for (int k = 0; k < 8; ++k)
    {
        bias[(size_t) k] = 0.01f * (float) k;
        stateBias[(size_t) k] = -0.02f * (float) k;
    }

    struct Rate
    {
        float rate;
        int exponent;
    };
    // The list goes beyond the 44100 and 48000 bases: 96000 with exponent 2 runs at 384000 Hz, and
    // 192000 comes without oversampling.
    for (const auto& r : { Rate { 44100.0f, 0 }, Rate { 48000.0f, 1 }, Rate { 96000.0f, 2 }, Rate { 44100.0f, 3 },
                           Rate { 192000.0f, 0 } })
    {
        Tube2TableReaderPCA plain;
        BakedTube2TableReader baked;
        plain.setGeometry (-4.0f, 4.0f, nx, -1.0f, 1.0f, ny);
        baked.setGeometry (-4.0f, 4.0f, nx, -1.0f, 1.0f, ny);
        plain.setTables (planes.data(), weights.data(), bias.data(), statePlanes.data(), stateWeights.data(), stateBias.data());
        baked.setTables (planes.data(), weights.data(), bias.data(), statePlanes.data(), stateWeights.data(), stateBias.data());
        // The casts give both pointers the base type, which the braced list needs to have a single
        // element type.
        for (auto* reader : { (Tube2TableReaderPCA*) &plain, (Tube2TableReaderPCA*) &baked })
        {
            reader->setSampleRate (r.rate);
            reader->setOversampling (r.exponent);
            reader->update();
        }
        // Checked first, so that a sample mismatch below cannot stem from the two readers choosing
        // different columns.
        ASSERT_EQ (plain.getRateIndex(), baked.getRateIndex());

        for (int i = 0; i < 2000; ++i)
        {
            // The input swings to 5 while the first axis ends at 4, so positions past both ends
            // are covered too.
            double a = 5.0 * std::sin (0.013 * i), b = a, c = -a, d = -a;
            plain.processMono (a);
            baked.processMono (b);
            ASSERT_EQ (a, b) << r.rate << " x" << (1 << r.exponent) << " sample " << i;
            // Processing is in place, so the left channel now carries the mono result, while the
            // right still holds the negated input.
            plain.processStereo (a, c);
            baked.processStereo (b, d);
            ASSERT_EQ (a, b);
            ASSERT_EQ (c, d);
        }
    }
}
