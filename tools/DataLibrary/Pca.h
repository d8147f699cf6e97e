#pragma once

// Principal-component compression of a recurrent table: eight planes, one per
// standard rate, of the same function on the same grid.

#include <vector>

namespace DataLibrary
{
    struct PcaTable
    {
        std::vector<float> bias;       // [8]
        std::vector<float> weights;    // [components][8]
        std::vector<float> components; // [components][cells]
        double worstError = 0.0;       // largest |stored - solved| over all rates and cells
        double range = 0.0;            // max - min of the solved values
    };

    // planes[r][cell] are the solved values at rate r. The planes are
    // centred on their means (bias[r] = mean of plane r); the components are
    // the leading right singular vectors of the centred 8 x cells matrix and
    // the weights U * Sigma (the SVD through the 8 x 8 Gram matrix, which is
    // exact in the subspace and costs one pass over the data). Components are
    // normalised to a largest magnitude of 1 with that entry positive, so the
    // result does not depend on the solver's sign choices.
    //
    // Then the table is re-expressed around its rest cell: every component
    // minus its value there, the bias the exact rest value. The stored table
    // then returns restValue at the rest cell exactly, at every rate: a
    // cleared reader fed silence stays at rest.
    PcaTable compress (const std::vector<std::vector<double>>& planes, int components, int restCell, double restValue);
}
