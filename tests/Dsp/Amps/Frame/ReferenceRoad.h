#pragma once

// The chain tests' reference road: an input sample times f and f - 1 zeros
// through interpolation, a recipe written in the test and decimation, on an
// oversampling object of its own, so a chain's block loop is checked against
// the same road taken one sub-sample at a time. Filters in the recipe are
// prepared at the rate prepare returns.

#include "Dsp/Blocks/OversamplingBase2.h"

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
}
