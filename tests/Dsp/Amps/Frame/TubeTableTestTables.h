#pragma once

// Device tables built in memory for the chain tests, lent straight to a
// chain's readers (whichever of the roles it has):
//
//   linear   1-D T(x) = x over -64..64 and a 2-D table whose output is x and
//            whose next state is 0 at every rate column: a chain on them is
//            its filter cascade (the push-pull pair gives 2x). The grid step
//            is 0.5, so every table value is exact in single precision and
//            the interpolation adds no error.
//   curved   T(x) = 4 tanh (x / 4) and a 2-D table whose output is that
//            curve of x plus a tenth of the state, and whose next state is
//            half the output: something for memories to carry.

#include "Dsp/Blocks/TableReaders.h"

#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

namespace TubeTableTest
{
    struct Tables
    {
        static constexpr float min = -64.0f, max = 64.0f;
        static constexpr int points = 257;
        static constexpr float stateMin = -64.0f, stateMax = 64.0f;
        static constexpr int statePoints = 257;

        std::vector<float> curve;
        std::vector<float> outputPlanes, outputWeights, outputBias, statePlanes, stateWeights, stateBias;

        static Tables make (bool curved)
        {
            Tables t;
            auto shape = [curved] (double x) { return curved ? 4.0 * std::tanh (x / 4.0) : x; };
            auto at = [] (int i, float lo, float hi, int n) { return (double) lo + (double) i * (double) (hi - lo) / (double) (n - 1); };
            for (int i = 0; i < points; ++i)
                t.curve.push_back ((float) shape (at (i, min, max, points)));

            const int cells = points * statePoints;
            t.outputPlanes.assign ((size_t) (2 * cells), 0.0f);
            t.statePlanes.assign ((size_t) (2 * cells), 0.0f);
            for (int i = 0; i < points; ++i)
                for (int j = 0; j < statePoints; ++j)
                {
                    const double x = at (i, min, max, points), s = at (j, stateMin, stateMax, statePoints);
                    const double y = curved ? shape (x) + 0.1 * s : x;
                    t.outputPlanes[(size_t) (i * statePoints + j)] = (float) y;
                    t.statePlanes[(size_t) (i * statePoints + j)] = curved ? (float) (0.5 * y) : 0.0f;
                }
            // Component 1 weighted 1 at every rate column, component 2 unused, no bias.
            t.outputWeights.assign (16, 0.0f);
            t.stateWeights.assign (16, 0.0f);
            for (int c = 0; c < 8; ++c)
                t.outputWeights[(size_t) c] = t.stateWeights[(size_t) c] = 1.0f;
            t.outputBias.assign (8, 0.0f);
            t.stateBias.assign (8, 0.0f);
            return t;
        }

        template <class Reader>
        std::enable_if_t<std::is_base_of_v<TableReader2D, Reader>> lend (Reader& r) const
        {
            r.setGeometry (min, max, points, stateMin, stateMax, statePoints);
            r.setTables (outputPlanes.data(), outputWeights.data(), outputBias.data(), statePlanes.data(),
                         stateWeights.data(), stateBias.data());
        }

        template <class Reader>
        std::enable_if_t<std::is_base_of_v<TableReader1D, Reader>> lend (Reader& r) const
        {
            r.setGeometry (min, max, points);
            r.setTable (curve.data());
        }

        // A role a chain of the family leaves empty (an absent part) takes nothing.
        template <class Part>
        std::enable_if_t<! std::is_base_of_v<TableReader1D, Part> && ! std::is_base_of_v<TableReader2D, Part>>
        lend (Part&) const
        {
        }
    };

#define FDEK_TEST_ROLE(role)                                                               \
    template <class C, class = void>                                                       \
    struct Has_##role : std::false_type                                                    \
    { };                                                                                   \
    template <class C>                                                                     \
    struct Has_##role<C, std::void_t<decltype (std::declval<C&>().role)>> : std::true_type \
    { };
    FDEK_TEST_ROLE (tube1)
    FDEK_TEST_ROLE (tube1B)
    FDEK_TEST_ROLE (tube2)
    FDEK_TEST_ROLE (tube3)
    FDEK_TEST_ROLE (tube4)
    FDEK_TEST_ROLE (tube5)
    FDEK_TEST_ROLE (tube6)
    FDEK_TEST_ROLE (tube7)
    FDEK_TEST_ROLE (diode)
    FDEK_TEST_ROLE (inverter)
    FDEK_TEST_ROLE (powerTubes)
    FDEK_TEST_ROLE (powerTubesB)
#undef FDEK_TEST_ROLE

    // Lends every role the chain has (a part that is absent from this chain
    // of the family takes nothing).
    template <class Chain>
    void lendAll (Chain& chain, const Tables& t)
    {
        if constexpr (Has_tube1<Chain>::value)
            t.lend (chain.tube1);
        if constexpr (Has_tube1B<Chain>::value)
            t.lend (chain.tube1B);
        if constexpr (Has_tube2<Chain>::value)
            t.lend (chain.tube2);
        if constexpr (Has_tube3<Chain>::value)
            t.lend (chain.tube3);
        if constexpr (Has_tube4<Chain>::value)
            t.lend (chain.tube4);
        if constexpr (Has_tube5<Chain>::value)
            t.lend (chain.tube5);
        if constexpr (Has_tube6<Chain>::value)
            t.lend (chain.tube6);
        if constexpr (Has_tube7<Chain>::value)
            t.lend (chain.tube7);
        if constexpr (Has_diode<Chain>::value)
            t.lend (chain.diode);
        if constexpr (Has_inverter<Chain>::value)
            t.lend (chain.inverter);
        if constexpr (Has_powerTubes<Chain>::value)
            t.lend (chain.powerTubes);
        if constexpr (Has_powerTubesB<Chain>::value)
            t.lend (chain.powerTubesB);
    }
}
