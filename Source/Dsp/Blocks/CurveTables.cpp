/*
 * Computes the curve arrays that CurveTable objects read. A request enters at get, which picks the
 * shared instance for that curve; its first use runs build, and tabulate samples the formula along
 * the grid. Later requests return the same pointer.
 */
#include "Dsp/Blocks/CurveTables.h"

#include <cmath>
#include <vector>

namespace CurveTableData
{
    namespace
    {
        double dk (double k, double x) noexcept
        {
            // The exact comparison matters because some k lie on the grid: for k = 2, entry 33024
            // is x = 2, where the quotient would be 0 / 0.
            const double d = x - k;
            if (d == 0.0)
                return 1.0;
            return d / (1.0 - std::exp (-d));
        }

        // k must not be 0, which would give 0 / 0.
        double ck (double k) noexcept { return k / (1.0 - std::exp (k)); }

        // first and step must mirror the offset and scale given to the table class, or lookup
        // reads the wrong entries.
        template <typename Function>
        std::vector<double> tabulate (double first, double step, Function&& f)
        {
            std::vector<double> table ((size_t) CurveTable::numEntries);
            double x = first; // accumulated; exact for steps of 1/128 and 1/1024
            for (auto& value : table)
            {
                value = f (x);
                x += step;
            }
            return table;
        }

        std::vector<double> build (Curve curve)
        {
            constexpr double step = 1.0 / 128.0;
            switch (curve)
            {
                case Curve::fllut1: return tabulate (-256.0, step, [] (double x) { return familyCurve (-0.625, x); });
                case Curve::fllut2: return tabulate (-256.0, step, softRectifier);
                case Curve::fllut3: return tabulate (-256.0, step, [] (double x) { return familyCurve (0.2, x); });
                case Curve::fclut2: return tabulate (-256.0, step, [] (double x) { return familyCurve (2.0, x); });
                case Curve::hbplut1: return tabulate (-256.0, step, [] (double x) { return familyCurve (0.62, x); });
                case Curve::hbplut2:
                    // Levels off near +1.17 and -1.17, since f3 tends to 1 above and to about
                    // -0.17 below.
                    return tabulate (-256.0, step, [] (double x) { return familyCurve (3.0, x) - familyCurve (3.0, -x); });
                case Curve::tanh: return tabulate (-32.0, 1.0 / 1024.0, [] (double x) { return std::tanh (x); });
            }
            return {};
        }
    }

    double familyCurve (double k, double x) noexcept
    {
        return 1.0 - std::exp (-(ck (k) + dk (k, x)));
    }

    double softRectifier (double x) noexcept
    {
        // The offset 0.4 reappears in the subtracted constant, with 4 = 10 x 0.4, so that the
        // curve passes through 0 at x = 0; change them together.
        const double u = 10.0 * x + 0.4;
        double first = 0.1; // the limit at u = 0
        if (u != 0.0)
        {
            const double e = std::exp (-10.0 * u);
            first = std::isfinite (e) ? u / (1.0 - e) : 0.0; // 0 is the limit where e overflows
        }
        return 0.1 * (first - 0.4 / (1.0 - std::exp (-4.0)));
    }

    namespace
    {
        // One array per curve for the whole process, built on its first use.
        template <Curve curve>
        const double* shared()
        {
            static const std::vector<double> table = build (curve);
            return table.data();
        }
    }

    const double* get (Curve curve)
    {
        // A new curve needs a case here and in build; without one this returns nullptr.
        switch (curve)
        {
            case Curve::fllut1: return shared<Curve::fllut1>();
            case Curve::fllut2: return shared<Curve::fllut2>();
            case Curve::fllut3: return shared<Curve::fllut3>();
            case Curve::fclut2: return shared<Curve::fclut2>();
            case Curve::hbplut1: return shared<Curve::hbplut1>();
            case Curve::hbplut2: return shared<Curve::hbplut2>();
            case Curve::tanh: return shared<Curve::tanh>();
        }
        return nullptr;
    }
}
