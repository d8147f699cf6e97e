#pragma once

// The circuits behind the device tables, each solved exactly (to the root
// finder's tolerance) at one input and, for the recurrent ones, one state and
// one sample period. The generator samples these on the table grids; the
// tests solve the same circuits at points off the grid and compare.
//
// Conventions: table inputs are volts relative to the stage's idle input
// (u = x - idle), outputs are volts relative to the stage at rest, so a
// silent input reads 0. Amp preamp and inverter tables store the negated
// plate swing (the chains treat every stage as non-inverting); pedal tables
// keep the circuit's own polarity.

#include "DataLibrary/Devices.h"

namespace DataLibrary
{
    // ----------------------------------------------------------------- triode
    // Common-cathode stage: plate load Ra from the supply Vb, cathode resistor
    // Rk with bypass capacitor Ck (0: unbypassed), the grid driven through a
    // stopper Rs, so grid current limits positive drive. Coupling capacitor Cc
    // with grid leak Rg in front of the grid for the coupling-capacitor form.
    //
    // The defaults are the program's analytic valve stage (the bass amps'
    // pre-amp): 300 V, 100k plate load, 1k5 cathode with 60 uF, the grid fed
    // through 100k, 10 nF coupling into a 1M grid leak.
    struct TriodeStage
    {
        int tube = 0;
        double supply = 300.0, plateLoad = 100e3, cathodeResistor = 1500.0, cathodeCapacitor = 60e-6;
        double gridStopper = 100e3, couplingCapacitor = 10e-9, gridLeak = 1e6;

        struct Point
        {
            double plateCurrent, gridCurrent, cathode, plate;
        };

        // The stage with its cathode at vFixed + rEffective * (Ip + Ig): a
        // bypassed cathode (vFixed = rest voltage, rEffective = 0), an
        // unbypassed one (0, Rk), or the capacitor's one-step companion.
        Point solve (double u, double vFixed, double rEffective, double guessCurrent = -1e300) const;

        // Rest: no signal, the capacitor charged to the DC cathode voltage.
        Point rest() const { return solve (0.0, 0.0, cathodeResistor); }

        // Static curve: bypassed cathode held at rest, or unbypassed.
        Point solveStatic (double u) const;

        // One trapezoidal step of the cathode capacitor. The state is the
        // capacitor's history term h = Vk + T/(2 Ck) iC (what the trapezoidal
        // rule carries from one step to the next); returns the new h.
        Point stepCathode (double u, double history, double period, double& nextHistory,
                           double guessCurrent = -1e300) const;

        // One backward-Euler step of the grid coupling capacitor: Cc dVc/dt =
        // (u - Vc)/Rg + Ig, the cathode bypassed at its rest voltage.
        // Returns the new capacitor voltage.
        double stepCoupling (double u, double vc, double period, double restCathode, double guess = -1e300) const;
    };

    // ------------------------------------------------------- phase inverter
    // Long-tailed pair: two triodes with cathodes joined, a bias resistor Rb
    // and a tail resistor Rt to ground, grid leaks returned to the top of the
    // tail, the second grid at signal ground. Unequal plate loads balance the
    // two outputs as in the usual circuit. Output: half the difference of the
    // plate swings (the push-pull readers split it into two phases).
    struct LongTailedPair
    {
        int tube = 0;
        double supply = 350.0, plateLoad1 = 82e3, plateLoad2 = 100e3;
        double biasResistor = 1000.0, tailResistor = 22e3, gridStopper = 10e3;
        double couplingCapacitor = 47e-9, gridLeak = 1e6;

        // Tail current at rest. The grid circuit assumes it (a long tail is
        // close to a current source): the driven grid conducts once it rises
        // above the cathode, Rb * tail above the grid's own reference.
        double restTailCurrent() const;

        // Differential output (volts) at grid drive u of the first triode.
        double output (double u, double restTail) const;

        // One backward-Euler step of the first grid's coupling capacitor;
        // returns the new capacitor voltage, gridDrive the drive (u - Vc).
        double stepCoupling (double u, double vc, double period, double restTail, double& gridDrive,
                             double guess = -1e300) const;

    private:
        double solveTail (double vg1, double& ip1, double& ip2) const;
    };

    // ------------------------------------------------------ power tube half
    // One half of a push-pull pair: a pentode on its load line (plate load
    // Rl, a quarter of the plate-to-plate load, from Vb; screen held at Vg2).
    // Its grid sits at vIdle + u, where vIdle gives the idle current; the
    // 2-D form adds the grid coupling capacitor charged by grid current (the
    // blocking of a hard-driven output stage) and leaking through Rg.
    struct PowerHalf
    {
        int tube = 0;
        double supply = 450.0, screen = 440.0, load = 1000.0, idleCurrent = 0.04;
        double driveResistance = 4700.0, couplingCapacitor = 100e-9, gridLeak = 220e3;
        static constexpr double gridCoefficient = 0.002;

        double idleGrid() const;                                      // grid voltage of the idle current
        double plateCurrent (double vg, double guess = -1e300) const; // on the load line
        double stepCoupling (double u, double vc, double period, double vIdle, double& gridPin,
                             double guess = -1e300) const;
    };

    // ----------------------------------------------------- diode clippers
    // A resistor R from the source into a shunt of diodes (forward diodes up,
    // reverse diodes down, in series per direction), with capacitor C across
    // them for the recurrent form: C dy/dt = (x - y)/R - iD (y).
    struct DiodeClipper
    {
        Diode diode { 2.52e-9, 1.752 };
        int forwardCount = 1, reverseCount = 1;
        double resistance = 4700.0, capacitance = 10e-9;

        double current (double y) const;     // diode current at voltage y
        double solveStatic (double x) const; // (x - y)/R = iD (y)
        double stepBackwardEuler (double x, double previous, double period, double guess = -1e300) const;
    };

    // -------------------------------------------------------- transistors
    // Common-emitter stage (collector swing as output), or an emitter
    // follower (collector resistor 0; emitter swing as output); the base is
    // driven directly at the table input. An emitter capacitor bypasses the
    // emitter resistor: it sets the bias, and at audio frequencies the
    // capacitor holds the emitter at its rest voltage (its corner against
    // the emitter's own resistance lies far below the audio band), so the
    // stage's static transfer is the collector's at that fixed emitter.
    struct TransistorStage
    {
        Transistor device { 5.42e-14, 300.0, 11.9 };
        double supply = 9.0, collectorResistor = 10e3, emitterResistor = 3900.0, emitterCapacitor = 0.0;

        struct Point
        {
            double emitter, collector;
        };
        Point solve (double base) const;                          // through the emitter resistor
        Point solveAtEmitter (double base, double emitter) const; // common emitter, the emitter held
    };
}
