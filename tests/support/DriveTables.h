#pragma once

// Synthetic diode tables for the drive pedals' stages, written into the
// sandboxed library folder. Every test program has the saturating set
// installed (TestMain), so the catalogue-wide suites play the drive modules;
// tests that need another set install it before constructing (tables are
// read by the constructors) and put the saturating set back (Scoped).
//
//   linear       table (x, p) = x: a stage is then its filters alone
//   saturating   table (x, p) = 2 tanh (x / 2) + 0.05 p (PCA4: a little
//                memory through the previous output), 1-D 2 tanh (x / 2)

#include <string>

namespace DriveTables
{
    enum class Shape
    {
        linear,
        saturating
    };

    // Every file of the fifteen diode stages.
    void install (Shape shape);

    // The value the synthetic table holds at x (previous output p).
    double value (Shape shape, double x, double p = 0.0);

    struct Scoped
    {
        explicit Scoped (Shape shape) { install (shape); }
        ~Scoped() { install (Shape::saturating); }
    };
}
