// The reader with combined planes gives exactly the samples of the plain
// two-component reader, at every rate column it can pick, mono and stereo;
// so does the push-pull pair built on it.

#include <gtest/gtest.h>

#include "Dsp/Amps/Frame/BakedTableReaders.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // Components, weights and biases that differ per column, so that a
    // reader on the wrong column gives other samples.
    struct TestPlanes
    {
        static constexpr int nx = 33, ny = 17, cells = nx * ny;
        std::vector<float> planes, statePlanes, weights, stateWeights, bias, stateBias;

        TestPlanes()
            : planes ((size_t) (2 * cells)), statePlanes ((size_t) (2 * cells)), weights (16), stateWeights (16),
              bias (8), stateBias (8)
        {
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
        }

        template <class Reader>
        void lend (Reader& reader, float xMin, float xMax) const
        {
            reader.setGeometry (xMin, xMax, nx, -1.0f, 1.0f, ny);
            reader.setTables (planes.data(), weights.data(), bias.data(), statePlanes.data(), stateWeights.data(),
                              stateBias.data());
        }
    };

    struct Rate
    {
        float rate;
        int exponent;
    };
    const Rate rates[] = { { 44100.0f, 0 }, { 48000.0f, 1 }, { 96000.0f, 2 }, { 44100.0f, 3 }, { 192000.0f, 0 } };

    // A plain and a baked reader lent the planes over [low, high], set up by
    // `configure` at each rate: the same rate column and the same samples, a
    // sine (peak, radians a sample) mono and then in stereo, the second
    // channel `side` times the first.
    template <class Plain, class Baked, class Configure>
    void expectSameSamples (float low, float high, double peak, double w, double side, Configure&& configure)
    {
        const TestPlanes t;
        for (const auto& r : rates)
        {
            Plain plain;
            Baked baked;
            t.lend (plain, low, high);
            t.lend (baked, low, high);
            configure (plain, r);
            configure (baked, r);
            ASSERT_EQ (plain.getRateIndex(), baked.getRateIndex());

            for (int i = 0; i < 2000; ++i)
            {
                double a = peak * std::sin (w * i), b = a, c = side * a, d = c;
                plain.processMono (a);
                baked.processMono (b);
                ASSERT_EQ (a, b) << r.rate << " x" << (1 << r.exponent) << " sample " << i;
                plain.processStereo (a, c);
                baked.processStereo (b, d);
                ASSERT_EQ (a, b);
                ASSERT_EQ (c, d);
            }
        }
    }

    TEST (BakedTube2TableReader, SameSamplesAsThePlainReaderAtEveryRateColumn)
    {
        // Both set up through the plain reader's face.
        expectSameSamples<Tube2TableReaderPCA, BakedTube2TableReader> (-4.0f, 4.0f, 5.0, 0.013, -1.0, [] (Tube2TableReaderPCA& reader, const Rate& r) {
            reader.setSampleRate (r.rate);
            reader.setOversampling (r.exponent);
            reader.update();
        });
    }

    // The pair with sag and bias moving: both halves, both channels, the rate
    // column picked by update.
    TEST (BakedTubePP2SagBias, SameSamplesAsThePlainPairAtEveryRateColumn)
    {
        expectSameSamples<TubePP2PCASagBias, BakedTubePP2SagBias> (-12.0f, 20.0f, 6.0, 0.021, -0.5, [] (auto& pair, const Rate& r) {
            pair.setSampleRate (r.rate);
            pair.setOversampling (r.exponent);
            pair.setGridBias (-2.0f);
            pair.setBiasRange (6.0f);
            pair.setSagLimit (8.0f);
            pair.setSagAmount (0.7f);
            pair.setBias (0.3f);
            pair.update();
        });
    }
}
