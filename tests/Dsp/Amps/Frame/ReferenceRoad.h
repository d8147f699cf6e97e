#pragma once

// The chain tests' reference road: an input sample times f and f - 1 zeros
// through interpolation, a recipe written in the test and decimation, on an
// oversampling object of its own, so a chain's block loop is checked against
// the same road taken one sub-sample at a time. Filters in the recipe are
// prepared at the rate prepare returns. Beside it, parts that several
// families' recipes take: a one-pole at its cutoff, the output transformer
// at small signal.

#include "Dsp/Blocks/OversamplingBase2.h"
#include "Dsp/Blocks/TransformerSS.h"

namespace TubeTableTest
{
    struct ReferenceRoad
    {
        OversamplingBase2 oversampling;

        float prepare (int exponent, float baseRate = 48000.0f)
        {
            oversampling.setBaseSampleRate (baseRate);
            oversampling.setOversampling (exponent);
            oversampling.updateRate();
            oversampling.prepareFilters();
            return oversampling.getOversampledRate();
        }

        template <class Recipe>
        double run (float input, Recipe&& recipe)
        {
            const int f = oversampling.getOversamplingFactor();
            double x = (double) f * (double) input;
            oversampling.interpolateMono (x);
            recipe (x);
            oversampling.decimateMono (x);
            for (int k = 1; k < f; ++k)
            {
                double z = 0.0;
                oversampling.interpolateMono (z);
                recipe (z);
                oversampling.decimateMono (z);
            }
            return x;
        }
    };

    // A one-pole of the recipe at its cutoff.
    template <class Filter>
    void prepareOnePole (Filter& f, float rate, float hz)
    {
        f.setSampleRate (rate);
        f.setCutoff (hz);
        f.update();
    }

    // The output transformer at small signal: its flux s advances by the
    // slope g of its curve at 0, s' = g (A s + 2 B x), and it gives
    // (C s + D s') times its output gain and its fixed make-up 2.31739506256.
    // B = 10 / 3; A, C, D and the curve are those of the effective rate.
    struct LinearTransformer
    {
        double a = 0.0, b = 10.0 / 3.0, c = 0.0, d = 0.0, g = 0.0, gain = 0.0, s = 0.0;

        void prepare (float rate, double outputGain)
        {
            TransformerSS t;
            t.setSampleRate (rate);
            t.update();
            a = t.getA();
            c = t.getC();
            d = t.getD();
            const double h = 1.0e-3 * t.getCurveScale();
            g = (t.curveAt (h) - t.curveAt (-h)) / (2.0 * h);
            gain = outputGain * 2.31739506256;
        }

        void step (double& x)
        {
            const double next = g * (a * s + 2.0 * b * x);
            x = gain * (c * s + d * next);
            s = next;
        }
        void operator() (double& x) { step (x); }
    };
}
