/*
 * Compresses a table sampled at several rates into a few component planes shared by all rates,
 * plus one weight per rate and component. A value is rebuilt as the bias plus the sum of weight
 * times component. The principal directions come from a small rate-by-rate matrix, the planes are
 * projected onto them, and the result is then rebuilt in full to measure its error.
 */
#include "DataLibrary/Pca.h"

#include "DataLibrary/TableFormats.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

namespace DataLibrary
{
    PcaTable compress (const std::vector<std::vector<double>>& planes, int components, int restCell, double restValue)
    {
        constexpr int R = rateColumns;
        // Expects rateColumns planes of equal, non-zero length, with restCell a valid index into
        // them.
        const size_t cells = planes[0].size();

        std::vector<double> mean (R, 0.0);
        for (int r = 0; r < R; ++r)
        {
            long double sum = 0.0L;
            for (double v : planes[(size_t) r])
                sum += v;
            mean[(size_t) r] = (double) (sum / (long double) cells);
        }

        // Summing outer products over the cells keeps the eigenproblem at R by R, however large
        // the table is.
        Eigen::Matrix<double, R, R> gram = Eigen::Matrix<double, R, R>::Zero();
        for (size_t c = 0; c < cells; ++c)
        {
            Eigen::Matrix<double, R, 1> column;
            for (int r = 0; r < R; ++r)
                column (r) = planes[(size_t) r][c] - mean[(size_t) r];
            gram.noalias() += column * column.transpose();
        }
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix<double, R, R>> solver (gram);
        const auto& vectors = solver.eigenvectors(); // ascending eigenvalues

        PcaTable t;
        // The bias is the rest value, not the mean. Components are shifted to 0 at the rest cell,
        // so the means cancel and a silent input reads exactly restValue at every rate.
        t.bias.assign (R, (float) restValue);
        t.weights.assign ((size_t) components * R, 0.0f);
        t.components.assign ((size_t) components * cells, 0.0f);

        for (int k = 0; k < components; ++k)
        {
            // Eigenvalues ascend, so the strongest direction is the last column. components must
            // not exceed R.
            const auto u = vectors.col (R - 1 - k);
            std::vector<double> component (cells);
            double largest = 0.0;
            size_t where = 0;
            for (size_t c = 0; c < cells; ++c)
            {
                double v = 0.0;
                for (int r = 0; r < R; ++r)
                    v += u (r) * (planes[(size_t) r][c] - mean[(size_t) r]);
                component[c] = v;
                if (std::fabs (v) > largest)
                {
                    largest = std::fabs (v);
                    where = c;
                }
            }
            // Normalised component, positive at its largest entry; the weight
            // of rate r is then the projection's scale back.
            const double norm = largest > 0.0 ? (component[where] > 0.0 ? largest : -largest) : 1.0;
            // For a largest entry of -4 and a rest entry of 1, norm is -4 and atRest is -0.25, so
            // they are stored as 1.25 and 0. An all-zero component uses a norm of 1 to avoid
            // dividing by zero.
            const double atRest = component[(size_t) restCell] / norm;
            for (size_t c = 0; c < cells; ++c)
                t.components[(size_t) k * cells + c] = (float) (component[c] / norm - atRest);
            for (int r = 0; r < R; ++r)
                t.weights[(size_t) k * R + (size_t) r] = (float) (u (r) * norm);
        }

        // The error as the reader forms the value: single precision.
        double lo = planes[0][0], hi = lo;
        for (int r = 0; r < R; ++r)
            for (size_t c = 0; c < cells; ++c)
            {
                float value = t.bias[(size_t) r];
                for (int k = 0; k < components; ++k)
                    value += t.weights[(size_t) k * R + (size_t) r] * t.components[(size_t) k * cells + c];
                const double exact = planes[(size_t) r][c];
                t.worstError = std::max (t.worstError, std::fabs ((double) value - exact));
                lo = std::min (lo, exact);
                hi = std::max (hi, exact);
            }
        // Spans the exact values over all rates and cells, giving worstError a scale to be judged
        // against.
        t.range = hi - lo;
        return t;
    }
}
