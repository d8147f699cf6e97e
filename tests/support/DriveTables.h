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
//
// and the whole-circuit pedals' transistor curves around their operating
// point b (the booster's 1.5146, the bass distortion's 4.7):
//   linear       x - b
//   saturating   2 tanh ((x - b) / 2) + 0.3 (not 0 at rest, as a real
//                transistor's idle output is not)
// with the bass distortion's and the bass preamp's diode curves as the
// diodes' above, and the valve preamp's two tables (x, state) as
//   linear       signal x, next state 0: the stage passes its input
//   saturating   signal 2 tanh (x / 2) + 0.3, next state 0.1 x

#include <string>

namespace DriveTables
{
    enum class Shape
    {
        linear,
        saturating
    };

    // Every file of the fifteen diode stages and the whole-circuit pedals.
    void install (Shape shape);

    // The value the synthetic table holds at x (previous output p).
    double value (Shape shape, double x, double p = 0.0);
    double transistorValue (Shape shape, double x, double operatingPoint);
    double valveValue (Shape shape, double x);

    // The transistor curves' range and points.
    constexpr float transistorMin = -6.0f, transistorMax = 14.0f;
    constexpr int transistorPoints = 401;

    struct Scoped
    {
        explicit Scoped (Shape shape) { install (shape); }
        ~Scoped() { install (Shape::saturating); }
    };
}
