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

    TEST (BakedTube2TableReader, SameSamplesAsThePlainReaderAtEveryRateColumn)
    {
        const TestPlanes t;
        for (const auto& r : rates)
        {
            Tube2TableReaderPCA plain;
            BakedTube2TableReader baked;
            t.lend (plain, -4.0f, 4.0f);
            t.lend (baked, -4.0f, 4.0f);
            for (auto* reader : { (Tube2TableReaderPCA*) &plain, (Tube2TableReaderPCA*) &baked })
            {
                reader->setSampleRate (r.rate);
                reader->setOversampling (r.exponent);
                reader->update();
            }
            ASSERT_EQ (plain.getRateIndex(), baked.getRateIndex());

            for (int i = 0; i < 2000; ++i)
            {
                double a = 5.0 * std::sin (0.013 * i), b = a, c = -a, d = -a;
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

    // The pair with sag and bias moving: both halves, both channels, the rate
    // column picked by update.
    TEST (BakedTubePP2SagBias, SameSamplesAsThePlainPairAtEveryRateColumn)
    {
        const TestPlanes t;
        for (const auto& r : rates)
        {
            TubePP2PCASagBias plain;
            BakedTubePP2SagBias baked;
            t.lend (plain, -12.0f, 20.0f);
            t.lend (baked, -12.0f, 20.0f);
            auto configure = [&r] (auto& pair) {
                pair.setSampleRate (r.rate);
                pair.setOversampling (r.exponent);
                pair.setGridBias (-2.0f);
                pair.setBiasRange (6.0f);
                pair.setSagLimit (8.0f);
                pair.setSagAmount (0.7f);
                pair.setBias (0.3f);
                pair.update();
            };
            configure (plain);
            configure (baked);
            ASSERT_EQ (plain.getRateIndex(), baked.getRateIndex());

            for (int i = 0; i < 2000; ++i)
            {
                double a = 6.0 * std::sin (0.021 * i), b = a, c = -0.5 * a, d = c;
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
}
